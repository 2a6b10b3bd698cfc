// The automatic ad break and the checkout interstitial.
#include "monetization/AdsManagement/AdsCaller.h"

#include <algorithm>

#include "catalogue/ShopManager.h"
#include "checkout/CashCounter.h"
#include "core/AbstractSingleton.h"
#include "core/Prefs.h"
#include "core/SoundManager.h"
#include "core/Tutorial.h"
#include "monetization/AdsManagement/AdsManager.h"
#include "platform/runtime/Runtime.h"
#include "platform/runtime/Tween.h"
#include "platform/services/EventLog.h"

namespace QuillfenMonetization::AdsManagement {

namespace Engine = Tillwick::Engine;

namespace {

constexpr float kPromptTime = 0.2f;

// Compares squared distance, so a scale counts as reached within about 0.00001 and a tween's
// rounding error does not matter.
bool AtScale(const Engine::GameObject* o, float scale) {
    const Engine::Vector3 d = o->transform.localScale() - Engine::Vector3(scale);
    return d.x * d.x + d.y * d.y + d.z * d.z < 1e-10f;
}

}  // namespace

void AdsCaller::Configure(const AdMomentSettings& m) {
    autoAdsGapTime = m.autoAdsGapTime;
    playAutoAdsOnLevel = m.playAutoAdsOnLevel;
    // The clamp comes before the narrowing cast: 256 would otherwise wrap to 0, and a threshold of
    // 0 would make the checkout interstitial due with no customers served.
    adsAfterCustomers = static_cast<std::uint8_t>(std::clamp(m.adsAfterCustomers, 1, 255));
}

void AdsCaller::Awake() {
    Tillwick::Quillfen::ClaimInstance(s_Instance, this, false);
    _autoAdsGapTimer = autoAdsGapTime;
    _oneSecondTimer = 0;
    _customerCountForAds = 0;
    _autoAdInvoked = false;
}

void AdsCaller::Start() { HidePrompt(false); }

bool AdsCaller::PlayerAtCounter() {
    const auto* counter = Tillwick::Quillfen::CashCounter::Instance();
    return counter && counter->IsActivated();
}

void AdsCaller::FreeMemory() {
    if (auto* shop = Tillwick::Quillfen::ShopManager::Instance()) shop->CollectGarbage();
}

// Ticks about once a second. The gap timer is tested just once per gap, on reaching 1: from 90,
// that is the 89th tick. If an ad could play then, it runs on to 0 and below, which opens
// PlayAutoInterstitial; otherwise a whole new gap starts. Player level and ad availability are
// checked here and not again when the break begins.
void AdsCaller::Update() {
    if (_oneSecondTimer >= 0) _oneSecondTimer -= runtime().time().deltaTime;
    if (_oneSecondTimer >= 0) return;
    _autoAdsGapTimer -= 1;
    _oneSecondTimer = 1;
    if (_autoAdsGapTimer != 1) return;
    const AdsManager* ads = AdsManager::Instance();
    const bool armed = ads && ads->adsGapOver && ads->InterstitialAdAvailable() && !PlayerAtCounter() && Prefs::UserLevel() >= playAutoAdsOnLevel &&
                       Tillwick::Quillfen::Tutorial::CanShowAds();
    if (armed) return;  // keeps counting down to 0 and below
    _autoAdInvoked = false;
    _autoAdsGapTimer = autoAdsGapTime;
}

void AdsCaller::PlayAutoInterstitial() {
    ++autoInterstitialRequests;
    if (_autoAdInvoked) return;
    const AdsManager* ads = AdsManager::Instance();
    // These conditions can change after Update's check, so they are tested again. The timer stays
    // at or below 0 until it is reset, so a refused request can succeed at a later pause.
    if (_autoAdsGapTimer > 0 || PlayerAtCounter() || !ads || !ads->adsGapOver || !Tillwick::Quillfen::Tutorial::CanShowAds()) {
        HidePrompt(false);
        return;
    }
    _autoAdInvoked = true;
    Engine::ReportEvent(runtime(), "AdBreakCountDown");
    StartRoutine(CountDown());
}

Engine::Routine AdsCaller::CountDown() {
    int n = 6;
    // The flag is read after each one-second wait, so clearing it ends the routine at its next
    // wake. The prompt shows 5, 4, 3, 2, 1, then 0 five seconds after the start, when the ad is
    // requested.
    while (_autoAdInvoked) {
        n -= 1;
        ShowPrompt(n);
        if (n != 0) {
            co_await Engine::WaitForSeconds{1};
            continue;
        }
        _autoAdInvoked = false;
        _autoAdsGapTimer = autoAdsGapTime;
        HidePrompt(false);
        FreeMemory();
        if (AdsManager* ads = AdsManager::Instance()) ads->PlayInterstitialAd(AdCallLocation::Auto);
    }
}

// The gap timer is left as it is, so the next natural pause may start a new count-down without
// waiting out another gap.
void AdsCaller::CancelInvokedAutoAd() {
    _autoAdInvoked = false;
    HidePrompt(true);
}

void AdsCaller::ResetAdsGapTimer() {
    _autoAdInvoked = false;
    _autoAdsGapTimer = autoAdsGapTime;
}

bool AdsCaller::CheckoutInterstitialDue() const {
    const AdsManager* ads = AdsManager::Instance();
    return CustomerCountOverForAds() && ads && ads->InterstitialAdAvailable() && ads->adsGapOver && Tillwick::Quillfen::Tutorial::CanShowAds();
}

bool AdsCaller::CustomerProcessed() {
    // The guided checkouts are not counted: the first interstitial comes five customers after them.
    if (_customerCountForAds < 255 && Tillwick::Quillfen::Tutorial::CanShowAds()) ++_customerCountForAds;
    return CheckoutInterstitialDue();
}

bool AdsCaller::NeedToPlayInterstitial(bool playAd) {
    // Taken before the count is cleared, so the caller still gets true. Without `playAd` the count
    // stays, and the interstitial remains due for a later call.
    const bool due = CheckoutInterstitialDue();
    if (due && playAd) {
        _customerCountForAds = 0;
        FreeMemory();
        if (AdsManager* ads = AdsManager::Instance()) ads->PlayInterstitialAd(AdCallLocation::CustomerProcessed);
    }
    return due;
}

bool AdsCaller::PromptShown() const { return promptRt && promptRt->activeSelf() && !AtScale(promptRt, 0); }

void AdsCaller::ShowPrompt(int secondsLeft) {
    countDownShown = secondsLeft;
    if (promptText) promptText->SetParameterValue("VALUE", std::to_string(secondsLeft));
    if (!promptRt) return;
    // At full size just the number changes; the sound and the growing tween belong to the first
    // showing.
    if (AtScale(promptRt, 1)) return;
    if (SoundManager::Instance()) SoundManager::Instance()->PlaySound(SoundType::Prompt_Negative, hapticForce::Light);
    promptRt->SetActive(true);
    Engine::Tweens::Kill(promptRt);
    Engine::Tweens::Scale(promptRt->transform, 1.0f, kPromptTime);
}

void AdsCaller::HidePrompt(bool forceHide) {
    if (!promptRt) return;
    // Forced hiding drops the prompt to zero scale at once, and killing the tween first keeps it
    // from growing back.
    if (forceHide) {
        Engine::Tweens::Kill(promptRt);
        promptRt->transform.SetLocalScale(Engine::Vector3(0));
        return;
    }
    if (AtScale(promptRt, 0)) return;
    Engine::Tweens::Kill(promptRt);
    Engine::Tweens::Scale(promptRt->transform, 0.0f, kPromptTime);
}

}  // namespace QuillfenMonetization::AdsManagement
