// The HUD: the day's clock, sky and sun, and the full-screen fade.
#include "ui/UIManager.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "catalogue/ShopManager.h"
#include "core/Format.h"
#include "core/Prefs.h"
#include "core/SoundManager.h"
#include "interaction/Gate.h"
#include "interaction/InteractionSystem.h"
#include "platform/runtime/Runtime.h"
#include "platform/runtime/Tween.h"
#include "platform/services/EventLog.h"

namespace Tillwick::Quillfen {

namespace {
ShopManager& Shop() { return *ShopManager::Instance(); }
}  // namespace

void UIManager::OnAwake() {
    _xpWritten = Prefs::OnUserXpWritten.Subscribe([self = Engine::Ref<UIManager>(this)] {
        if (UIManager* hud = self.Get(); hud && hud == Instance() && hud->OnXPStatusChanged.HasSubscribers()) hud->OnXPStatusChanged.Raise();
    });
    if (auto* sound = SoundManager::Instance) sound->timeOfDay = spendTimeOfTheDay;
    OnXPStatusChanged.Subscribe(this, &UIManager::OnXpChanged);
    // The splash screen and settings panel must exist before anything else starts.
    if (splashScreen) splashScreen->SetActive(true);
    if (settingsPanel) settingsPanel->SetActive(true);
}

void UIManager::Start() {
    ShopManager& shop = Shop();
    // The balances on screen from the store, unchanged.
    AddUpdate_CashCount(0);
    AddUpdate_DayCount(0);
    AddUpdate_UserEnergy(0);
    // Writing the XP back raises the XP event, which runs the level bar.
    Prefs::SetUserXp(Prefs::UserXp());
    RestoreLanguage();
    if (auto* interaction = InteractionSystem::Instance.Get())
        interaction->OnInteractionChange.Subscribe([self = Engine::Ref<UIManager>(this)](InteractionProperties p) {
            if (UIManager* hud = self.Get()) hud->OnInteractionInView(p);
        });
    // Restore the clock.
    Prefs::SetDefaultRemainingTime(shop.DayLengthInGameMinutes());
    _remainingDayTime = std::min(Prefs::RemainingDayTime(), shop.DayLengthInGameMinutes());
    _elapsedTimeOfDay = static_cast<float>(shop.openShopAtGameHour * 60);
    startSunSetAfterTime = (shop.totalWorkGameHours - shop.startSunSetAfterHour) * 60;

    _dayEnded = _remainingDayTime < 1;
    if (dayEndButton) dayEndButton->SetActive(_dayEnded);
    if (_dayEnded && FirstTimeDayEndTutorialHand && !Prefs::GetFlag("FirstTimeDayEnded")) FirstTimeDayEndTutorialHand->SetActive(true);

    // An ended day has not begun, whatever the flags say.
    hasShopOpened = !_dayEnded && (Prefs::GetFlag("HasShopOpened") ? true : Prefs::ShopIsOpened());
    // A restored running day ticks one game minute after start-up, not from time zero.
    if (hasShopOpened) _secondCounter = runtime().time().realTime + shop.GameMinuteDurationInRealTime();

    if (_dayEnded) ShowUrgentAlert("Onboarding31", "No new customers will come at night");

    UpdateCurrentTimeText();
    if (_remainingDayTime > startSunSetAfterTime) {
        if (skyboxMaterial) skyboxMaterial->SetFloat("_BlendFactor", 0);
        if (sunlight) sunlight->intensity = 1;
    } else {
        ApplyEvening();
    }

    UpdateLevel();
    ShowStoredUnlockDots();
    Invoke(8, [this] { CheckAndShowBanner(); });
}

void UIManager::ShowStoredUnlockDots() {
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
    if (skyboxMaterial) skyboxMaterial->SetFloat("_Rotation", static_cast<float>(std::fmod(runtime().time().realTime * skyRotationSpeed, 360.0)));

    if (_dayEnded) {
        // The end-day button waits until the last customer has left the store.
        if (dayEndButton && !dayEndButton->activeSelf() && !customersInShop()) {
            if (FirstTimeDayEndTutorialHand && !Prefs::GetFlag("FirstTimeDayEnded")) FirstTimeDayEndTutorialHand->SetActive(true);
            dayEndButton->SetActive(true);
            ShowUrgentAlert("Onboarding31", "No new customers will come at night");
        }
    } else if (hasShopOpened) {
        TickClock();
    } else if (!OpenShopAlert && canShopOpenAlert()) {
        OpenShopAlert = true;
        Shop().isDayTime = true;
        ShowUrgentAlert("Onboarding30", "Your store is closed, open it to sell products");
    }
}

void UIManager::TickClock() {
    ShopManager& shop = Shop();
    // One tick per frame at most: after a stall the clock catches up a minute a frame.
    if (runtime().time().realTime < _secondCounter) return;
    // The clock stops at 0, and shows 9:00 PM there, however it got to 0.
    _remainingDayTime = std::max(0, _remainingDayTime - 1);
    UpdateCurrentTimeText();
    if (_remainingDayTime <= 0) EndOfDayTime();
    _secondCounter += shop.GameMinuteDurationInRealTime();
    if (_remainingDayTime <= startSunSetAfterTime) ApplyEvening();
}

void UIManager::EndOfDayTime() {
    _dayEnded = true;
    hasShopOpened = false;
    Engine::ReportEvent("DayEnded", {{"day", Prefs::DayCount()}});
    if (auto* gate = Shop().shopGate) gate->ShopOpenClose(false, true);
    if (customersQueueing()) ShowUrgentAlert("Onboarding34", "You can't end the day without dealing all the customers inside the shop");
}

float UIManager::EveningBlend(int remaining, int sunsetAt) {
    if (sunsetAt == 90) return remaining <= 90 ? 1.0f : 0.0f;
    float blend = 1.0f - static_cast<float>(remaining - 90) / static_cast<float>(sunsetAt - 90);
    return std::clamp(blend, 0.0f, 1.0f);
}

void UIManager::ApplyEvening() {
    float blend = EveningBlend(_remainingDayTime, startSunSetAfterTime);
    if (skyboxMaterial) skyboxMaterial->SetFloat("_BlendFactor", blend);
    if (sunlight) sunlight->intensity = 1.0f - 0.5f * blend;
}

void UIManager::UpdateCurrentTimeText() {
    ShopManager& shop = Shop();
    shop.isDayTime = _remainingDayTime > 1;
    spendTimeOfTheDay = _elapsedTimeOfDay + static_cast<float>(shop.totalWorkGameHours * 60 - _remainingDayTime);
    clockHours = static_cast<int>(std::floor(spendTimeOfTheDay / 60.0f));
    clockMinutes = static_cast<int>(std::ceil(std::fmod(spendTimeOfTheDay, 60.0f)));
    if (timeCountText) timeCountText->text = ClockText();
    if (auto* sound = SoundManager::Instance) sound->timeOfDay = spendTimeOfTheDay;
}

std::string UIManager::ClockText() const {
    int hours = clockHours;
    const char* suffix = "AM";
    if (hours > 11) {
        suffix = "PM";
        if (hours != 12) hours -= 12;
    } else if (hours == 0) {
        hours = 12;
    }
    return Format::TwoDigits(hours) + ":" + Format::TwoDigits(clockMinutes) + " " + suffix;
}

void UIManager::StartDayTimer() {
    OpenShopAlert = false;
    hasShopOpened = true;
    HideUrgentAlert();
    _secondCounter = runtime().time().realTime + Shop().GameMinuteDurationInRealTime();
    Engine::ReportEvent("DayStarted", {{"day", Prefs::DayCount()}});
}

void UIManager::AddUpdate_DayCount(int count) {
    // The last day there is stays the last day instead of wrapping.
    int day = static_cast<int>(std::clamp<long long>(static_cast<long long>(Prefs::DayCount()) + count, 1, INT_MAX));
    if (dayCountParamLocal) dayCountParamLocal->SetParameterValue("VALUE", std::to_string(day));
    Prefs::SetDayCount(day);
}

float UIManager::RemainingWorkingHours() const { return static_cast<float>(_remainingDayTime / 60); }

void UIManager::AddHour() {
    if (_remainingDayTime >= 60)
        _remainingDayTime -= 60;
    else if (_remainingDayTime > 0)
        _remainingDayTime = 1;
}

void UIManager::SavePrefs() { Prefs::SetRemainingDayTime(_remainingDayTime); }

void UIManager::OnDestroy() {
    SavePrefs();
    Prefs::OnUserXpWritten.Unsubscribe(_xpWritten);
    if (auto* sound = SoundManager::Instance; sound && Instance() == this) sound->timeOfDay.reset();
}

void UIManager::OnApplicationPause(bool paused) {
    if (paused && runtime().time().realTime > 7.0) SavePrefs();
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
    if (!fade) {
        if (atFullCover) atFullCover();
        if (afterwards) afterwards();
        return;
    }
    Engine::CanvasGroup* group = fade;
    group->gameObject()->SetActive(true);
    auto get = [group] { return group->alpha; };
    auto set = [group](float a) { group->alpha = a; };
    Engine::Tweens::Kill(group);
    Engine::Tweens::NewSequence(group)
        .Append([=] { return Engine::Tweens::Float(group, get, set, 1, half); })
        .AppendCallback([atFullCover] {
            if (atFullCover) atFullCover();
        })
        .Append([=] { return Engine::Tweens::Float(group, get, set, 0, half); })
        .OnComplete([group, afterwards] {
            if (afterwards) afterwards();
            group->gameObject()->SetActive(false);
        });
}

void UIManager::ShowUrgentAlert(const std::string& term, const std::string& englishText) {
    (void)englishText;  // the English text lives in the language files under the term
    urgentAlertTerm = term;
    // Until the assistant's bubble joins with the alert system, the HUD shows the sentence.
    if (urgentAlertText) {
        urgentAlertText->SetTerm(term);
        urgentAlertText->gameObject()->SetActive(true);
    }
}

void UIManager::HideUrgentAlert() {
    urgentAlertTerm.clear();
    if (urgentAlertText) urgentAlertText->gameObject()->SetActive(false);
}

}  // namespace Tillwick::Quillfen
