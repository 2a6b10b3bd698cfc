// The game's language: restored or taken from the device at start, stepped through on the
// language panel, applied to every localised text.
#include "core/Prefs.h"
#include "core/SoundManager.h"
#include "monetization/EventsTracking/EventsTracker.h"
#include "platform/runtime/Debugger.h"
#include "platform/runtime/Runtime.h"
#include "platform/runtime/Tween.h"
#include "ui/UIManager.h"

namespace Tillwick::Quillfen {

namespace ET = QuillfenMonetization::EventsTracking;

// Keeps the language field, the localizer and the saved index in step. At start a saved choice is
// applied at once; without one, the device's language is reduced to a supported one, saved and
// offered on the language panel. NextLanguage and PrevLanguage apply each step immediately, and
// CloseLanguagePanel either saves the last step or goes back to the saved index.
// OnStartTutorialAlerts waits for a settled language: RestoreLanguage raises it for a saved
// choice, otherwise the closing panel does.
LanguageType UIManager::ConvertStringToEnum(const std::string& str) {
    // RestoreLanguage passes an empty string when there is no localizer; that means English and
    // logs no error.
    if (str.empty()) return LanguageType::English;
    bool recognised = false;
    LanguageType type = Quillfen::ConvertStringToEnum(str, &recognised);
    if (!recognised) Debugger::LogError("Failed to convert string to enum: " + str);
    return type;
}

void UIManager::ApplyLanguage(LanguageType type) {
    if (auto* localizer = Engine::Localizer::Instance(); localizer && localizer->HasLanguage(std::string(ToString(type))))
        localizer->SetCurrentLanguage(std::string(ToString(type)));
}

void UIManager::RestoreLanguage() {
    if (Prefs::HasKey("SelectedLanguage")) {
        language = LanguageFromIndex(Prefs::SelectedLanguage());
        ApplyLanguage(language);
        OnStartTutorialAlerts.Raise();
        return;
    }
    // First launch: the device's language, reduced to one the game has.
    auto* localizer = Engine::Localizer::Instance();
    std::string device = runtime().services().app.deviceLanguage;
    std::string supported = localizer ? localizer->SupportedLanguageFor(device) : std::string();
    language = ConvertStringToEnum(supported);
    // Saved before the panel opens, so that closing it without saving has an index to return to.
    Prefs::SetSelectedLanguage(static_cast<int>(language));
    ApplyLanguage(language);
    ShowLanguagePanel();
}

void UIManager::ShowLanguagePanel() {
    if (!languagePanelBG) return;
    Engine::CanvasGroup* bg = languagePanelBG;
    bg->gameObject()->SetActive(true);
    bg->alpha = 0;
    if (languagePanelPop) languagePanelPop->transform.SetLocalScale(Engine::Vector3(0));
    Engine::GameObject* pop = languagePanelPop;
    // The card grows only after the background's fade has ended; until then it stays at scale
    // zero.
    Engine::Tweens::Float(bg, [bg] { return bg->alpha; }, [bg](float a) { bg->alpha = a; }, 1, 0.15f).OnComplete([pop] {
        if (pop) Engine::Tweens::Scale(pop->transform, 1.0f, 0.2f);
    });
}

namespace {
LanguageType Step(LanguageType type, int by) {
    // Adding kLanguageCount keeps the sum from going negative, since % in C++ keeps the sign: with
    // 10 languages, stepping back from 0 gives (0 - 1 + 10) % 10 = 9, and forward from 9 gives 20
    // % 10 = 0.
    int next = (static_cast<int>(type) + by + kLanguageCount) % kLanguageCount;
    return static_cast<LanguageType>(next);
}
}  // namespace

void UIManager::NextLanguage(bool save) {
    language = Step(language, 1);
    ApplyLanguage(language);
    if (save) Prefs::SetSelectedLanguage(static_cast<int>(language));
}

void UIManager::PrevLanguage(bool save) {
    language = Step(language, -1);
    ApplyLanguage(language);
    if (save) Prefs::SetSelectedLanguage(static_cast<int>(language));
}

OperationResult UIManager::CloseLanguagePanel(bool save) {
    if (!LanguagePanelShown()) return OperationResult::Silent("the language panel is not shown");
    if (save) {
        Prefs::SetSelectedLanguage(static_cast<int>(language));
    } else {
        language = LanguageFromIndex(Prefs::SelectedLanguage());
        ApplyLanguage(language);
    }
    Engine::CanvasGroup* bg = languagePanelBG;
    // An opening fade still running would keep pulling the same alpha towards 1.
    Engine::Tweens::Kill(bg);
    Engine::Tweens::Float(bg, [bg] { return bg->alpha; }, [bg](float a) { bg->alpha = a; }, 0, 0.2f).OnComplete([bg] {
        bg->gameObject()->SetActive(false);
    });
    if (languagePanelPop) Engine::Tweens::Scale(languagePanelPop->transform, 0.0f, 0.2f);
    OnStartTutorialAlerts.Raise();
    if (auto* tracker = ET::EventsTracker::Instance()) {
        // The language is settled by now, so an unsaved close reports the restored one and not the
        // last one stepped to.
        tracker->TrackEvent("languageSelected", {{"language", std::string(ToString(language))}});
        tracker->TrackTutorialStepStatus(ET::TutorialStepType::languageSelected);
    }
    return OperationResult::Ok();
}

}  // namespace Tillwick::Quillfen
