// The HUD: what it shows of the day clock, the sky and sun, and the full-screen fade.
#include "ui/UIManager.h"

#include <algorithm>
#include <cmath>

#include "catalogue/ShopManager.h"
#include "core/Prefs.h"
#include "core/SoundManager.h"
#include "interaction/InteractionSystem.h"
#include "monetization/AdsManagement/AdMoments.h"
#include "platform/runtime/Runtime.h"
#include "platform/runtime/Tween.h"
#include "platform/services/EventLog.h"

namespace Tillwick::Quillfen {

void UIManager::OnAwake() {
    // The XP write is passed on as the HUD's own event, which runs the level bar through
    // OnXpChanged. The token is kept for OnDestroy, and a HUD that is no longer the current
    // instance stays silent.
    _xpWritten = Prefs::OnUserXpWritten.Subscribe([self = Engine::Ref<UIManager>(this)] {
        if (UIManager* hud = self.Get(); hud && hud == Instance() && hud->OnXPStatusChanged.HasSubscribers()) hud->OnXPStatusChanged.Raise();
    });
    OnXPStatusChanged.Subscribe(this, &UIManager::OnXpChanged);
    // The wallet and the purchases woke before the HUD; the day clock wakes after it.
    ListenToStore();
    // The splash screen and settings panel must exist before anything else starts.
    if (splashScreen) splashScreen->SetActive(true);
    if (settingsPanel) settingsPanel->SetActive(true);
}

DayClock* UIManager::Clock() { return DayClock::Instance(); }

// Each source is remembered in a Ref as it is subscribed to, so StopListeningToStore works on the
// same objects. An absent wallet or purchases object is skipped.
void UIManager::ListenToStore() {
    if ((_wallet = Wallet::Instance())) {
        _wallet->OnCashChanged.Subscribe(this, &UIManager::ShowCash);
        _wallet->OnEnergyChanged.Subscribe(this, &UIManager::ShowEnergy);
    }
    if ((_purchases = Purchases::Instance())) {
        _purchases->OnLicensePurchased.Subscribe(this, &UIManager::RelayLicensePurchased);
        _purchases->OnExpensionPurchased.Subscribe(this, &UIManager::RelayExpensionPurchased);
    }
}

// Called from Start rather than OnAwake, because the day clock wakes after the HUD.
void UIManager::ListenToClock() {
    if ((_clock = DayClock::Instance())) {
        _clock->OnClockRestored.Subscribe(this, &UIManager::OnClockRestored);
        _clock->OnClockChanged.Subscribe(this, &UIManager::OnClockChanged);
        _clock->OnSkyChanged.Subscribe(this, &UIManager::ApplyEvening);
        _clock->OnDayStarted.Subscribe(this, &UIManager::OnDayStarted);
        _clock->OnDayTimeEnded.Subscribe(this, &UIManager::OnDayTimeEnded);
        _clock->OnDayCountChanged.Subscribe(this, &UIManager::OnDayCountChanged);
    }
}

// Mirrors ListenToStore and ListenToClock: a handler added there must be removed here, or its
// source would go on calling a destroyed HUD. A source that was never found gives null and is
// passed over.
void UIManager::StopListeningToStore() {
    if (Wallet* wallet = _wallet.Get()) {
        wallet->OnCashChanged.Unsubscribe(this, &UIManager::ShowCash);
        wallet->OnEnergyChanged.Unsubscribe(this, &UIManager::ShowEnergy);
    }
    if (DayClock* clock = _clock.Get()) {
        clock->OnClockRestored.Unsubscribe(this, &UIManager::OnClockRestored);
        clock->OnClockChanged.Unsubscribe(this, &UIManager::OnClockChanged);
        clock->OnSkyChanged.Unsubscribe(this, &UIManager::ApplyEvening);
        clock->OnDayStarted.Unsubscribe(this, &UIManager::OnDayStarted);
        clock->OnDayTimeEnded.Unsubscribe(this, &UIManager::OnDayTimeEnded);
        clock->OnDayCountChanged.Unsubscribe(this, &UIManager::OnDayCountChanged);
    }
    if (Purchases* purchases = _purchases.Get()) {
        purchases->OnLicensePurchased.Unsubscribe(this, &UIManager::RelayLicensePurchased);
        purchases->OnExpensionPurchased.Unsubscribe(this, &UIManager::RelayExpensionPurchased);
    }
    _wallet = nullptr;
    _clock = nullptr;
    _purchases = nullptr;
}

void UIManager::Start() {
    // The clock starts right after the HUD, and tells it the restored day.
    ListenToClock();
    // The balances on screen from the store, unchanged.
    AddUpdate_CashCount(0);
    AddUpdate_DayCount(0);
    AddUpdate_UserEnergy(0);
    // Writing the XP back raises the XP event, which runs the level bar.
    Prefs::SetUserXp(Prefs::UserXp());
    RestoreLanguage();
    // The handler holds a Ref and not a bare pointer, so an interaction reported after the HUD has
    // gone does nothing.
    if (auto* interaction = InteractionSystem::Instance())
        interaction->OnInteractionChange.Subscribe([self = Engine::Ref<UIManager>(this)](InteractionProperties p) {
            if (UIManager* hud = self.Get()) hud->OnInteractionInView(p);
        });

    UpdateLevel();
    ShowStoredUnlockDots();
    QuillfenMonetization::AdsManagement::AdMoment();
    Invoke(8, [this] { CheckAndShowBanner(); });
}

void UIManager::OnClockRestored() {
    // The clock needs no null check here: this handler is subscribed only once _clock has been
    // set, and removed before it is cleared.
    DayClock& clock = *_clock;
    // A day restored as already ended gets its button back at once; Update then sees it active and
    // does not repeat the alert.
    if (dayEndButton) dayEndButton->SetActive(clock._dayEnded);
    if (clock._dayEnded && FirstTimeDayEndTutorialHand && !Prefs::GetFlag("FirstTimeDayEnded")) FirstTimeDayEndTutorialHand->SetActive(true);
    if (clock._dayEnded) ShowUrgentAlert("Onboarding31", "No new customers will come at night");
}

void UIManager::OnClockChanged() {
    if (timeCountText && _clock) timeCountText->text = _clock->ClockText();
}

void UIManager::OnDayTimeEnded() {
    // The warning is for customers still queueing when time runs out; with no queue the day ends
    // without a message.
    if (customersQueueing()) ShowUrgentAlert("Onboarding34", "You can't end the day without dealing all the customers inside the shop");
}

void UIManager::OnDayCountChanged(int day) {
    if (dayCountParamLocal) dayCountParamLocal->SetParameterValue("VALUE", std::to_string(day));
}

// Listeners hear of the expansion first. The rescan runs as a routine because it has to wait for
// the laptop to close and the walls to sink.
void UIManager::RelayExpensionPurchased() {
    OnExpensionPurchased.Raise();
    StartRoutine(RescanWhenWallsAreDown());
}

// Brings back the notification dots for unlocks whose stored flags are still set. A dot is left
// off when the panel it points to is already open. With only the licence flag set and the shop
// closed, the shop button, the growth section's entry 1 and the licences tab's entry 0 light up.
void UIManager::ShowStoredUnlockDots() {
    // The layout may provide fewer entries than expected: an index past the end gives null, which
    // shown treats as closed and show ignores.
    auto entry = [](const std::vector<Engine::GameObject*>& list, std::size_t i) { return i < list.size() ? list[i] : nullptr; };
    auto shown = [](const Engine::GameObject* o) { return o && o->activeInHierarchy(); };
    auto show = [](Engine::GameObject* o) {
        if (o) o->SetActive(true);
    };
    bool licence = Prefs::GetFlag("NEW_LICENSE_AVAILABLE"), expansion = Prefs::GetFlag("NEW_EXPANSION_AVAILABLE");
    if (!licence && !expansion) return;
    show(ShopBtnNotification);
    if (!shown(entry(ShopSubPanels, 1))) show(entry(ShopSideBarNotifications, 1));
    if (licence && !shown(ShopLicensePurchasePanel)) show(entry(ShopGrowthTabNotifications, 0));
    if (expansion && !shown(ShopExpensionPurchasePanel)) show(entry(ShopGrowthTabNotifications, 1));
}

void UIManager::Update() {
    UpdatePriceSlider();
    // Wrapped to below 360 before the narrowing to float, so the angle stays precise however long
    // the game runs. At the default speed of 1, a realTime of 725 gives 5.
    if (skyboxMaterial) skyboxMaterial->SetFloat("_Rotation", static_cast<float>(std::fmod(runtime().time().realTime * skyRotationSpeed, 360.0)));

    DayClock* clock = _clock.Get();
    // The price slider and the sky move without a clock; everything below needs one.
    if (!clock) return;
    if (clock->_dayEnded) {
        // The end-day button waits until the last customer has left the store.
        if (dayEndButton && !dayEndButton->activeSelf() && !customersInShop()) {
            if (FirstTimeDayEndTutorialHand && !Prefs::GetFlag("FirstTimeDayEnded")) FirstTimeDayEndTutorialHand->SetActive(true);
            dayEndButton->SetActive(true);
            ShowUrgentAlert("Onboarding31", "No new customers will come at night");
        }
    } else if (!clock->hasShopOpened && !clock->OpenShopAlert && canShopOpenAlert()) {
        // Set before the alert so that the branch is not entered again next frame.
        clock->OpenShopAlert = true;
        ShopManager::Instance()->isDayTime = true;
        ShowUrgentAlert("Onboarding30", "Your store is closed, open it to sell products");
    }
}

float UIManager::EveningBlend(int remaining, int sunsetAt) { return DayClock::EveningBlend(remaining, sunsetAt); }

// The blend drives sky and sun together: 0 leaves the sun at full intensity, 0.5 gives 0.75 and 1
// gives 0.5. Runs when the clock reports a sky change, not every frame.
void UIManager::ApplyEvening() {
    if (!_clock) return;
    float blend = _clock->EveningBlend();
    if (skyboxMaterial) skyboxMaterial->SetFloat("_BlendFactor", blend);
    if (sunlight) sunlight->intensity = 1.0f - 0.5f * blend;
}

// The day clock's operations, as the HUD has always offered them.
void UIManager::UpdateCurrentTimeText() {
    if (DayClock* clock = Clock()) clock->UpdateCurrentTimeText();
}

// Without a clock in the scene the text is empty; the other clock calls here likewise do nothing
// or return 0.
std::string UIManager::ClockText() const {
    DayClock* clock = Clock();
    return clock ? clock->ClockText() : std::string();
}

void UIManager::StartDayTimer() {
    if (DayClock* clock = Clock()) clock->StartDayTimer();
}

void UIManager::AddUpdate_DayCount(int count) {
    if (DayClock* clock = Clock()) clock->AddUpdate_DayCount(count);
}

float UIManager::RemainingWorkingHours() const {
    DayClock* clock = Clock();
    return clock ? clock->RemainingWorkingHours() : 0.0f;
}

void UIManager::AddHour() {
    if (DayClock* clock = Clock()) clock->AddHour();
}

void UIManager::SavePrefs() {
    if (DayClock* clock = Clock()) clock->SavePrefs();
}

void UIManager::OnDestroy() {
    StopListeningToStore();
    Prefs::OnUserXpWritten.Unsubscribe(_xpWritten);
}

void UIManager::FadePanel(float duration, std::function<void()> onFullFade) {
    if (fade) {
        // Last child of the HUD's first child, so it covers everything.
        if (auto* first = transform().GetChild(0)) {
            fade->transform().SetParent(first, false);
            fade->transform().SetAsLastSibling();
        }
    }
    FadeThrough(duration / 2, std::move(onFullFade), nullptr);
}

void UIManager::FadeThrough(float half, std::function<void()> atFullCover, std::function<void()> afterwards) {
    // With no cover in the layout both callbacks still run, at once and in order, so a flow that
    // waits on them is not left hanging.
    if (!fade) {
        if (atFullCover) atFullCover();
        if (afterwards) afterwards();
        return;
    }
    Engine::CanvasGroup* group = fade;
    group->gameObject()->SetActive(true);
    // The sequence outlives this call, so its lambdas copy the group pointer, the callbacks and
    // the duration instead of referring to locals.
    auto get = [group] { return group->alpha; };
    auto set = [group](float a) { group->alpha = a; };
    // An earlier fade on the same cover is stopped first; otherwise two sequences would write the
    // same alpha.
    Engine::Tweens::Kill(group);
    Engine::Tweens::NewSequence(group)
        .Append([=] { return Engine::Tweens::Float(group, get, set, 1, half); })
        .AppendCallback([atFullCover] {
            if (atFullCover) atFullCover();
        })
        .Append([=] { return Engine::Tweens::Float(group, get, set, 0, half); })
        .OnComplete([group, afterwards] {
            // The cover's object is still active while afterwards runs and is switched off
            // straight after it.
            if (afterwards) afterwards();
            group->gameObject()->SetActive(false);
        });
}

void UIManager::ShowUrgentAlert(const std::string& term, const std::string& englishText) {
    (void)englishText;  // the English text lives in the language files under the term
    // The term is recorded whichever presenter shows it, so urgentAlertTerm tells what is current
    // even when the HUD's own line is not used.
    urgentAlertTerm = term;
    // The assistant's bubble takes over completely once it is set; the HUD's own text is only the
    // fallback.
    if (showNollyAlert) {
        showNollyAlert(term, englishText);
        return;
    }
    if (urgentAlertText) {
        urgentAlertText->SetTerm(term);
        urgentAlertText->gameObject()->SetActive(true);
    }
}

// Clears both presenters, since an alert may have gone up on the HUD's own line before the bubble
// was set. OnDayStarted calls this, so an alert from the night does not stay up into the new day.
void UIManager::HideUrgentAlert() {
    urgentAlertTerm.clear();
    if (hideNollyAlert) hideNollyAlert();
    if (urgentAlertText) urgentAlertText->gameObject()->SetActive(false);
}

}  // namespace Tillwick::Quillfen
