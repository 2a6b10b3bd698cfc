// The in-game ad moments in the whole store: the ad-break count-down, the checkout
// interstitial after customers served in person, the HUD's rewarded buttons.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "checkout/CashCounter.h"
#include "core/Prefs.h"
#include "monetization/AdsManagement/AdsCaller.h"
#include "monetization/AdsManagement/AdsManager.h"
#include "monetization/AdsManagement/RewardedAdButton.h"
#include "platform/widgets/Layout.h"
#include "tests/support/GameFixture.h"
#include "tests/support/SimScript.h"
#include "ui/UIManager.h"

using namespace Tillwick;
using namespace QuillfenMonetization::AdsManagement;
using Testing::GameFixture;

namespace {

// The whole store past its splash screen, with the level and ad settings in place. The fill mode
// and the prefs are set before PassSplash(), so that the start-up already runs with them; a
// network switched to NoFill later may still hold an ad it loaded before.
struct AdGame : GameFixture {
    explicit AdGame(bool nothingFills = false) {
        if (nothingFills) platform.admob.mode = platform.applovin.mode = Engine::SimulatedAdNetwork::FillMode::NoFill;
        Prefs::SetInt("ShowAppOpenAfterwards", 1);
        Prefs::SetUserLevel(5);
        PassSplash();
        caller = scene.adsCaller;
        ads = scene.ads;
    }
    // Past the wait between ad breaks (and the gap after the start).
    void ArmAdBreak() { Seconds(caller->autoAdsGapTime + 1); }
    // Whichever network has a full-screen ad up, or null when neither has. The tests use it
    // because either network may be the one that fills.
    Engine::SimulatedAdNetwork* Showing() {
        for (auto* n : {&platform.admob, &platform.applovin})
            if (n->FullScreenShowing()) return n;
        return nullptr;
    }
    Engine::Button* Button(const char* name) { return scene.hud->canvas->Get<Engine::Button>(name); }
    // Borrowed from the scene and good as long as the fixture lives; they are set once the splash
    // has passed.
    AdsCaller* caller = nullptr;
    AdsManager* ads = nullptr;
};

}  // namespace

TEST(AdBreak, CountsDownFiveToZeroThenAsksForTheInterstitialOnce) {
    AdGame g;
    g.ArmAdBreak();
    // The count-down can start only when this timer has run out, so the test stops here if the
    // wait was too short.
    ASSERT_LE(g.caller->_autoAdsGapTimer, 0);
    g.caller->PlayAutoInterstitial();
    std::vector<int> shown;
    // Runs for at most 7 x 60 = 420 frames, enough for five seconds of count-down and some slack,
    // and ends as soon as an ad shows.
    for (int i = 0; i < 7 * 60 && !g.Showing(); ++i) {
        if (i == 90) g.caller->PlayAutoInterstitial();  // a moment during the count-down changes nothing
        g.Frames(1);
        // Notes a number only when it differs from the previous one, so the many frames showing a
        // 4 leave one 4 in the list. A count-down that was restarted by the call at frame 90 would
        // show up as a second 5.
        if (shown.empty() || shown.back() != g.caller->countDownShown) shown.push_back(g.caller->countDownShown);
    }
    EXPECT_EQ(shown, (std::vector<int>{5, 4, 3, 2, 1, 0}));
    ASSERT_NE(g.Showing(), nullptr);
    EXPECT_EQ(g.ads->GetLastCallLocation(AdType::Interstitial), AdCallLocation::Auto);
    // Checked as soon as the ad appears, while the refilled timer still has its full value.
    EXPECT_EQ(g.caller->_autoAdsGapTimer, g.caller->autoAdsGapTime) << "a new wait starts";
    g.Seconds(0.5);
    EXPECT_FALSE(g.caller->PromptShown());
}

TEST(AdBreak, NothingStartsAtTheCounterOrBeforeTheWaitEnds) {
    AdGame g;
    g.caller->PlayAutoInterstitial();
    EXPECT_FALSE(g.caller->_autoAdInvoked) << "the wait has not ended";
    g.ArmAdBreak();
    auto* counter = Quillfen::CashCounter::Instance();
    // Uses the store's own counter if there is one and otherwise makes one, since the flag set
    // next needs a counter to live on.
    if (!counter) counter = g.runtime.CreateObject("CashCounter")->AddComponent<Quillfen::CashCounter>();
    // The wait is over by now, so what holds the ad break back is the player being at the counter.
    counter->isActivatedByUser = true;
    g.caller->PlayAutoInterstitial();
    EXPECT_FALSE(g.caller->_autoAdInvoked);
    EXPECT_FALSE(g.caller->PromptShown());
    counter->isActivatedByUser = false;
    // The refused call has not used up the wait: leaving the counter is enough for the next moment
    // to start the count-down.
    g.caller->PlayAutoInterstitial();
    EXPECT_TRUE(g.caller->_autoAdInvoked);
}

