// The price panel: rounding, premium tiers against the market price, the slider and the
// accelerating buttons, and what confirming charges and writes.
#include <gtest/gtest.h>

#include "catalogue/ItemManager.h"
#include "core/Prefs.h"
#include "tests/support/GameFixture.h"
#include "ui/UIManager.h"

using namespace Tillwick::Quillfen;
using Tillwick::Engine::Button;
using Tillwick::Engine::Text;
using Tillwick::Testing::GameFixture;

namespace {

// Works in whole cents with halves going to the even one: 12.5 goes down to 12, 13.5 up to 14 and
// 100.5 down to 100. Ordinary rounding of halves upward would fail the first case.
TEST(PriceMathTest, RoundingSendsAnExactHalfCentToTheEvenCent) {
    struct Case { float in, out; };
    for (Case c : {Case{0.125f, 0.12f}, {0.135f, 0.14f}, {1.005f, 1.0f}, {2.999f, 3.0f}, {0.1f, 0.1f}})
        EXPECT_FLOAT_EQ(UIManager::getRoundTo2Decimal(c.in), c.out) << c.in;
}

// The cost is the tier of the new price minus the tier of the previous one, and not below zero.
// Against a market price of 2.00, 2.55 is 27.5 % over (tier 6) and 2.30 is 15 % over (tier 2), so
// going from one to the other costs 4. Going from 2.55 down to 1.50 costs 0 and refunds nothing. A
// previous price of 0 means none was set, so the full tier is due.
TEST(PriceMathTest, PremiumTiersCostTheDifferenceAboveWhatWasPaid) {
    struct Case { float price, previous; int energy; };
    for (Case c : {Case{2.10f, 2.00f, 1}, {2.30f, 0, 2}, {2.45f, 1.5f, 4}, {2.55f, 2.00f, 6}, {2.35f, 2.30f, 0}, {2.55f, 2.30f, 4},
                   {1.50f, 2.55f, 0}, {2.00f, 0, 0}})
        EXPECT_EQ(UIManager::CalculateEnegy(c.price, c.previous, 2.0f), c.energy) << c.price << " after " << c.previous;
    EXPECT_EQ(UIManager::EnergyCalculations(5, 0), 0);  // no market price, no premium
}

// The limits are 10, 20 and 25 % over the market, and a price exactly on a limit belongs to the
// cheaper tier: 1.10 costs 1, 1.11 costs 2, 1.25 costs 4 and 1.26 costs 6. The same percentages
// recur at other prices because a float quotient such as 0.33 / 0.30 may land a hair past the
// limit.
TEST(PriceMathTest, EachTierIncludesItsUpperLimitAtEveryPrice) {
    struct Case { float price, market; int energy; };
    for (Case c : {Case{1.10f, 1.00f, 1}, {11.0f, 10.0f, 1}, {0.33f, 0.30f, 1}, {1.11f, 1.00f, 2}, {1.20f, 1.00f, 2},
                   {3.60f, 3.00f, 2}, {1.25f, 1.00f, 4}, {12.5f, 10.0f, 4}, {1.26f, 1.00f, 6}, {1.00f, 1.00f, 0}, {0.99f, 1.00f, 0}})
        EXPECT_EQ(UIManager::EnergyCalculations(c.price, c.market), c.energy) << c.price << " against " << c.market;
}

// The fixture is declared first because the two Instance() calls below need the game it builds.
// The apple pointer refers into the catalogue's own list, so the prices set here are the ones the
// panel works with.
struct PricePanelFixture : ::testing::Test {
    GameFixture g;
    UIManager* hud = UIManager::Instance();
    ItemManager* items = ItemManager::Instance();
    Item* apple = nullptr;
    void SetUp() override {
        g.PassSplash();
        apple = &items->product.items[0];
        apple->marketPrice = 2.0f;
        apple->unitPrice = 1.5f;
        // A sale price of 0 stands for a product that has not been priced yet.
        apple->salePrice = 0;
    }
    std::string TextOf(const char* name) { return hud->canvas->Get<Text>(name)->text; }
};

TEST_F(PricePanelFixture, OpeningShowsTheProductsPricesAndTheSliderRange) {
    ASSERT_TRUE(hud->ShowPriceChangePanel(apple->itemType));
    EXPECT_TRUE(hud->PricePanelShown());
    EXPECT_FLOAT_EQ(hud->tagItemPriceSlider->minValue, 0.1f);
    // The slider's end lies above 2.50, the 25 % limit for this market price, so the dearest tier
    // can be reached.
    EXPECT_FLOAT_EQ(hud->tagItemPriceSlider->maxValue, 2.6f);
    EXPECT_FLOAT_EQ(hud->tagItemPriceSlider->value(), 1.5f);  // never priced: its unit price
    EXPECT_EQ(TextOf("PriceCostText"), "Cost: $1.50");
    EXPECT_EQ(TextOf("PriceMarketText"), "Market price: $2.00");
    EXPECT_EQ(TextOf("PriceSaleText"), "Your price: $1.50");
    // Profit is the shown price less the unit cost, here 1.50 - 1.50.
    EXPECT_EQ(TextOf("PriceProfitText"), "Profit: $0.00");
    EXPECT_EQ(TextOf("PriceItemName"), apple->name);
    EXPECT_FALSE(hud->ShowPriceChangePanel(ItemType::None));
}

TEST_F(PricePanelFixture, AMarkupOverTwentyFivePerCentCostsSixEnergyOnceAndLoweringIsFree) {
    hud->ShowPriceChangePanel(apple->itemType);
    // 2.52 / 2.00 is 1.26, just past the 25 % limit, so the full six energy is due because no
    // price was set before.
    hud->tagItemPriceSlider->SetValue(2.52f);  // 26 % over the market
    EXPECT_EQ(TextOf("PriceEnergyValue"), "6");
    EXPECT_TRUE(hud->canvas->Get<Button>("PriceConfirmButton")->Press());
    g.Seconds(0.3);
    EXPECT_FALSE(hud->PricePanelShown());
    EXPECT_EQ(Prefs::UserEnergy(), 94);
    EXPECT_FLOAT_EQ(items->FindMeItemActualSalePrice(apple->itemType), 2.52f);

    hud->ShowPriceChangePanel(apple->itemType);
    // 2.55 and the stored 2.52 are both in the six-energy tier, and the difference between the
    // tiers is 0.
    hud->tagItemPriceSlider->SetValue(2.55f);  // same tier: already paid for
    EXPECT_EQ(TextOf("PriceEnergyValue"), "0");
    hud->tagItemPriceSlider->SetValue(1.2f);
    // 1.20 - 1.50 gives the loss of 0.30; the minus sign goes before the dollar sign and the text
    // takes the wrong colour.
    EXPECT_EQ(TextOf("PriceProfitText"), "Profit: -$0.30");
    EXPECT_EQ(hud->canvas->Get<Text>("PriceProfitText")->color, hud->WrongColor());
    EXPECT_TRUE(hud->ConfirmSalePriceClicked());
    // The first confirm has started the closing, and a second press before the panel is gone must
    // not apply or charge again.
    EXPECT_FALSE(hud->ConfirmSalePriceClicked());  // closing already
    EXPECT_EQ(Prefs::UserEnergy(), 94);
    EXPECT_FLOAT_EQ(items->FindMeItemActualSalePrice(apple->itemType), 1.2f);
}

// The price asks for six energy and the player has five. The refusal takes no part of it, shows
// the toast, and leaves the panel open so that a cheaper price can be chosen.
TEST_F(PricePanelFixture, WithoutTheEnergyThePanelStaysOpenAndNothingChanges) {
    Prefs::SetUserEnergy(5);
    hud->ShowPriceChangePanel(apple->itemType);
    hud->tagItemPriceSlider->SetValue(2.55f);
    OperationResult r = hud->ConfirmSalePriceClicked();
    EXPECT_EQ(r.toast, LocalizationType::NotEnoughEnergy);
    EXPECT_TRUE(hud->PricePanelShown());
    EXPECT_EQ(hud->toastTerm, LocalizationType::NotEnoughEnergy);
    EXPECT_EQ(Prefs::UserEnergy(), 5);
    EXPECT_FLOAT_EQ(items->FindMeItemActualSalePrice(apple->itemType), 0);
}

TEST_F(PricePanelFixture, HoldingPlusAcceleratesAndTheSliderEasesAfter) {
    apple->salePrice = 1.0f;
    hud->ShowPriceChangePanel(apple->itemType);
    hud->PriceChangePlusClicked();
    EXPECT_FLOAT_EQ(hud->salePriceTobe, 1.11f);
    hud->PriceChangePlusClicked();
    EXPECT_FLOAT_EQ(hud->salePriceTobe, 1.23f);
    hud->PriceChangePlusClicked();
    EXPECT_FLOAT_EQ(hud->salePriceTobe, 1.36f);
    g.Seconds(3);
    EXPECT_FLOAT_EQ(hud->tagItemPriceSlider->value(), 1.36f);
    EXPECT_FLOAT_EQ(hud->salePriceTemp, 1.36f);
    // Letting go puts the step back to 0.10, so the next press starts slowly again.
    hud->OnPriceChangeUp();
    EXPECT_FLOAT_EQ(hud->priceChangeAccel, 0.1f);
    // Forty growing steps would add far more than the 1.24 left, so this shows that the target is
    // held at the slider's maximum.
    for (int i = 0; i < 40; ++i) hud->PriceChangePlusClicked();
    EXPECT_FLOAT_EQ(hud->salePriceTobe, 2.6f);  // never past the slider's end
}

// The slider eases toward the price being set; a frame longer than the easing lands on it.
TEST_F(PricePanelFixture, ALongFrameLandsTheSliderOnThePriceWithoutOvershoot) {
    apple->salePrice = 1.0f;
    hud->ShowPriceChangePanel(apple->itemType);
    for (int i = 0; i < 3; ++i) hud->PriceChangePlusClicked();
    ASSERT_FLOAT_EQ(hud->salePriceTobe, 1.36f);
    g.runtime.Step(0.1f);
    // Both bounds are strict, so a slider that did not move fails just as one that jumped straight
    // to the target would.
    EXPECT_GT(hud->tagItemPriceSlider->value(), 1.0f);
    EXPECT_LT(hud->tagItemPriceSlider->value(), 1.36f) << "eased, not jumped";
    g.runtime.Step(1.5f);
    EXPECT_FLOAT_EQ(hud->tagItemPriceSlider->value(), 1.36f);
}

// Goes through the button widget instead of calling the HUD, so it also covers how press, repeat
// and release are wired to the price methods.
TEST_F(PricePanelFixture, TheHeldButtonRepeatsThroughTheWidget) {
    apple->salePrice = 1.0f;
    hud->ShowPriceChangePanel(apple->itemType);
    auto* plus = hud->canvas->Get<Button>("PricePlusButton");
    plus->Hold();
    g.Seconds(0.3);  // the press and two repeats
    plus->Release();
    EXPECT_FLOAT_EQ(hud->priceChangeAccel, 0.1f);
    EXPECT_GT(hud->salePriceTemp, 1.0f);
    // After the release the target equals the eased price, which leaves no distance for the slider
    // to drift on after the finger is lifted.
    EXPECT_FLOAT_EQ(hud->salePriceTobe, hud->salePriceTemp);
}

}  // namespace
