// The developer cheat panel: each button calls the same operation as its console twin
// (add cash is `cheat cash 10000`, add hour is `clock addhour`, skip tutorial is
// `tutorial skip`, FPS is `dev fps`, ...).
#pragma once

#include <string>
#include <vector>

#include "core/Operation.h"
#include "platform/runtime/Component.h"
#include "platform/runtime/Object.h"
#include "platform/widgets/Layout.h"

namespace Tillwick::Quillfen {

class CheatPanel : public Engine::Component {
public:
    static CheatPanel* Instance() { return s_Instance.Get(); }
    static constexpr float kCash = 10000;
    static constexpr int kEnergy = 1000;
    static constexpr int kXp = 10;

    bool adsStatus = true;
    bool fpsStatus = false;
    Engine::GameObject* fpsCounter = nullptr;  // the frame-rate overlay
    Engine::GameObject* languages = nullptr;   // the language chooser
    Engine::GameObject* devPanel = nullptr;    // the tuning and cheat cards
    Engine::GameObject* memoryDisplay = nullptr;

    OperationResult AddCash();
    OperationResult AddEnergy();
    OperationResult AddXP();
    OperationResult LevelUp();
    OperationResult Level50();
    OperationResult BulkBoxes();
    OperationResult ClearBoxes();
    OperationResult ToggleFPS();
    OperationResult ToggleAds();
    OperationResult SkipTut();
    OperationResult AddHour();
    OperationResult ToggleSpeed();
    OperationResult ToggleLanguages();
    OperationResult ToggleMemory();
    // The overlays shown or hidden (`dev fps on|off`, `dev memory on|off`).
    OperationResult ShowFPS(bool show);
    OperationResult ShowMemory(bool show);
    // The tuning and cheat cards over the game (`dev panel`); the pointer is the player's
    // while they show.
    OperationResult ShowDevPanel(bool show);
    bool DevPanelShown() const;

    void BindWidgets(const Engine::UICanvas& canvas, std::vector<std::string>& errors);

protected:
    void Awake() override;

private:
    static inline Engine::Ref<CheatPanel> s_Instance;
};

}  // namespace Tillwick::Quillfen
