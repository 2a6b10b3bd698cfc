// The store manager: the day's length, whether the store is open and it is day time,
// the cameras' field of view, the app version check, and the expansion walls.
#pragma once

#include <functional>
#include <vector>

#include "catalogue/ExpensionBlock.h"
#include "core/AbstractSingleton.h"
#include "platform/runtime/Render.h"

namespace Tillwick::Quillfen {

class Gate;

class ShopManager : public AbstractSingleton<ShopManager> {
public:
    Gate* shopGate = nullptr;
    Engine::GameObject* playerFPS = nullptr;
    Engine::GameObject* ShopUIPanel = nullptr;
    Engine::Camera* virtualCam = nullptr;
    Engine::Camera* HoldingCam = nullptr;
    Engine::Camera* checkoutCam = nullptr;  // the counter's view, fitted with the others

    int totalWorkGameHours = 12;
    int openShopAtGameHour = 9;
    int startSunSetAfterHour = 9;
    float dayWorkDurationInRealMins = 7;
    bool isOpened = false;
    bool isDayTime = false;
    // One block of wall pieces per expansion, in buying order; pieces are scene objects
    // found by name.
    std::vector<ExpensionBlock> ShopExpensionBlocks;

    // Seconds of real time per game minute (0.5833333 with the defaults).
    float GameMinuteDurationInRealTime() const { return dayWorkDurationInRealMins / static_cast<float>(totalWorkGameHours); }
    int DayLengthInGameMinutes() const { return totalWorkGameHours * 60; }

    void SetCamFOV();
    static float FieldOfViewFor(int screenWidth, int screenHeight);
    void CollectGarbage();
    // Opens the sections of every purchased expansion, or of the first `unlockedExpensions`:
    // their walls sink over 4 s, or vanish at once while the game is still loading.
    void ExpandShop();
    void ExpandShop(int unlockedExpensions);
    // Compares "VERSION" with the running version and records the new one.
    void CheckAppVersion();
    // Set by the order system: reloads its stored orders after an app update.
    std::function<void()> onReloadOrderData;
    // An expansion was bought: its walls go once the laptop is closed.
    void OnExpensionPurchased();

protected:
    void Start() override;

private:
    Engine::Routine ExpandWhenShopPanelCloses();
    Engine::RoutineHandle _expandRoutine;
};

}  // namespace Tillwick::Quillfen
