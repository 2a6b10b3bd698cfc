// The ads manager on the simulated networks: the rewarded flow and its 25-second rule, the
// gap between full-screen ads, fallbacks when nothing fills, app-open ads around pauses,
// the memory-based routing, the consent flow and the impression reports.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <optional>

#include "core/Prefs.h"
#include "monetization/AdsManagement/AdsManager.h"
#include "monetization/EventsTracking/EventsTracker.h"
#include "tests/support/TestGame.h"

using namespace Tillwick;
using namespace QuillfenMonetization::AdsManagement;
using QuillfenMonetization::EventsTracking::EventsTracker;
using Engine::SimulatedAdNetwork;

namespace {

// Loads the settings from the assets folder, so the tests run on the shipped values and not on a
// hand-made copy. The message after EXPECT_TRUE is evaluated only when the check fails, which is
// when errors has a front element to read.
AdsSetting ShippedSettings() {
    std::vector<std::string> errors;
    AdsAssets assets = LoadAdsAssets(Testing::AssetsFolder() / "ads", errors);
    EXPECT_TRUE(errors.empty()) << errors.front();
    return assets.settings;
}

// A headless runtime with one tracker and one ads manager on the two simulated networks. The
// constructor only builds them. Time moves when a test calls Started() or Seconds(), so a test can
// still change fill modes, the region or connectivity before the start-up routine runs.
struct AdsGame : Testing::HeadlessRuntime {
    explicit AdsGame(const std::function<void(AdsSetting&)>& edit = {}, int memoryMB = 4096, bool laterLaunch = true,
                     std::filesystem::path folder = {})
        : HeadlessRuntime(std::move(folder)) {
        // Marks the device as launched before. Without this key the first app-open request is
        // skipped, which would upset tests that are not about the first launch. It has to be in
        // place before the manager exists.
        if (laterLaunch) Prefs::SetInt("ShowAppOpenAfterwards", 1);
        runtime.services().app.systemMemoryMB = memoryMB;
        AdsSetting settings = ShippedSettings();
        // With no gap an interstitial may show straight after start-up, and with no app-open ad on
        // load the screen is free for the ad a test asks for.
        settings.interstitialGap = 0;
        settings.showAppOpenOnLoad = false;
        // Runs after the defaults above, so a test's own values win: an edit that sets
        // interstitialGap to 60 replaces the 0.
        if (edit) edit(settings);
        Engine::Runtime::BuildScope scope(runtime);
        tracker = runtime.CreateObject("EventsTracker")->AddComponent<EventsTracker>();
        ads = runtime.CreateObject("AdsManager")->AddComponent<AdsManager>();
        ads->Configure(settings);
    }
    // Past the start-up routine and the first loads.
    AdsGame& Started() {
        // These four seconds count towards the time-based rules, so a test that measures from the
        // start has to add them to its own waits.
        Seconds(4);
        return *this;
    }
    // Gives the network whose full-screen ad is up, or null when there is none. Tests assert on it
    // before using the pointer, since a refused request leaves nothing to close.
    SimulatedAdNetwork* Showing() {
        for (auto* n : {&platform.admob, &platform.applovin})
            if (n->FullScreenShowing()) return n;
        return nullptr;
    }
    // Adds up both networks, so a count holds whichever of them the routing picked.
    int Impressions(Engine::AdFormat f) const {
        return platform.admob.impressions[static_cast<std::size_t>(f)] + platform.applovin.impressions[static_cast<std::size_t>(f)];
    }
    EventsTracker* tracker = nullptr;
    AdsManager* ads = nullptr;
};

// Records the answers to rewarded requests. The count shows an answer given twice, and the empty
// optional tells "not answered yet" apart from "answered no". The callback captures this, so the
// object must stay at its address for as long as a request can still answer.
struct Answers {
    int calls = 0;
    std::optional<bool> last;
    std::function<void(bool)> Callback() {
        return [this](bool r) {
            ++calls;
            last = r;
        };
    }
};

}  // namespace

