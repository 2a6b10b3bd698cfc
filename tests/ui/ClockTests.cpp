// The store clock: ticking with catch-up, clock text, day time, evening sky and sun.
#include <gtest/gtest.h>

#include "catalogue/ItemManager.h"
#include "catalogue/ShopManager.h"
#include "core/Prefs.h"
#include "interaction/Gate.h"
#include "tests/support/GameFixture.h"
#include "ui/UIManager.h"

using namespace Tillwick::Quillfen;
using Tillwick::Testing::GameFixture;

namespace {

// Runs the store clock on simulated time and checks what follows from it. The shared value is
// _remainingDayTime, which counts game minutes from 720 at 9 AM down to 0 at 9 PM; clock text,
// evening light and the end of the day derive from it. Tests build a GameFixture, start the clock
// through the gate or StartDayTimer, often set the minutes by hand, then advance by Seconds,
// Frames or Step and read the singletons. Version check, camera angle and the sinking expansion
// walls are covered as well.
TEST(ClockTest, DefaultDayLastsSevenRealMinutes) {
    GameFixture g;
    // 420 real seconds spread over 720 game minutes make 420 / 720 = 0.58333 s a minute.
    EXPECT_NEAR(ShopManager::Instance()->GameMinuteDurationInRealTime(), 0.5833333f, 1e-6);
    g.scene.gate->ShopOpenCloseClicked();
    auto* hud = UIManager::Instance();
    g.Seconds(419.9);
    EXPECT_FALSE(DayClock::Instance()->_dayEnded);
    // The last of the 720 ticks is due at 420 s, so at 419.9 s one minute is still left.
    EXPECT_EQ(DayClock::Instance()->_remainingDayTime, 1);
    g.Seconds(0.2);
    EXPECT_TRUE(DayClock::Instance()->_dayEnded);
    EXPECT_FALSE(DayClock::Instance()->hasShopOpened);
    EXPECT_EQ(hud->ClockText(), "09:00 PM");
    EXPECT_FALSE(g.scene.gate->isOpen);  // the gate closes with the day
    EXPECT_FALSE(Prefs::ShopIsOpened());
}

TEST(ClockTest, ClockTextInTwelveHourForm) {
    GameFixture g;
    auto* hud = UIManager::Instance();
    struct Case { float minutesFromMidnight; const char* text; };
    // The cases cross noon and midnight, where twelve-hour text has to show 12 and not 0. Half
    // past midnight lies outside the working day and gives 1230 remaining minutes; it exercises
    // the formatting alone.
    for (Case c : {Case{540, "09:00 AM"}, Case{750, "12:30 PM"}, Case{785, "01:05 PM"}, Case{1260, "09:00 PM"}, Case{30, "12:30 AM"},
                   Case{719, "11:59 AM"}}) {
        // Turns a time of day into minutes left: 12:30 PM is 750, so 720 - (750 - 540) = 510.
        DayClock::Instance()->_remainingDayTime = static_cast<int>(720 - (c.minutesFromMidnight - 540));
        hud->UpdateCurrentTimeText();
        EXPECT_EQ(hud->ClockText(), c.text) << c.minutesFromMidnight;
    }
}

TEST(ClockTest, DayTimeEndsOneMinuteBeforeTheEnd) {
    GameFixture g;
    auto* hud = UIManager::Instance();
    for (auto [remaining, day] : {std::pair{2, true}, std::pair{1, false}, std::pair{0, false}}) {
        DayClock::Instance()->_remainingDayTime = remaining;
        hud->UpdateCurrentTimeText();
        EXPECT_EQ(ShopManager::Instance()->isDayTime, day) << remaining;
    }
}

TEST(ClockTest, EveningBlendsTheSkyAndDimsTheSun) {
    struct Case { int remaining; float blend; };
    // The blend starts with 180 minutes left and is complete at 90: 135 left gives (180 - 135) /
    // 90 = 0.5. Outside that span it is held at 0 or 1.
    for (Case c : {Case{181, 0}, Case{180, 0}, Case{135, 0.5f}, Case{90, 1}, Case{10, 1}})
        EXPECT_FLOAT_EQ(UIManager::EveningBlend(c.remaining, 180), c.blend) << c.remaining;

    GameFixture g;
    auto* hud = UIManager::Instance();
    // One above the half-way point, so that a real tick, not the assignment, updates sky and sun.
    // The 0.6 s below hold one tick at 0.583 s but not a second at 1.167 s.
    DayClock::Instance()->_remainingDayTime = 136;
    hud->StartDayTimer();
    g.Seconds(0.6);
    EXPECT_EQ(DayClock::Instance()->_remainingDayTime, 135);
    EXPECT_FLOAT_EQ(hud->skyboxMaterial->GetFloat("_BlendFactor"), 0.5f);
    EXPECT_FLOAT_EQ(hud->sunlight->intensity, 0.75f);
}

TEST(ClockTest, AfterAStallTheClockCatchesUpOneMinuteAFrame) {
    GameFixture g;
    auto* hud = UIManager::Instance();
    hud->StartDayTimer();
    g.runtime.Step(10.0f);  // one 10-second frame
    // However long the frame, it ticks one minute; the rest of the debt is paid by later frames.
    EXPECT_EQ(DayClock::Instance()->_remainingDayTime, 719);
    g.Frames(1);
    EXPECT_EQ(DayClock::Instance()->_remainingDayTime, 718);
    // 10 / 0.583 is 17.1, so fifteen more ticks are owed after the first two. The five frames to
    // spare show that catching up stops, since the eighteenth minute is not due until 10.5 s.
    g.Frames(20);
    // 10 s is about 17 minutes: caught up, then back to real pace.
    EXPECT_EQ(DayClock::Instance()->_remainingDayTime, 720 - 17);
}

// A minute is due at an exact time: the frame that reaches it ticks, not the one after.
TEST(ClockTest, TheMinuteTicksInTheFrameThatReachesItsTime) {
    GameFixture g;
    UIManager::Instance()->StartDayTimer();
    g.runtime.Step(0.25f);
    DayClock* clock = DayClock::Instance();
    const int before = clock->_remainingDayTime;
    // Sets the due time by hand. 0.25 and 0.5 are exact in binary, so the second step lands on the
    // due time itself; a strict greater-than comparison would tick one frame late.
    clock->_secondCounter = g.runtime.time().realTime + 0.5;  // two frames of a quarter second away
    g.runtime.Step(0.25f);
    EXPECT_EQ(clock->_remainingDayTime, before);
    g.runtime.Step(0.25f);
    EXPECT_EQ(clock->_remainingDayTime, before - 1);
}

// The time running out does not let the day be ended over the customers still inside.
TEST(ClockTest, TheDayCannotBeEndedWhileCustomersAreInside) {
    GameFixture g;
    auto* hud = UIManager::Instance();
    g.PassSplash();
    hud->StartDayTimer();
    bool inside = true;
    // Captured by reference, so changing the variable later changes the answer without setting the
    // callback again.
    hud->customersInShop = [&] { return inside; };
    g.Seconds(421);
    ASSERT_TRUE(DayClock::Instance()->_dayEnded);
    EXPECT_FALSE(hud->EndTheDay());
    EXPECT_FALSE(hud->fullScreenUIVisible);
    inside = false;
    // The customers are asked about at the time of the call, so the earlier refusal does not
    // stick.
    EXPECT_TRUE(hud->EndTheDay());
}

TEST(ClockTest, AddHourShortcut) {
    GameFixture g;
    auto* hud = UIManager::Instance();
    // An hour is taken off the minutes left. 60 may go to exactly 0, but 59 would fall below it
    // and stops at 1, leaving a last minute to tick; an already finished day stays at 0.
    for (auto [before, after] : {std::pair{720, 660}, std::pair{60, 0}, std::pair{59, 1}, std::pair{0, 0}}) {
        DayClock::Instance()->_remainingDayTime = before;
        hud->AddHour();
        EXPECT_EQ(DayClock::Instance()->_remainingDayTime, after) << before;
    }
}

TEST(ClockTest, ARestartResumesTheSavedMinuteAndAnEndedDayStaysEnded) {
    Tillwick::Testing::TempFolder dir;
    {
        GameFixture g(dir.path());
        g.scene.gate->ShopOpenCloseClicked();
        g.Seconds(60);
        g.runtime.SetPaused(true);  // past 7 s: the minute is saved
    }
    {
        GameFixture g(dir.path());
        auto* clock = DayClock::Instance();
        // 60 s / 0.583 is 102.9, so 102 minutes have passed; the tolerance allows for a tick at
        // the edge.
        EXPECT_NEAR(clock->_remainingDayTime, 720 - 102, 1);
        EXPECT_TRUE(clock->hasShopOpened);  // the gate was left open
        EXPECT_TRUE(g.scene.gate->isOpen);
        // Long enough for two ticks (1.167 s), so even a clock restored one minute high, at 619,
        // falls below 618.
        g.Seconds(1.2);
        EXPECT_LT(clock->_remainingDayTime, 720 - 102);
        // The test runs no frame after this, so the next game has to recognise the ended day from
        // the saved zero.
        clock->_remainingDayTime = 0;
    }
    GameFixture g(dir.path());
    auto* hud = UIManager::Instance();
    EXPECT_TRUE(DayClock::Instance()->_dayEnded);
    EXPECT_TRUE(hud->dayEndButton->activeSelf());
    EXPECT_EQ(hud->urgentAlertTerm, "Onboarding31");
    g.scene.gate->ShopOpenCloseClicked();
    EXPECT_FALSE(g.scene.gate->isOpen);  // cannot open on an ended day
}

TEST(ClockTest, CamerasFitAboutNinetyDegreesAcross) {
    // The angle across is what stays fixed, so the vertical one depends on the screen's shape: 2 *
    // atan(tan(45.3°) * 1080 / 1920) is about 59.23°.
    EXPECT_NEAR(ShopManager::FieldOfViewFor(1920, 1080), 59.23f, 0.05f);
    for (auto [w, h] : {std::pair{1280, 720}, std::pair{2400, 1080}, std::pair{1024, 768}}) {
        float v = ShopManager::FieldOfViewFor(w, h) * 3.14159265f / 180;
        // Goes back from the vertical angle to the horizontal one. The tangents of the half angles
        // scale with width over height, not the angles themselves.
        float horizontal = 2 * std::atan(std::tan(v / 2) * w / h) * 180 / 3.14159265f;
        EXPECT_NEAR(horizontal, 90.6f, 0.2f) << w << "x" << h;
    }
    GameFixture g;
    EXPECT_FLOAT_EQ(ShopManager::Instance()->virtualCam->fieldOfView, ShopManager::FieldOfViewFor(1280, 720));
}

TEST(ShopManagerTest, AVersionChangeIsRecordedAndReloadsOrdersOnlyForOldSaves) {
    GameFixture g;
    auto* shop = ShopManager::Instance();
    EXPECT_EQ(Prefs::GetString("VERSION"), g.platform.app.version);
    int reloads = 0;
    shop->onReloadOrderData = [&] { ++reloads; };
    Prefs::SetString("VERSION", "0.9");
    shop->CheckAppVersion();
    // Without Welcome1 the save counts as new: the version is brought up to date but no orders are
    // reloaded.
    EXPECT_EQ(reloads, 0);
    Prefs::SetInt("Welcome1", 1);
    // Set again because the check above has already replaced the old version with the current one.
    Prefs::SetString("VERSION", "0.9");
    shop->CheckAppVersion();
    shop->CheckAppVersion();  // same version now: nothing more
    EXPECT_EQ(reloads, 1);
}

}  // namespace

