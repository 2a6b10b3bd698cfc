// The developer cheat panel.
#include "diagnostics/CheatPanel.h"

#include "core/AbstractSingleton.h"
#include "diagnostics/Cheats.h"
#include "platform/runtime/GameObject.h"
#include "platform/widgets/Widgets.h"
#include "ui/UIManager.h"

namespace Tillwick::Quillfen {

// Puts developer operations behind buttons and on-screen overlays. BindWidgets looks up the
// layout's buttons and panels by name and gives each button it finds a click handler. The gameplay
// buttons pass straight on to the Cheats functions, while the overlays, the developer panel and
// the language chooser are switched here. Those go through pointers that start as null, so each
// switch checks its pointer first and answers with a silent result when there is nothing to show.
void CheatPanel::Awake() { ClaimInstance(s_Instance, this, false); }

OperationResult CheatPanel::AddCash() { return Cheats::AddCash(kCash); }
OperationResult CheatPanel::AddEnergy() { return Cheats::AddEnergy(kEnergy); }
OperationResult CheatPanel::AddXP() { return Cheats::AddXp(kXp); }
OperationResult CheatPanel::LevelUp() { return Cheats::LevelUp(); }
OperationResult CheatPanel::Level50() { return Cheats::SetXp(Cheats::kLevel50Xp); }
OperationResult CheatPanel::BulkBoxes() { return Cheats::BulkBoxes(); }
OperationResult CheatPanel::ClearBoxes() { return Cheats::ClearBoxes(); }
OperationResult CheatPanel::SkipTut() { return Cheats::SkipTutorial(); }
OperationResult CheatPanel::AddHour() { return Cheats::AddHour(); }
OperationResult CheatPanel::ToggleSpeed() { return Cheats::ToggleSpeed(); }

// Works from the stored flag, not from the overlay's own state, so ShowFPS has to keep fpsStatus
// in step with what is on screen.
OperationResult CheatPanel::ToggleFPS() { return ShowFPS(!fpsStatus); }

OperationResult CheatPanel::ShowFPS(bool show) {
    // Returns before the flag is touched, so fpsStatus does not claim an overlay that is not
    // there.
    if (!fpsCounter) return OperationResult::Silent("there is no frame-rate overlay");
    fpsStatus = show;
    fpsCounter->SetActive(show);
    return OperationResult::Ok();
}

// Has no flag of its own: the overlay's active state is asked each time. A missing overlay counts
// as hidden, so ShowMemory(true) is called and gives the silent result.
OperationResult CheatPanel::ToggleMemory() { return ShowMemory(!(memoryDisplay && memoryDisplay->activeSelf())); }

OperationResult CheatPanel::ShowMemory(bool show) {
    if (!memoryDisplay) return OperationResult::Silent("there is no memory overlay");
    memoryDisplay->SetActive(show);
    return OperationResult::Ok();
}

bool CheatPanel::DevPanelShown() const { return devPanel && devPanel->activeSelf(); }

OperationResult CheatPanel::ShowDevPanel(bool show) {
    if (!devPanel) return OperationResult::Silent("there is no developer panel");
    // Asking for the state the panel already has stops here, so the HUD flag below is written only
    // when the panel really changes.
    if (show == DevPanelShown()) return OperationResult::Silent(show ? "the developer panel is open already" : "the developer panel is not open");
    devPanel->SetActive(show);
    if (UIManager* hud = UIManager::Instance()) hud->fullScreenUIVisible = show;
    return OperationResult::Ok();
}

OperationResult CheatPanel::ToggleAds() {
    // The flag starts true, so the first press passes false and turns ads off.
    adsStatus = !adsStatus;
    return Cheats::SetAds(adsStatus);
}

// The language chooser shown over the game, or put away again (keeping the language shown).
OperationResult CheatPanel::ToggleLanguages() {
    if (!languages) return OperationResult::Silent("there is no language chooser");
    UIManager* hud = UIManager::Instance();
    // Closing is left to the HUD, which owns the panel's shown state; without a HUD the chooser
    // can only be opened from here.
    if (hud && hud->LanguagePanelShown()) return hud->CloseLanguagePanel(true);
    languages->SetActive(true);
    // Alpha and scale are set outright, so the chooser appears in full whatever values they were
    // left at.
    if (auto* group = languages->GetComponent<Engine::CanvasGroup>()) group->alpha = 1;
    if (hud && hud->languagePanelPop) hud->languagePanelPop->transform.SetLocalScale(Engine::Vector3(1));
    return OperationResult::Ok();
}

// Collects every missing widget in errors instead of stopping at the first, so one run reports all
// the layout's gaps. The handlers keep a bare pointer to this panel, so it must live as long as
// the buttons can be pressed.
void CheatPanel::BindWidgets(const Engine::UICanvas& canvas, std::vector<std::string>& errors) {
    struct Entry {
        const char* name;
        OperationResult (CheatPanel::*operation)();
    };
    const Entry entries[] = {{"CheatAddCashButton", &CheatPanel::AddCash},       {"CheatAddEnergyButton", &CheatPanel::AddEnergy},
                             {"CheatAddXPButton", &CheatPanel::AddXP},           {"CheatLevelUpButton", &CheatPanel::LevelUp},
                             {"CheatLevel50Button", &CheatPanel::Level50},       {"CheatBulkBoxesButton", &CheatPanel::BulkBoxes},
                             {"CheatClearBoxesButton", &CheatPanel::ClearBoxes}, {"CheatFPSButton", &CheatPanel::ToggleFPS},
                             {"CheatAdsButton", &CheatPanel::ToggleAds},         {"CheatSkipTutButton", &CheatPanel::SkipTut},
                             {"CheatAddHourButton", &CheatPanel::AddHour},       {"CheatSpeedButton", &CheatPanel::ToggleSpeed},
                             {"CheatLanguagesButton", &CheatPanel::ToggleLanguages}, {"CheatMemoryButton", &CheatPanel::ToggleMemory}};
    for (const Entry& e : entries) {
        auto* button = canvas.Get<Engine::Button>(e.name);
        if (!button) {
            errors.push_back(std::string("developer layout: no button ") + e.name);
            continue;
        }
        // The member pointer is copied into the handler because the table is a local that is gone
        // once this method returns. The operation's result is dropped.
        button->onClick = [this, operation = e.operation] { (this->*operation)(); };
    }
    // The same handler opens and closes: DeveloperButton passes true and DevCloseButton passes
    // false.
    for (auto [name, show] : {std::pair{"DeveloperButton", true}, std::pair{"DevCloseButton", false}}) {
        if (auto* button = canvas.Get<Engine::Button>(name)) button->onClick = [this, show = show] { ShowDevPanel(show); };
        else errors.push_back(std::string("developer layout: no button ") + name);
    }
    fpsCounter = canvas.Find("FPSDisplay");
    memoryDisplay = canvas.Find("MemoryProfilerDisplay");
    devPanel = canvas.Find("DevPanel");
    if (!fpsCounter || !memoryDisplay || !devPanel) errors.push_back("developer layout: needs FPSDisplay, MemoryProfilerDisplay and DevPanel");
    // Not part of the check above: a layout without a language panel raises no error, and
    // ToggleLanguages answers for it.
    languages = canvas.Find("LanguagePanel");
}

}  // namespace Tillwick::Quillfen
