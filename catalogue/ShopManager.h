// The store manager: the day's length, whether the store is open and it is day time,
// the cameras' field of view, the app version check, and the expansion walls.
#pragma once

#include <functional>
#include <vector>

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

    // Seconds of real time per game minute (0.5833333 with the defaults).
    float GameMinuteDurationInRealTime() const { return dayWorkDurationInRealMins / static_cast<float>(totalWorkGameHours); }
    int DayLengthInGameMinutes() const { return totalWorkGameHours * 60; }

    void SetCamFOV();
    static float FieldOfViewFor(int screenWidth, int screenHeight);
    void CollectGarbage();
    // Compares "VERSION" with the running version and records the new one.
    void CheckAppVersion();
    // Set by the order system: reloads its stored orders after an app update.
    std::function<void()> onReloadOrderData;

protected:
    void Start() override;
};

}  // namespace Tillwick::Quillfen