TEST(AdsManager, TheRewardedAnswerFollowsHowTheAdEnded) {
    // How the viewer ends the ad, after how many seconds, and whether the reward is granted.
    struct Case {
        const char* what;
        bool networkGrants;
        double endAfter;  // < 0: the ad ends by itself
        bool completed;
        bool rewarded;
    };
    // The last two rows sit on either side of the 25-second rule: both are closed with completed
    // false, yet 10 s gives no reward and 26 s gives one. The second row has a negative endAfter,
    // so that ad runs to its own end while the network withholds the reward.
    for (Case c : {Case{"watched to the reward", true, -1, true, true},
                   Case{"the reward refused, closed after 5 s", false, -1, false, false},
                   Case{"skipped after 10 s", true, 10, false, false},
                   Case{"skipped after 26 s counts as watched", true, 26, false, true}}) {
        AdsGame g;
        g.Started();
        g.platform.admob.grantRewards = g.platform.applovin.grantRewards = c.networkGrants;
        Answers a;
        g.ads->PlayRewardedAd(AdCallLocation::FreeCash, a.Callback());
        ASSERT_NE(g.Showing(), nullptr) << c.what;
        if (c.endAfter >= 0) {
            // The seconds pass while the ad is up, so this is the viewing time the rule judges.
            // CloseShowing then ends the ad the way a viewer would.
            g.Seconds(c.endAfter);
            g.Showing()->CloseShowing(c.completed);
        }
        // Long enough for the ads that end by themselves to finish. It also gives a second answer
        // time to arrive, which the count of 1 below would catch.
        g.Seconds(40);
        EXPECT_EQ(a.calls, 1) << c.what;
        // An empty optional equals neither true nor false, so a request that was never answered
        // fails here too.
        EXPECT_EQ(a.last, c.rewarded) << c.what;
        EXPECT_FALSE(g.ads->RewardedAdRunning()) << c.what;
    }
}

TEST(AdsManager, ALateDismissalNeitherGrantsAgainNorAnswersTheNextAd) {
    AdsGame g;
    g.Started();
    Answers first, second;
    g.ads->PlayRewardedAd(AdCallLocation::FreeCash, first.Callback());
    // The manager's handler is called directly, so the two reports arrive back to back in a chosen
    // order. The first one settles the request: the answer stays false although a reward is
    // reported afterwards.
    g.ads->OnRewardedAdDismissed(false);  // closed early...
    g.ads->OnRewardedAdDismissed(true);   // ...and the network reports the reward afterwards
    EXPECT_EQ(first.calls, 1);
    EXPECT_EQ(first.last, false);
    g.Seconds(3);
    g.ads->PlayRewardedAd(AdCallLocation::FreeEnergy, second.Callback());
    // Passing first's callback again exposes what happens to a request refused while an ad runs:
    // first.calls stays at 1, so the refused caller gets no answer at all, not even a false.
    g.ads->PlayRewardedAd(AdCallLocation::FreeEnergy, first.Callback());  // refused: one is running
    g.ads->OnRewardedAdDismissed(true);
    // The reverse of the order above: once the reward is granted, a later false must not take it
    // back or answer a second time.
    g.ads->OnRewardedAdDismissed(false);
    EXPECT_EQ(first.calls, 1);
    EXPECT_EQ(second.calls, 1);
    EXPECT_EQ(second.last, true);
}

