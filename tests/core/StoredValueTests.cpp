// Values read back from the player's store are brought into the range their writers keep,
// each repair logged once, so that no damaged or edited store reaches undefined behaviour.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>
#include <sqlite3.h>
#include <type_traits>
#include <variant>

#include "core/Money.h"
#include "core/Prefs.h"
#include "interaction/Gate.h"
#include "platform/storage/KeyValueStore.h"
#include "platform/storage/Log.h"
#include "tests/support/GameFixture.h"
#include "ui/UIManager.h"

using namespace Tillwick;
using Tillwick::Quillfen::DayClock;
using Tillwick::Quillfen::UIManager;
using Tillwick::Testing::GameFixture;
using Tillwick::Testing::HeadlessRuntime;
using Tillwick::Testing::TempFolder;

namespace {

// NaN compares unequal to everything, itself included, so a row that stores it can't match its
// expected value and is counted as needing a repair.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

struct StoredInt {
    const char* key;
    int stored;
    int (*read)();
    int expected;
};

struct StoredFloat {
    const char* key;
    float stored;
    float (*read)();
    float expected;
};

int Repairs(const Engine::Log& log) {
    int n = 0;
    for (auto& line : log.Lines()) n += line.find("[prefs]") != std::string::npos;
    return n;
}

}  // namespace

// Each value is read through its getter before any repair runs, so the getter must bring it into
// range by itself; the repair then has to leave that same value in the store. UserEnergy at -7,
// for instance, reads 0, is stored as 0 and logs one line.
TEST(StoredValues, NumbersOutOfRangeReadInRangeAndAreRepairedOnce) {
    const StoredInt ints[] = {
        {"UserEnergy", -7, Prefs::UserEnergy, 0},           {"UserXP", INT_MIN, Prefs::UserXp, 0},
        {"UserLevel", 0, Prefs::UserLevel, 1},              {"UserLevel", -3, Prefs::UserLevel, 1},
        {"DayCount", -4, Prefs::DayCount, 1},               {"RemainingDayTime", 100000, Prefs::RemainingDayTime, Prefs::kMaxDayMinutes},
        {"RemainingDayTime", INT_MIN, Prefs::RemainingDayTime, 0}, {"InDayServedCustomerCount", -1, Prefs::InDayServedCustomerCount, 0},
        {"UserEnergy", INT_MAX, Prefs::UserEnergy, INT_MAX},  // in range: untouched
    };
    // Finite values go to the nearer bound, as music volume 7 does to 1 and cash -12.5 to 0, but
    // NaN and positive infinity carry no usable amount and fall back to the key's default: 40 for
    // cash, 0.75 for sound.
    const StoredFloat floats[] = {
        {"UserCash", -12.5f, Prefs::UserCash, 0},           {"UserCash", kInf, Prefs::UserCash, 40},
        {"UserCash", kNaN, Prefs::UserCash, 40},             {"UserCash", 3.4e38f, Prefs::UserCash, Quillfen::Money::kMaxAmount},
        {"InDayCustomerIncome", -kInf, Prefs::InDayCustomerIncome, 0}, {"ProductPurchased", -1, Prefs::ProductPurchased, 0},
        {"NonProductPurchased", kNaN, Prefs::NonProductPurchased, 0},  {"SoundVolLevel", kNaN, Prefs::SoundVolLevel, 0.75f},
        {"MusicVolLevel", 7, Prefs::MusicVolLevel, 1},      {"CamSensitivityLevel", -2, Prefs::CamSensitivityLevel, 0},
        {"UserCash", 12.345f, Prefs::UserCash, 12.345f},    // in range: untouched
    };
    for (const StoredInt& c : ints) {
        // Each row has its own runtime and so its own log: a repair logged for an earlier row
        // would otherwise spoil this one's count.
        HeadlessRuntime game;
        game.platform.store->SetInt(c.key, c.stored);
        EXPECT_EQ(c.read(), c.expected) << c.key << " " << c.stored;
        Prefs::RepairStoredValues();
        Prefs::RepairStoredValues();
        EXPECT_EQ(game.platform.store->GetInt(c.key), c.expected) << "written back";
        EXPECT_EQ(Repairs(*game.platform.log), c.stored == c.expected ? 0 : 1) << c.key << " " << c.stored;
    }
    for (const StoredFloat& c : floats) {
        HeadlessRuntime game;
        game.platform.store->SetFloat(c.key, c.stored);
        EXPECT_EQ(c.read(), c.expected) << c.key << " " << c.stored;
        Prefs::RepairStoredValues();
        Prefs::RepairStoredValues();
        EXPECT_EQ(game.platform.store->GetFloat(c.key), c.expected) << "written back";
        const bool same = c.stored == c.expected;
        EXPECT_EQ(Repairs(*game.platform.log), same ? 0 : 1) << c.key << " " << c.stored;
    }
}

