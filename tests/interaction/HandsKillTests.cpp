// Nothing lost, nothing doubled: the game killed, or paused and then killed, in the middle
// of each thing the hands do, and the store it starts again with counted against the
// units bought (a box binned on purpose counts as discarded).
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "scene/SimGame.h"
#include "tests/support/TestGame.h"
#include "tools/sim/Console.h"

using namespace Tillwick::Quillfen;
using Tillwick::Testing::TempFolder;

namespace {

constexpr int kBought = 24;  // two boxes of twelve apples

SimOptions Options(const std::filesystem::path& dir) {
    SimOptions o;
    o.dataDir = dir;
    o.assets = Tillwick::Testing::AssetsFolder();
    return o;
}

struct Game {
    Tillwick::Sim::Console console;
    SimGame game;

    explicit Game(const std::filesystem::path& dir) : game(Options(dir)) {
        Tillwick::Sim::RegisterAllCommands(console);
        game.Seconds(10);
    }
    void Run(const std::string& lines) {
        for (const std::string& line : Tillwick::Sim::Console::SplitScript(lines)) {
            auto r = console.Execute(game, line);
            ASSERT_TRUE(r.ok) << line << ": " << r.output;
        }
    }
    std::string Out(const std::string& line) { return console.Execute(game, line).output; }
    // Every unit the store holds: on the shelves and in the boxes.
    struct Units {
        int onShelves = 0, inBoxes = 0;
        int total() const { return onShelves + inBoxes; }
    };
    Units Count() {
        auto state = nlohmann::json::parse(Out("state racks boxes"));
        Units units;
        for (const auto& rack : state["racks"])
            for (const auto& shelf : rack["shelves"]) units.onShelves += shelf.value("count", 0);
        for (const auto& box : state["boxes"]) units.inBoxes += box.value("count", 0);
        return units;
    }
};

// The folder as a killed game leaves it: whatever had reached the disk, nothing more.
void CopyAsKilled(const std::filesystem::path& from, const std::filesystem::path& to) {
    for (const auto& entry : std::filesystem::directory_iterator(from))
        if (entry.is_regular_file() && entry.path().filename() != "quillfen.log")
            std::filesystem::copy_file(entry.path(), to / entry.path().filename());
}

constexpr const char* kDelivered =
    "tutorial skip; cheat cash 500; price set Apple 0.95; cart add Apple 2; cart buy; order skip energy; clock advance 14";
constexpr const char* kBoxInHands = "hands walk box#1; hands aim box#1; hands press pick";
constexpr const char* kOpenAtShelf = "hands press open; hands walk Default-Fruit-Rack; hands aim rack#1/shelf1";

struct Moment {
    const char* name;
    std::string before;  // console lines up to the moment
    int binned;          // units thrown away on purpose by then
};

void PrintTo(const Moment& m, std::ostream* os) { *os << m.name; }

std::vector<Moment> Moments() {
    const std::string held = std::string(kDelivered) + "; " + kBoxInHands;
    const std::string atShelf = held + "; " + kOpenAtShelf;
    return {
        {"BoxInTheHands", held, 0},
        // The action button held: a unit every 0.1 s, each flying 0.2 s to its slot.
        {"StockingWithUnitsInFlight", atShelf + "; hands hold; clock advance 0.25", 0},
        {"TakingBackAUnitInFlightToTheBox", atShelf + "; hands hold; clock advance 1.5; hands release; clock advance 0.5; hands press takeback", 0},
        {"ABoxThrownAndInTheAir", held + "; hands press open; hands press throw", 0},
        {"AFullBoxFlyingIntoTheBin", held + "; hands walk Trash-Bin; hands aim Trash-Bin; hands press trash", 12},
    };
}


class HandsKill : public ::testing::TestWithParam<std::tuple<Moment, bool>> {};

TEST_P(HandsKill, TheStoreStartsAgainWithEveryUnitBoughtOnceOrDiscarded) {
    const auto& [moment, pausedFirst] = GetParam();
    TempFolder dir, killed;
    Game::Units live;
    {
        Game g(dir.path());
        g.Run(moment.before);
        if (HasFatalFailure()) return;
        live = g.Count();
        ASSERT_EQ(live.total() + moment.binned, kBought) << "before the kill";
        if (pausedFirst) {
            g.game.runtime().SetPaused(true);
            g.game.runtime().FlushTasks();
        }
        CopyAsKilled(dir.path(), killed.path());
    }
    Game again(killed.path());
    const Game::Units restored = again.Count();
    const int units = restored.total();
    if (pausedFirst) {
        // The pause saved each unit where the game had it, the one in flight included.
        EXPECT_EQ(restored.onShelves, live.onShelves);
        EXPECT_EQ(restored.inBoxes, live.inBoxes);
    }
    if (pausedFirst || moment.binned == 0) {
        EXPECT_EQ(units + moment.binned, kBought);
    } else {
        // Killed before the bin's box was saved away, the store may still have it.
        EXPECT_TRUE(units == kBought || units + moment.binned == kBought) << units;
    }
}

INSTANTIATE_TEST_SUITE_P(Hands, HandsKill, ::testing::Combine(::testing::ValuesIn(Moments()), ::testing::Bool()),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).name) + (std::get<1>(info.param) ? "_PausedThenKilled" : "_Killed");
                         });

}  // namespace