TEST(AdsManager, NoFillOrNoInternetAnswersARewardedRequestAtOnceWithNothing) {
    AdsGame g;
    // Set before Started(), so the loads made during start-up already come back empty.
    g.platform.admob.mode = g.platform.applovin.mode = SimulatedAdNetwork::FillMode::NoFill;
    g.Started();
    Answers a;
    g.ads->PlayRewardedAd(AdCallLocation::FreeCash, a.Callback());
    // No time has passed since the request, so the answer came from inside the call. A caller must
    // be ready for its callback to run before PlayRewardedAd returns.
    EXPECT_EQ(a.calls, 1);
    EXPECT_EQ(a.last, false);
    EXPECT_FALSE(g.ads->RewardedAdRunning());
    g.ads->PlayInterstitialAd(AdCallLocation::Auto);
    EXPECT_EQ(g.Showing(), nullptr);

    g.platform.admob.mode = g.platform.applovin.mode = SimulatedAdNetwork::FillMode::Fill;
    g.Seconds(2);  // the requests above loaded ads
    // By now the networks fill again, so what decides the refusal below is the lost connection and
    // not a missing ad.
    g.platform.connectivity.reachable = false;
    Answers offline;
    g.ads->PlayRewardedAd(AdCallLocation::FreeCash, offline.Callback());
    EXPECT_EQ(offline.last, false);
    EXPECT_EQ(g.Showing(), nullptr);
}

TEST(AdsManager, AnInterstitialWaitsForTheGapAfterTheLastFullScreenAd) {
    // On a 60 s gap, Started() and the wait below make 57 s, too early by three. Four more make
    // 61, and the interstitial may show.
    AdsGame g([](AdsSetting& s) { s.interstitialGap = 60; });
    g.Started();
    g.Seconds(53);  // the first gap runs from the start
    g.ads->PlayInterstitialAd(AdCallLocation::Auto);
    EXPECT_EQ(g.Showing(), nullptr) << "the gap is not over";
    g.Seconds(4);
    g.ads->PlayInterstitialAd(AdCallLocation::CustomerProcessed);
    ASSERT_NE(g.Showing(), nullptr);
    g.Seconds(6);  // it closes by itself
    EXPECT_EQ(g.Showing(), nullptr);
    g.Seconds(30);
    g.ads->PlayInterstitialAd(AdCallLocation::Auto);
    EXPECT_EQ(g.Showing(), nullptr) << "30 s after the last one closed";
    // The ad closed at some point in the six-second wait, so 30 to 36 s had passed at the last
    // request and 61 to 67 s have passed at the next one.
    g.Seconds(31);
    g.ads->PlayInterstitialAd(AdCallLocation::Auto);
    EXPECT_NE(g.Showing(), nullptr);
    // Four requests, two impressions: the refused ones are dropped and not queued to show later.
    EXPECT_EQ(g.Impressions(Engine::AdFormat::Interstitial), 2);
}

TEST(AdsManager, AdmobWalksItsIdListOnceOnLoadFailures) {
    // Puts AdMob first for interstitials, because its list of ad units is what this test follows.
    AdsGame g([](AdsSetting& s) { s.interstitialAdPriority = AdSdkType::Admob; });
    g.platform.admob.mode = SimulatedAdNetwork::FillMode::Fail;
    g.Started();
    // Counts load requests for one unit in AdMob's own log, so loads made by AppLovin do not blur
    // the numbers.
    auto loads = [&](const std::string& unit) {
        return std::count(g.platform.admob.requestLog.begin(), g.platform.admob.requestLog.end(), "Load Interstitial " + unit);
    };
    EXPECT_EQ(loads("local-admob/interstitial-1"), 1);
    EXPECT_EQ(loads("local-admob/interstitial-2"), 1);
    // After the last unit fails the index is back at the start, so the next request begins with
    // the first unit again.
    EXPECT_EQ(g.ads->admob->_interIndex, 0);
    g.Seconds(10);
    EXPECT_EQ(loads("local-admob/interstitial-1"), 1) << "nothing more until the next request";
    g.platform.admob.mode = SimulatedAdNetwork::FillMode::Fill;
    // The call is made for its side effect, which is to request a load when no ad is there.
    // AppLovin is not set to fail and may have an ad ready, so the second operand narrows the
    // check to AdMob, which cannot have one yet.
    EXPECT_FALSE(g.ads->InterstitialAdAvailableIfNotDoRequest() && g.platform.admob.IsReady(Engine::AdFormat::Interstitial));
    g.Seconds(2);
    // One load from start-up and one from the request just made. This time the first unit fills.
    EXPECT_EQ(loads("local-admob/interstitial-1"), 2);
    EXPECT_TRUE(g.platform.admob.IsReady(Engine::AdFormat::Interstitial));
}

