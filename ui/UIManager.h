// The HUD and conductor of the working day. This file holds the day's clock, the sky
// and sun that follow it, the HUD's events and the full-screen fade; the rest of the HUD
// (balances, levels, prompts, panels) joins it here.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "core/AbstractSingleton.h"
#include "core/Event.h"
#include "platform/runtime/Render.h"
#include "platform/widgets/Widgets.h"

namespace Tillwick::Quillfen {

class UIManager : public AbstractSingleton<UIManager> {
public:
    // Events owned by the HUD.
    Event<> OnXPStatusChanged;
    Event<bool> OnControlsStatusChange;
    Event<> OnLicensePurchased;
    Event<> OnExpensionPurchased;

    // Day and clock.
    int _remainingDayTime = 0;
    float _elapsedTimeOfDay = 0;
    int startSunSetAfterTime = 0;
    float spendTimeOfTheDay = 0;
    int clockHours = 0;
    int clockMinutes = 0;
    double _secondCounter = 0;
    bool _dayEnded = false;
    bool hasShopOpened = false;
    bool OpenShopAlert = false;
    float skyRotationSpeed = 1.0f;

    // Scene references.
    Engine::Light* sunlight = nullptr;
    std::shared_ptr<Engine::Material> skyboxMaterial;
    Engine::Text* timeCountText = nullptr;
    Engine::GameObject* dayEndButton = nullptr;
    Engine::GameObject* FirstTimeDayEndTutorialHand = nullptr;
    Engine::GameObject* splashScreen = nullptr;
    Engine::GameObject* settingsPanel = nullptr;
    Engine::CanvasGroup* fade = nullptr;

    // The assistant's urgent message on screen (a term of the localisation table), or
    // empty. The alert system presents it.
    std::string urgentAlertTerm;

    void StartDayTimer();
    // The summary's new-day button: resets the day's counters and the clock behind a fade.
    void StartNewDay();
    void AddUpdate_DayCount(int count);
    bool fullScreenUIVisible = false;
    void UpdateCurrentTimeText();
    std::string ClockText() const;
    float RemainingWorkingHours() const;
    void AddHour();
    void SavePrefs();
    void FadePanel(float duration, std::function<void()> onFullFade);

    void ShowUrgentAlert(const std::string& term, const std::string& englishText);
    void HideUrgentAlert();

    // What the day flow asks of the customers and the alert system; the capabilities that
    // own those answers set them (no customers and no reminder until then).
    std::function<bool()> customersInShop = [] { return false; };
    std::function<bool()> customersQueueing = [] { return false; };
    std::function<bool()> canShopOpenAlert = [] { return false; };

    // Evening sky and sun for a number of game minutes left.
    static float EveningBlend(int remainingDayTime, int startSunSetAfterTime);

protected:
    void OnAwake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;
    void OnApplicationPause(bool paused) override;

private:
    void ApplyEvening();
    // Fades the full-screen cover in, calls `atFullCover`, fades it out, then `afterwards`.
    void FadeThrough(float half, std::function<void()> atFullCover, std::function<void()> afterwards);
    void TickClock();
    void EndOfDayTime();
};

}  // namespace Tillwick::Quillfen
