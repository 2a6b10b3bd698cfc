// A scripted run of the simulator through the stocking commands: a vegetable shelf filled to
// its twelfth apple, two boxes stood on a storage shelf, a price set, the game quit after
// the seven seconds and started again with everything where it was.
#include <gtest/gtest.h>

#include "tests/support/TestGame.h"
#include "tools/sim/Console.h"

using namespace Tillwick::Sim;
using Tillwick::Testing::TempFolder;

namespace {

// Drives a simulator game by text commands and judges it by the JSON that the state command
// prints. Run fails the test when a command is not ok but carries on and hands back the output; a
// game answer such as NoSpaceAvailable still counts as ok, so the tests compare the text
// themselves. The first test runs two sessions in turn over one data folder, which is all that
// links them; the second stays in one session.
struct Session {
    explicit Session(const std::filesystem::path& dir) : game(Options(dir)) { RegisterAllCommands(console); }
    static SimOptions Options(const std::filesystem::path& dir) {
        SimOptions o;
        o.dataDir = dir;
        o.assets = Tillwick::Testing::AssetsFolder();
        return o;
    }
    std::string Run(const std::string& line) {
        CommandResult r = console.Execute(game, line);
        EXPECT_TRUE(r.ok) << line << ": " << r.output;
        return r.output;
    }
    nlohmann::json State() { return nlohmann::json::parse(Run("state")); }
    Console console;
    SimGame game;
};

TEST(StockingRun, ShelvesBoxesAndPricesSurviveAQuitAndARestart) {
    TempFolder dir;
    nlohmann::json before;
    {
        Session s(dir.path());
        s.Run("clock advance 8");
        EXPECT_EQ(s.Run("box create Apple"), "box#1");
        EXPECT_EQ(s.Run("box create Apple"), "box#2");
        const std::string fruit = s.State()["racks"][0]["name"];
        std::string answers = s.Run("shelf stock " + fruit + "/shelf0 box#1 12");
        // Twelve answers joined by line breaks hold eleven breaks, with none after the last.
        EXPECT_EQ(std::count(answers.begin(), answers.end(), '\n'), 11);
        EXPECT_EQ(answers.find("NoSpaceAvailable"), std::string::npos);
        // Box#1 has filled the shelf, so a thirteenth apple finds no room and box#2 keeps its
        // twelve.
        EXPECT_EQ(s.Run("shelf stock " + fruit + "/shelf0 box#2"), "NoSpaceAvailable");
        const std::string storage = s.Run("rack create Storage Single");
        s.Run("rack place " + storage + " 3 18 180");
        s.Run("box create Milk");
        s.Run("box create Milk");
        // On a storage shelf the same command stands the whole box, so both milk boxes leave the
        // loose ones.
        EXPECT_EQ(s.Run("shelf stock " + storage + "/shelf1 box#3"), "Success");
        EXPECT_EQ(s.Run("shelf stock " + storage + "/shelf1 box#4"), "Success");
        s.Run("price set Apple 1.25");
        s.Run("clock advance 1");
        // Taken before the shutdown and declared outside the block, so it outlives the first
        // session.
        before = s.State();
        s.game.Shutdown();
    }
    Session next(dir.path());
    next.Run("clock frames 2");
    nlohmann::json after = next.State();
    ASSERT_EQ(after["racks"].size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(after["racks"][i]["type"], before["racks"][i]["type"]);
        EXPECT_EQ(after["racks"][i]["position"], before["racks"][i]["position"]);
        EXPECT_EQ(after["racks"][i]["shelves"], before["racks"][i]["shelves"]) << i;
    }
    EXPECT_EQ(after["racks"][0]["shelves"][0]["count"], 12);
    EXPECT_EQ(after["racks"][0]["shelves"][0]["tag"], "$1.25");
    EXPECT_EQ(after["racks"][2]["shelves"][1]["boxes"], nlohmann::json::array({12, 12}));
    // Four boxes were made and two stand in storage. The size is asserted because the next lines
    // index into the array.
    ASSERT_EQ(after["boxes"].size(), 2u) << "the emptied apple box and the full one stay loose";
    EXPECT_EQ(after["boxes"][0]["count"], 0);
    EXPECT_EQ(after["boxes"][1]["product"], "Apple");
    EXPECT_EQ(after["boxes"][1]["count"], 12);
}

TEST(StockingRun, ARackPlacedOnAnotherIsRefusedAndNothingChanges) {
    TempFolder dir;
    Session s(dir.path());
    s.Run("clock advance 8");
    const nlohmann::json before = s.State();
    const nlohmann::json fruit = before["racks"][0]["position"];
    // Created after the snapshot, so a rack listed while still unplaced would show up in the
    // comparison below.
    const std::string rack = s.Run("rack create VegetableRack Single");
    const std::string answer = s.Run("rack place " + rack + " " + fruit[0].dump() + " " + fruit[1].dump());
    // Searching backwards from position 0 can match nowhere else, which makes this a test for the
    // prefix.
    EXPECT_EQ(answer.rfind("refused", 0), 0u) << answer;
    s.Run("clock advance 1");
    const nlohmann::json after = s.State();
    EXPECT_EQ(after["racks"], before["racks"]) << "the refused rack is not in the store";
    // A refusal leaves the rack usable: the same one goes to a free spot, and success answers with
    // empty text.
    EXPECT_EQ(s.Run("rack place " + rack + " 3 8"), "");
    EXPECT_EQ(s.State()["racks"].size(), before["racks"].size() + 1);
}

}  // namespace
