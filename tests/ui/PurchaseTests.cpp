// The laptop's purchases: level gates, prices, payment, order of expansions, energy for the
// cashier licence, and what a refusal leaves alone.
#include <gtest/gtest.h>

#include "ai/CashierManager.h"
#include "catalogue/ItemManager.h"
#include "core/Prefs.h"
#include "monetization/EventsTracking/EventsTracker.h"
#include "tests/support/GameFixture.h"
#include "ui/UIManager.h"

using namespace Tillwick::Quillfen;
using QuillfenMonetization::EventsTracking::EventsTracker;
using Tillwick::Testing::GameFixture;

namespace {

// The second licence gets a fixed price and level, so the sums in these tests do not depend on the
// shop data that ships with the game.
struct PurchaseFixture : ::testing::Test {
    GameFixture g;
    UIManager* hud = UIManager::Instance();
    ItemManager* items = ItemManager::Instance();
    void SetUp() override {
        g.PassSplash();
        items->shop.shop.licenses[1].price = 100;
        items->shop.shop.licenses[1].level = 1;
    }
};

// A balance equal to the price is enough and leaves exactly 0.
TEST_F(PurchaseFixture, ALicencePricedAtTheBalanceIsBoughtAndCountsAsOtherSpending) {
    Prefs::SetUserCash(100);
    int raised = 0;
    hud->OnLicensePurchased.Subscribe([&] { ++raised; });
    EXPECT_TRUE(hud->PurchaseLicense(1));
    EXPECT_EQ(Prefs::UserCash(), 0);
    EXPECT_TRUE(items->shop.shop.licenses[1].purchased);
    EXPECT_EQ(Prefs::NonProductPurchased(), 100);
    EXPECT_EQ(raised, 1);
    auto* bought = EventsTracker::Instance()->LastEvent("itemPurchased");
    ASSERT_NE(bought, nullptr);
    // The reported name counts from one, so index 1 becomes "license_2".
    EXPECT_EQ(std::get<std::string>(*bought->Find("itemName")), "license_2");
    EXPECT_EQ(std::get<std::string>(*bought->Find("itemSystem")), "cash");
    // Bought once only.
    OperationResult again = hud->PurchaseLicense(1);
    // The repeat is refused without a toast: owning the licence already is told apart from being
    // short of cash.
    EXPECT_FALSE(again);
    EXPECT_EQ(again.toast, LocalizationType::None);
}

TEST_F(PurchaseFixture, RefusalsChangeNothing) {
    // One cent below the price, the nearest balance that must still be refused.
    Prefs::SetUserCash(99.99f);
    OperationResult poor = hud->PurchaseLicense(1);
    EXPECT_EQ(poor.toast, LocalizationType::NotEnoughCash);
    OperationResult early = hud->PurchaseLicense(2);  // level 2
    EXPECT_FALSE(early);
    EXPECT_EQ(early.toast, LocalizationType::None);
    EXPECT_EQ(Prefs::UserCash(), 99.99f);
    EXPECT_FALSE(items->shop.shop.licenses[1].purchased);
    EXPECT_EQ(Prefs::NonProductPurchased(), 0);
    // An index before or past the list is refused like any other purchase instead of being used to
    // read the list.
    EXPECT_FALSE(hud->PurchaseLicense(-1));
    EXPECT_FALSE(hud->PurchaseLicense(10000));
}

TEST_F(PurchaseFixture, ExpansionsOpenInOrder) {
    Prefs::SetUserCash(100000);
    // Enough experience and cash to rule out both other grounds for refusal, so only the order can
    // stop the second expansion.
    Prefs::SetUserXp(100000);
    OperationResult second = hud->PurchaseExpansion(1);
    EXPECT_FALSE(second);
    EXPECT_EQ(second.toast, LocalizationType::None);
    EXPECT_FALSE(items->shop.shop.expansions[1].purchased);
    int rescans = 0;
    // Subscribed after the refused attempt, so the two rescans expected below belong to the two
    // purchases that succeed.
    hud->OnRescanPath.Subscribe([&] { ++rescans; });
    EXPECT_TRUE(hud->PurchaseExpansion(0));
    EXPECT_TRUE(hud->PurchaseExpansion(1));
    EXPECT_EQ(Prefs::UserCash(), 100000 - 250 - 500);
    // The path rescan does not have to come with the purchase itself; the wait gives both time to
    // arrive.
    g.Seconds(4.2);
    EXPECT_EQ(rescans, 2);
}

// A price of 12.5 is charged as 13: twelve energy is refused, and thirteen is accepted and leaves
// nothing.
TEST_F(PurchaseFixture, TheCashierLicenceCostsWholeEnergyRoundedUp) {
    Prefs::SetUserXp(100000);
    items->shop.shop.cashierHire.price = 12.5f;
    Prefs::SetUserEnergy(12);
    EXPECT_EQ(hud->PurchaseCashierLicense().toast, LocalizationType::NotEnoughEnergy);
    EXPECT_FALSE(items->shop.shop.cashierHire.purchased);
    Prefs::SetUserEnergy(13);
    EXPECT_TRUE(hud->PurchaseCashierLicense());
    EXPECT_EQ(Prefs::UserEnergy(), 0);
    EXPECT_TRUE(items->shop.shop.cashierHire.purchased);
}

}  // namespace
