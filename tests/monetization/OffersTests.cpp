// The once-a-day offers: the day rule, the level gate, the community panel's follow reward
// and the rating panel with the store's review.
#include <gtest/gtest.h>

#include <vector>

#include "core/Prefs.h"
#include "monetization/AdsManagement/AdsCaller.h"
#include "monetization/EventsTracking/EventsTracker.h"
#include "monetization/Offers/OfferPanel.h"
#include "monetization/Offers/OffersAsset.h"
#include "platform/widgets/Layout.h"
#include "tests/support/GameFixture.h"
#include "ui/UIManager.h"

using namespace Tillwick;
using namespace QuillfenMonetization::Offers;
using Testing::GameFixture;

namespace {

// A game past the splash at a chosen level, 3 by default because offers start there. The two
// panels are picked out of the manager's list by their type, and a pointer stays null if its panel
// is not in the list.
struct OfferGame : GameFixture {
    explicit OfferGame(int level = 3) {
        Prefs::SetUserLevel(level);
        PassSplash();
        offers = scene.offers;
        for (OfferPanel* p : offers->_priorityViseOffers) {
            if (auto* d = dynamic_cast<DiscordPanel*>(p)) discord = d;
            if (auto* r = dynamic_cast<RateUsPanel*>(p)) rate = r;
        }
    }
    bool Press(const char* name) { return scene.hud->canvas->Get<Engine::Button>(name)->Press(); }
    // Moves the device clock and not the game's time, as happens when the player is in another
    // app. The frame after the return lets the panels react to it.
    void AwayFor(int seconds) {
        runtime.SetPaused(true);
        platform.clock.Advance(std::chrono::seconds(seconds));
        runtime.SetPaused(false);
        Frames(1);
    }
    OffersManager* offers = nullptr;
    DiscordPanel* discord = nullptr;
    RateUsPanel* rate = nullptr;
};

// Lists the days from 1 to 25 on which the rule lets a panel open, so a whole rule can be compared
// at once.
std::vector<int> EligibleDays(OfferDayRule rule) {
    std::vector<int> days;
    for (int d = 1; d <= 25; ++d)
        if (rule.EligibleOn(d)) days.push_back(d);
    return days;
}

}  // namespace

TEST(OfferDayRule, DaysAPanelMayOpen) {
    // The numbers are the first day, the step and the last day. From 3 in steps of 4 the days run
    // to 19, because 23 is past 20. A step of 0 leaves just the first and the last day. With the
    // leading true the other numbers are ignored: all 25 days count although the first day given
    // is 30.
    EXPECT_EQ(EligibleDays({false, 3, 4, 20}), (std::vector<int>{3, 7, 11, 15, 19}));
    EXPECT_EQ(EligibleDays({false, 3, 0, 20}), (std::vector<int>{3, 20}));
    EXPECT_EQ(EligibleDays({false, 5, 1, 7}), (std::vector<int>{5, 6, 7}));
    EXPECT_EQ(EligibleDays({true, 30, 0, 31}).size(), 25u);
}

TEST(Offers, NothingBelowLevelThreeAndAtMostOnePanelADay) {
    {
        OfferGame g(2);
        g.offers->TestDayStart(3);
        EXPECT_FALSE(g.discord->isActive);
    }
    OfferGame g(3);
    ASSERT_TRUE(g.discord && g.rate);
    // Both panels may open on any day, so the order of the list alone decides which one comes up.
    g.discord->dayRule = {true, 1, 0, 1};
    g.rate->dayRule = {true, 1, 0, 1};
    g.offers->TestDayStart(4);
    EXPECT_TRUE(g.discord->isActive) << "the first eligible panel of the list";
    EXPECT_FALSE(g.rate->isActive);
    EXPECT_EQ(g.offers->lastOfferedPanel, g.discord);
    // Following Discord blocks its panel for good, so on the next day the offer passes to the
    // rating panel. The day has to change as well, since one panel a day is the limit.
    Prefs::FollowOnSocialMedia(SocialMediaType::Discord, true);
    ASSERT_TRUE(g.Press("DiscordCloseButton"));
    g.Seconds(1);
    g.offers->TestDayStart(5);
    EXPECT_TRUE(g.rate->isActive) << "a blocked panel is passed over";
}

TEST(Offers, OpeningAnOfferCancelsARunningAdBreak) {
    OfferGame g;
    auto* caller = g.scene.adsCaller;
    // The ad break must really be running before the offer opens. The offer then has to clear both
    // the flag and the prompt on screen.
    g.Seconds(caller->autoAdsGapTime + 1);
    caller->PlayAutoInterstitial();
    ASSERT_TRUE(caller->_autoAdInvoked);
    ASSERT_TRUE(g.offers->ShowOffer(g.discord));
    EXPECT_FALSE(caller->_autoAdInvoked);
    EXPECT_FALSE(caller->PromptShown());
}

