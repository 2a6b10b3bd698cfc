// What the running day leaves in the player state at each moment a game can end: a pause
// before the start-up gate, a kill after a new day, a restart of a running day.
#include <gtest/gtest.h>

#include "core/Prefs.h"
#include "interaction/Gate.h"
#include "platform/storage/KeyValueStore.h"
#include "tests/support/GameFixture.h"
#include "ui/UIManager.h"

using namespace Tillwick::Quillfen;
using Tillwick::Testing::GameFixture;
using Tillwick::Testing::TempFolder;

namespace {

void RunUntilRealTime(GameFixture& g, double seconds) {
    while (g.runtime.time().realTime < seconds) g.Frames(1);
}

// The files as a killed game leaves them: whatever was committed, with no shutdown.
void CopyAsKilled(const TempFolder& from, const TempFolder& to) {
    for (const auto& entry : std::filesystem::directory_iterator(from.path()))
        if (entry.path().filename().string().starts_with("prefs.db"))
            std::filesystem::copy_file(entry.path(), to.path() / entry.path().filename());
}

struct PauseCase {
    const char* name;
    double atSeconds;
    bool saved;
};

void PrintTo(const PauseCase& c, std::ostream* os) { *os << c.name; }

class PauseSave : public ::testing::TestWithParam<PauseCase> {};

TEST_P(PauseSave, SavesTheRunningMinuteOnlyPastSevenSeconds) {
    GameFixture g;
    g.scene.gate->ShopOpenCloseClicked();
    RunUntilRealTime(g, GetParam().atSeconds);
    auto* clock = DayClock::Instance();
    ASSERT_LT(clock->_remainingDayTime, 715) << "the clock has run for several minutes";
    g.runtime.SetPaused(true);
    EXPECT_EQ(Prefs::RemainingDayTime(), GetParam().saved ? clock->_remainingDayTime : 720);
}

INSTANTIATE_TEST_SUITE_P(Clock, PauseSave,
                         ::testing::Values(PauseCase{"AtSixSeconds", 6, false}, PauseCase{"AtEightSeconds", 8, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(DaySave, AKillAfterANewDayResumesAtTheFullDay) {
    TempFolder dir, killed;
    {
        GameFixture g(dir.path());
        auto* hud = UIManager::Instance();
        g.scene.gate->ShopOpenCloseClicked();
        g.Seconds(421);
        ASSERT_TRUE(DayClock::Instance()->_dayEnded);
        g.runtime.SetPaused(true);  // the ended day is saved
        g.runtime.SetPaused(false);
        ASSERT_EQ(Prefs::RemainingDayTime(), 0);
        hud->StartNewDay();
        g.Seconds(0.5);
        ASSERT_FALSE(DayClock::Instance()->_dayEnded);
        CopyAsKilled(dir, killed);
    }
    GameFixture g(killed.path());
    auto* clock = DayClock::Instance();
    EXPECT_EQ(clock->_remainingDayTime, 720);
    EXPECT_FALSE(clock->_dayEnded);
    EXPECT_EQ(Prefs::DayCount(), 2);
}

TEST(DaySave, ARestoredRunningDayKeepsItsFirstMinute) {
    TempFolder dir;
    {
        auto store = Tillwick::Engine::SqliteKeyValueStore::Open(dir.path() / "prefs.db");
        store->SetInt("RemainingDayTime", 600);
        store->SetInt("ShopIsOpened", 1);
    }
    GameFixture g(dir.path());
    auto* clock = DayClock::Instance();
    ASSERT_TRUE(clock->hasShopOpened);
    g.Seconds(0.55);  // a game minute is 0.583 s
    EXPECT_EQ(clock->_remainingDayTime, 600);
    g.Seconds(0.1);
    EXPECT_EQ(clock->_remainingDayTime, 599);
}

}  // namespace
