// The in-game ad moments: the automatic ad break, an interstitial announced by a
// five-second count-down at natural pauses in play, and the checkout interstitial after a
// number of customers served in person.
#pragma once

#include <cstdint>

#include "monetization/AdsManagement/AdsSetting.h"
#include "platform/runtime/Component.h"
#include "platform/runtime/GameObject.h"
#include "platform/widgets/Localization.h"

namespace QuillfenMonetization::AdsManagement {

class AdsCaller : public Tillwick::Engine::Component {
public:
    static AdsCaller* Instance() { return s_Instance.Get(); }

    int autoAdsGapTime = 90;
    int playAutoAdsOnLevel = 2;
    std::uint8_t adsAfterCustomers = 5;
    Tillwick::Engine::GameObject* promptRt = nullptr;
    Tillwick::Engine::Localize* promptText = nullptr;
    void Configure(const AdMomentSettings& moments);

    int _autoAdsGapTimer = 0;
    float _oneSecondTimer = 0;
    std::uint8_t _customerCountForAds = 0;
    bool _autoAdInvoked = false;
    // Ad moments reached, and the number on the prompt (-1: none yet).
    int autoInterstitialRequests = 0;
    int countDownShown = -1;

    bool CustomerCountOverForAds() const { return _customerCountForAds >= adsAfterCustomers; }

    // Called at the game's natural pauses.
    void PlayAutoInterstitial();
    void ShowAutoInterstitial() { PlayAutoInterstitial(); }
    // An offer panel opened: a running count-down ends without an ad.
    void CancelInvokedAutoAd();
    // After each customer the player served in person; true when a checkout interstitial is
    // due (the counter then saves the racks).
    bool CustomerProcessed();
    // The first scan of a customer and the leave-checkout tap ask with `playAd`; true means
    // the interstitial is due and, with `playAd`, was asked for: the caller abandons its action.
    bool NeedToPlayInterstitial(bool playAd);
    void ResetAdsGapTimer();
    void ShowPrompt(int secondsLeft);
    void HidePrompt(bool forceHide);
    bool PromptShown() const;

protected:
    void Awake() override;
    void Start() override;
    void Update() override;

private:
    Tillwick::Engine::Routine CountDown();
    bool CheckoutInterstitialDue() const;
    static bool PlayerAtCounter();
    static void FreeMemory();

private:
    static inline Tillwick::Engine::Ref<AdsCaller> s_Instance;
};

}  // namespace QuillfenMonetization::AdsManagement
