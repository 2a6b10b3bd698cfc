// Cash, energy and XP through the HUD's operations: floors, cents, balance texts, the
// indicator, the analytics reports and the refusals with their toasts.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "core/Prefs.h"
#include "monetization/EventsTracking/EventsTracker.h"
#include "tests/support/GameFixture.h"
#include "ui/UIManager.h"

using namespace Tillwick::Quillfen;
using QuillfenMonetization::EventsTracking::EventsTracker;
using QuillfenMonetization::EventsTracking::EventValue;
using QuillfenMonetization::EventsTracking::TrackedEvent;
using Tillwick::Testing::GameFixture;

namespace {

// Checks how changes to cash, energy and XP made through UIManager reach the saved balances in
// Prefs, the HUD texts and the event log. The expected values build on the fixture's starting 40
// cash and 100 energy. Add and Deduct apply a change and stop at zero, whereas Spend first
// compares the price with the balance and returns a result that carries the toast for a refusal.
// Keys lists an event's parameter names as stored, so comparing vectors checks their order as well
// as their presence.
std::vector<std::string> Keys(const TrackedEvent& e) {
    std::vector<std::string> keys;
    for (auto& [k, v] : e.parameters) keys.push_back(k);
    return keys;
}

TEST(CurrencyTest, DeductingMoreThanTheBalanceLeavesZeroAndReportsTheAmount) {
    GameFixture g;
    auto* hud = UIManager::Instance();
    Prefs::SetUserCash(10);
    // Succeeds although 10 cannot cover 25: the balance stops at 0, while the indicator and the
    // event give the 25 asked for, not the 10 taken. Callers who need a refusal use SpendCash.
    EXPECT_TRUE(hud->DeductCash(25, CashSinkType::Stock));
    EXPECT_EQ(Prefs::UserCash(), 0);
    EXPECT_EQ(hud->cashCountText->text, "$0");
    EXPECT_EQ(hud->cashAddDeductIndicationText->text, "-$25");
    EXPECT_EQ(hud->cashAddDeductIndicationText->color.r, 1);
    EXPECT_EQ(hud->cashAddDeductIndicationText->color.g, 0);
    EXPECT_EQ(hud->cashAdditionState, -1);

    const TrackedEvent* sink = EventsTracker::Instance()->LastEvent("transactionSink");
    ASSERT_NE(sink, nullptr);
    EXPECT_EQ(Keys(*sink), (std::vector<std::string>{"currencySpentID", "currencyName", "currencySink", "amount", "currencyBalanceCash",
                                                     "playtime", "currencyBalanceEnergy", "level"}));
    // std::get throws when the variant holds another type, so these lines also fix the types: a
    // float for the cash amount, an int for the balance.
    EXPECT_EQ(std::get<float>(*sink->Find("amount")), 25.0f);
    EXPECT_EQ(std::get<int>(*sink->Find("currencyBalanceCash")), 0);
    EXPECT_EQ(std::get<std::string>(*sink->Find("currencySink")), "stock");
    EXPECT_EQ(std::get<int>(*sink->Find("currencySpentID")), 1);
}

TEST(CurrencyTest, GainsReportTheirSourceAndTheBalanceAfterwards) {
    GameFixture g;
    auto* hud = UIManager::Instance();
    hud->AddCash(12.5f, CashSourceType::Customers);
    hud->AddEnergy(5, EnergySourceType::ExtraEnergy);
    auto& log = EventsTracker::Instance()->Log();
    ASSERT_GE(log.size(), 2u);
    // The two calls log one event apiece, so cash is next to last and energy last, whatever
    // start-up logged before them.
    const TrackedEvent& cash = log[log.size() - 2];
    const TrackedEvent& energy = log.back();
    EXPECT_EQ(cash.name, "transactionSource");
    // Playtime comes before the balances here, unlike in the sink event, so the two lists cannot
    // share one order.
    EXPECT_EQ(Keys(cash), (std::vector<std::string>{"currencyGainedID", "currencyName", "currencySource", "amount", "playtime",
                                                    "currencyBalanceCash", "currencyBalanceEnergy", "level"}));
    EXPECT_EQ(std::get<std::string>(*cash.Find("currencySource")), "customers");
    // 40 + 12.5 is 52.5, reported as 52 because the event carries whole dollars.
    EXPECT_EQ(std::get<int>(*cash.Find("currencyBalanceCash")), 52);
    EXPECT_EQ(std::get<int>(*energy.Find("currencyGainedID")), 2);
    EXPECT_EQ(std::get<std::string>(*energy.Find("currencySource")), "extraEnergy");
    EXPECT_EQ(std::get<int>(*energy.Find("amount")), 5);
    EXPECT_EQ(std::get<int>(*energy.Find("currencyBalanceEnergy")), 105);
    EXPECT_EQ(hud->cashAddDeductIndicationText->text, "+$12.5");
    EXPECT_EQ(hud->energyCountText->text, "105");
}

TEST(CurrencyTest, ZeroChangesRefreshTheTextsButReportNothing) {
    GameFixture g;
    auto* hud = UIManager::Instance();
    Prefs::SetUserCash(1234.5f);
    std::size_t before = EventsTracker::Instance()->Log().size();
    // Prefs was written directly, so the text is still the old one; adding zero is what brings it
    // up to date.
    hud->AddCash(0, CashSourceType::Customers);
    hud->DeductEnergy(0, EnergySinkType::PremiumPrice);
    EXPECT_EQ(EventsTracker::Instance()->Log().size(), before);
    EXPECT_EQ(hud->cashCountText->text, "$1,234.5");
    EXPECT_FALSE(hud->cashAddDeductIndicationText->gameObject()->activeSelf());
}

TEST(CurrencyTest, AmountsThatAreNotZeroOrMoreAreRefusedAndChangeNothing) {
    GameFixture g;
    auto* hud = UIManager::Instance();
    std::size_t before = EventsTracker::Instance()->Log().size();
    // NaN compares false with everything, so a plain test for less than zero would let it through,
    // and infinity is not negative either. Either one would spoil the balance for good.
    for (float bad : {-1.0f, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()}) {
        EXPECT_FALSE(hud->AddCash(bad, CashSourceType::Customers)) << bad;
        EXPECT_FALSE(hud->DeductCash(bad, CashSinkType::Stock)) << bad;
    }
    EXPECT_FALSE(hud->AddEnergy(-3, EnergySourceType::ExtraEnergy));
    EXPECT_FALSE(hud->DeductEnergy(-3, EnergySinkType::PremiumPrice));
    EXPECT_EQ(Prefs::UserCash(), 40);
    EXPECT_EQ(Prefs::UserEnergy(), 100);
    EXPECT_EQ(EventsTracker::Instance()->Log().size(), before);
}

TEST(CurrencyTest, CashStaysToTheCentOverManySmallChanges) {
    GameFixture g;
    auto* hud = UIManager::Instance();
    // 40 + 1000 * 0.1 is 140. 0.1 has no exact binary form, so a bare float sum would drift; the
    // exact comparison holds because the balance is kept to the cent along the way.
    for (int i = 0; i < 1000; ++i) hud->AddCash(0.1f, CashSourceType::Customers);
    EXPECT_EQ(Prefs::UserCash(), 140.0f);
    // 300 * 0.33 is 99, which takes 140 to 41.
    for (int i = 0; i < 300; ++i) hud->DeductCash(0.33f, CashSinkType::Stock);
    EXPECT_EQ(Prefs::UserCash(), 41.0f);
    EXPECT_EQ(hud->cashCountText->text, "$41");
}

TEST(CurrencyTest, ThreeDecimalPricesAreTakenToTheCentAlikeWhenCheckedAndWhenPaid) {
    GameFixture g;
    auto* hud = UIManager::Instance();
    struct Case { float cash; float price; bool ok; float after; };
    // Half a cent rounds up: 1.005 costs 1.01, too much for 1.00 but exactly covered by 1.01, and
    // 2.675 costs 2.68, leaving 5.00 - 2.68 = 2.32. The float 1.005f lies a hair under 1.005, so
    // rounding its exact value would give 1.00. Check and payment must round the same way, or a
    // price could pass one and not fit the other.
    for (Case c : {Case{1.00f, 1.004f, true, 0}, Case{1.00f, 1.005f, false, 1.00f}, Case{1.01f, 1.005f, true, 0},
                   Case{5.00f, 2.675f, true, 2.32f}}) {
        Prefs::SetUserCash(c.cash);
        OperationResult r = hud->SpendCash(c.price, CashSinkType::Stock);
        EXPECT_EQ(r.ok, c.ok) << c.cash << " for " << c.price;
        EXPECT_EQ(Prefs::UserCash(), c.after) << c.cash << " for " << c.price;
    }
}

TEST(CurrencyTest, EnergyAndXpStopAtTheEndsOfTheirRange) {
    GameFixture g;
    auto* hud = UIManager::Instance();
    hud->AddUpdate_UserEnergy(-500);
    EXPECT_EQ(Prefs::UserEnergy(), 0);
    hud->AddUpdate_UserEnergy(std::numeric_limits<int>::max());
    // Adding to the largest int would overflow, which is undefined for signed values, so the sum
    // has to be held at the limit.
    hud->AddUpdate_UserEnergy(10);
    EXPECT_EQ(Prefs::UserEnergy(), std::numeric_limits<int>::max());
    hud->AddUpdate_UserXp(-10);
    EXPECT_EQ(Prefs::UserXp(), 0);
}

TEST(CurrencyTest, SpendingChecksTheBalanceAndRefusesWithItsToast) {
    GameFixture g;
    auto* hud = UIManager::Instance();
    struct Case { float cash; float price; bool ok; float after; };
    // Covers a price equal to the balance, one that is a cent too high, an equal pair with no
    // exact binary form, and a free item with no cash at all.
    for (Case c : {Case{100, 100, true, 0}, Case{100, 100.01f, false, 100}, Case{12.34f, 12.34f, true, 0}, Case{0, 0, true, 0}}) {
        Prefs::SetUserCash(c.cash);
        OperationResult r = hud->SpendCash(c.price, CashSinkType::License);
        EXPECT_EQ(r.ok, c.ok) << c.cash << " " << c.price;
        EXPECT_EQ(Prefs::UserCash(), c.after) << c.cash << " " << c.price;
        if (!c.ok) {
            EXPECT_EQ(r.toast, LocalizationType::NotEnoughCash);
        }
    }
    Prefs::SetUserEnergy(5);
    OperationResult energy = hud->SpendEnergy(6, EnergySinkType::PremiumPrice);
    EXPECT_EQ(energy.toast, LocalizationType::NotEnoughEnergy);
    EXPECT_EQ(Prefs::UserEnergy(), 5);
    // Spending returns the refusal without showing it; the caller passes the result on to put the
    // toast on screen.
    hud->ShowRefusal(energy);
    EXPECT_EQ(hud->toastTerm, LocalizationType::NotEnoughEnergy);
    EXPECT_TRUE(hud->toastVisible);
    EXPECT_FALSE(hud->toastPositive);
    g.Seconds(3.2);
    EXPECT_FALSE(hud->toastVisible);  // it pops out by itself
}

}  // namespace
