// The delivery countdown pop-up: its texts, its clock, and instant delivery for energy or
// for a rewarded advertisement.
#include <gtest/gtest.h>

#include "core/Prefs.h"
#include "logistics/CartSystem.h"
#include "logistics/NextDeliveryPopUp.h"
#include "logistics/OrderSystem.h"
#include "monetization/AdsManagement/AdsManager.h"
#include "tests/support/GameFixture.h"

using namespace Tillwick::Quillfen;
using Tillwick::Testing::GameFixture;

namespace {

// The tests pay for orders through the cart and then watch the pop-up follow the first order still
// waiting. Time moves by game seconds, or by the platform clock while the game is paused. Paying
// with energy or with an advertisement completes that first order at once, which shows as
// orderIndex going up by one, and the next order then starts its own full wait. The constructor
// runs past the order system's gate first, so that the orders bought are taken up.
struct PopUpGame : GameFixture {
    PopUpGame() {
        PassSplash();
        Seconds(2);  // past the order system's gate
        pop = scene.deliveryPopUp;
        orders = scene.orders;
    }
    // 2 boxes of apples and 1 of oranges, paid.
    void BuyTwoAndOne() {
        Prefs::SetUserCash(1000);
        (void)scene.cart->PlusProduct(static_cast<int>(ItemType::Apple));
        (void)scene.cart->AddProductToCart(static_cast<int>(ItemType::Apple));
        (void)scene.cart->AddProductToCart(static_cast<int>(ItemType::Orange));
        // A failed assertion leaves only this helper, not the test that called it, so the checks
        // after the call would still run.
        ASSERT_TRUE(scene.cart->BuyClicked());
    }
    // The badge is the parent object of the text, and it is that parent which is switched on and
    // off.
    bool BadgeShown() const { return pop->deliveriesInQueueTxt->gameObject()->transform.parent()->gameObject()->activeSelf(); }
    NextDeliveryPopUp* pop = nullptr;
    OrderSystem* orders = nullptr;
};

}  // namespace

TEST(DeliveryPopUpText, MinutesAndSecondsAndTheEnergyPrice) {
    struct Case { float seconds; const char* text; int energy; };
    // Seconds are rounded up, so 59.3 shows as a full minute and 0.4 as one second, and negative
    // times count as 0. The prices fit 2 plus 2 for each whole minute after rounding: 200 seconds
    // hold 3 minutes, giving 8.
    for (Case c : {Case{69, "01:09", 4}, Case{200, "03:20", 8}, Case{59.3f, "01:00", 4}, Case{0.4f, "00:01", 2}, Case{0, "00:00", 2},
                   Case{-3, "00:00", 2}, Case{900, "15:00", 32}}) {
        EXPECT_EQ(NextDeliveryPopUp::TimeText(c.seconds), c.text) << c.seconds;
        EXPECT_EQ(NextDeliveryPopUp::EnergyPrice(c.seconds), c.energy) << c.seconds;
    }
}

TEST(DeliveryPopUp, ShowsTheFirstOrdersWaitTheBadgeAndThePriceAndCountsDown) {
    PopUpGame g;
    EXPECT_FALSE(g.pop->IsPopIn());
    g.BuyTwoAndOne();
    EXPECT_TRUE(g.pop->IsPopIn());
    EXPECT_EQ(g.pop->nextDelivryTimeTxt->text, "01:09");
    EXPECT_TRUE(g.BadgeShown());
    EXPECT_EQ(g.pop->deliveriesInQueueTxt->text, "+1");
    EXPECT_EQ(g.pop->speedupEnergyTxt->text, "4");
    g.Seconds(1.05);
    EXPECT_EQ(g.pop->nextDelivryTimeTxt->text, "01:08");
    g.Seconds(69);
    // 70.05 seconds have passed in all, 1.05 beyond the first order's 69. The second order's 75
    // are down to 73.95, which rounds up to 74.
    EXPECT_EQ(g.pop->nextDelivryTimeTxt->text, "01:14");  // the second order, alone
    EXPECT_FALSE(g.BadgeShown());
    g.Seconds(75);
    EXPECT_FALSE(g.pop->IsPopIn());
    EXPECT_FALSE(g.pop->canSkip);
    EXPECT_EQ(g.pop->currentRequiredEnergy, 0);
}

