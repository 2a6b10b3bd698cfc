// A customer of the store served the way the player serves one: taps on each unit on the
// counter, a tap on the card or cash held out, and the payment on the register panel.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "checkout/CheckoutPanel.h"
#include "checkout/CounterProps.h"
#include "checkout/CounterTaps.h"
#include "core/Format.h"
#include "core/Prefs.h"
#include "tests/ai/StoreSession.h"

using namespace Tillwick::Quillfen;
using Tillwick::Engine::Vector3;
using Tillwick::Testing::StoreSession;

namespace {

// A tap from half a metre above a point, straight down.
OperationResult TapOn(StoreSession& s, const Vector3& at) { return TapAtCounter(s.game.runtime(), at + Vector3(0, 0.5f, 0), {0, -1, 0}); }

// The change counted out of the tray from the largest piece down.
void CountOutChange(CheckoutPanel& panel, Cents due) {
    for (int piece = kDenominationCount - 1; piece >= 0; --piece) {
        const Cents value = ToCents(kDefaultCashValues[static_cast<std::size_t>(piece)]);
        for (; due >= value; due -= value) ASSERT_TRUE(panel.CashPanelTapped(piece)) << piece;
    }
}

TEST(ServedByTaps, EachUnitAndThenThePaymentIsTappedAndTheRegisterTakesIt) {
    // One customer pays cash, the other by card (seed 2 is the card payer's run).
    for (std::uint64_t seed : {1u, 2u}) {
        StoreSession s({}, seed);
        s.customers().strollersToBuyerProbability = AI::BinomialProbability(100);
        s.customers().cashToCardPaymentProbability = AI::BinomialProbability(seed == 2 ? 0 : 100);
        s.StockDefaultRacks();
        s.Run("gate open");
        s.Seconds(8);
        AI::Customer* c = s.Named(s.Run("customer send"));
        ASSERT_TRUE(c);
        ASSERT_TRUE(s.RunUntil([&] { return c->currentState == AI::CustomerState::BeingProcessed; }, 180)) << seed;
        ASSERT_TRUE(s.counter().Activate());
        s.Seconds(1.5);  // the view moves to the register; the units reach their spots
        const float cash = Prefs::UserCash();
        const int units = static_cast<int>(c->purchasedItems.size());
        ASSERT_GT(units, 0);
        for (int i = 0; i < units; ++i) {
            ASSERT_LT(i, static_cast<int>(s.counter().itemPoints.size()));
            EXPECT_TRUE(TapOn(s, s.counter().itemPoints[static_cast<std::size_t>(i)]->transform.position())) << seed << " unit " << i;
        }
        EXPECT_EQ(s.counter().sale.bill.ScannedCount(), units) << seed;
        const float total = s.counter().TotalBillAmount();
        s.Seconds(0.5);
        ASSERT_TRUE(c->presentingPayment) << seed;
        const bool card = c->paymentMethod == PaymentMethod::Card;
        EXPECT_EQ(card, seed == 2);
        Tillwick::Engine::GameObject* held = card ? c->creditCardPropInHand : c->randomCashPropsInHand;
        ASSERT_TRUE(held && held->activeInHierarchy());
        ASSERT_TRUE(TapAtCounter(s.game.runtime(), held->transform.position() + Vector3(0.6f, 0.3f, 0), Vector3(-0.6f, -0.3f, 0))) << seed;
        CheckoutPanel& panel = *CheckoutPanel::Instance();
        EXPECT_EQ(card ? panel.POSShown() : panel.CashPanelShown(), true) << seed;
        if (card) {
            for (char ch : Format::Fixed2(total)) panel.PosKeyPressed(ch == '.' ? static_cast<int>(PosKeyType::Point) : ch - '0');
            EXPECT_TRUE(panel.PosKeyPressed(static_cast<int>(PosKeyType::Enter))) << seed;
        } else {
            CountOutChange(panel, ToCents(s.counter().CashChangeToBeGiven()));
            EXPECT_TRUE(panel.CashPanelTapped(static_cast<int>(CurrencyPanelButtonType::Enter))) << seed;
        }
        EXPECT_EQ(s.counter().sale.lastReactionType(), CustomerReactionType::Normal) << seed;
        s.Seconds(3);
        EXPECT_NEAR(Prefs::UserCash(), cash + total, 0.011f) << seed;
        EXPECT_EQ(s.counter().sale.stage(), CheckoutSale::Stage::Completed) << seed;
    }
}

}  // namespace