TEST(DiscordOffer, TheRewardNeedsTheJoinTapAndLongEnoughAway) {
    OfferGame g;
    const int energy = Prefs::UserEnergy();
    ASSERT_TRUE(g.offers->ShowOffer(g.discord));
    ASSERT_TRUE(g.Press("JoinDiscordButton"));
    EXPECT_EQ(g.platform.browser.opened.back(), Prefs::SocialMediaLink(SocialMediaType::Discord));
    g.AwayFor(5);  // back too soon
    EXPECT_EQ(Prefs::UserEnergy(), energy);
    g.AwayFor(60);  // the join flag went with the early return
    EXPECT_EQ(Prefs::UserEnergy(), energy);
    // The early return used up the first tap, so a new one is needed before time away counts
    // again. The test fixes 5 s as too short and 60 s as enough, and leaves the exact limit open.
    ASSERT_TRUE(g.Press("JoinDiscordButton"));
    g.AwayFor(60);
    EXPECT_EQ(Prefs::UserEnergy(), energy + g.discord->rewardEnergyCount);
    EXPECT_TRUE(Prefs::IsFollowingOnSocialMedia(SocialMediaType::Discord));
    EXPECT_FALSE(g.discord->isActive);
    auto* tracker = QuillfenMonetization::EventsTracking::EventsTracker::Instance();
    ASSERT_TRUE(tracker->LastEvent("offerInteractionCompleted"));
    ASSERT_TRUE(tracker->LastEvent("socialMediaFollowed"));
    // Two taps on the join button still count as one showing, because the panel was opened only
    // once.
    EXPECT_EQ(std::get<int>(*tracker->LastEvent("offerInteractionShown")->Find("offerCount")), 1);
    EXPECT_FALSE(g.offers->ShowOffer(g.discord)) << "done with once granted";
}

TEST(RatingOffer, HighRatingsAskForTheStoreReviewLowOnesOpenTheSupportForm) {
    struct Case { int stars; bool review; };
    // Submitting without choosing a star is allowed and is reported as 0, which is treated like a
    // low rating. The line between the support form and the store review lies between 3 and 4
    // stars.
    for (Case c : {Case{0, false}, Case{3, false}, Case{4, true}, Case{5, true}}) {
        // A new game for each case is needed, because a submitted rating is remembered and
        // ShowOffer then refuses the panel.
        OfferGame g;
        ASSERT_TRUE(g.offers->ShowOffer(g.rate));
        if (c.stars > 0) ASSERT_TRUE(g.Press(("RateUsStar" + std::to_string(c.stars)).c_str()));
        ASSERT_TRUE(g.Press("RateUsSubmitButton"));
        g.Frames(2);
        EXPECT_EQ(g.platform.review.launches, c.review ? 1 : 0) << c.stars;
        // Exactly one of the two happens: either the review is launched or a page is opened in the
        // browser.
        EXPECT_EQ(g.platform.browser.opened.empty(), c.review) << c.stars;
        EXPECT_TRUE(Prefs::UserRatedUs());
        EXPECT_FALSE(g.rate->isActive);
        auto* rated = QuillfenMonetization::EventsTracking::EventsTracker::Instance()->LastEvent("userRated");
        ASSERT_TRUE(rated);
        EXPECT_EQ(std::get<int>(*rated->Find("starCount")), c.stars);
        EXPECT_FALSE(g.offers->ShowOffer(g.rate));
    }
}

TEST(OffersFile, ProblemsAreNamed) {
    struct Case { const char* json; const char* message; };
    // Each message names the entry by its index in the list and the key at fault. The second text
    // has valid days on their own, 9 and 3, and only their order is wrong.
    for (Case c : {Case{R"({"supportFormUrl": "u", "offers": [{"panel": "Shop", "everyDay": true}]})",
                        "f: offers[0]: 'panel' must be DiscordPanel or RateUsPanel, not 'Shop'"},
                   Case{R"({"supportFormUrl": "u", "offers": [{"panel": "RateUsPanel", "startingFromDay": 9, "endingOnDay": 3}]})",
                        "f: offers[0]: 'endingOnDay' comes before 'startingFromDay'"},
                   Case{R"({"supportFormUrl": "u", "offers": [{"panel": "DiscordPanel", "everyDay": true, "reward": 3}]})",
                        "f: offers[0]: unknown key 'reward'"}}) {
        std::vector<std::string> errors;
        (void)ParseOffers(c.json, "f", errors);
        ASSERT_EQ(errors.size(), 1u) << c.json;
        EXPECT_EQ(errors[0], c.message);
    }
}