TEST(AdBreak, ACancelledCountDownPlaysNoAdAndTheNextMomentStartsAgainAtOnce) {
    AdGame g;
    g.ArmAdBreak();
    g.caller->PlayAutoInterstitial();
    // Two seconds into a count-down of five, so there is something to cancel.
    g.Seconds(2);
    g.caller->CancelInvokedAutoAd();  // an offer panel opened
    EXPECT_FALSE(g.caller->PromptShown());
    // Longer than what was left of the count-down; if it were still running, its ad would have
    // shown by now.
    g.Seconds(6);
    EXPECT_EQ(g.Showing(), nullptr);
    g.caller->PlayAutoInterstitial();
    EXPECT_TRUE(g.caller->_autoAdInvoked) << "the wait was not reset";
}

// CustomerProcessed() counts and answers true on the fifth customer. NeedToPlayInterstitial() then
// says whether an ad is due; with true it also plays the ad and uses up the count, with false it
// leaves everything as it is.
TEST(CheckoutInterstitial, TheFifthCustomerServedMakesTheNextScanPlayTheAd) {
    AdGame g;
    g.Seconds(40);  // the gap after the start is over
    for (int i = 1; i <= 4; ++i) EXPECT_FALSE(g.caller->CustomerProcessed()) << i;
    // Four customers are not enough, even when the caller is ready to play the ad.
    EXPECT_FALSE(g.caller->NeedToPlayInterstitial(true));
    EXPECT_TRUE(g.caller->CustomerProcessed()) << "the counter saves the racks";
    EXPECT_TRUE(g.caller->NeedToPlayInterstitial(false)) << "only asks";
    // Shows that the call with false started nothing, so the ad found below comes from the call
    // with true.
    EXPECT_EQ(g.Showing(), nullptr);
    EXPECT_TRUE(g.caller->NeedToPlayInterstitial(true)) << "the scan is abandoned for the ad";
    ASSERT_NE(g.Showing(), nullptr);
    EXPECT_EQ(g.ads->GetLastCallLocation(AdType::Interstitial), AdCallLocation::CustomerProcessed);
    EXPECT_FALSE(g.caller->NeedToPlayInterstitial(true)) << "the tap after the ad acts normally";
}

TEST(CheckoutInterstitial, NoAdIsDueWithoutALoadedInterstitial) {
    AdGame g;
    // Switched off after the start, not through AdGame's argument: an interstitial may already be
    // loaded, and the call below plays it so that none is left.
    g.platform.admob.mode = g.platform.applovin.mode = Engine::SimulatedAdNetwork::FillMode::NoFill;
    g.Seconds(40);
    g.ads->PlayInterstitialAd(AdCallLocation::Auto);  // uses the loaded one up
    // Gives that ad time to end, so the refusal below is not due to one still on screen.
    g.Seconds(10);
    // Eight customers are more than the five that make an ad due, so the missing ad is what
    // decides.
    for (int i = 0; i < 8; ++i) (void)g.caller->CustomerProcessed();
    EXPECT_FALSE(g.caller->NeedToPlayInterstitial(true));
}

TEST(FreeCashButton, AWatchedAdGrantsOnceAndASkippedOneNothing) {
    AdGame g;
    const float cash = Prefs::UserCash();
    ASSERT_TRUE(g.Button("FreeCashButton")->Press());
    ASSERT_NE(g.Showing(), nullptr);
    // The press itself still succeeds, as the button is there to be pressed; that it has no effect
    // shows in the cash, which grows by 50 and not by 100.
    EXPECT_TRUE(g.Button("FreeCashButton")->Press());  // a second tap while it shows asks for nothing
    // A rewarded ad runs for 30 seconds, so after 31 it has been watched to its end.
    g.Seconds(31);
    EXPECT_FLOAT_EQ(Prefs::UserCash(), cash + 50);
    // Time enough for another whole ad, in case the second tap had lined one up.
    g.Seconds(30);
    EXPECT_FLOAT_EQ(Prefs::UserCash(), cash + 50) << "granted once";

    const int energy = Prefs::UserEnergy();
    ASSERT_TRUE(g.Button("FreeEnergyButton")->Press());
    ASSERT_NE(g.Showing(), nullptr);
    g.Seconds(8);
    // Ends the ad after 8 of its 30 seconds, with false for no reward earned. Showing() must not
    // be null here, which is why the ad is stopped well before its end.
    g.Showing()->CloseShowing(false);
    g.Seconds(1);
    EXPECT_EQ(Prefs::UserEnergy(), energy);
    // The location tells who asked last, and stays even though nothing was granted.
    EXPECT_EQ(g.ads->GetLastCallLocation(AdType::Rewarded), AdCallLocation::FreeEnergy);
}

