// The working day from the gate to the summary and the next day, pressed through the HUD's
// own widgets as a player would.
#include <gtest/gtest.h>

#include "core/Prefs.h"
#include "interaction/Gate.h"
#include "tests/support/GameFixture.h"
#include "tests/support/TestGame.h"
#include "ui/UIManager.h"

using namespace Tillwick::Quillfen;
using Tillwick::Engine::Button;
using Tillwick::Testing::GameFixture;
using Tillwick::Testing::TempFolder;

namespace {

// Takes the store from the open gate through the end of the day and its summary to day two, partly
// by pressing named canvas buttons and partly by calling the HUD. The order is fixed: the day's
// time runs out, EndTheDay opens the summary, StartNewDay closes it and raises the day count, and
// a call out of turn returns false. Press passes on whether the button took the press, so a hidden
// button gives false. One test carries an ended day across a restart through a shared folder.
bool Press(const char* name) { return UIManager::Instance()->canvas->Get<Button>(name)->Press(); }

// Leaves the day run out but not yet ended by the player: 421 s is one more than the 420 s of a
// full day.
void PlayOutTheDay(GameFixture& g) {
    g.PassSplash();
    g.scene.gate->ShopOpenCloseClicked();
    g.Seconds(421);
}

TEST(DayFlowTest, TheEndDayButtonOpensTheSummaryAndTheNewDayButtonStartsDayTwo) {
    GameFixture g;
    auto* hud = UIManager::Instance();
    PlayOutTheDay(g);
    ASSERT_TRUE(DayClock::Instance()->_dayEnded);
    g.Frames(1);
    ASSERT_TRUE(hud->dayEndButton->activeInHierarchy());
    EXPECT_FALSE(Press("NewDayButton"));  // not shown yet

    // Set before the press, since the summary takes its figures from these counters.
    Prefs::SetInDayServedCustomerCount(7);
    Prefs::SetInDayCustomerIncome(120.5f);
    Prefs::SetProductPurchased(80);
    Prefs::SetNonProductPurchased(50);
    EXPECT_TRUE(Press("DayEndButton"));
    // Time for the rows to fade in; their alpha is checked below.
    g.Seconds(3.5);
    EXPECT_TRUE(hud->panel->activeInHierarchy());
    EXPECT_TRUE(hud->fullScreenUIVisible);
    EXPECT_EQ(hud->customer->text, "7");
    EXPECT_EQ(hud->income->text, "+$120.5");
    EXPECT_EQ(hud->supply->text, "-$80");
    EXPECT_EQ(hud->other->text, "-$50");
    // 120.5 - 80 - 50 = -9.5.
    EXPECT_EQ(hud->profit->text, "-$9.5");
    EXPECT_EQ(hud->profit->color, hud->supply->color);  // the loss shows in the wrong colour
    // The counters were written directly, so no cash moved and the starting 40 is still there.
    EXPECT_EQ(hud->balance->text, "$40");
    for (auto* row : hud->dayEndSeq) EXPECT_FLOAT_EQ(row->alpha, 1);

    EXPECT_TRUE(Press("NewDayButton"));
    g.Seconds(0.5);
    EXPECT_FALSE(hud->panel->activeInHierarchy());
    EXPECT_FALSE(hud->fullScreenUIVisible);
    EXPECT_FALSE(DayClock::Instance()->_dayEnded);
    EXPECT_FALSE(hud->dayEndButton->activeSelf());
    EXPECT_EQ(hud->ClockText(), "09:00 AM");
    EXPECT_EQ(Prefs::DayCount(), 2);
    EXPECT_EQ(Prefs::InDayServedCustomerCount(), 0);
    EXPECT_EQ(Prefs::InDayCustomerIncome(), 0);
    EXPECT_EQ(Prefs::ProductPurchased(), 0);
    EXPECT_EQ(Prefs::NonProductPurchased(), 0);
    EXPECT_EQ(hud->dayCountParamLocal->gameObject()->GetComponent<Tillwick::Engine::Text>()->text, "Day 2");
    EXPECT_FALSE(DayClock::Instance()->hasShopOpened);  // the new day waits for the gate
}

TEST(DayFlowTest, AnEndedDayRestoredAtStartUpCanBeEnded) {
    TempFolder dir;
    {
        GameFixture g(dir.path());
        PlayOutTheDay(g);
        g.runtime.SetPaused(true);
        g.runtime.FlushTasks();
    }
    GameFixture g(dir.path());
    auto* hud = UIManager::Instance();
    // The gate is not touched in this second game; the ended day comes from the folder alone.
    g.Frames(2);
    EXPECT_TRUE(hud->dayEndButton->activeInHierarchy());
    EXPECT_EQ(hud->urgentAlertTerm, "Onboarding31");
    EXPECT_TRUE(Press("DayEndButton"));
    g.Seconds(3.5);
    EXPECT_TRUE(hud->panel->activeInHierarchy());
    EXPECT_TRUE(Press("NewDayButton"));
    g.Seconds(0.5);
    EXPECT_EQ(Prefs::DayCount(), 2);
}

TEST(DayFlowTest, TheDayCannotBeEndedEarlyOrTwice) {
    GameFixture g;
    auto* hud = UIManager::Instance();
    g.PassSplash();
    EXPECT_FALSE(hud->EndTheDay());
    EXPECT_FALSE(hud->StartNewDay());
    g.scene.gate->ShopOpenCloseClicked();
    g.Seconds(421);
    g.Frames(1);
    EXPECT_TRUE(hud->EndTheDay());
    g.Seconds(0.1);
    // The first call is still bringing up the summary, and a second must not start it again.
    EXPECT_FALSE(hud->EndTheDay());
    g.Seconds(3);
    EXPECT_TRUE(hud->StartNewDay());
    EXPECT_FALSE(hud->StartNewDay());  // one press, one new day
    g.Seconds(0.5);
    // Would be 3 if both presses had counted.
    EXPECT_EQ(Prefs::DayCount(), 2);
}

// The day can be ended in the very frame its time runs out when nobody is inside, and the
// next day started at once after it.
TEST(DayFlowTest, TheDayEndsInTheFrameItsTimeRunsOutAndTheNextStartsRightAfter) {
    GameFixture g;
    auto* hud = UIManager::Instance();
    g.PassSplash();
    g.scene.gate->ShopOpenCloseClicked();
    // Stops about a second short, so the loop below can step frame by frame and halt in the very
    // frame that ends the day.
    g.Seconds(419);
    while (!DayClock::Instance()->_dayEnded) g.Frames(1);
    EXPECT_TRUE(hud->EndTheDay());
    // No frame has run since EndTheDay, so the summary is still on its way in. Starting the day
    // has to call it off, or the panel would open over day two.
    EXPECT_TRUE(hud->StartNewDay());
    g.Seconds(1);
    EXPECT_EQ(Prefs::DayCount(), 2);
    EXPECT_FALSE(hud->panel->activeInHierarchy()) << "the summary does not come back over the new day";
    EXPECT_FALSE(hud->fullScreenUIVisible);
}

TEST(DayFlowTest, SummaryRowsAddUpToTheCent) {
    GameFixture g;
    auto* hud = UIManager::Instance();
    PlayOutTheDay(g);
    g.Frames(1);
    // Sums of float prices that land a hair under whole cents.
    float income = 0;
    // 37 * 1.1 is 40.7 on paper, but the float sum misses it slightly. Unless the profit is taken
    // to the cent before its sign is chosen, a tiny negative rest would print as a loss of
    // nothing.
    for (int i = 0; i < 37; ++i) income += 1.1f;
    Prefs::SetInDayCustomerIncome(income);
    Prefs::SetProductPurchased(40.7f);
    Prefs::SetNonProductPurchased(0);
    hud->EndTheDay();
    g.Seconds(3.5);
    EXPECT_EQ(hud->income->text, "+$40.7");
    EXPECT_EQ(hud->profit->text, "+$0");  // not "-$0"
}

}  // namespace
