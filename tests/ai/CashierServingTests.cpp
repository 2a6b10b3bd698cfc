// A hired cashier serves the store's customers through the counter's own sale, so the day's
// counters, XP and cash come out as when the player serves: each customer credited once, to
// the cent, with the checking mode on throughout.
#include <gtest/gtest.h>

#include "ai/CashierManager.h"
#include "core/Prefs.h"
#include "scene/StoreInvariants.h"
#include "tests/ai/StoreSession.h"

using namespace Tillwick::Quillfen;
using Tillwick::Testing::StoreSession;

namespace {

struct Day {
    float cash = 0;
    float income = 0;
    int served = 0;
    int xp = 0;
};

Day Now() { return {Prefs::UserCash(), Prefs::InDayCustomerIncome(), Prefs::InDayServedCustomerCount(), Prefs::UserXp()}; }

TEST(CashierServing, TheDaysCountersComeOutAsWhenThePlayerServes) {
    for (bool cashier : {false, true}) {
        StoreSession s;
        s.StockDefaultRacks();
        s.customers().strollersToBuyerProbability = AI::BinomialProbability(100);
        s.Run("cheat xp 3000");
        s.Run("cheat cash 500");
        s.Run("gate open");
        AI::CashierManager* m = AI::CashierManager::Instance();
        ASSERT_TRUE(m);
        if (cashier) {
            for (const char* line : {"shop open", "shop tab growth", "shop buy cashier", "shop close"}) EXPECT_EQ(s.Run(line), "") << line;
            ASSERT_NE(s.Run("cashier wait 300").find(' '), std::string::npos);  // a name, not "no applicant came"
            EXPECT_EQ(s.Run("cashier interview"), "");
            s.Seconds(1);
            EXPECT_EQ(s.Run("cashier hire"), "");
            ASSERT_TRUE(s.RunUntil(
                [&] {
                    AI::Cashier* c = m->HiredCashier();
                    return c && c->currentState == AI::CashierState::WorkingOnCashCounter;
                },
                120));
        }
        StoreInvariants* check = StartCheckingInvariants(s.game.runtime());
        const Day before = Now();
        const int xpPerCustomer = s.counter().sale.userXpPerCustomer;
        if (cashier) {
            s.Seconds(90);
        } else {
            Tillwick::Sim::ServingPlayer player;
            player.Play(s.game, 90);
        }
        const Day after = Now();
        EXPECT_EQ(check->violation, "") << cashier;
        const int served = after.served - before.served;
        EXPECT_GE(served, 3) << cashier;
        EXPECT_EQ(after.xp - before.xp, served * xpPerCustomer) << cashier;
        // Cash comes only from the sales while the counter works: what the day counts.
        EXPECT_NEAR(after.cash - before.cash, after.income - before.income, 0.011f) << cashier;
        EXPECT_GT(after.income, before.income) << cashier;
        EXPECT_EQ(m->cashierHired, cashier);
    }
}

}  // namespace