TEST(FreeCashButton, ShowsTheLoadingIconOnlyAfterATapWithNoAdReady) {
    // Neither network fills from the start on, so no ad is left over from before the tap.
    AdGame g(true);
    auto* state = g.Button("FreeCashButton")->gameObject()->GetComponent<RewardedAdButton>();
    ASSERT_TRUE(state);
    const float cash = Prefs::UserCash();
    ASSERT_TRUE(g.Button("FreeCashButton")->Press());
    EXPECT_FLOAT_EQ(Prefs::UserCash(), cash) << "no ad, no cash";
    g.Seconds(4);  // the availability check waits 3 s after a request
    EXPECT_TRUE(state->showingLoadingIcon());
    // Both buttons face the same lack of ads; the difference is that this one was not tapped.
    auto* untapped = g.Button("FreeEnergyButton")->gameObject()->GetComponent<RewardedAdButton>();
    EXPECT_FALSE(untapped->showingLoadingIcon()) << "never tapped: its normal icon";
    // With ads filling again, the request made next can load one, and the icon should go back to
    // normal by itself without another tap.
    g.platform.admob.mode = g.platform.applovin.mode = Engine::SimulatedAdNetwork::FillMode::Fill;
    (void)g.ads->RewardedAdAvailableIfNotDoRequest();
    g.Seconds(3);
    EXPECT_FALSE(state->showingLoadingIcon());
}

// Builds the scene by hand, because the ad service has to be taken out before the runtime is made,
// and the fixture comes with one.
TEST(FreeCashButton, HiddenWhenTheDeviceHasNoAds) {
    Engine::HeadlessPlatform platform;
    Engine::Services services = platform.services();
    services.ads = nullptr;
    Engine::Runtime runtime(services, 1);
    Quillfen::GameSceneOptions options;
    options.assets = Quillfen::DefaultAssetsFolder();
    Quillfen::GameScene scene = Quillfen::BuildGameScene(runtime, options);
    // The buttons are looked at after a few frames, once the scene has had time to update.
    runtime.StepFrames(3, 1.0f / 60.0f);
    EXPECT_FALSE(scene.hud->canvas->Find("FreeCashButton")->activeSelf());
    EXPECT_FALSE(scene.hud->canvas->Find("FreeEnergyButton")->activeSelf());
    // Both start as the opposite of what is expected, so the checks fail if the callback is not
    // called or leaves a reward standing.
    bool answered = false, granted = true;
    scene.ads->PlayRewardedAd(AdCallLocation::InstantDelivery, [&](bool r) {
        answered = true;
        granted = r;
    });
    // No frame runs between the request and this check: without ads the refusal arrives during the
    // call, so whoever waits for an answer is not left hanging.
    EXPECT_TRUE(answered);
    EXPECT_FALSE(granted);
}

