// Ads and the guided first day: while Nolly's steps lead a newcomer (up to the five
// checkouts) no interstitial, app-open ad, banner or offer comes up; from the step that
// brings the shop button on, each is back with its own rules.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "alerts/AlertSystem.h"
#include "core/Prefs.h"
#include "monetization/AdsManagement/AdMoments.h"
#include "monetization/AdsManagement/AdsCaller.h"
#include "monetization/AdsManagement/AdsManager.h"
#include "monetization/Offers/OfferPanel.h"
#include "tests/support/GameFixture.h"
#include "ui/UIManager.h"

using namespace Tillwick;
using namespace QuillfenMonetization::AdsManagement;
using Quillfen::AlertName;
using Testing::GameFixture;

namespace {

// A player at level 5 (past every level rule of the ads) whose steps before `step` are done.
struct GuidedGame : GameFixture {
    // Builds a game that stands at the given step. The prefs are written before the splash is
    // passed, so the game finds them when it starts. Each step before the given one is marked done
    // under its own name, which relies on the AlertName values running from 0 without holes.
    explicit GuidedGame(AlertName step) {
        Prefs::SetInt("ShowAppOpenAfterwards", 1);
        Prefs::SetUserLevel(5);
        for (int i = 0; i < static_cast<int>(step); ++i) Prefs::SetInt(std::string(ToString(static_cast<AlertName>(i))), 1);
        PassSplash();
        (void)scene.hud->CloseLanguagePanel(true);  // the steps begin
        Frames(1);
        caller = scene.adsCaller;
        ads = scene.ads;
    }
    // Null when no full-screen ad is up, so the checks below can use the result as a yes or no.
    Engine::SimulatedAdNetwork* FullScreen() {
        for (auto* n : {&platform.admob, &platform.applovin})
            if (n->FullScreenShowing()) return n;
        return nullptr;
    }
    AdsCaller* caller = nullptr;
    AdsManager* ads = nullptr;
};

// One kind of ad or offer with the action that should bring it up. comesUp sets up its own waiting
// time, triggers the ad and says whether it appeared, so the same function can be run on a held
// game and on a free one.
struct AdKind {
    const char* what;
    std::function<bool(GuidedGame&)> comesUp;
};

const AdKind kAdKinds[] = {
    {"the ad break at a pause in play",
     [](GuidedGame& g) {
         // Waits out the caller's own gap first, so that time is not what holds the ad break back.
         g.Seconds(g.caller->autoAdsGapTime + 1);
         g.caller->PlayAutoInterstitial();
         return g.caller->_autoAdInvoked;
     }},
    {"the checkout interstitial after five customers",
     [](GuidedGame& g) {
         g.Seconds(40);
         for (int i = 0; i < 5; ++i) (void)g.caller->CustomerProcessed();
         // Both parts are needed: the caller must agree that an interstitial is due, and an ad
         // must really be on screen.
         return g.caller->NeedToPlayInterstitial(true) && g.FullScreen();
     }},
    {"the app-open ad on return from the background",
     [](GuidedGame& g) {
         g.Seconds(10);
         g.runtime.SetPaused(true);
         g.runtime.SetPaused(false);
         g.Frames(1);
         // Looks at the format too, so another full-screen ad that happens to be up does not pass
         // for an app-open ad.
         return g.FullScreen() && g.FullScreen()->ShowingFormat() == Engine::AdFormat::AppOpen;
     }},
    {"the banner",
     [](GuidedGame& g) {
         g.Seconds(10);
         CheckAndShowBanner();
         g.Frames(2);
         return AdsManager::BannerIsVisible;
     }},
    {"the day's offer",
     [](GuidedGame& g) {
         g.scene.offers->TestDayStart(3);
         return g.scene.offers->lastOfferedPanel != nullptr;
     }},
};

}  // namespace

TEST(GuidedDayAds, HeldUntilTheShopButtonStepAndBackFromThere) {
    // The held half alone would also pass if a trigger did nothing. The free half proves that the
    // same trigger works, so the guided steps are what made the difference. Each half builds its
    // own game, and the first is gone before the second starts.
    for (const AdKind& kind : kAdKinds) {
        SCOPED_TRACE(kind.what);
        {
            GuidedGame held(AlertName::Complete5Checkouts);
            // Makes sure the game really stands at the step. Otherwise the check below could pass
            // for the wrong reason.
            ASSERT_EQ(held.scene.alerts->activeAlert, AlertName::Complete5Checkouts);
            EXPECT_FALSE(kind.comesUp(held));
        }
        {
            GuidedGame free(AlertName::NewLicencePurchase);
            EXPECT_TRUE(kind.comesUp(free));
        }
    }
}

TEST(GuidedDayAds, TheGuidedCheckoutsAreNotCountedAndTheBannerComesWhenTheStepsLetGo) {
    GuidedGame g(AlertName::Complete5Checkouts);
    g.Seconds(40);
    for (int i = 0; i < 4; ++i) (void)g.caller->CustomerProcessed();
    EXPECT_FALSE(AdsManager::BannerIsVisible) << "level 5, but the steps hold it";
    // Completes the step by hand, without a real checkout, and moves the game on to the step that
    // lets the ads go.
    g.scene.alerts->OnAlertStepCompleted();  // the fifth checkout
    ASSERT_EQ(g.scene.alerts->activeAlert, AlertName::NewLicencePurchase);
    g.Frames(2);
    EXPECT_TRUE(AdsManager::BannerIsVisible) << "not only at the next level-up";
    // Shows that the count starts afresh. Had the four guided customers counted, the first one
    // here would already be the fifth and return true.
    for (int i = 1; i <= 4; ++i) EXPECT_FALSE(g.caller->CustomerProcessed()) << i;
    EXPECT_TRUE(g.caller->CustomerProcessed()) << "the fifth customer after the guided ones";
}