namespace {

TEST(ClockTest, ANewDayResetsTheCountersBehindTheFadeAndWaitsForTheGate) {
    GameFixture g;
    auto* hud = UIManager::Instance();
    g.scene.gate->ShopOpenCloseClicked();
    // Counters are given values other than zero so that the reset further down can be seen.
    Prefs::SetInDayCustomerIncome(120.5f);
    Prefs::SetInDayServedCustomerCount(7);
    g.Seconds(421);
    ASSERT_TRUE(DayClock::Instance()->_dayEnded);
    hud->StartNewDay();
    g.Seconds(0.1);
    EXPECT_TRUE(DayClock::Instance()->_dayEnded);  // still fading in
    // The reset falls between 0.1 s and 0.5 s after StartNewDay; code that reads the day's values
    // straight after the call still gets the old ones.
    g.Seconds(0.4);
    EXPECT_FALSE(DayClock::Instance()->_dayEnded);
    EXPECT_EQ(Prefs::DayCount(), 2);
    EXPECT_EQ(DayClock::Instance()->_remainingDayTime, 720);
    EXPECT_EQ(Prefs::RemainingDayTime(), 720);
    EXPECT_FLOAT_EQ(Prefs::InDayCustomerIncome(), 0);
    EXPECT_EQ(Prefs::InDayServedCustomerCount(), 0);
    EXPECT_TRUE(Prefs::GetFlag("FirstTimeDayEnded"));
    EXPECT_EQ(hud->ClockText(), "09:00 AM");
    EXPECT_FALSE(hud->dayEndButton->activeSelf());
    // A running clock would have ticked eight times in these five seconds.
    g.Seconds(5);
    EXPECT_EQ(DayClock::Instance()->_remainingDayTime, 720);  // the clock waits for the gate
    g.scene.gate->ShopOpenCloseClicked();
    EXPECT_TRUE(g.scene.gate->isOpen);
    // One second holds a single tick, the second being due at 1.167 s.
    g.Seconds(1);
    EXPECT_EQ(DayClock::Instance()->_remainingDayTime, 719);
}

}  // namespace

