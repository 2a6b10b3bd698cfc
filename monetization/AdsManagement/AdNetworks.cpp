// The AdMob and AppLovin adapters.
#include "monetization/AdsManagement/AdNetworks.h"

#include <algorithm>
#include <stdexcept>

#include "core/Prefs.h"
#include "monetization/AdsManagement/AdsManager.h"
#include "monetization/EventsTracking/EventsTracker.h"
#include "platform/runtime/Random.h"
#include "platform/runtime/Runtime.h"
#include "platform/services/EventLog.h"

namespace QuillfenMonetization::AdsManagement {

using Tillwick::Engine::AdFormat;
using Tillwick::Engine::AdPaidInfo;
using Tillwick::Engine::AdRequest;
using EventsTracking::EventsTracker;

namespace {

// Connects AdsManager to two ad services, loading ads ahead of time, showing them on request and
// turning the services' callbacks into calls on the manager. Each adapter starts with Initialize,
// and OnInitialized then requests the first ads. A full-screen ad goes round a cycle of load,
// show, close and load again, driven by OnAdClosed. Banners and MRECs follow two flags instead,
// one for a view having been requested and one for this adapter showing it, while AdsManager's
// static visibility flags are shared by both adapters.
AdType TypeOf(AdFormat f) {
    switch (f) {
        case AdFormat::Banner: return AdType::Banner;
        case AdFormat::Mrec: return AdType::Mrec;
        case AdFormat::Interstitial: return AdType::Interstitial;
        case AdFormat::Rewarded: return AdType::Rewarded;
        case AdFormat::AppOpen: return AdType::AppOpen;
    }
    return AdType::Undefined;
}

// Request writes an impression record under this index and OnAdPaid reads it back, so both must
// use the same one.
std::size_t Slot(AdFormat f) { return static_cast<std::size_t>(f); }

// Leaves the collapsible fields at their defaults; RequestCollapsableBanner fills them itself.
AdRequest Plain(const std::string& unitId) {
    AdRequest r;
    r.unitId = unitId;
    return r;
}

// Attribution's copy of an impression's revenue; it goes to the event log.
void ReportAdRevenue(const std::string& source, double revenue, const std::string& currency, const std::string& network, const std::string& unit) {
    Tillwick::Engine::ReportEvent("AdRevenue", {{"source", source}, {"revenue", revenue}, {"currency", currency}, {"network", network}, {"unit", unit}});
}

void ReportAnalyticsImpression(const std::string& platform, const std::string& source, const std::string& unit, const std::string& format,
                               double revenue, const std::string& currency) {
    // With no tracker this event is dropped, while ReportAdRevenue still reaches the event log.
    if (EventsTracker* tracker = EventsTracker::Instance())
        tracker->TrackEvent("ad_impression", {{"ad_platform", platform},
                                              {"ad_source", source},
                                              {"ad_unit_name", unit},
                                              {"ad_format", format},
                                              {"value", revenue},
                                              {"currency", currency}});
}

}  // namespace

const AdsSetting& AdNetworkBase::Settings() const { return _manager.adsSettings; }

// Labels must match exactly, case included. Anything else becomes Undefined, which AppLovin's
// OnAdPaid logs and keeps out of the completed-impression report.
AdType AdTypeOfMaxFormat(const std::string& format) {
    if (format == "BANNER") return AdType::Banner;
    if (format == "MREC") return AdType::Mrec;
    if (format == "INTER") return AdType::Interstitial;
    if (format == "REWARDED") return AdType::Rewarded;
    if (format == "APPOPEN") return AdType::AppOpen;
    if (format == "native_ad") return AdType::NativeAd;
    if (format == "collapsable_banner") return AdType::CollapsableBanner;
    if (format == "LEADER") return AdType::TabBanner;
    return AdType::Undefined;
}

// Banner and MREC share one unit. A type without a test unit gives an empty id, which Request
// treats as not configured.
std::string GetAdmobTestID(AdType type) {
    switch (type) {
        case AdType::Banner:
        case AdType::Mrec: return "ca-app-pub-3940256099942544/6300978111";
        case AdType::Interstitial: return "ca-app-pub-3940256099942544/1033173712";
        case AdType::Rewarded: return "ca-app-pub-3940256099942544/5224354917";
        case AdType::AppOpen: return "ca-app-pub-3940256099942544/3419835294";
        case AdType::NativeAd: return "ca-app-pub-3940256099942544/2247696110";
        default: return {};
    }
}

// ---- AdMob ----

void AdNetworkAdmob::ShowConsentAndInitialize() {
    const AdsSetting& s = Settings();
    // The consent steps are skipped when they are switched off, when Initialize has run before and
    // stored its key, or when an earlier lookup placed the player outside the region.
    if (!s.showConsentMsg || Prefs::GetInt("AlwaysInitializeAdmob") == 1 || Prefs::GetInt("IsNotEuorup") == 1) return Initialize();
    auto* services = _manager.runtime().services().ads;
    if (!services || !services->region) return Initialize();
    // Two lookups in a row, first the address and then its country. An error in either is logged
    // and ends the attempt with neither key stored, so a later call starts again. The callbacks
    // hold this and services, which must still exist when the answers come.
    services->region->PublicIp(s.apiUrl, [this, services](const std::string& error, const std::string& ip) {
        if (!error.empty()) return _manager.LogDebug("Error getting player IP: " + error);
        std::string trimmed = ip;
        // The answer goes on the end of a URL, so surrounding blanks and line ends must go. If it
        // is all blanks, the first erase empties it; in the second, npos + 1 wraps to 0 and
        // nothing is left to erase.
        trimmed.erase(0, trimmed.find_first_not_of(" \t\r\n"));
        trimmed.erase(trimmed.find_last_not_of(" \t\r\n") + 1);
        services->region->Locate(Settings().geolocationUrl + trimmed, [this](const std::string& err, const std::string&, const std::string& code) {
            if (!err.empty()) return _manager.LogDebug("Error getting location info: " + err);
            static constexpr const char* kConsentRegion[] = {"BY", "AM", "AZ", "GE", "MD", "RU", "UA"};
            if (std::any_of(std::begin(kConsentRegion), std::end(kConsentRegion), [&](const char* c) { return code == c; })) {
                _manager.LogDebug("Player is in EEU region.");
                CheckConsent();
            } else {
                _manager.LogDebug("Player is not in EEU region.");
                // Remembered, so the next start goes straight to Initialize without the two
                // lookups.
                Prefs::SetInt("IsNotEuorup", 1);
                Initialize();
            }
        });
    });
}

// Works through the consent service one callback at a time: update the information, load the form,
// show it. Where no form is available or consent is not Required, it goes straight to Initialize;
// an error at any step is logged and stops the chain there.
void AdNetworkAdmob::CheckConsent() {
    auto* services = _manager.runtime().services().ads;
    Tillwick::Engine::IConsentService* consent = services ? services->consent : nullptr;
    if (!consent) return Initialize();
    // The test device id is passed on only in test mode; otherwise it is empty.
    Tillwick::Engine::ConsentRequest request{Settings().tagForUnderAgeOfConsent, Settings().debugGeography,
                                             Settings().testAds ? Settings().consentTestDeviceId : std::string()};
    consent->RequestInfoUpdate(request, [this, consent](const std::string& error) {
        if (!error.empty()) return _manager.LogDebug("consentError=>" + error);
        if (!consent->IsFormAvailable()) return Initialize();
        consent->LoadForm([this, consent](const std::string& formError) {
            if (!formError.empty()) return _manager.LogDebug("formError=>" + formError);
            if (consent->Status() != Tillwick::Engine::ConsentStatus::Required) return Initialize();
            consent->ShowForm([this, consent](const std::string& dismissError) {
                if (!dismissError.empty()) return _manager.LogDebug(dismissError);
                Initialize();
                _manager.LogDebug(std::string("Debug Consent=>") + ToString(consent->Status()));
            });
        });
    });
}

void AdNetworkAdmob::Initialize() {
    // isInitialized is set by OnInitialized, so this guard takes effect once the service has
    // answered, not from the first call.
    if (isInitialized) return;
    // Stored before the service answers. From then on ShowConsentAndInitialize comes straight
    // here.
    Prefs::SetInt("AlwaysInitializeAdmob", 1);
    _manager.LogDebug("Admob: Initializing");
    _service.Initialize("");
}

void AdNetworkAdmob::OnInitialized() {
    isInitialized = true;
    _manager.LogDebug("Admob: Initialized");
    // Every kind but MREC is requested now; the first ShowMrec asks for that one.
    Request(AdFormat::Rewarded);
    if (Settings().useAdmobCollapsableBanner)
        RequestCollapsableBanner();
    else
        RequestBanner();
    Request(AdFormat::Interstitial);
    RequestAppOpen();
    // Listeners learn that AdMob is ready and loads have been requested, not that an ad has
    // arrived.
    AdsManager::OnAdmobInitSuccess.Raise();
}

const std::vector<std::string>& AdNetworkAdmob::Ids(AdFormat format) const {
    const AdsSetting& s = Settings();
    switch (format) {
        case AdFormat::Banner: return s.bannerIds;
        case AdFormat::Mrec: return s.mrecIds;
        case AdFormat::Interstitial: return s.interstitialIds;
        case AdFormat::Rewarded: return s.rewardedIds;
        case AdFormat::AppOpen: return s.appOpenIds;
    }
    return s.bannerIds;
}

// Returns a reference, so that UnitId and OnAdLoadFailed can reset or advance the format's own
// counter through it.
int& AdNetworkAdmob::IndexOf(AdFormat format) {
    switch (format) {
        case AdFormat::Banner: return _bannerIndex;
        case AdFormat::Mrec: return _mrecIndex;
        case AdFormat::Interstitial: return _interIndex;
        case AdFormat::Rewarded: return _rewardIndex;
        case AdFormat::AppOpen: return _appOpenIndex;
    }
    return _bannerIndex;
}

std::string AdNetworkAdmob::UnitId(AdFormat format) {
    // Test mode uses one fixed unit per type and ignores the configured lists and their counters.
    if (Settings().testAds) return GetAdmobTestID(TypeOf(format));
    const auto& ids = Ids(format);
    int& i = IndexOf(format);
    // Brings a counter outside the list back to the start: with three ids, 3 becomes 0. An empty
    // list also leaves it at 0 and gives an empty id.
    if (i < 0 || i >= static_cast<int>(ids.size())) i = 0;
    return ids.empty() ? std::string() : ids[static_cast<std::size_t>(i)];
}

void AdNetworkAdmob::Request(AdFormat format) {
    const std::string id = UnitId(format);
    if (id.empty()) return;  // that kind is not configured
    // Recorded with each request, because OnAdPaid takes the unit and type from here by format.
    impressions[Slot(format)] = {id, TypeOf(format)};
    if (format == AdFormat::Rewarded) _rewardEarned = false;
    _service.Load(format, Plain(id));
}

// Returns the state from before any new request. When nothing is ready, a call with doRequest
// starts a load that only a later call can report.
bool AdNetworkAdmob::HasInterstitial(bool doRequest) {
    if (!isInitialized) return false;
    const bool ready = _service.IsReady(AdFormat::Interstitial);
    if (!ready && doRequest) Request(AdFormat::Interstitial);
    return ready;
}

bool AdNetworkAdmob::HasRewarded(bool doRequest) {
    if (!isInitialized) return false;
    const bool ready = _service.IsReady(AdFormat::Rewarded);
    if (!ready && doRequest) Request(AdFormat::Rewarded);
    return ready;
}

void AdNetworkAdmob::ShowInterstitial() { _service.Show(AdFormat::Interstitial); }

void AdNetworkAdmob::ShowRewardedAd() {
    _rewardEarned = false;
    _service.Show(AdFormat::Rewarded);
}

void AdNetworkAdmob::OnAdLoaded(AdFormat format) {
    switch (format) {
        case AdFormat::Banner:
            // A collapsible banner is shown as soon as it loads. ShowBanner only requests it, so
            // the visible flags are set here.
            if (_collapsableBannerView) {
                _manager.LogDebug("admob: CollapsBanner Ad Loaded");
                _bannerStatus = true;
                AdsManager::BannerIsVisible = true;
                _service.Show(AdFormat::Banner);
                return;
            }
            _manager.LogDebug("admob: Banner Ad Loaded");
            // Needed when a banner that was showing has been requested again: RequestBanner
            // destroys the view but leaves _bannerStatus up, so the new one must be shown on
            // arrival.
            if (AdsManager::BannerIsVisible && _bannerStatus) _service.Show(AdFormat::Banner);
            if (Settings().bannerAdSdkType == AdSdkType::Admob || Settings().useAdmobCollapsableBanner) _manager.CheckShowBannerOnLoad();
            return;
        case AdFormat::AppOpen:
            _loadingAppOpen = false;
            _manager.LogDebug("Admob: App open Loaded");
            // A successful load gives the next run of failures its full number of tries.
            _currentAppOpenLoadingTry = 0;
            _manager.CheckFirstTimeAppOpen();
            return;
        default: return;
    }
}

void AdNetworkAdmob::OnAdLoadFailed(AdFormat format, const std::string& error) {
    if (format == AdFormat::AppOpen) {
        _loadingAppOpen = false;
        _manager.LogDebug("Admob: App open Not Loaded");
        _manager.LogDebug("App open error is " + error);
        return LoadNextAppOpen();
    }
    if (format == AdFormat::Banner && _collapsableBannerView) return RequestCollapsableBanner();  // again, the same id
    // Tries the configured ids in order. With three ids, failures at 0 and 1 request ids 1 and 2;
    // a third failure takes the counter to 3, which resets it to 0 and ends the round.
    int& i = IndexOf(format);
    i += 1;
    if (i < static_cast<int>(Ids(format).size())) {
        // Views go through their own request methods, which destroy the failed view before loading
        // the next id.
        if (format == AdFormat::Banner) return RequestBanner();
        if (format == AdFormat::Mrec) return RequestMrec();
        return Request(format);
    }
    i = 0;  // nothing more until the next request
    if (format == AdFormat::Banner) {
        _service.Destroy(AdFormat::Banner);
        // With the view flag down, the next ShowBanner starts a fresh request instead of showing a
        // destroyed view.
        _bannerView = false;
        _bannerStatus = false;
    } else if (format == AdFormat::Mrec) {
        _service.Destroy(AdFormat::Mrec);
        _mrecView = false;
        _mrecStatus = false;
    }
}

void AdNetworkAdmob::OnAdOpened(AdFormat format) {
    if (format == AdFormat::AppOpen) _mIsShowingAppOpenAd = true;
}

void AdNetworkAdmob::OnAdShowFailed(AdFormat format, const std::string&) {
    if (format == AdFormat::AppOpen) return LoadNextAppOpen();
    // A full-screen ad that could not be shown ends like a closed one, so the caller is answered.
    if (format == AdFormat::Interstitial || format == AdFormat::Rewarded) OnAdClosed(format);
}

// The manager hears true here and then false from OnAdClosed for the same ad, so an earned reward
// is followed by a second call.
void AdNetworkAdmob::OnRewardEarned() {
    _rewardEarned = true;
    _manager.OnRewardedAdDismissed(true);
}

void AdNetworkAdmob::OnAdClosed(AdFormat format) {
    switch (format) {
        case AdFormat::Interstitial:
            _manager.InterstitialDismissed();
            // Back to the first id, so each new ad starts from the head of the list, whichever id
            // filled the last one.
            _interIndex = 0;
            Request(AdFormat::Interstitial);
            return;
        case AdFormat::Rewarded:
            _rewardIndex = 0;
            Request(AdFormat::Rewarded);
            _manager.OnRewardedAdDismissed(false);
            return;
        case AdFormat::AppOpen:
            // Cleared before the manager is told; while it is up, ShowAppOpen refuses to show
            // another.
            _mIsShowingAppOpenAd = false;
            _appOpenIndex = 0;
            RequestAppOpen();
            _manager.AppOpenDismissed();
            return;
        default: return;
    }
}

void AdNetworkAdmob::OnAdPaid(const AdPaidInfo& info) {
    const AdmobImpressionData& imp = impressions[Slot(info.format)];
    // The amount arrives in millionths, so 2500 becomes 0.0025. The division is done in float,
    // which keeps about seven significant digits.
    const double revenue = static_cast<double>(static_cast<float>(info.valueMicros) / 1000000.0f);
    ReportAdRevenue("admob_sdk", revenue, info.currency, "Simple_Admob", imp.adUnit);
    ReportAnalyticsImpression("Admob", "Simple Admob", imp.adUnit, "Admob_" + std::string(ToString(imp.adType)), revenue, info.currency);
    if (EventsTracker* tracker = EventsTracker::Instance()) {
        // The call location lookup can throw for a type. The two reports above have already gone
        // out by then, so only the tracker's completed status is lost.
        try {
            tracker->TrackAdImpressionCompletedStatus(ToString(imp.adType), static_cast<int>(imp.adType), EventsTracking::ToString(_manager.GetLastCallLocation(imp.adType)),
                                                      revenue, "Simple_Admob", imp.adUnit);
        } catch (const std::out_of_range& e) {
            _manager.LogError(e.what());
        }
    }
}

// Banners.

void AdNetworkAdmob::RequestBanner() {
    _manager.LogDebug("Admob: Creating Banner, index: " + std::to_string(_bannerIndex));
    _service.Destroy(AdFormat::Banner);
    // Says that a view has been requested, not that it has loaded. Clearing the collapsible flag
    // sends the coming OnAdLoaded down the ordinary path.
    _bannerView = true;
    _collapsableBannerView = false;
    Request(AdFormat::Banner);
}

void AdNetworkAdmob::RequestCollapsableBanner() {
    _manager.LogDebug("RequestCollapsableBanner");
    _service.Destroy(AdFormat::Banner);
    const std::string id = UnitId(AdFormat::Banner);
    if (id.empty()) return;
    impressions[Slot(AdFormat::Banner)] = {id, AdType::Banner};
    // Set before the load, since OnAdLoaded and OnAdLoadFailed use it to tell the two kinds apart;
    // both arrive as AdFormat::Banner.
    _collapsableBannerView = true;
    // Each request carries a newly drawn random number as its id.
    AdRequest request{id, true, std::to_string(_manager.runtime().random().NextU64())};
    _manager.LogDebug("collapsible=>" + request.collapsibleRequestId);
    _service.Load(AdFormat::Banner, request);
}

void AdNetworkAdmob::ShowBanner() {
    _manager.LogDebug("Admob: Show Banner Called");
    if (!isInitialized) return _manager.LogDebug("Admob: Not Initialized");
    if (_bannerStatus) return;
    // In this mode a show is a new load; OnAdLoaded does the showing. Likewise, with no ordinary
    // view yet, the next line only requests one and leaves _bannerStatus down.
    if (Settings().useAdmobCollapsableBanner) return RequestCollapsableBanner();
    if (!_bannerView) return RequestBanner();
    _manager.LogDebug("Admob: Showing Banner");
    _bannerStatus = true;
    AdsManager::BannerIsVisible = true;
    _service.Show(AdFormat::Banner);
}

void AdNetworkAdmob::HideBanner() {
    // A collapsible banner is destroyed rather than hidden, so the next show loads a new one. An
    // ordinary banner keeps its view and can return without a load.
    if (_collapsableBannerView) return DestroyCollapibleBanner();
    _service.Hide(AdFormat::Banner);
    AdsManager::BannerIsVisible = false;
    _bannerStatus = false;
}

void AdNetworkAdmob::DestroyBanner() {
    if (_collapsableBannerView) return DestroyCollapibleBanner();
    _service.Destroy(AdFormat::Banner);
    _bannerView = false;
    // The next request starts again from the first id.
    _bannerIndex = 0;
    _bannerStatus = false;
    AdsManager::BannerIsVisible = false;
}

void AdNetworkAdmob::DestroyCollapibleBanner() {
    _service.Destroy(AdFormat::Banner);
    _collapsableBannerView = false;
    _bannerIndex = 0;
    _bannerStatus = false;
    AdsManager::BannerIsVisible = false;
}

// MREC.

void AdNetworkAdmob::RequestMrec() {
    _service.Destroy(AdFormat::Mrec);
    _mrecView = true;
    Request(AdFormat::Mrec);
}

void AdNetworkAdmob::ShowMrec() {
    if (!isInitialized || _mrecStatus) return;
    // With no view yet, this call only requests one and leaves _mrecStatus down, so a later call
    // can still show it.
    if (!_mrecView) return RequestMrec();
    // Comes before the MREC flags are raised, so nothing it clears can undo them.
    _manager.HideAllBanners(true, false);
    _mrecStatus = true;
    AdsManager::MrecIsVisible = true;
    _service.Show(AdFormat::Mrec);
}

void AdNetworkAdmob::HideMrec() {
    // The view is kept and _mrecView stays up, so ShowMrec can bring it back without a load.
    // DestroyMrec lowers that flag too, which forces a new request.
    _service.Hide(AdFormat::Mrec);
    AdsManager::MrecIsVisible = false;
    _mrecStatus = false;
}

void AdNetworkAdmob::DestroyMrec() {
    _service.Destroy(AdFormat::Mrec);
    _mrecView = false;
    _mrecStatus = false;
    _mrecIndex = 0;
    AdsManager::MrecIsVisible = false;
}

// App-open ads.

void AdNetworkAdmob::RequestAppOpen() {
    // Tested before _loadingAppOpen is raised. Without an id no load starts and no callback would
    // lower the flag, so ShowAppOpen would wait for a load that never ends.
    if (UnitId(AdFormat::AppOpen).empty()) return;
    _service.Destroy(AdFormat::AppOpen);
    _manager.LogDebug("Admob: Loading App open");
    _loadingAppOpen = true;
    Request(AdFormat::AppOpen);
}

// Runs after a failed load or a failed show. It moves to the next id, wrapping to 0 at the end of
// the list, and requests it while tries remain. If the limit were 2, two failures would each start
// another load and the third would stop.
void AdNetworkAdmob::LoadNextAppOpen() {
    _appOpenIndex += 1;
    _manager.LogDebug("Loading Next App open : Index: " + std::to_string(_appOpenIndex));
    _manager.LogDebug("Admob: Destroying App open");
    _service.Destroy(AdFormat::AppOpen);
    // A failed show comes here and not through OnAdClosed, so the flag has to be lowered here as
    // well.
    _mIsShowingAppOpenAd = false;
    if (_appOpenIndex >= static_cast<int>(Settings().appOpenIds.size())) _appOpenIndex = 0;
    if (_currentAppOpenLoadingTry < _maxAppOpenLoadingTries) {
        ++_currentAppOpenLoadingTry;
        RequestAppOpen();
    }
}

void AdNetworkAdmob::ShowAppOpen() {
    _manager.LogDebug("Admob: Show App open Called");
    if (AdsManager::ShowingAppOpen) return;
    if (!isInitialized || _mIsShowingAppOpenAd) return _manager.LogDebug("Admob: Either Not Initialized or Already Showing App open");
    if (_service.IsReady(AdFormat::AppOpen)) {
        _manager.LogDebug("Admob: Showing App open");
        _manager.HideAllBanners(true, true);
        _service.Show(AdFormat::AppOpen);
        return;
    }
    // A load already under way is left alone. Otherwise the tries start afresh and a new ad is
    // requested, ready for a later call.
    if (!_loadingAppOpen) {
        _manager.LogDebug("Admob: App open was null");
        _currentAppOpenLoadingTry = 0;
        RequestAppOpen();
    }
    // Only the network chosen in the settings hands over to the other. The other does not hand
    // back, so the two ShowAppOpen methods cannot call each other in circles.
    if (_manager.adsSettings.appOpenSdkType == AdSdkType::Admob && !AdsManager::ShowingAppOpen)
        if (_manager.applovin) _manager.applovin->ShowAppOpen();
}

// ---- AppLovin ----

void AdNetworkAppLovin::Initialize() {
    // _initializing covers the time between this call and OnInitialized, so a second call in that
    // gap does not start the service twice.
    if (_initializing || isInitialized) return;
    _initializing = true;
    const AdsSetting& s = Settings();
    // The ids are copied before the service starts, because the loads in OnInitialized read them.
    _interstitialID = s.maxInterstitial;
    _rewardedID = s.maxRewarded;
    _bannerID = s.maxBanner;
    _appOpenID = s.maxAppOpen;
    _mrecID = s.maxMrecId;
    _service.Initialize(s.maxSDKKey);
    _manager.LogDebug("Applovin: Initializing");
}

const std::string& AdNetworkAppLovin::UnitId(AdFormat format) const {
    switch (format) {
        case AdFormat::Banner: return _bannerID;
        case AdFormat::Mrec: return _mrecID;
        case AdFormat::Interstitial: return _interstitialID;
        case AdFormat::Rewarded: return _rewardedID;
        case AdFormat::AppOpen: return _appOpenID;
    }
    return _bannerID;
}

void AdNetworkAppLovin::Load(AdFormat format) {
    // An empty id means that the kind is not configured, and nothing is requested.
    if (!UnitId(format).empty()) _service.Load(format, Plain(UnitId(format)));
}

void AdNetworkAppLovin::OnInitialized() {
    isInitialized = true;
    _manager.LogDebug("Applovin: Initialized");
    // With collapsible banners switched on, AdMob supplies the banner, so none is loaded here.
    if (!Settings().useAdmobCollapsableBanner) {
        _manager.LogDebug("Applovin: Initializing & Creating Banner");
        // Raised with the load, so that ShowBanner does not request a second one.
        _bannerCreated = true;
        Load(AdFormat::Banner);
    }
    _manager.LogDebug("Applovin: Initializing & Creating MRec");
    _mrecCreated = true;
    Load(AdFormat::Mrec);
    Load(AdFormat::AppOpen);
    Load(AdFormat::Rewarded);
    Load(AdFormat::Interstitial);
    AdsManager::OnApplovinInitSuccess.Raise();
}

void AdNetworkAppLovin::OnAdLoaded(AdFormat format) {
    if (format == AdFormat::Banner) {
        _lastBannerLoadedNetwork = _service.Name();
        // The manager goes first: if it answers by calling ShowBanner, the flags tested on the
        // next line are already up.
        if (Settings().bannerAdSdkType == AdSdkType::Applovin) _manager.CheckShowBannerOnLoad();
        if (AdsManager::BannerIsVisible && _bannerStatus) _service.Show(AdFormat::Banner);
    } else if (format == AdFormat::Mrec) {
        _lastMrecLoadedNetwork = _service.Name();
        // ShowMrec raises _mrecStatus without waiting for the load, so an MREC that arrives late
        // is shown here.
        if (_mrecStatus) _service.Show(AdFormat::Mrec);
    } else if (format == AdFormat::AppOpen) {
        _manager.CheckFirstTimeAppOpen();
    }
}

// MAX retries its own loads; the adapter asks again for full-screen ads on the next test.
void AdNetworkAppLovin::OnAdLoadFailed(AdFormat, const std::string&) {}

// As with AdMob, the result is the state before the new load; here there is one id per format and
// no list to step through.
bool AdNetworkAppLovin::HasInterstitial(bool doRequest) {
    if (!isInitialized) return false;
    const bool ready = _service.IsReady(AdFormat::Interstitial);
    if (!ready && doRequest) Load(AdFormat::Interstitial);
    return ready;
}

bool AdNetworkAppLovin::HasRewarded(bool doRequest) {
    if (!isInitialized) return false;
    const bool ready = _service.IsReady(AdFormat::Rewarded);
    if (!ready && doRequest) Load(AdFormat::Rewarded);
    return ready;
}

void AdNetworkAppLovin::ShowInterstitial() { _service.Show(AdFormat::Interstitial); }

// Asked only once one is ready: a show with nothing loaded would leave the caller unanswered.
void AdNetworkAppLovin::ShowRewardedAd() {
    if (!_service.IsReady(AdFormat::Rewarded)) {
        _manager.LogError("Rewarded Ad is not available");
        // Starts a load for the next attempt, then answers this one as not rewarded.
        Load(AdFormat::Rewarded);
        _manager.OnRewardedAdDismissed(false);
        return;
    }
    _service.Show(AdFormat::Rewarded);
}

// As with AdMob, OnAdClosed follows this with false.
void AdNetworkAppLovin::OnRewardEarned() { _manager.OnRewardedAdDismissed(true); }

void AdNetworkAppLovin::OnAdClosed(AdFormat format) {
    switch (format) {
        case AdFormat::Interstitial:
            _manager.InterstitialDismissed();
            // Each full-screen kind is loaded again on closing, so the next one can be ready
            // before it is asked for.
            Load(AdFormat::Interstitial);
            return;
        case AdFormat::Rewarded:
            Load(AdFormat::Rewarded);
            _manager.OnRewardedAdDismissed(false);
            return;
        case AdFormat::AppOpen:
            Load(AdFormat::AppOpen);
            _manager.AppOpenDismissed();
            return;
        default: return;
    }
}

void AdNetworkAppLovin::ShowBanner() {
    _manager.LogDebug("Applovin: Banner Called");
    if (!isInitialized) return _manager.LogDebug("Applovin : Not initialized");
    if (_bannerStatus) return _manager.LogError("Banner is already visible, still trying to show it");
    _manager.LogDebug("Applovin: Showing Banner (Banner should be visible now)");
    // Raised before the banner is known to have loaded, unlike in the AdMob adapter. If it arrives
    // later, OnAdLoaded sees the flags and shows it.
    _bannerStatus = true;
    AdsManager::BannerIsVisible = true;
    // True after DestroyBanner, or when OnInitialized left the banner to AdMob.
    if (!_bannerCreated) {
        _bannerCreated = true;
        Load(AdFormat::Banner);
    }
    _service.Show(AdFormat::Banner);
}

void AdNetworkAppLovin::HideBanner() {
    // BannerIsVisible is shared with AdMob, so a hide from an adapter that is not showing a banner
    // must not reach the line that clears it.
    if (!_bannerStatus) return _manager.LogError("Banner is not visible, still trying to Hide it");
    _manager.LogDebug("Applovin: Hiding Banner");
    _bannerStatus = false;
    AdsManager::BannerIsVisible = false;
    _service.Hide(AdFormat::Banner);
}

void AdNetworkAppLovin::DestroyBanner() {
    if (!_bannerStatus) return _manager.LogError("Banner is not visible, still trying to Destroy it");
    _bannerStatus = false;
    AdsManager::BannerIsVisible = false;
    // Makes the next ShowBanner load a new banner. HideBanner leaves this flag up, so a hidden
    // banner returns without a load.
    _bannerCreated = false;
    _service.Destroy(AdFormat::Banner);
}

void AdNetworkAppLovin::ShowMrec() {
    if (!isInitialized) return;
    if (_mrecStatus) return _manager.LogError("MREC is already visible, still trying to show it");
    // Hidden first, so that the flags raised below stay up.
    _manager.HideAllBanners(true, false);
    _mrecStatus = true;
    AdsManager::MrecIsVisible = true;
    if (!_mrecCreated) {
        _mrecCreated = true;
        Load(AdFormat::Mrec);
    }
    _service.Show(AdFormat::Mrec);
}

void AdNetworkAppLovin::HideMrec() {
    // The same guard as for banners, since MrecIsVisible is shared by both adapters too.
    if (!_mrecStatus) return _manager.LogError("MREC is not visible, still trying to Hide it");
    _manager.LogDebug("Applovin: Hiding MREC");
    _mrecStatus = false;
    AdsManager::MrecIsVisible = false;
    _service.Hide(AdFormat::Mrec);
}

void AdNetworkAppLovin::DestroyMrec() {
    if (!_mrecStatus) return _manager.LogError("MREC is not visible, still trying to Destroy it");
    _mrecStatus = false;
    AdsManager::MrecIsVisible = false;
    _mrecCreated = false;
    _service.Destroy(AdFormat::Mrec);
}

void AdNetworkAppLovin::ShowAppOpen() {
    _manager.LogDebug("Applovin: Show App open Called");
    if (AdsManager::ShowingAppOpen) return;
    if (!isInitialized) return _manager.LogDebug("Applovin : Not Initialized");
    if (_service.IsReady(AdFormat::AppOpen)) {
        _manager.LogDebug("Applovin: Showing App open");
        _manager.HideAllBanners(true, true);
        _service.Show(AdFormat::AppOpen);
        return;
    }
    _manager.LogDebug("Applovin: App open not ready");
    // Requested on each call that finds nothing ready; no loading flag is kept here, unlike in the
    // AdMob adapter.
    Load(AdFormat::AppOpen);
    // The mirror of AdMob's hand-over: it happens only when AppLovin is the chosen network, which
    // keeps the pair from looping.
    if (_manager.adsSettings.appOpenSdkType == AdSdkType::Applovin && !AdsManager::ShowingAppOpen)
        if (_manager.admob) _manager.admob->ShowAppOpen();
}

void AdNetworkAppLovin::OnAdPaid(const AdPaidInfo& info) {
    // Millionths again, divided in double here. The currency is reported as USD, not read from
    // info.
    const double revenue = static_cast<double>(info.valueMicros) / 1e6;
    ReportAdRevenue("applovin_max_sdk", revenue, "USD", info.sourceNetwork, info.formatLabel + "_" + info.unitId);
    ReportAnalyticsImpression("AppLovin", info.sourceNetwork, info.unitId, info.formatLabel, revenue, "USD");
    const AdType type = AdTypeOfMaxFormat(info.formatLabel);
    // The revenue and analytics reports have already been sent; an unknown label only skips the
    // tracker's completed status.
    if (type == AdType::Undefined)
        return _manager.LogError("Applovin Max Adformat: " + info.formatLabel + " wasn't converted to any given Custom AdType");
    EventsTracker* tracker = EventsTracker::Instance();
    if (!tracker) return;
    try {
        tracker->TrackAdImpressionCompletedStatus(ToString(type), static_cast<int>(type), EventsTracking::ToString(_manager.GetLastCallLocation(type)), revenue,
                                                  info.sourceNetwork, info.unitId);
    } catch (const std::out_of_range& e) {
        _manager.LogError(e.what());  // a type without a call location: the report is dropped
    }
}

}  // namespace QuillfenMonetization::AdsManagement