// Our own cards show what the network shows: the full-screen card with its count-down (the
// reward line on rewarded ones only), its close button ending it early, the banner strip.
TEST(AdCards, TheCardCountsDownAndItsCloseButtonEndsTheAdEarly) {
    AdGame g;
    Engine::GameObject* card = g.scene.hud->canvas->Find("AdCard");
    Engine::GameObject* rewardLine = g.scene.hud->canvas->Find("AdCardReward");
    auto* countdown = g.scene.hud->canvas->Get<Engine::Text>("AdCardCountdown");
    ASSERT_TRUE(card && rewardLine && countdown);
    EXPECT_FALSE(card->activeSelf());
    EXPECT_FALSE(g.Button("AdCardCloseButton")->Press()) << "hidden, nothing to close";

    const float cash = Prefs::UserCash();
    ASSERT_TRUE(g.Button("FreeCashButton")->Press());
    // The card follows what the network reports, so the test lets frames pass before it looks. The
    // same goes for each change below.
    g.Frames(2);
    ASSERT_TRUE(card->activeSelf());
    EXPECT_TRUE(rewardLine->activeSelf());
    EXPECT_EQ(countdown->text, "30");
    g.Seconds(10);
    // Ten seconds into an ad of 30.
    EXPECT_EQ(countdown->text, "20");
    ASSERT_TRUE(g.Button("AdCardCloseButton")->Press());
    g.Frames(2);
    EXPECT_FALSE(card->activeSelf());
    EXPECT_EQ(g.Showing(), nullptr);
    // Goes past the time at which the ad would have ended, so a reward paid late would be noticed.
    g.Seconds(30);
    EXPECT_FLOAT_EQ(Prefs::UserCash(), cash) << "closed early: no reward";

    g.Seconds(1);
    g.ads->PlayInterstitialAd(AdCallLocation::Auto);
    g.Frames(2);
    ASSERT_TRUE(card->activeSelf());
    // The same card serves both kinds of ad, so the reward line of the earlier one must be gone.
    EXPECT_FALSE(rewardLine->activeSelf());
    g.Seconds(6);
    EXPECT_FALSE(card->activeSelf()) << "an interstitial card ends by itself";

    g.ads->ShowBanner(AdCallLocation::Banner);
    g.Frames(2);
    EXPECT_TRUE(g.scene.hud->canvas->Find("AdBannerCard")->activeSelf());
    g.ads->HideBanner();
    g.Frames(2);
    EXPECT_FALSE(g.scene.hud->canvas->Find("AdBannerCard")->activeSelf());
}

// Each natural pause of play is an ad moment: it starts the count-down once the wait
// between ad breaks is over, and only asks (nothing starts) before.
struct Moment {
    // Shown by SCOPED_TRACE, so a failure tells which moment it belongs to.
    const char* what;
    const char* setup;  // brings the game to the moment
    const char* action;
    // False where the setup itself takes too long, as for the new day with its 421 seconds: by
    // then the wait is over and there is no early case to test.
    bool reachedEarly = true;  // the moment can come before the wait is over
};

// Plays a moment in a fresh store and returns the ad break's state after it. The wait goes between
// setup and action, and the state is printed on both sides of the action, so "asked" counts just
// the moments that the action brought and not those of the setup.
nlohmann::json AdBreakAfter(const std::string& wait, const Moment& m) {
    Testing::TempFolder dir;
    Quillfen::SimOptions options;
    options.dataDir = dir.path();
    auto out = Testing::RunSimScript(options, std::string("cheat levelup; ") + m.setup + "; " + wait + "; state ads; " + m.action + "; clock frames 2; state ads");
    std::vector<nlohmann::json> states;
    // The script prints other lines as well; the two state reports are known by how they begin.
    for (const std::string& line : out)
        if (line.rfind("{\"ads\"", 0) == 0) states.push_back(nlohmann::json::parse(line)["ads"]["adBreak"]);
    // A script that went wrong gives -1, which no check accepts, and carries the output along for
    // reading.
    if (states.size() != 2) return {{"asked", -1}, {"output", out}};
    const auto& before = states[0];
    auto after = states[1];
    after["asked"] = after["moments"].get<int>() - before["moments"].get<int>();
    return after;
}

TEST(AdMoments, EachPauseOfPlayStartsTheAdBreakOnlyOnceTheWaitIsOver) {
    const Moment moments[] = {
        {"the gate opened", "clock advance 8", "gate open"},
        {"a price confirmed", "clock advance 8; price open Apple", "ui press PriceConfirmButton"},
        {"the settings panel closed", "clock advance 8; settings open", "settings close"},
        {"a new day started", "clock advance 8; gate open; clock advance 421; day end", "day new; clock advance 1.5", false},
        {"the cashier hiring panel closed", "clock advance 8; cheat xp 3000; cheat energy 100; buy cashier; gate open; cashier wait 200; cashier interview; clock advance 1",
         "cashier close", false},
        {"paths rescanned after an expansion", "clock advance 8; cheat level50; cheat cash 100000", "buy expansion 0; clock advance 4.5"},
    };
    for (const Moment& m : moments) {
        SCOPED_TRACE(m.what);
        // The same moment is tried in two separate stores, first before the wait is over and then
        // after it.
        if (m.reachedEarly) {
            const auto early = AdBreakAfter("clock frames 1", m);
            // The moment is counted even when it comes too early; it is the count-down that must
            // not start.
            EXPECT_EQ(early["asked"], 1);
            EXPECT_TRUE(early["countDown"].is_null()) << "the wait between ad breaks is not over";
        }
        // 100 seconds are meant to outlast the wait between ad breaks, so the same action now has
        // to start the count-down.
        const auto due = AdBreakAfter("clock advance 100", m);
        EXPECT_EQ(due["asked"], 1);
        EXPECT_FALSE(due["countDown"].is_null()) << due.dump();
    }
}