TEST(StoredValues, NumbersBeyondTheirTypeInTheDatabaseSaturate) {
    TempFolder dir;
    const auto file = dir.path() / "prefs.db";
    Engine::SqliteKeyValueStore::Open(file);  // the table
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    // These numbers are too large for SetInt and SetFloat, so they go in with plain SQL; the
    // second column is 0 in the whole-number rows and 1 in the real ones.
    ASSERT_EQ(sqlite3_exec(db,
                           "INSERT INTO prefs VALUES('UserEnergy', 0, 99999999999), ('UserXP', 0, -99999999999),"
                           " ('UserCash', 1, 1e300), ('InDayCustomerIncome', 1, -1e300);",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);
    auto store = Engine::SqliteKeyValueStore::Open(file);
    // The low 32 bits of 99999999999 are 1215752191, a believable energy that no later range check
    // would catch, so the narrowing has to saturate.
    EXPECT_EQ(store->GetInt("UserEnergy"), INT_MAX) << "not its low 32 bits";
    EXPECT_EQ(store->GetInt("UserXP"), INT_MIN);
    // 1e300 fits a double but not a float, and C++ leaves that conversion undefined, so the value
    // has to be limited before it is narrowed.
    EXPECT_EQ(store->GetFloat("UserCash"), std::numeric_limits<float>::max());
    EXPECT_EQ(store->GetFloat("InDayCustomerIncome"), -std::numeric_limits<float>::max());
}

TEST(StoredValues, ANumberStoredAsAnotherKindIsConvertedWhenExactElseRepairedToItsDefault) {
    using Value = Engine::KeyValueStore::Value;
    struct Case {
        const char* key;
        Value stored;
        Value repaired;
        const char* logged;
    };
    // A value of the wrong kind keeps its number only if nothing is lost: 4.0 becomes 4, while 4.5
    // has a fraction, 3e9 exceeds INT_MAX and "57 and more" has trailing text, so those take the
    // default. 3e9 is not saturated as an oversized integer in the database would be.
    const Case cases[] = {
        {"UserCash", Value(std::int32_t{40}), Value(40.0f), "UserCash held 40 (a whole number); stored as 40"},
        {"UserCash", Value(std::string("12.5")), Value(12.5f), "stored as 12.5"},
        {"UserCash", Value(std::string("a lot")), Value(40.0f), "UserCash held \"a lot\" (text); repaired to 40"},
        {"DayCount", Value(4.0f), Value(std::int32_t{4}), "DayCount held 4 (a real number); stored as 4"},
        {"DayCount", Value(4.5f), Value(std::int32_t{1}), "repaired to 1"},
        {"UserEnergy", Value(std::string("57")), Value(std::int32_t{57}), "stored as 57"},
        {"UserEnergy", Value(std::string("57 and more")), Value(std::int32_t{100}), "repaired to 100"},
        {"UserXP", Value(3e9f), Value(std::int32_t{0}), "repaired to 0"},
    };
    for (const Case& c : cases) {
        HeadlessRuntime game;
        auto& store = *game.platform.store;
        std::visit([&](const auto& v) {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, std::int32_t>) store.SetInt(c.key, v);
            else if constexpr (std::is_same_v<T, float>) store.SetFloat(c.key, v);
            else store.SetString(c.key, v);
        }, c.stored);
        Prefs::RepairStoredValues();
        Prefs::RepairStoredValues();
        // Variants are equal only when they hold the same alternative, so this checks the kind as
        // well as the number: a whole 40 left under UserCash would fail.
        EXPECT_EQ(store.Entries().at(c.key), c.repaired) << c.key << " " << c.logged;
        EXPECT_EQ(Repairs(*game.platform.log), 1) << c.key << " " << c.logged;
        EXPECT_TRUE(game.platform.log->Contains(c.logged)) << c.key << ": " << game.platform.log->Lines().back();
    }
}

