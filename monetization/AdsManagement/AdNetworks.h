// The two ad-network adapters between the ads manager and the networks' services: they
// load ads ahead of time, show them when the manager asks, keep the manager's visibility
// flags, call it back when a full-screen ad closes or a reward is earned, and report every
// paid impression to attribution, analytics and the event tracker.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "monetization/AdsManagement/AdsSetting.h"
#include "platform/services/AdServices.h"

namespace QuillfenMonetization::AdsManagement {

class AdsManager;

class AdNetworkBase : public Tillwick::Engine::IAdNetworkListener {
public:
    AdNetworkBase(AdsManager& manager, Tillwick::Engine::IAdNetworkService& service) : _manager(manager), _service(service) {
        _service.SetListener(this);
    }
    ~AdNetworkBase() override { _service.SetListener(nullptr); }
    AdNetworkBase(const AdNetworkBase&) = delete;
    AdNetworkBase& operator=(const AdNetworkBase&) = delete;

    bool isInitialized = false;
    virtual void Initialize() = 0;
    virtual bool HasInterstitial(bool doRequest) = 0;
    virtual bool HasRewarded(bool doRequest) = 0;
    virtual void ShowInterstitial() = 0;
    virtual void ShowRewardedAd() = 0;
    virtual void ShowBanner() = 0;
    virtual void HideBanner() = 0;
    virtual void DestroyBanner() = 0;
    virtual void ShowMrec() = 0;
    virtual void HideMrec() = 0;
    virtual void DestroyMrec() = 0;
    virtual void ShowAppOpen() = 0;
    // Brings the network's callbacks to the main thread.
    void DispatchCallbacks(double realTime) { _service.DispatchCallbacks(realTime); }
    Tillwick::Engine::IAdNetworkService& service() { return _service; }

protected:
    const AdsSetting& Settings() const;
    AdsManager& _manager;
    Tillwick::Engine::IAdNetworkService& _service;
};

// The ad kind and unit an AdMob impression is reported with.
struct AdmobImpressionData {
    std::string adUnit;
    AdType adType = AdType::Undefined;
};

class AdNetworkAdmob final : public AdNetworkBase {
public:
    using AdNetworkBase::AdNetworkBase;

    // The consent flow and the region check, then the SDK's start.
    void ShowConsentAndInitialize();
    void Initialize() override;
    bool HasInterstitial(bool doRequest) override;
    bool HasRewarded(bool doRequest) override;
    void ShowInterstitial() override;
    void ShowRewardedAd() override;
    void ShowBanner() override;
    void HideBanner() override;
    void DestroyBanner() override;
    void DestroyCollapibleBanner();
    void ShowMrec() override;
    void HideMrec() override;
    void DestroyMrec() override;
    void ShowAppOpen() override;
    void RequestMrec();

    int _bannerIndex = 0, _mrecIndex = 0, _interIndex = 0, _rewardIndex = 0, _appOpenIndex = 0;
    bool _bannerStatus = false, _mrecStatus = false, _loadingAppOpen = false, _mIsShowingAppOpenAd = false;
    bool _bannerView = false, _collapsableBannerView = false, _mrecView = false;
    int _currentAppOpenLoadingTry = 0;
    static constexpr int _maxAppOpenLoadingTries = 10;
    std::array<AdmobImpressionData, Tillwick::Engine::kAdFormatCount> impressions{};

    void OnInitialized() override;
    void OnAdLoaded(Tillwick::Engine::AdFormat format) override;
    void OnAdLoadFailed(Tillwick::Engine::AdFormat format, const std::string& error) override;
    void OnAdOpened(Tillwick::Engine::AdFormat format) override;
    void OnAdShowFailed(Tillwick::Engine::AdFormat format, const std::string& error) override;
    void OnAdPaid(const Tillwick::Engine::AdPaidInfo& info) override;
    void OnRewardEarned() override;
    void OnAdClosed(Tillwick::Engine::AdFormat format) override;

private:
    const std::vector<std::string>& Ids(Tillwick::Engine::AdFormat format) const;
    int& IndexOf(Tillwick::Engine::AdFormat format);
    std::string UnitId(Tillwick::Engine::AdFormat format);
    void Request(Tillwick::Engine::AdFormat format);
    void RequestBanner();
    void RequestCollapsableBanner();
    void RequestAppOpen();
    void LoadNextAppOpen();
    void CheckConsent();
    bool _rewardEarned = false;
    bool _collapsibleShown = false;
};

class AdNetworkAppLovin final : public AdNetworkBase {
public:
    using AdNetworkBase::AdNetworkBase;

    void Initialize() override;
    bool HasInterstitial(bool doRequest) override;
    bool HasRewarded(bool doRequest) override;
    void ShowInterstitial() override;
    void ShowRewardedAd() override;
    void ShowBanner() override;
    void HideBanner() override;
    void DestroyBanner() override;
    void ShowMrec() override;
    void HideMrec() override;
    void DestroyMrec() override;
    void ShowAppOpen() override;

    std::string _interstitialID, _rewardedID, _bannerID, _appOpenID, _mrecID;
    bool _bannerStatus = false, _mrecStatus = false;
    std::string _lastBannerLoadedNetwork = "Undefined", _lastMrecLoadedNetwork = "Undefined";

    void OnInitialized() override;
    void OnAdLoaded(Tillwick::Engine::AdFormat format) override;
    void OnAdLoadFailed(Tillwick::Engine::AdFormat format, const std::string& error) override;
    void OnAdPaid(const Tillwick::Engine::AdPaidInfo& info) override;
    void OnRewardEarned() override;
    void OnAdClosed(Tillwick::Engine::AdFormat format) override;

private:
    void Load(Tillwick::Engine::AdFormat format);
    const std::string& UnitId(Tillwick::Engine::AdFormat format) const;
    bool _initializing = false;
    bool _bannerCreated = false, _mrecCreated = false;
};

// "BANNER" -> Banner ...; Undefined for a format text the game does not know.
AdType AdTypeOfMaxFormat(const std::string& format);
// Google's public test ad unit ids; empty for kinds without one.
std::string GetAdmobTestID(AdType type);

}  // namespace QuillfenMonetization::AdsManagement
