// The ad settings: ad unit ids, which network serves each kind of ad, the gaps and flags,
// as authored in assets/ads/AdsSetting.json; and the tuning of the game's ad moments.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "monetization/EventsTracking/AdTypes.h"
#include "platform/services/AdServices.h"

namespace QuillfenMonetization::AdsManagement {

enum class BannerWidth { Full = 0, Half = 1 };

struct AdjustLevelTokenData {
    int levelNumber = 0;
    std::string token;
};

struct AdsSetting {
    std::vector<std::string> bannerIds, mrecIds, interstitialIds, rewardedIds, appOpenIds;
    std::string maxSDKKey;
    std::string maxBanner, maxInterstitial, maxRewarded, maxAppOpen, maxMrecId;
    std::vector<std::string> maxTestGoogleAdvIds;
    BannerWidth admobBannerSize = BannerWidth::Full;
    std::string admobBannerPos = "Bottom", admobMrecPos = "BottomLeft";
    std::string applovinBannerPos = "BottomCenter", applovinMrecPos = "BottomCenter";
    bool useCustomApplovinMrecPos = false;
    float screenRectPointX = 0.5f, screenRectPointY = 1;
    bool debugLogs = false, showDebugOnToast = false;
    int interstitialGap = 0;  // seconds
    bool showMediationOn2Gb = false;
    bool autoplayInterstitial = false;
    bool showAppOpenOnEditor = false;
    bool showAppOpenOnLoad = false;
    bool showBannerOnLoad = false;
    bool testAds = false;
    bool blockInterstitials = false, blockBanner = false;
    AdSdkType bannerAdSdkType = AdSdkType::Applovin, mrecAdSdkType = AdSdkType::Applovin, appOpenSdkType = AdSdkType::Applovin;
    bool useAdmobCollapsableBanner = false;
    AdSdkType interstitialAdPriority = AdSdkType::Applovin, rewardedAdPriority = AdSdkType::Applovin;
    bool showConsentMsg = false, tagForUnderAgeOfConsent = false;
    Tillwick::Engine::ConsentDebugGeography debugGeography = Tillwick::Engine::ConsentDebugGeography::Disabled;
    int eventsSdkType = 0;
    bool showLogsOnEditor = false, showLogsOnDevice = false, showLogsOnAndroidToast = false;
    std::vector<AdjustLevelTokenData> adjustLevelTokenDatas;
    std::string adLoadingIcon;
    // The region check's services and the consent test device (addresses only: the local
    // lookup answers from the device's settings).
    std::string apiUrl, geolocationUrl, consentTestDeviceId;

    // The manager's own settings.
    float invokeGapBeforeAutoInterstitialPlay = 0;
    bool playInterstitialAdAfterThisTime = false;

    void OverrideAllPrioritiesTo(AdSdkType type) {
        bannerAdSdkType = mrecAdSdkType = interstitialAdPriority = rewardedAdPriority = appOpenSdkType = type;
    }
};

// When the game asks for ads during play, and what the rewarded buttons give.
struct AdMomentSettings {
    int autoAdsGapTime = 90;       // seconds between automatic ad breaks
    int playAutoAdsOnLevel = 2;    // the lowest level with automatic breaks
    int adsAfterCustomers = 5;     // customers served in person before a checkout interstitial
    float freeCash = 50;           // the HUD's free-cash button
    int freeEnergy = 10;           // the HUD's free-energy button
    float recheckingTime = 1;      // the rewarded buttons' availability check, seconds
    float loadingAdRotationAngle = 10;
    bool clockWiseLoadingIconRotation = true;
};

struct AdsAssets {
    AdsSetting settings;
    AdMomentSettings moments;
};

inline constexpr const char* kAdsSettingFile = "AdsSetting.json";

// Reads the ads folder's settings; every problem names the file and key. A missing or
// broken file leaves the defaults of a new asset.
AdsAssets LoadAdsAssets(const std::filesystem::path& adsFolder, std::vector<std::string>& errors);
AdsAssets ParseAdsAssets(const std::string& text, const std::string& label, std::vector<std::string>& errors);

}  // namespace QuillfenMonetization::AdsManagement