// SQLite reads 9e999 as infinity because it overflows a double. Loading must keep it infinite: had
// it been limited to the largest float, as 1e300 is, the range check would have turned it into
// Money::kMaxAmount instead of the default 40.
TEST(StoredValues, AnInfinityInTheDatabaseIsRepairedToTheDefaultNotTheLargestAmount) {
    TempFolder dir;
    const auto file = dir.path() / "prefs.db";
    Engine::SqliteKeyValueStore::Open(file);  // the table
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, "INSERT INTO prefs VALUES('UserCash', 1, 9e999);", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
    GameFixture g(dir.path());
    EXPECT_EQ(Prefs::UserCash(), 40.0f);
}

// A store written by hand before the game starts, as a damaged data folder would hold it.
struct StoredDay {
    // Held as a member so that the folder outlives a fixture declared after the StoredDay.
    TempFolder dir;
    explicit StoredDay(std::initializer_list<std::pair<const char*, int>> values) {
        auto store = Engine::SqliteKeyValueStore::Open(dir.path() / "prefs.db");
        for (auto [key, value] : values) store->SetInt(key, value);
    }
};

// No remaining time means the day is over, and that outranks either stored flag; each flag is
// tried alone so that neither relies on the other being cleared.
TEST(StoredValues, AnEndedDayWithItsFlagsSetNeitherReopensTheGateNorRunsTheNextClock) {
    for (const char* flag : {"HasShopOpened", "ShopIsOpened"}) {
        StoredDay day{{"RemainingDayTime", 0}, {flag, 1}};
        GameFixture g(day.dir.path());
        g.PassSplash();
        auto* hud = UIManager::Instance();
        EXPECT_TRUE(DayClock::Instance()->_dayEnded) << flag;
        EXPECT_FALSE(DayClock::Instance()->hasShopOpened) << flag;
        EXPECT_FALSE(g.scene.gate->isOpen) << flag;
        g.scene.gate->ShopOpenCloseClicked();
        EXPECT_FALSE(g.scene.gate->isOpen) << "no reopening at night: " << flag;
        hud->StartNewDay();
        g.Seconds(10);
        // Ten seconds pass and all 720 minutes remain: a leftover hasShopOpened would have started
        // the new day's clock with the gate shut.
        EXPECT_EQ(DayClock::Instance()->_remainingDayTime, 720) << "the clock waits for the gate: " << flag;
        EXPECT_TRUE(g.platform.log->Contains(std::string(flag) + " was set on an ended day; cleared"));
    }
}

// The stored time counts down, so the upper limit shows the opening hour and 0 the closing one,
// twelve hours or 720 minutes later.
TEST(StoredValues, AClockOutOfRangeShowsATimeOfTheWorkingDay) {
    for (auto [stored, text] : {std::pair{100000, "09:00 AM"}, std::pair{INT_MIN, "09:00 PM"}}) {
        StoredDay day{{"RemainingDayTime", stored}};
        GameFixture g(day.dir.path());
        g.Frames(1);
        EXPECT_EQ(UIManager::Instance()->ClockText(), text) << stored;
    }
}

// Adding one to INT_MAX is signed overflow, which is undefined, so starting another day has to
// leave the count alone. The remaining time of 0 makes the current day an ended one first.
TEST(StoredValues, TheLastDayThereIsStaysTheLastDay) {
    StoredDay day{{"DayCount", INT_MAX}, {"RemainingDayTime", 0}};
    GameFixture g(day.dir.path());
    g.PassSplash();
    UIManager::Instance()->StartNewDay();
    g.Seconds(1);
    EXPECT_EQ(Prefs::DayCount(), INT_MAX);
}