TEST(DeliveryPopUp, EnergyBuysAnInstantDeliveryOnlyWhenThereIsEnough) {
    PopUpGame g;
    g.BuyTwoAndOne();
    // The price for 69 seconds is 4, so 3 is one short. With 10, paying leaves 6.
    Prefs::SetUserEnergy(3);
    EXPECT_FALSE(g.pop->SpendEnergyClicked(false));
    EXPECT_EQ(Prefs::UserEnergy(), 3);
    EXPECT_EQ(g.orders->orderIndex, 0);
    Prefs::SetUserEnergy(10);
    EXPECT_TRUE(g.pop->SpendEnergyClicked(false));
    EXPECT_EQ(Prefs::UserEnergy(), 6);
    EXPECT_EQ(g.orders->orderIndex, 1);
    EXPECT_EQ(g.pop->nextDelivryTimeTxt->text, "01:15");  // the next one starts its full time
}

TEST(DeliveryPopUp, ARewardedAdDeliversWhenGrantedAndTheResumeIsNotRecomputed) {
    PopUpGame g;
    g.BuyTwoAndOne();
    // Either network may supply the advertisement, so both are set alike, here and further down.
    g.platform.admob.grantRewards = g.platform.applovin.grantRewards = false;
    EXPECT_TRUE(g.pop->SpendEnergyClicked(true));
    EXPECT_TRUE(g.orders->isAppPaused);
    g.Seconds(6);  // the viewer closes it before the reward
    EXPECT_EQ(g.orders->orderIndex, 0);
    EXPECT_FALSE(g.orders->isAppPaused);
    g.platform.admob.grantRewards = g.platform.applovin.grantRewards = true;
    g.Seconds(2);  // the next ad has loaded
    EXPECT_TRUE(g.pop->SpendEnergyClicked(true));
    EXPECT_TRUE(g.orders->isAppPaused);
    g.runtime.SetPaused(true);
    // An hour is far more than the 69 seconds of waiting, so the order would be delivered on
    // return if this time were counted. isAppPaused, set when the ad starts, is what holds it
    // back.
    g.platform.clock.Advance(std::chrono::seconds(3600));
    g.runtime.SetPaused(false);  // back from the ad: the hour is not subtracted
    g.Frames(1);
    EXPECT_EQ(g.orders->orderIndex, 0);
    // Closes the ad on whichever network is showing it, this time with the reward granted.
    for (auto* network : {&g.platform.admob, &g.platform.applovin})
        if (network->FullScreenShowing()) network->CloseShowing(true);
    g.Frames(1);
    EXPECT_EQ(g.orders->orderIndex, 1);
    EXPECT_FALSE(g.orders->isAppPaused);
    EXPECT_EQ(g.scene.ads->GetLastCallLocation(QuillfenMonetization::AdsManagement::AdType::Rewarded),
              QuillfenMonetization::EventsTracking::AdCallLocation::InstantDelivery);
}

TEST(DeliveryPopUp, NothingToSkipWhenIdle) {
    PopUpGame g;
    // Plenty of energy, so the refusal can only come from there being no order to deliver.
    Prefs::SetUserEnergy(100);
    EXPECT_FALSE(g.pop->SpendEnergyClicked(false));
    EXPECT_FALSE(g.pop->SpendEnergyClicked(true));
    EXPECT_EQ(Prefs::UserEnergy(), 100);
    // None shows that the refused call didn't get as far as asking for an advertisement.
    EXPECT_EQ(g.scene.ads->GetLastCallLocation(QuillfenMonetization::AdsManagement::AdType::Rewarded),
              QuillfenMonetization::EventsTracking::AdCallLocation::None);
}
