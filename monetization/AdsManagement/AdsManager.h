// The one place through which the game shows advertisements: which network serves each
// kind of ad, the minimum gap between full-screen ads, the rewarded flow and its answer to
// the caller, the app-open ad at load and on return from the background, banner and MREC
// routing, and the memory-based choice of networks.
#pragma once

#include <array>
#include <functional>
#include <memory>
#include <string>

#include "core/Event.h"
#include "monetization/AdsManagement/AdNetworks.h"
#include "monetization/AdsManagement/AdsSetting.h"
#include "monetization/AdsManagement/RewardedAds.h"
#include "platform/runtime/Component.h"
#include "platform/runtime/Object.h"

namespace QuillfenMonetization::AdsManagement {

class AdsManager : public Tillwick::Engine::Component, public IRewardedAds {
public:
    static AdsManager* Instance() { return s_Instance.Get(); }

    // Shared state, kept by the adapters and read by the ad moments.
    static inline bool BlockInterstitials = false;
    static inline bool BlockBanner = false;
    static inline bool BannerIsVisible = false;
    static inline bool MrecIsVisible = false;
    static inline bool CanCheckAdButtonAdAvailability = true;
    static inline bool ShowingAppOpen = false;
    static inline Tillwick::Quillfen::Event<> OnAdmobInitSuccess;
    static inline Tillwick::Quillfen::Event<> OnApplovinInitSuccess;

    AdsSetting adsSettings;
    std::unique_ptr<AdNetworkAdmob> admob;
    std::unique_ptr<AdNetworkAppLovin> applovin;

    // Set before the manager wakes; the scene reads them from the ads asset.
    void Configure(const AdsSetting& settings) { adsSettings = settings; }

    std::function<void()> beforeAutoInterstitialPlay, onInterstitialDismiss, onRewardedDismiss;
    // Tells the loading screen to fill at once (an app-open ad covers it).
    std::function<bool()> splashLoading = [] { return false; };
    std::function<void()> fillSplashImmediately = [] {};

    std::array<AdCallLocation, 6> lastCallLocations{};  // Banner ... NativeAd
    float adGapTimer = 0;
    bool adsGapOver = false;
    bool allSdksInitialized = false;

    // Operations for the game.
    void ShowBanner(AdCallLocation location);
    void HideBanner();
    void HideAndBlockBanner();
    void DestroyBanner();
    void ShowMrec(AdCallLocation location);
    void HideMrec();
    void DestroyMrec();
    void RepositionMrec(const std::string& newPos);
    void PlayInterstitialAd(AdCallLocation location);
    void PlayRewardedAd(AdCallLocation location, std::function<void(bool)> userReward) override;
    void ShowAppOpen(AdCallLocation location);
    void BlockNextAppOpen() { _canShowNextAppOpen = false; }
    void ResetAdTimer() { RestartGap(); }
    int AdsGapTime() const { return adsSettings.interstitialGap; }
    void SetAdsGapTime(int seconds);
    void BlockNetwork(AdSdkType type) {
        if (type == AdSdkType::Admob) BlockInterstitials = true;
    }
    void PauseAdButtonCheck(float seconds);
    void EnableAdButtonAdAvailabilityCheck() { CanCheckAdButtonAdAvailability = true; }
    bool InterstitialAdAvailable() const;
    bool RewardedAdAvailable() const;
    bool InterstitialAdAvailableIfNotDoRequest();
    bool RewardedAdAvailableIfNotDoRequest();
    // Throws std::out_of_range for a type with no remembered location.
    AdCallLocation GetLastCallLocation(AdType type) const;
    // Whether any ad network is there at all (none when ads are turned off on this device).
    bool HasAnyNetwork() const { return admob || applovin; }
    bool RewardedAdRunning() const { return static_cast<bool>(RewardCompleted); }
    bool CanShowNextAppOpen() const { return _canShowNextAppOpen; }

    // Called back by the adapters.
    void InterstitialDismissed();
    void OnRewardedAdDismissed(bool isCompleted);
    void AppOpenDismissed();
    void CheckFirstTimeAppOpen();
    void CheckShowBannerOnLoad();
    void HideAllBanners(bool applyPreviousStatus, bool callFromAppOpen);
    AdNetworkBase* Network(AdSdkType type) const;
    AdNetworkBase* Other(AdSdkType type) const { return Network(type == AdSdkType::Admob ? AdSdkType::Applovin : AdSdkType::Admob); }
    // Monetization logging, only with the settings' debug logs.
    void LogDebug(const std::string& message) const;
    void LogError(const std::string& message) const;
    bool InternetAvailable() const;
    // A full-screen ad of ours is covering the game.
    bool FullScreenAdShowing() const { return _fullScreenShowing; }

    static float RamSizeGB(int systemMemoryMB);

protected:
    void Awake() override;
    void Start() override;
    void Update() override;
    void OnApplicationPause(bool paused) override;

private:
    static inline Tillwick::Engine::Ref<AdsManager> s_Instance;
    std::function<void(bool)> RewardCompleted;
    double _rewardedAdStartTime = 0;
    bool _mostFrequentRewardWatched = false;
    bool _canShowNextAppOpen = false;
    bool _showAppOpenOnLoad = false;
    bool _fullScreenShowing = false;
    bool _pausedDuringFullScreen = false;
    Tillwick::Engine::DelayedCallHandle _releaseAppOpen = 0;
    Tillwick::Engine::DelayedCallHandle _adButtonCheck = 0;

    Tillwick::Engine::Routine InitializeRoutine();
    void RestartGap();
    void FullScreenStarted();
    void FullScreenEnded();
    void RunAutoPlaySequence();
};

}  // namespace QuillfenMonetization::AdsManagement
