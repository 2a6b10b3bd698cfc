// A customer's sale at the counter: scanning, the card and cash payments judged on Enter,
// the reactions, and the credit of cash, XP and the day's counters, once.
#include <gtest/gtest.h>

#include <vector>

#include "checkout/CashCounter.h"
#include "checkout/CheckoutSale.h"
#include "core/Prefs.h"
#include "tests/support/GameFixture.h"
#include "ui/UIManager.h"

using namespace Tillwick::Quillfen;
using Tillwick::Testing::GameFixture;
using K = PosKeyType;
using C = CurrencyPanelButtonType;
using Stage = CheckoutSale::Stage;

namespace {

// A sale of 1.10 + 2.25 + 0.99 = 4.34, every unit scanned.
void Scanned(CheckoutSale& sale, std::vector<float> prices = {1.10f, 2.25f, 0.99f}) {
    // Stops at the first refused step, but only inside this helper: the calling test goes on after
    // a failure here.
    ASSERT_TRUE(sale.BeginCustomer(prices));
    for (int i = 0; i < static_cast<int>(prices.size()); ++i) ASSERT_TRUE(sale.ScanItem(i));
    // The last scan moves the sale on by itself, with no separate call to close the bill.
    ASSERT_EQ(sale.stage(), Stage::AwaitingPayment);
}

TEST(CheckoutSaleTest, CashChangeIsJudgedOnEnter) {
    struct Case {
        const char* name;
        std::vector<C> thrown;
        bool accepted;
        CustomerReactionType reaction;
        LocalizationType prompt;
        float cashAfter;  // from 100 before the sale's credit
        int comparison;
    };
    const std::vector<Case> cases = {
        {"exact", {C::Dollar5, C::Cent50, C::Cent10, C::Cent5, C::Cent1}, true, CustomerReactionType::Normal, LocalizationType::None, 100.0f, 0},
        {"extra", {C::Dollar5, C::Dollar1}, true, CustomerReactionType::Good, LocalizationType::ExtraChangeGiven, 99.66f, 1},
        {"short", {C::Dollar5}, false, CustomerReactionType::Bad, LocalizationType::NotEnoughChange, 100.0f, -1},
    };
    for (const auto& c : cases) {
        // The fixture comes first in each round, then the cash, so each case starts from 100.
        GameFixture g;
        Prefs::SetUserCash(100);
        CheckoutSale sale;
        Scanned(sale);
        ASSERT_TRUE(sale.PaymentReceived(PaymentMethod::Cash, 10));
        EXPECT_EQ(sale.ChangeDueText(), "$5.66");
        for (auto piece : c.thrown) ASSERT_TRUE(sale.CashPanelTapped(piece)) << c.name;
        // The comparison is available before Enter, as the panel needs it while pieces are being
        // thrown.
        EXPECT_EQ(sale.CompareToChangeDue(), c.comparison) << c.name;
        OperationResult r = sale.CashPanelTapped(C::Enter);
        EXPECT_EQ(r.ok, c.accepted) << c.name;
        // Extra change is accepted, so the result carries no toast and its message is found only
        // in lastPrompt. Too little change puts the same message in both.
        EXPECT_EQ(r.toast, c.accepted ? LocalizationType::None : c.prompt) << c.name;
        EXPECT_EQ(sale.lastReactionType(), c.reaction) << c.name;
        EXPECT_EQ(sale.lastPrompt(), c.prompt) << c.name;
        // Any excess is charged on Enter itself: 6.00 - 5.66 = 0.34. Exact and short change cost
        // nothing.
        EXPECT_FLOAT_EQ(Prefs::UserCash(), c.cashAfter) << c.name;
        EXPECT_EQ(sale.stage(), c.accepted ? Stage::Reacted : Stage::Paying) << c.name;
    }
}

TEST(CheckoutSaleTest, ExtraChangeCostsThePlayerTheExcessAndTheSaleStillPays) {
    GameFixture g;
    Prefs::SetUserCash(100);
    int xp = Prefs::UserXp();
    CheckoutSale sale;
    Scanned(sale);
    sale.PaymentReceived(PaymentMethod::Cash, 10);
    sale.CashPanelTapped(C::Dollar5);
    sale.CashPanelTapped(C::Dollar1);
    ASSERT_TRUE(sale.CashPanelTapped(C::Enter));
    EXPECT_FLOAT_EQ(sale.lastExtraChange(), 0.34f);
    ASSERT_TRUE(sale.ProcessCustomer());
    // Two separate movements: the 0.34 went on Enter and the full bill of 4.34 comes in here.
    EXPECT_FLOAT_EQ(Prefs::UserCash(), 100 - 0.34f + 4.34f);
    EXPECT_EQ(Prefs::UserXp(), xp + 10);
}

TEST(CheckoutSaleTest, TooLittleChangeLeavesTheTrayOpenUntilCorrected) {
    GameFixture g;
    CheckoutSale sale;
    Scanned(sale);
    sale.PaymentReceived(PaymentMethod::Cash, 10);
    sale.CashPanelTapped(C::Dollar5);
    EXPECT_FALSE(sale.CashPanelTapped(C::Enter));
    EXPECT_FALSE(sale.ProcessCustomer());  // a Bad reaction completes nothing
    // The 5 from the refused try is still in the tray, so only the missing 0.66 is thrown.
    for (auto piece : {C::Cent50, C::Cent10, C::Cent5, C::Cent1}) sale.CashPanelTapped(piece);
    ASSERT_TRUE(sale.CashPanelTapped(C::Enter));
    EXPECT_EQ(sale.lastReactionType(), CustomerReactionType::Normal);
}

TEST(CheckoutSaleTest, ExactMoneyNeedsNoChange) {
    GameFixture g;
    CheckoutSale sale;
    Scanned(sale);
    ASSERT_TRUE(sale.PaymentReceived(PaymentMethod::Cash, 4.34f));
    EXPECT_EQ(sale.ChangeDueText(), "$0.00");
    // Enter is still needed with nothing due. The empty tray equals the 0.00 of change and so
    // counts as exact.
    ASSERT_TRUE(sale.CashPanelTapped(C::Enter));
    EXPECT_EQ(sale.lastReactionType(), CustomerReactionType::Normal);
}

TEST(CheckoutSaleTest, CardTotalMustBeTypedExactly) {
    GameFixture g;
    CheckoutSale sale;
    Scanned(sale, {10.0f, 2.5f});
    ASSERT_TRUE(sale.PaymentReceived(PaymentMethod::Card, 0));
    for (auto key : {K::Num1, K::Num2, K::Num5}) sale.PosKeyPressed(key);
    OperationResult wrong = sale.PosKeyPressed(K::Enter);
    EXPECT_FALSE(wrong);
    EXPECT_EQ(wrong.toast, LocalizationType::WrongPaymentAmount);
    EXPECT_EQ(sale.stage(), Stage::Paying);
    // The refused 125 stays on the display, so Clear has to come before the new digits.
    for (auto key : {K::Clear, K::Num1, K::Num2, K::Point, K::Num5}) sale.PosKeyPressed(key);
    ASSERT_TRUE(sale.PosKeyPressed(K::Enter));
    EXPECT_EQ(sale.lastReactionType(), CustomerReactionType::Normal);
    EXPECT_EQ(sale.stage(), Stage::Reacted);
    EXPECT_FALSE(sale.CashPanelTapped(C::Dollar1));  // the card sale has no tray
}

TEST(CheckoutSaleTest, RepeatedPressesNeverChargeOrCreditTwice) {
    GameFixture g;
    Prefs::SetUserCash(50);
    // The day's counters are set to zero so that the sums below come from this sale alone.
    Prefs::SetInDayServedCustomerCount(0);
    Prefs::SetInDayCustomerIncome(0);
    CheckoutSale sale;
    Scanned(sale);
    EXPECT_FALSE(sale.ScanItem(0));
    EXPECT_FALSE(sale.ProcessCustomer());  // not paid yet
    sale.PaymentReceived(PaymentMethod::Cash, 10);
    // A second payment must not restart a sale that is already being paid.
    EXPECT_FALSE(sale.PaymentReceived(PaymentMethod::Cash, 10));
    sale.CashPanelTapped(C::Dollar5);
    sale.CashPanelTapped(C::Dollar1);
    ASSERT_TRUE(sale.CashPanelTapped(C::Enter));
    EXPECT_FALSE(sale.CashPanelTapped(C::Enter));  // a second Enter while the tray slides away
    // Once Enter has been accepted the tray is closed to pieces as well, so the judged change
    // cannot grow.
    EXPECT_FALSE(sale.CashPanelTapped(C::Dollar1));
    ASSERT_TRUE(sale.ProcessCustomer());
    EXPECT_FALSE(sale.ProcessCustomer());
    // The bypass obeys the same rule as the normal path: a completed sale is not credited again.
    EXPECT_FALSE(sale.ProcessCustomerByPass());
    EXPECT_FLOAT_EQ(Prefs::UserCash(), 50 - 0.34f + 4.34f);
    EXPECT_EQ(Prefs::InDayServedCustomerCount(), 1);
    // The income is the bill alone. The 0.34 of extra change lowers the cash but not the day's
    // income.
    EXPECT_FLOAT_EQ(Prefs::InDayCustomerIncome(), 4.34f);
    EXPECT_EQ(sale.stage(), Stage::Completed);
}

TEST(CheckoutSaleTest, PaymentWaitsForEveryUnitAndCashMustCoverTheBill) {
    GameFixture g;
    CheckoutSale sale;
    // A customer with no items is refused and leaves no sale begun, so the next call can start
    // one.
    EXPECT_FALSE(sale.BeginCustomer({}));
    ASSERT_TRUE(sale.BeginCustomer({1.0f, 2.0f}));
    EXPECT_FALSE(sale.BeginCustomer({3.0f}));  // one customer at a time
    sale.ScanItem(0);
    // One of the two units is still unscanned.
    EXPECT_FALSE(sale.PaymentReceived(PaymentMethod::Card, 0));
    sale.ScanItem(1);
    EXPECT_FALSE(sale.PaymentReceived(PaymentMethod::Cash, 2.99f));
    // Cash equal to the bill is enough, and the refused 2.99 did not use up the payment.
    EXPECT_TRUE(sale.PaymentReceived(PaymentMethod::Cash, 3.0f));
}

TEST(CheckoutSaleTest, SalesFollowOneAnotherAndTheDayCountsEveryDollar) {
    GameFixture g;
    Prefs::SetUserCash(0);
    Prefs::SetInDayServedCustomerCount(0);
    Prefs::SetInDayCustomerIncome(0);
    // One object serves all thirty customers, so a completed sale must accept the next one and
    // start with a clean bill and keypad.
    CheckoutSale sale;
    for (int i = 0; i < 30; ++i) {
        Scanned(sale, {0.10f, 0.20f});
        ASSERT_TRUE(sale.PaymentReceived(PaymentMethod::Card, 0));
        // ".3" has to match 0.10 + 0.20, two prices whose float sum may not equal 0.3. The match
        // must hold to the cent.
        for (auto key : {K::Point, K::Num3}) sale.PosKeyPressed(key);
        ASSERT_TRUE(sale.PosKeyPressed(K::Enter));
        ASSERT_TRUE(sale.ProcessCustomer());
    }
    EXPECT_EQ(Prefs::InDayServedCustomerCount(), 30);
    // 30 sales of 0.30, added up without drift.
    EXPECT_FLOAT_EQ(Prefs::InDayCustomerIncome(), 9.0f);
    EXPECT_FLOAT_EQ(Prefs::UserCash(), 9.0f);
}

TEST(CheckoutSaleTest, ByPassCompletesAScannedSaleAtOnce) {
    GameFixture g;
    Prefs::SetUserCash(0);
    CheckoutSale sale;
    Scanned(sale);
    sale.PaymentReceived(PaymentMethod::Cash, 10);
    // Too little change on purpose: the bypass does not judge the tray.
    sale.CashPanelTapped(C::Dollar5);
    ASSERT_TRUE(sale.ProcessCustomerByPass());
    EXPECT_TRUE(sale.tray.Thrown().empty());
    // Only the bill is credited. The 5 in the tray is put back and costs the player nothing.
    EXPECT_FLOAT_EQ(Prefs::UserCash(), 4.34f);
}

}  // namespace