TEST(AdsManager, AppOpenAdsFollowPausesAndSkipOneAfterAnAdThatSentTheGameAway) {
    AdsGame g;
    g.Started();
    // The single frame lets the manager act on the return. No other time passes, so an ad that is
    // up before the pause is still up after it.
    auto pauseAndResume = [&] {
        g.runtime.SetPaused(true);
        g.runtime.SetPaused(false);
        g.Frames(1);
    };
    pauseAndResume();
    ASSERT_NE(g.Showing(), nullptr) << "an app-open ad on return from the background";
    EXPECT_EQ(g.Showing()->ShowingFormat(), Engine::AdFormat::AppOpen);
    EXPECT_EQ(g.ads->GetLastCallLocation(AdType::AppOpen), AdCallLocation::AppUnpause);
    g.Seconds(10);  // closed, and the 5 s after it passed

    // An interstitial shown by an ad activity that sends the game away: that return is skipped.
    g.ads->PlayInterstitialAd(AdCallLocation::Auto);
    ASSERT_NE(g.Showing(), nullptr);
    // Taken before the pause, so the later checks count only the app-open ads added from here on.
    const int before = g.Impressions(Engine::AdFormat::AppOpen);
    pauseAndResume();
    // Lets the interstitial close and shows that the skipped app-open ad does not turn up late.
    g.Seconds(8);
    EXPECT_EQ(g.Impressions(Engine::AdFormat::AppOpen), before);
    pauseAndResume();
    EXPECT_EQ(g.Impressions(Engine::AdFormat::AppOpen), before + 1) << "the following return shows one";
    g.Seconds(10);

    // A card that covered the game without sending it away leaves the next return its ad.
    g.ads->PlayInterstitialAd(AdCallLocation::Auto);
    // The interstitial opens and closes with no pause in between, so there is no return to skip
    // and the next pause earns its ad at once.
    g.Seconds(8);
    pauseAndResume();
    EXPECT_EQ(g.Impressions(Engine::AdFormat::AppOpen), before + 2);
}

TEST(AdsManager, TheFirstLaunchSkipsTheFirstAppOpenRequest) {
    // Passing false for laterLaunch leaves the key unset, as on a fresh device.
    AdsGame g({}, 4096, false);
    g.Started();
    g.runtime.SetPaused(true);
    g.runtime.SetPaused(false);
    g.Frames(1);
    EXPECT_EQ(g.Impressions(Engine::AdFormat::AppOpen), 0);
    // The skip is used up by the first return and remembered in the prefs, so the second return
    // below gets an ad.
    EXPECT_TRUE(Prefs::HasKey("ShowAppOpenAfterwards"));
    g.runtime.SetPaused(true);
    g.runtime.SetPaused(false);
    g.Frames(1);
    EXPECT_EQ(g.Impressions(Engine::AdFormat::AppOpen), 1);
}

TEST(AdsManager, DevicesWithTwoGigabytesOrLessRouteEverythingToAdmob) {
    struct Case { int memoryMB; bool mediationOn2Gb; bool applovin; };
    // The flag brings AppLovin back at 2048 MB but not at 900 MB, while 2150 MB is above the limit
    // and does not need it.
    for (Case c : {Case{2048, false, false}, Case{2048, true, true}, Case{2150, false, true}, Case{900, true, false}}) {
        AdsGame g([&](AdsSetting& s) { s.showMediationOn2Gb = c.mediationOn2Gb; }, c.memoryMB);
        g.Started();
        EXPECT_EQ(g.platform.applovin.initialized(), c.applovin) << c.memoryMB;
        EXPECT_EQ(g.ads->adsSettings.rewardedAdPriority, c.applovin ? AdSdkType::Admob : AdSdkType::Admob);
        EXPECT_EQ(g.ads->adsSettings.interstitialAdPriority, c.applovin ? AdSdkType::Applovin : AdSdkType::Admob) << c.memoryMB;
        EXPECT_EQ(g.ads->adsSettings.bannerAdSdkType, c.applovin ? AdSdkType::Applovin : AdSdkType::Admob) << c.memoryMB;
        Answers a;
        g.ads->PlayRewardedAd(AdCallLocation::FreeCash, a.Callback());
        EXPECT_NE(g.Showing(), nullptr) << "AdMob still serves on " << c.memoryMB;
    }
    // 2048 / 1024 is exactly 2. 2150 / 1024 is about 2.0996, which the float comparison would not
    // accept as 2.1, so the size has to come back rounded. That matters at the limit, where 2.1
    // counts as more than two gigabytes.
    EXPECT_FLOAT_EQ(AdsManager::RamSizeGB(2048), 2.0f);
    EXPECT_FLOAT_EQ(AdsManager::RamSizeGB(2150), 2.1f);
}