namespace {

TEST(ExpansionTest, WallsSinkOnlyOnceTheLaptopIsClosed) {
    GameFixture g;
    g.PassSplash();
    auto* shop = ShopManager::Instance();
    auto* items = ItemManager::Instance();
    const std::string wallName = shop->ShopExpensionBlocks[0].walls[0];
    auto* wall = g.runtime.Find(wallName, true);
    ASSERT_NE(wall, nullptr) << "the store has the first expansion's walls";
    const float standing = wall->transform.position().y;
    shop->ShopUIPanel->SetActive(true);  // the laptop is open
    // Stands in for buying: the flag is set and the event raised by hand, with no payment
    // involved.
    items->shop.shop.expansions.at(0).purchased = true;
    Purchases::Instance()->OnExpensionPurchased.Raise();
    g.Seconds(2);
    // The purchase is held back while the panel is open, so two seconds leave the wall where it
    // stood.
    EXPECT_FLOAT_EQ(wall->transform.position().y, standing);
    shop->ShopUIPanel->SetActive(false);
    g.Frames(2);
    EXPECT_LT(wall->transform.position().y, standing);  // sinking within a frame of closing
    g.Seconds(2);
    EXPECT_TRUE(wall->activeSelf());
    // Sinking takes more than two seconds and is over by about 4.1; the wall is switched off at
    // the bottom and not before.
    g.Seconds(2.1);
    EXPECT_NEAR(wall->transform.position().y, -10, 1e-4);
    EXPECT_FALSE(wall->activeSelf());
}

TEST(ExpansionTest, WhileLoadingBoughtSectionsOpenAtOnceAndBlocksBeyondTheSceneAreIgnored) {
    GameFixture g;
    auto* shop = ShopManager::Instance();
    // 99 is far more than there are blocks, so every block opens and the surplus is ignored.
    // PassSplash has not been called, and the walls must be gone with no frame run in between.
    shop->ExpandShop(99);
    for (auto& block : shop->ShopExpensionBlocks)
        for (auto& name : block.walls) EXPECT_FALSE(g.runtime.Find(name, true)->activeSelf()) << name;
}

}  // namespace

