// The register's bill, the card keypad, the money tray and the cash a customer hands over.
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <vector>

#include "checkout/CardKeypad.h"
#include "checkout/CheckoutBill.h"
#include "checkout/CustomerCash.h"
#include "checkout/MoneyTray.h"

using namespace Tillwick::Quillfen;
using K = PosKeyType;
using C = CurrencyPanelButtonType;

namespace {

TEST(CheckoutBillTest, TotalIsTheScannedPricesToTheCentAndEachUnitCountsOnce) {
    CheckoutBill bill;
    bill.Begin({1.10f, 2.25f, 0.99f});
    // Empty until the first scan, not a price of zero.
    EXPECT_EQ(bill.PriceText(), "");
    ASSERT_TRUE(bill.ScanItem(2));
    EXPECT_EQ(bill.PriceText(), "$ 0.99");
    EXPECT_FALSE(bill.ScanItem(2));  // a second tap during the flight to the bag
    // With three units the valid indices are 0 to 2, so both 3 and -1 are refused and leave the
    // count alone.
    EXPECT_FALSE(bill.ScanItem(3));
    EXPECT_FALSE(bill.ScanItem(-1));
    EXPECT_FALSE(bill.AllScanned());
    ASSERT_TRUE(bill.ScanItem(0));
    ASSERT_TRUE(bill.ScanItem(1));
    EXPECT_TRUE(bill.AllScanned());
    EXPECT_EQ(bill.ScannedCount(), 3);
    // 99 + 110 + 225 cents. The scanning order does not matter.
    EXPECT_EQ(bill.TotalCents(), 434);
    EXPECT_FLOAT_EQ(bill.TotalBillAmount(), 4.34f);
    EXPECT_EQ(bill.TotalText(), "$4.34");
}

TEST(CheckoutBillTest, ManySmallPricesSumWithoutDrift) {
    CheckoutBill bill;
    // 0.10 has no exact float value, so a running float sum could drift. Counting each price as 10
    // cents gives exactly 10000.
    bill.Begin(std::vector<float>(1000, 0.10f));
    for (int i = 0; i < 1000; ++i) ASSERT_TRUE(bill.ScanItem(i));
    EXPECT_EQ(bill.TotalCents(), 10000);
    EXPECT_EQ(bill.TotalText(), "$100.00");
}

TEST(CheckoutBillTest, UnreadablePricesCountAsNothing) {
    CheckoutBill bill;
    bill.Begin({-3.0f, std::numeric_limits<float>::quiet_NaN(), 2.005f});
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(bill.ScanItem(i));
    // The negative price and the NaN add 0 but can still be scanned, so they do not block the
    // sale. 2.005 is rounded to 201 cents, not cut to 200.
    EXPECT_EQ(bill.TotalCents(), 201);
}

// The display and the value are checked apart because they can differ in form: "0." is a valid
// display with the value 0.
struct KeyCase {
    std::vector<PosKeyType> keys;
    std::string display;
    float value;
};

TEST(CardKeypadTest, KeysBuildTheDisplayAndTheValue) {
    const std::vector<KeyCase> cases = {
        {{K::Num1, K::Num2, K::Point, K::Num5}, "12.5", 12.5f},
        {{K::Num1, K::Num2, K::Num5}, "125", 125.0f},
        {{K::Point}, "0.", 0.0f},
        {{K::Point, K::Num5}, "0.5", 0.5f},
        {{K::Num1, K::Point, K::Point, K::Num2}, "1.2", 1.2f},         // a second point is ignored
        {{K::Num1, K::Point, K::Num2, K::Num3, K::Num4}, "1.23", 1.23f},  // a third decimal is ignored
        {{K::Num5, K::BackSpace}, "0", 0.0f},
        {{K::BackSpace}, "0", 0.0f},
        {{K::Num1, K::Point, K::BackSpace}, "1", 1.0f},
        {{K::Num1, K::Num2, K::Clear}, "0", 0.0f},
        {{K::Clear, K::Clear}, "0", 0.0f},
        {{K::Num0, K::Num0, K::Num7}, "7", 7.0f},
        {{K::Enter}, "0", 0.0f},
        // 123456.00 has eight digits: the previous value stays, written in full.
        {{K::Num1, K::Num2, K::Num3, K::Num4, K::Num5, K::Num6}, "12345.00", 12345.0f},
        {{K::Num1, K::Num2, K::Num3, K::Num4, K::Num5, K::Num6, K::Num7}, "12345.00", 12345.0f},
    };
    for (const auto& c : cases) {
        CardKeypad pad;
        // The limits are set here so that the cases do not depend on the keypad's defaults. The
        // digit limit counts the two decimals too: 12345.00 has seven digits and just fits.
        pad.maxDigits = 7;
        pad.maxDecimalPlaces = 2;
        for (auto key : c.keys) pad.PosKeyPressed(key);
        EXPECT_EQ(pad.POSDisplayString(), c.display) << c.display;
        EXPECT_FLOAT_EQ(pad.TransactionValue(), c.value) << c.display;
    }
}

TEST(CardKeypadTest, CounterMirrorsTheTerminalAndBadTextsKeepTheValue) {
    CardKeypad pad;
    pad.PosKeyPressed(K::Num4);
    EXPECT_EQ(pad.CounterPOSDisplayText(), "$ 4");
    pad.SetPOSDisplayString("");
    // An empty text is shown as it is, but the value stays at the last one that could be read, so
    // display and value may disagree.
    EXPECT_EQ(pad.POSDisplayString(), "");
    EXPECT_FLOAT_EQ(pad.TransactionValue(), 4.0f);
    // A negative amount is not taken as a value either, so the 4 remains.
    pad.SetPOSDisplayString("-3");
    EXPECT_FLOAT_EQ(pad.TransactionValue(), 4.0f);
    pad.SetPOSDisplayString(".");
    // A lone point gains a leading zero and, unlike the two texts before it, does set the value,
    // to 0.
    EXPECT_EQ(pad.POSDisplayString(), "0.");
    EXPECT_FLOAT_EQ(pad.TransactionValue(), 0.0f);
}

TEST(MoneyTrayTest, ThrownChangeAddsToTheCentAndUndoTakesBackTheLastPiece) {
    MoneyTray tray;
    for (auto c : {C::Dollar5, C::Cent50, C::Cent10, C::Cent5, C::Cent1}) ASSERT_TRUE(tray.ThrowCurrencyProp(c));
    EXPECT_EQ(tray.ThrownCents(), 566);
    ASSERT_TRUE(tray.UndoLastThrownCurrencyProp());
    // The last piece was the cent, so 566 falls to 565.
    EXPECT_EQ(tray.ThrownCents(), 565);
    // Enter shares the enum with the pieces but is worth no money, and 99 is no member of it at
    // all. Both must leave the tray as it was.
    EXPECT_FALSE(tray.ThrowCurrencyProp(C::Enter));
    EXPECT_FALSE(tray.ThrowCurrencyProp(static_cast<C>(99)));
    EXPECT_EQ(tray.Thrown().size(), 4u);
}

TEST(MoneyTrayTest, ThousandCentsMakeTenDollars) {
    MoneyTray tray;
    for (int i = 0; i < 1000; ++i) tray.ThrowCurrencyProp(C::Cent1);
    EXPECT_EQ(tray.ThrownCents(), 1000);
    EXPECT_FLOAT_EQ(tray.TransactionValue(), 10.0f);
}

TEST(MoneyTrayTest, UndoAndClearWithNothingThrownDoNothing) {
    MoneyTray tray;
    EXPECT_FALSE(tray.UndoLastThrownCurrencyProp());
    EXPECT_FALSE(tray.Clear());
    // An empty tray must not start a take-back, since presses are refused for as long as one runs.
    EXPECT_FALSE(tray.UndoingCash());
    EXPECT_EQ(tray.ThrownCents(), 0);
}

TEST(MoneyTrayTest, ClearTakesPiecesBackOverTheClearTimeAndRefusesPressesMeanwhile) {
    MoneyTray tray;
    // 0.4 s over four pieces is 0.1 s each: one goes at once and leaves three, and the next 0.1 s
    // leaves two.
    tray.clearCashDuration = 0.4f;
    for (auto c : {C::Dollar1, C::Dollar5, C::Cent25, C::Cent1}) tray.ThrowCurrencyProp(c);
    ASSERT_TRUE(tray.Clear());
    EXPECT_TRUE(tray.UndoingCash());
    EXPECT_EQ(tray.Thrown().size(), 3u);  // the first piece goes back at once
    EXPECT_FALSE(tray.ThrowCurrencyProp(C::Dollar10));
    EXPECT_FALSE(tray.UndoLastThrownCurrencyProp());
    EXPECT_FALSE(tray.Clear());
    tray.Advance(0.1f);
    EXPECT_EQ(tray.Thrown().size(), 2u);
    // One step longer than the time left removes all remaining pieces, so a slow frame cannot
    // leave the tray half cleared.
    tray.Advance(1.0f);
    EXPECT_TRUE(tray.Thrown().empty());
    EXPECT_FALSE(tray.UndoingCash());
    EXPECT_EQ(tray.ThrownCents(), 0);
    // The tray takes pieces again once the take-back has ended.
    EXPECT_TRUE(tray.ThrowCurrencyProp(C::Dollar10));
}

TEST(MoneyTrayTest, ClearEndsWhateverTheClearTime) {
    // A zero, negative, NaN or infinite time gives no usable pace per piece, yet the clear must
    // still end, or the tray would refuse presses for good.
    for (float duration : {0.0f, -1.0f, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()}) {
        MoneyTray tray;
        tray.clearCashDuration = duration;
        for (int i = 0; i < 50; ++i) tray.ThrowCurrencyProp(C::Cent5);
        tray.Clear();
        // The limit of ten frames, a sixth of a second, keeps a take-back that never ends from
        // hanging the test.
        for (int frame = 0; frame < 10 && tray.UndoingCash(); ++frame) tray.Advance(1.0f / 60);
        EXPECT_FALSE(tray.UndoingCash()) << duration;
        EXPECT_EQ(tray.ThrownCents(), 0) << duration;
    }
}

TEST(CustomerCashTest, HandedOverCashCoversTheBillWithOneMorePiece) {
    struct Case {
        float bill;
        std::vector<Cents> allowed;
    };
    // 120 is met by 100 + 20 or by 100 + 50. A bill equal to one piece, such as 50 or 100, is paid
    // with exactly that piece.
    const std::vector<Case> cases = {
        {4.34f, {500, 1000, 2000, 5000}},
        {120.0f, {12000, 15000}},
        {100.0f, {10000}},
        {50.0f, {5000}},
        {0.01f, {1, 5, 10, 25, 50, 100, 500, 1000, 2000, 5000}},
    };
    // A fixed seed, so a failure can be repeated.
    Tillwick::Engine::Random random(7);
    for (const auto& c : cases) {
        // The amount is drawn at random, so each bill is tried many times against the full list of
        // allowed sums.
        for (int i = 0; i < 200; ++i) {
            Cents handed = ToCents(DetermineCashFromCustomer(c.bill, false, kDefaultCashValues, random));
            EXPECT_NE(std::find(c.allowed.begin(), c.allowed.end(), handed), c.allowed.end()) << c.bill << " got " << handed;
        }
        // With the second argument true the customer hands over exactly the bill, whatever the
        // draw.
        EXPECT_EQ(ToCents(DetermineCashFromCustomer(c.bill, true, kDefaultCashValues, random)), ToCents(c.bill));
    }
}

TEST(CustomerCashTest, AnyBillIsCoveredToTheCent) {
    Tillwick::Engine::Random random(3);
    // 37 shares no factor with 100, so the bills run through every cent ending from 00 to 99,
    // starting with a bill of zero.
    for (Cents bill = 0; bill <= 30000; bill += 37) {
        Cents handed = ToCents(DetermineCashFromCustomer(ToDollars(bill), false, kDefaultCashValues, random));
        ASSERT_GE(handed, bill);
        // The customer may overpay, but by less than 50.00.
        ASSERT_LT(handed - bill, 5000) << bill;
    }
    CashValues nothing{};
    // With no usable piece values the bill itself is handed over, so the sale can still go on.
    EXPECT_EQ(ToCents(DetermineCashFromCustomer(12.34f, false, nothing, random)), 1234);
}

}  // namespace