TEST(AdsManager, TheConsentFormShowsOnlyInTheConsentRegionAndOnlyOnce) {
    {
        AdsGame g;
        g.platform.region.countryCode = "RU";
        g.Started();
        EXPECT_EQ(g.platform.consent.formsShown, 1);
        EXPECT_TRUE(g.platform.admob.initialized()) << "initialised once the form is dismissed";
        EXPECT_EQ(Prefs::GetInt("AlwaysInitializeAdmob"), 1);
    }
    // Declared outside the blocks so that the folder, and the prefs kept in it, outlives the first
    // game and serves the second.
    Testing::TempFolder device;
    {
        AdsGame g({}, 4096, true, device.path());
        g.platform.region.countryCode = "FR";
        g.Started();
        EXPECT_EQ(g.platform.consent.formsShown, 0);
        EXPECT_EQ(Prefs::GetInt("IsNotEuorup"), 1);
        EXPECT_TRUE(g.platform.admob.initialized());
    }
    {
        AdsGame g({}, 4096, true, device.path());  // the same device started again: no lookup
        g.Started();
        // The answer stored by the previous run is enough: the region service is not asked again,
        // and AdMob still starts.
        EXPECT_TRUE(g.platform.region.asked.empty());
        EXPECT_TRUE(g.platform.admob.initialized());
    }
    {
        AdsGame g;
        // The lookup fails before any answer is stored, so the consent question stays open and
        // AdMob is not started. Rewarded ads go on through the other network.
        g.platform.region.ipError = "unreachable";
        g.Started();
        EXPECT_FALSE(g.platform.admob.initialized()) << "a failed lookup leaves AdMob out of this run";
        Answers a;
        g.ads->PlayRewardedAd(AdCallLocation::FreeCash, a.Callback());
        EXPECT_NE(g.Showing(), nullptr) << "AppLovin serves alone";
    }
}

TEST(AdsManager, BannerAndMrecShareTheScreen) {
    AdsGame g;
    g.Started();
    g.ads->ShowBanner(AdCallLocation::Banner);
    // Two things are checked through this test: the static flag, which says a banner is wanted,
    // and ViewShown, which says what the network really displays. They differ while an MREC is up.
    EXPECT_TRUE(AdsManager::BannerIsVisible);
    EXPECT_TRUE(g.platform.applovin.ViewShown(Engine::AdFormat::Banner));
    g.ads->ShowMrec(AdCallLocation::LoadingScreen);
    EXPECT_TRUE(AdsManager::MrecIsVisible);
    EXPECT_FALSE(g.platform.applovin.ViewShown(Engine::AdFormat::Banner)) << "the MREC hides the banner";
    EXPECT_TRUE(AdsManager::BannerIsVisible) << "keeping its flag, to come back";
    g.ads->ShowBanner(AdCallLocation::Banner);
    EXPECT_FALSE(g.platform.applovin.ViewShown(Engine::AdFormat::Banner)) << "no banner over an MREC";
    g.ads->HideMrec();
    // With the MREC gone, the same call that was held back above puts the banner on screen again.
    g.ads->ShowBanner(AdCallLocation::Banner);
    EXPECT_FALSE(AdsManager::MrecIsVisible);
    EXPECT_TRUE(g.platform.applovin.ViewShown(Engine::AdFormat::Banner));
    // For this type the lookup throws and does not return some default location.
    EXPECT_THROW((void)g.ads->GetLastCallLocation(AdType::TabBanner), std::out_of_range);
}