namespace {

TEST(ClockTest, AnHourTakenToExactlyZeroEndsTheDayAtNinePm) {
    GameFixture g;
    g.scene.gate->ShopOpenCloseClicked();
    auto* hud = UIManager::Instance();
    DayClock::Instance()->_remainingDayTime = 60;
    // Reaches zero without a tick, so the clock must end the day from 0 and not count on to -1.
    hud->AddHour();
    g.Seconds(1);
    EXPECT_TRUE(DayClock::Instance()->_dayEnded);
    EXPECT_EQ(DayClock::Instance()->_remainingDayTime, 0);
    EXPECT_EQ(hud->ClockText(), "09:00 PM");
}

TEST(ClockTest, TheNightMessageGoesWithTheNight) {
    GameFixture g;
    g.PassSplash();
    g.scene.gate->ShopOpenCloseClicked();
    auto* hud = UIManager::Instance();
    DayClock::Instance()->_remainingDayTime = 1;
    g.Seconds(2);
    ASSERT_TRUE(DayClock::Instance()->_dayEnded);
    EXPECT_EQ(hud->urgentAlertTerm, "Onboarding31");
    (void)hud->StartNewDay();
    // Leaves time for the fade; the message is cleared along with the night, not left over the new
    // morning.
    g.Seconds(1);
    EXPECT_FALSE(DayClock::Instance()->_dayEnded);
    EXPECT_EQ(hud->urgentAlertTerm, "");
}

}  // namespace