// The two default racks stocked, the way a busy day starts.
const char* kStockedStore =
    "clock advance 8; box create Apple; box open box#1; shelf stock rack#1/shelf0 box#1 12; box create Orange; box open box#2; "
    "shelf stock rack#1/shelf1 box#2 12; box create Cereal_Fruit_Loops; box open box#3; shelf stock rack#2/shelf0 box#3 12; "
    "box create Tea_Black; box open box#4; shelf stock rack#2/shelf1 box#4 12";

// Runs a script in a fresh store and returns its last line, which is the state asked for. Several
// names, such as "ads counter", come back together in one object.
nlohmann::json StateAfter(const std::string& script, const char* what) {
    Testing::TempFolder dir;
    Quillfen::SimOptions options;
    options.dataDir = dir.path();
    auto out = Testing::RunSimScript(options, script + "; state " + what);
    return nlohmann::json::parse(out.back());
}

// Adds up both networks, since either may have shown a given interstitial.
int Interstitials(const nlohmann::json& ads) { return ads["admob"]["impressions"]["Interstitial"].get<int>() + ads["applovin"]["impressions"]["Interstitial"].get<int>(); }

TEST(CheckoutInterstitial, CustomersServedInPersonBringItEveryFifthAndACashiersNever) {
    Testing::TempFolder dir;
    Quillfen::SimOptions options;
    options.dataDir = dir.path();
    auto out = Testing::RunSimScript(options, std::string(kStockedStore) + "; gate open; counter serve 200 restock; state ads");
    // The line before the state tells how many were served; the number starts 7 characters after
    // the beginning of "served ", the blank included.
    const int served = std::stoi(out[out.size() - 2].substr(out[out.size() - 2].find("served ") + 7));
    const auto ads = nlohmann::json::parse(out.back())["ads"];
    // Ten customers make the fifth come round at least twice, so the bounds below mean something.
    ASSERT_GE(served, 10) << out[out.size() - 2];
    EXPECT_EQ(ads["lastCallLocation"]["Interstitial"], "CustomerProcessed");
    EXPECT_GE(Interstitials(ads), 1);
    // At most one ad for five customers: 23 served allow 23 / 5 = 4. Fewer are fine, as an ad may
    // not be ready each time.
    EXPECT_LE(Interstitials(ads), served / 5);

    const auto cashier = StateAfter(std::string(kStockedStore) +
                                        "; cheat xp 3000; cheat energy 300; cheat cash 500; buy cashier; gate open; cashier wait 200; cashier interview; "
                                        "clock advance 1; cashier hire; clock advance 300",
                                    "ads counter");
    // With fewer than five served, the absence of an ad would prove nothing.
    ASSERT_GE(cashier["counter"]["servedToday"].get<int>(), 5) << "the cashier served";
    // Not just below five but 0: customers served by the cashier are not counted towards the ad at
    // all.
    EXPECT_EQ(cashier["ads"]["adBreak"]["customersForAd"], 0);
    EXPECT_NE(cashier["ads"]["lastCallLocation"]["Interstitial"], "CustomerProcessed");
}

// The first load of a run is the splash screen's; a scene loaded again shows the MREC
// beside its own bar until the bar has filled.
TEST(MrecLoadingScreen, ARestartedSceneShowsTheMrecUntilItsBarHasFilled) {
    Testing::TempFolder dir;
    Quillfen::SimOptions options;
    options.dataDir = dir.path();
    // The restart happens within one run, which makes the second load differ from the first. The
    // states are taken during the first load, just after the restart, and 8 seconds later.
    auto out = Testing::RunSimScript(options, "clock frames 2; state ads; clock advance 10; dev restart; clock frames 3; state ads; clock advance 8; state ads");
    std::vector<nlohmann::json> states;
    for (const std::string& line : out)
        if (line.rfind("{\"ads\"", 0) == 0) states.push_back(nlohmann::json::parse(line)["ads"]);
    // The three states are read by position, so the test stops if the script did not print them
    // all.
    ASSERT_EQ(states.size(), 3u);
    EXPECT_FALSE(states[0]["mrecVisible"]) << "the first load shows none";
    EXPECT_TRUE(states[1]["mrecVisible"]);
    EXPECT_EQ(states[1]["lastCallLocation"]["Mrec"], "LoadingScreen");
    EXPECT_FALSE(states[2]["mrecVisible"]) << "hidden once the bar has filled";
}