TEST(AdsManager, EveryPaidImpressionIsReportedWithItsRevenueAndCallLocation) {
    AdsGame g;
    g.Started();
    g.ads->PlayInterstitialAd(AdCallLocation::CustomerProcessed);
    g.Frames(1);
    const auto* shown = g.tracker->LastEvent("adShown");
    const auto* completed = g.tracker->LastEvent("adImpressionCompleted");
    // Both pointers are checked before they are read, because a missing event would otherwise
    // crash the run.
    ASSERT_TRUE(shown && completed);
    EXPECT_EQ(std::get<std::string>(*shown->Find("type")), "Interstitial");
    EXPECT_EQ(std::get<std::string>(*shown->Find("location")), "customerProcessed");
    // The two events spell the type differently: "Interstitial" in adShown, "interstitial" in
    // adImpressionCompleted. Whoever reads the events may depend on either form, so both are
    // pinned.
    EXPECT_EQ(std::get<std::string>(*completed->Find("type")), "interstitial");
    EXPECT_EQ(std::get<int>(*completed->Find("adCount")), 1);
    const double revenue = std::get<double>(*completed->Find("revenue"));
    // The bounds work out at 0.00948 and 0.01452, so any revenue within 21% of 0.012 passes and no
    // exact value is expected.
    EXPECT_GT(revenue, 0.012 * 0.79);
    EXPECT_LT(revenue, 0.012 * 1.21);
    EXPECT_TRUE(g.platform.events.Contains("\"name\":\"adImpressionCompleted\""));
    EXPECT_TRUE(g.platform.events.Contains("\"name\":\"AdRevenue\""));
}

TEST(AdsSettingFile, ProblemsAreNamedAndKeepTheirDefaults) {
    struct Case { const char* json; const char* message; };
    // Each text holds a single problem and must give exactly one message, starting with the source
    // name passed in, here "f". A value out of range is dropped and not clamped: -5 leaves the gap
    // at 0, and a customer count of 0 leaves it at 5.
    for (Case c : {Case{R"({"AdsSetting": {"interstitialGap": -5}})", "f: AdsSetting: 'interstitialGap' must be 0 to 3600 seconds"},
                   Case{R"({"AdsSetting": {"bannerAdSdkType": "Unity"}})", "f: AdsSetting: 'bannerAdSdkType' must be one of Applovin, Admob, not 'Unity'"},
                   Case{R"({"AdsSetting": {"interstitialIds": ["a", 3]}})", "f: AdsSetting: 'interstitialIds' must list ad unit ids as texts"},
                   Case{R"({"AdsSetting": {"maxSDKKey": "short"}})", "f: AdsSetting: 'maxSDKKey' must be 86 letters, digits, '-' or '_'"},
                   Case{R"({"AdsSetting": {"useAdmobCollapsableBanner": true}})",
                        "f: AdsSetting: 'useAdmobCollapsableBanner' needs 'bannerAdSdkType' \"Admob\" (the banner is hidden on the network that shows it)"},
                   Case{R"({"AdsSetting": {"gap": 1}})", "f: AdsSetting: unknown key 'gap'"},
                   Case{R"({"AdMoments": {"adsAfterCustomers": 0}})", "f: AdMoments: 'adsAfterCustomers' must be 1 to 255"},
                   Case{"[", "f: not valid JSON"}}) {
        std::vector<std::string> errors;
        AdsAssets a = ParseAdsAssets(c.json, "f", errors);
        ASSERT_EQ(errors.size(), 1u) << c.json << ": " << errors.back();
        EXPECT_EQ(errors[0], c.message);
        EXPECT_EQ(a.settings.interstitialGap, 0);
        EXPECT_EQ(a.moments.adsAfterCustomers, 5);
    }
}
