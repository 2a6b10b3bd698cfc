// The ads manager: start-up of the networks, the gap, interstitials, the rewarded flow,
// app-open ads, banners and MRECs.
#include "monetization/AdsManagement/AdsManager.h"

#include <cmath>
#include <stdexcept>

#include "core/AbstractSingleton.h"
#include "core/Prefs.h"
#include "core/Tutorial.h"
#include "platform/runtime/Debugger.h"
#include "platform/runtime/GameObject.h"
#include "platform/runtime/Runtime.h"
#include "platform/services/AdServices.h"
#include "platform/services/EventLog.h"

namespace QuillfenMonetization::AdsManagement {

using Tillwick::Engine::Runtime;

namespace {

// True on every launch but the very first, which creates the key.
bool ShowAppOpenAfterwards() {
    // Only the presence of the key counts; its stored value is not read here. On the first launch
    // this returns false, so the first app-open request that gets past the tutorial check is the
    // one ShowAppOpen skips.
    if (Prefs::HasKey("ShowAppOpenAfterwards")) return true;
    Prefs::SetInt("ShowAppOpenAfterwards", 1);
    return false;
}

// The rewarded rule: an ad watched this long counts as watched even without the network's
// earned-reward callback.
constexpr double kRewardAfterSeconds = 25;

}  // namespace

// Rounds up to a tenth of a gigabyte: 1900 MB gives 18.55, raised to 19, so 1.9; 2100 MB gives
// 20.5, raised to 21, so 2.1.
float AdsManager::RamSizeGB(int systemMemoryMB) { return std::ceil(static_cast<float>(systemMemoryMB) / 102.4f) / 10.0f; }

void AdsManager::LogDebug(const std::string& message) const {
    if (adsSettings.debugLogs) Debugger::Log("QF_Extension: DebugLog: " + message);
}

void AdsManager::LogError(const std::string& message) const {
    if (adsSettings.debugLogs) Debugger::LogError(message);
}

// Without ad services the answer is no. Ad services that have no connectivity provider count as
// online, so InitializeRoutine does not wait on a check nobody can answer.
bool AdsManager::InternetAvailable() const {
    const auto* ads = runtime().services().ads;
    return ads && (!ads->connectivity || ads->connectivity->InternetReachable());
}

void AdsManager::Awake() {
    // A manager whose claim fails stops here, before it can reset the static flags the claimed
    // instance works with.
    if (!Tillwick::Quillfen::ClaimInstance(s_Instance, this, true)) return;
    gameObject()->DontDestroyOnLoad();
    if (auto* ads = runtime().services().ads) {
        if (ads->admob) admob = std::make_unique<AdNetworkAdmob>(*this, *ads->admob);
        if (ads->applovin) applovin = std::make_unique<AdNetworkAppLovin>(*this, *ads->applovin);
    }
    RestartGap();
    // These flags are static and outlive a manager, so they are set again on waking rather than
    // left to their initialisers.
    CanCheckAdButtonAdAvailability = true;
    _canShowNextAppOpen = ShowAppOpenAfterwards();
    ShowingAppOpen = false;
    _showAppOpenOnLoad = adsSettings.showAppOpenOnLoad;
    BlockInterstitials = adsSettings.blockInterstitials;
    BlockBanner = adsSettings.blockBanner;
    BannerIsVisible = MrecIsVisible = false;
}

void AdsManager::Start() {
    Invoke(10, [this] { CheckShowBannerOnLoad(); });
    StartRoutine(InitializeRoutine());
}

// Runs as a coroutine so that waiting for a connection never blocks a frame. With no network it
// ends at once and allSdksInitialized stays false. The waits use real time, so a time scale of
// zero does not hold them up.
Tillwick::Engine::Routine AdsManager::InitializeRoutine() {
    using Tillwick::Engine::WaitForSecondsRealtime;
    if (!HasAnyNetwork()) co_return;
    while (!InternetAvailable()) {
        LogDebug("No Internet Re-Running Initialization");
        co_await WaitForSecondsRealtime{2};
    }
    co_await WaitForSecondsRealtime{0.5f};
    if (admob) admob->ShowConsentAndInitialize();
    co_await WaitForSecondsRealtime{1};
    const float ram = RamSizeGB(runtime().services().app.systemMemoryMB);
    // Exactly 2048 MB gives 2.0, which is not above 2, so such a device starts AppLovin only with
    // showMediationOn2Gb; 2100 MB gives 2.1 and needs no flag. Below 1.0 the flag makes no
    // difference.
    if (applovin && (ram > 2 || (ram >= 1 && adsSettings.showMediationOn2Gb))) {
        applovin->Initialize();
    } else {
        LogDebug("Not Enough Memory to Initialize Applovin, switching all priorities to Admob");
        // This changes the manager's own settings for the rest of the run. It also happens when
        // there was no AppLovin adapter to begin with, so that the priorities name the network
        // that can exist.
        adsSettings.OverrideAllPrioritiesTo(AdSdkType::Admob);
        applovin.reset();  // never started in this run
    }
    allSdksInitialized = true;
    LogDebug("All SDKs Initialized");
}

void AdsManager::Update() {
    const double now = runtime().time().realTime;
    // Callbacks are delivered before the early returns below, so dismissals and rewards still
    // arrive while the gap is already over.
    if (admob) admob->DispatchCallbacks(now);
    if (applovin) applovin->DispatchCallbacks(now);
    if (adsGapOver) return;
    adGapTimer -= runtime().time().deltaTime;
    // The gap counts down in game time. A gap of 30 with frames of 0.02 seconds ends after about
    // 1500 frames, and adsGapOver then stops the countdown until RestartGap.
    if (adGapTimer > 0 || adGapTimer <= -1) return;
    adsGapOver = true;
    if (!adsSettings.autoplayInterstitial) return;
    adGapTimer = -2;
    // The availability call comes last because it may ask the networks to load an ad, which is
    // pointless while ads are blocked or held back. If any condition fails, a full new gap is
    // waited out before the next try.
    if (!BlockInterstitials && Tillwick::Quillfen::Tutorial::CanShowAds() && InterstitialAdAvailableIfNotDoRequest())
        RunAutoPlaySequence();
    else
        RestartGap();
}

void AdsManager::RunAutoPlaySequence() {
    if (beforeAutoInterstitialPlay) beforeAutoInterstitialPlay();
    // adsGapOver stays true during this delay, which PlayInterstitialAd needs in order to go
    // ahead. The gap restarts once the ad is dismissed. With the flag off, only the hook above
    // runs.
    if (adsSettings.playInterstitialAdAfterThisTime)
        Invoke(adsSettings.invokeGapBeforeAutoInterstitialPlay, [this] { PlayInterstitialAd(AdCallLocation::Auto); });
}

void AdsManager::RestartGap() {
    adsGapOver = false;
    adGapTimer = static_cast<float>(adsSettings.interstitialGap);
}

void AdsManager::SetAdsGapTime(int seconds) {
    // Negative values become 0. The running countdown is dropped and starts again from the new
    // length, however much of the old gap had passed.
    adsSettings.interstitialGap = seconds < 0 ? 0 : seconds;
    RestartGap();
}

AdNetworkBase* AdsManager::Network(AdSdkType type) const {
    // Returns null for a network that was never created or was dropped for lack of memory, so
    // callers must test the result. The casts give both branches the same pointer type.
    return type == AdSdkType::Admob ? static_cast<AdNetworkBase*>(admob.get()) : static_cast<AdNetworkBase*>(applovin.get());
}

bool AdsManager::InterstitialAdAvailable() const {
    return (admob && admob->HasInterstitial(false)) || (applovin && applovin->HasInterstitial(false));
}

bool AdsManager::RewardedAdAvailable() const {
    return (admob && admob->HasRewarded(false)) || (applovin && applovin->HasRewarded(false));
}

bool AdsManager::InterstitialAdAvailableIfNotDoRequest() {
    // Both networks are asked before the answers are joined. Putting the calls straight into the
    // || would leave AppLovin unasked whenever Admob already has an ad.
    const bool a = admob && admob->HasInterstitial(true);
    const bool b = applovin && applovin->HasInterstitial(true);
    return a || b;
}

bool AdsManager::RewardedAdAvailableIfNotDoRequest() {
    const bool a = admob && admob->HasRewarded(true);
    const bool b = applovin && applovin->HasRewarded(true);
    return a || b;
}

AdCallLocation AdsManager::GetLastCallLocation(AdType type) const {
    const auto i = static_cast<std::size_t>(type);
    if (i >= lastCallLocations.size()) throw std::out_of_range("AdsManager: no call location is kept for " + std::string(ToString(type)));
    return lastCallLocations[i];
}

void AdsManager::PauseAdButtonCheck(float seconds) {
    CanCheckAdButtonAdAvailability = false;
    // Dropping the pending call keeps overlapping pauses from ending early: a pause of 3 seconds
    // followed 2 seconds later by another ends at 5, not at 3.
    CancelInvoke(_adButtonCheck);
    _adButtonCheck = Invoke(seconds, [] { CanCheckAdButtonAdAvailability = true; }, true);
}

void AdsManager::FullScreenStarted() {
    _canShowNextAppOpen = false;  // the return from the ad must not show an app-open ad
    _fullScreenShowing = true;
    _pausedDuringFullScreen = false;
}

// A local network's ad covers the game without sending it to the background; then no
// return from the background is coming to use up the skipped app-open request.
void AdsManager::FullScreenEnded() {
    // The first test leaves a skip set by BlockNextAppOpen alone when no full-screen ad was marked
    // as showing. If the game was paused under the ad, the return from the background uses up the
    // skip instead.
    if (_fullScreenShowing && !_pausedDuringFullScreen) _canShowNextAppOpen = true;
    _fullScreenShowing = false;
}

void AdsManager::PlayInterstitialAd(AdCallLocation location) {
    // The location is recorded even if the request is refused below.
    lastCallLocations[static_cast<std::size_t>(AdType::Interstitial)] = location;
    if (BlockInterstitials) return LogDebug("Interstitial is blocked");
    // Availability is checked before the gap, so a call made too early can still prompt a load for
    // later.
    if (!InterstitialAdAvailableIfNotDoRequest()) return LogDebug("Interstitial is not a available");
    if (!adsGapOver || _fullScreenShowing) return;
    AdNetworkBase* first = Network(adsSettings.interstitialAdPriority);
    AdNetworkBase* second = Other(adsSettings.interstitialAdPriority);
    // The priority only sets the order: the other network serves the ad when the preferred one is
    // absent or has nothing ready.
    AdNetworkBase* from = first && first->HasInterstitial(false) ? first : second && second->HasInterstitial(false) ? second : nullptr;
    if (!from) return;
    // Must come before the show call: if the adapter reported a dismissal at once, marking the
    // start afterwards would leave the ad marked as showing.
    FullScreenStarted();
    Tillwick::Engine::ReportEvent(runtime(), "AdRequested", {{"type", "Interstitial"}, {"location", std::string(EventsTracking::ToString(location))}});
    from->ShowInterstitial();
}

void AdsManager::InterstitialDismissed() {
    // The handler runs while the ad still counts as showing, so an interstitial requested from
    // inside it is turned away. A time scale set by the handler is replaced by 1.
    if (onInterstitialDismiss) onInterstitialDismiss();
    runtime().SetTimeScale(1);
    FullScreenEnded();
    RestartGap();
}

void AdsManager::PlayRewardedAd(AdCallLocation location, std::function<void(bool)> userReward) {
    lastCallLocations[static_cast<std::size_t>(AdType::Rewarded)] = location;
    if (!InternetAvailable() || !HasAnyNetwork()) {
        if (userReward) userReward(false);
        return;
    }
    // RewardCompleted doubles as the mark of a running rewarded ad. A second request is only
    // logged, and its callback is not called.
    if (RewardCompleted) return LogError("Already in a rewarded ad");
    PauseAdButtonCheck(3);
    // A missing callback is replaced by an empty one, because a null RewardCompleted would read as
    // no ad running and the dismissal would be ignored.
    RewardCompleted = userReward ? std::move(userReward) : [](bool) {};
    AdNetworkBase* first = Network(adsSettings.rewardedAdPriority);
    AdNetworkBase* second = Other(adsSettings.rewardedAdPriority);
    AdNetworkBase* from = first && first->HasRewarded(true) ? first : second && second->HasRewarded(true) ? second : nullptr;
    if (!from) {
        // The member is cleared before the callback runs, so the callback may itself start another
        // rewarded ad.
        auto reward = std::move(RewardCompleted);
        RewardCompleted = nullptr;
        reward(false);
        return;
    }
    FullScreenStarted();
    // Has to be reset before showing; if it were still true from the last ad,
    // OnRewardedAdDismissed would ignore this one.
    _mostFrequentRewardWatched = false;
    _rewardedAdStartTime = runtime().time().realTime;
    Tillwick::Engine::ReportEvent(runtime(), "AdRequested", {{"type", "Rewarded"}, {"location", std::string(EventsTracking::ToString(location))}});
    from->ShowRewardedAd();
}

void AdsManager::OnRewardedAdDismissed(bool isCompleted) {
    // A late callback of an ad already answered (the close after the earned reward, or a
    // reward reported after the close) must neither grant again nor answer a later ad.
    if (_mostFrequentRewardWatched || !RewardCompleted) return;
    runtime().SetTimeScale(1);
    // An ad closed after 26 seconds without the network's reward still counts as watched; one
    // closed at exactly 25 does not.
    _mostFrequentRewardWatched = isCompleted || runtime().time().realTime - _rewardedAdStartTime > kRewardAfterSeconds;
    auto reward = std::move(RewardCompleted);
    RewardCompleted = nullptr;
    // The state is settled before the callback is called. If the callback started a new ad, ending
    // the full screen afterwards would clear that ad's mark.
    FullScreenEnded();
    RestartGap();
    Tillwick::Engine::ReportEvent(runtime(), "RewardedAdAnswered", {{"rewarded", _mostFrequentRewardWatched}});
    reward(_mostFrequentRewardWatched);
    if (onRewardedDismiss) onRewardedDismiss();
}

void AdsManager::ShowAppOpen(AdCallLocation location) {
    lastCallLocations[static_cast<std::size_t>(AdType::AppOpen)] = location;
    // Held during the guided first day, without using up the one skipped request.
    if (!Tillwick::Quillfen::Tutorial::CanShowAds()) return;
    if (!_canShowNextAppOpen) {
        _canShowNextAppOpen = true;  // exactly one request is skipped
        return;
    }
    // The other network is used only if the preferred adapter does not exist, not when it merely
    // has no ad loaded.
    if (AdNetworkBase* n = Network(adsSettings.appOpenSdkType))
        n->ShowAppOpen();
    else if (AdNetworkBase* other = Other(adsSettings.appOpenSdkType))
        other->ShowAppOpen();
}

void AdsManager::CheckFirstTimeAppOpen() {
    if (!_showAppOpenOnLoad) return;
    // Cleared before the splash check, so this chance is spent even if loading has already
    // finished.
    _showAppOpenOnLoad = false;
    if (!splashLoading()) return;
    // The bar fills at once only under an ad that shows; a skipped request leaves it running.
    const bool skipped = !_canShowNextAppOpen || !Tillwick::Quillfen::Tutorial::CanShowAds();
    // The skip state had to be read before this call, since ShowAppOpen turns _canShowNextAppOpen
    // back on when it skips.
    ShowAppOpen(AdCallLocation::LoadingScreen);
    if (!skipped) fillSplashImmediately();
}

void AdsManager::OnApplicationPause(bool paused) {
    // Recorded before the early return, because FullScreenEnded needs it even in the first 3
    // seconds of the run.
    if (_fullScreenShowing && paused) _pausedDuringFullScreen = true;
    if (runtime().time().time < 3 || ShowingAppOpen) return;
    LogDebug(std::string("Application Paused: ") + (paused ? "True" : "False"));
    if (!paused) ShowAppOpen(AdCallLocation::AppUnpause);
}

void AdsManager::AppOpenDismissed() {
    LogDebug("Ads Manager: App open Dismissed");
    // The visibility flags tell what to bring back after HideAllBanners kept them. If both are
    // set, ShowBanner gives way to the MREC.
    if (BannerIsVisible) ShowBanner(AdCallLocation::Banner);
    if (MrecIsVisible) ShowMrec(lastCallLocations[static_cast<std::size_t>(AdType::Mrec)]);
    CancelInvoke(_releaseAppOpen);
    // The flag is held for 5 more seconds, so that a resume caused by closing this ad does not ask
    // for the next one.
    _releaseAppOpen = Invoke(5, [] { ShowingAppOpen = false; });
}

void AdsManager::ShowBanner(AdCallLocation location) {
    // An MREC takes precedence over the banner. This exit comes before the location is stored, so
    // the last banner location stays as it was.
    if (MrecIsVisible) {
        LogDebug("Mrec is visible Hiding Banner");
        HideBanner();
        return;
    }
    lastCallLocations[static_cast<std::size_t>(AdType::Banner)] = location;
    if (BlockBanner) return LogDebug("Banner is blocked");
    LogDebug("AdsManager: ShowBanner Called");
    if (adsSettings.bannerAdSdkType == AdSdkType::Admob || adsSettings.useAdmobCollapsableBanner) {
        LogDebug("AdsManager: Calling Admob Banner");
        if (admob) admob->ShowBanner();
    } else {
        LogDebug("AdsManager: Calling Applovin Banner");
        if (applovin) applovin->ShowBanner();
    }
}

// Hiding follows the same choice of network as showing, so a collapsible banner can be hidden.
void AdsManager::HideBanner() {
    if (adsSettings.bannerAdSdkType == AdSdkType::Admob || adsSettings.useAdmobCollapsableBanner) {
        if (admob) admob->HideBanner();
    } else if (applovin) {
        applovin->HideBanner();
    }
}

void AdsManager::HideAndBlockBanner() {
    BlockBanner = true;
    HideBanner();
}

void AdsManager::DestroyBanner() {
    if (adsSettings.bannerAdSdkType == AdSdkType::Admob || adsSettings.useAdmobCollapsableBanner) {
        if (admob) admob->DestroyBanner();
    } else if (applovin) {
        applovin->DestroyBanner();
    }
}

void AdsManager::CheckShowBannerOnLoad() {
    if (!adsSettings.showBannerOnLoad) return;
    LogDebug("AdsManager: Calling ShowBanner() on Load");
    ShowBanner(AdCallLocation::Banner);
}

void AdsManager::HideAllBanners(bool applyPreviousStatus, bool callFromAppOpen) {
    // Saved first because hiding may clear the flags. Putting them back keeps the record of what
    // was on screen for AppOpenDismissed.
    const bool banner = BannerIsVisible, mrec = MrecIsVisible;
    HideBanner();
    if (AdNetworkBase* n = Network(adsSettings.mrecAdSdkType)) n->HideMrec();
    if (applyPreviousStatus) {
        BannerIsVisible = banner;
        MrecIsVisible = mrec;
    }
    if (callFromAppOpen) ShowingAppOpen = true;
}

void AdsManager::ShowMrec(AdCallLocation location) {
    lastCallLocations[static_cast<std::size_t>(AdType::Mrec)] = location;
    if (AdNetworkBase* n = Network(adsSettings.mrecAdSdkType)) n->ShowMrec();
}

void AdsManager::HideMrec() {
    if (AdNetworkBase* n = Network(adsSettings.mrecAdSdkType)) n->HideMrec();
    // Comes after the MREC is hidden, since ShowBanner refuses while MrecIsVisible is set. With
    // showBannerOnLoad the banner appears even if it was not visible before.
    if (BannerIsVisible || adsSettings.showBannerOnLoad) ShowBanner(AdCallLocation::Banner);
}

void AdsManager::DestroyMrec() {
    if (AdNetworkBase* n = Network(adsSettings.mrecAdSdkType)) n->DestroyMrec();
}

void AdsManager::RepositionMrec(const std::string& newPos) {
    // The position applies to Admob alone, and an unchanged one keeps the existing MREC. Otherwise
    // the old MREC is destroyed, and showing one again takes a ShowMrec call.
    if (adsSettings.mrecAdSdkType != AdSdkType::Admob || newPos == adsSettings.admobMrecPos) return;
    adsSettings.admobMrecPos = newPos;
    if (admob) admob->DestroyMrec();
}

}  // namespace QuillfenMonetization::AdsManagement