namespace {

TEST(CashCounterTest, AHiredCashierScansWhatATapAwayFromTheCounterCannotAndTheSaleIsCreditedOnce) {
    GameFixture g;
    Prefs::SetUserCash(0);
    CashCounter* counter = CashCounter::Instance();  // the store's own, on its fixture
    ASSERT_TRUE(counter);
    ASSERT_TRUE(counter->ReadyToBeProcessed({1.10f, 2.25f, 0.99f}));
    EXPECT_FALSE(counter->ScanItem(0, true));   // the player is not at the counter
    EXPECT_FALSE(counter->ScanItem(0, false));  // nor is a cashier yet
    counter->cashierHired = true;
    // With a cashier at work the player cannot take the counter.
    EXPECT_FALSE(counter->Activate());
    // The second argument tells a player's tap from the cashier's scan. The last unit leaves the
    // sale pending with no payment or Enter from the player.
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(counter->ScanItem(i, false));
    EXPECT_TRUE(counter->ProcessPending());
    g.Seconds(1.5);
    EXPECT_FALSE(counter->ProcessPending());
    EXPECT_TRUE(counter->canLeave);
    EXPECT_EQ(counter->sale.stage(), CheckoutSale::Stage::Completed);
    // Time goes on after completion, so a second credit would show here as more than 4.34.
    g.Seconds(2);
    EXPECT_FLOAT_EQ(Prefs::UserCash(), 4.34f);
}

// Cash that drops between the throw and Enter no longer pays for the extra: Enter is refused
// with nothing deducted, and the tray stays open for the player to take pieces back.
TEST(CheckoutSaleTest, ExtraChangeIsPaidInFullOrNotAtAll) {
    GameFixture g;
    Prefs::SetUserCash(10);
    CheckoutSale sale;
    Scanned(sale);
    sale.PaymentReceived(PaymentMethod::Cash, 10);
    // 50 against 5.66 due would be 44.34 extra, and the player has 10.
    OperationResult fifty = sale.CashPanelTapped(C::Dollar50);
    EXPECT_EQ(fifty.toast, LocalizationType::NotEnoughCash);
    EXPECT_EQ(sale.tray.ThrownCents(), 0);
    // 11.00 thrown is 5.34 extra, which 10 can still pay.
    for (auto piece : {C::Dollar10, C::Dollar1}) ASSERT_TRUE(sale.CashPanelTapped(piece));
    // Now the 5.34 of extra is more than the cash. The check made at each throw no longer holds,
    // so Enter has to make it again.
    Prefs::SetUserCash(5);
    OperationResult enter = sale.CashPanelTapped(C::Enter);
    EXPECT_EQ(enter.toast, LocalizationType::NotEnoughCash);
    EXPECT_EQ(sale.stage(), Stage::Paying);
    EXPECT_FLOAT_EQ(Prefs::UserCash(), 5.0f);
    // Takes back the 1, leaving 10.00 in the tray and 4.34 of extra, which the 5 can pay.
    ASSERT_TRUE(sale.CashPanelTapped(C::Undo));
    ASSERT_TRUE(sale.CashPanelTapped(C::Enter));
    EXPECT_EQ(sale.lastReactionType(), CustomerReactionType::Good);
    // 5 - 4.34, before the sale's own credit.
    EXPECT_FLOAT_EQ(Prefs::UserCash(), 0.66f);
}

}  // namespace
