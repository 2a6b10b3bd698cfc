// The simulator's view of the store: its state part and the ray and path commands.
#include <gtest/gtest.h>

#include "scene/world/StoreWorld.h"
#include "scene/world/WorldReport.h"
#include "tests/support/TestGame.h"
#include "tools/sim/Console.h"

namespace Tillwick::Quillfen {
namespace {

// Checks how the store scene is reported as JSON and as text. Store loads the scene into a
// headless runtime, and its tests call WorldStateJson, DescribeRayHit and DescribePath directly,
// while the last test builds a whole SimGame and asks for the same things through console command
// lines. The tests using Store assert that world is set before they dereference it.
struct Store : Testing::HeadlessRuntime {
    StoreWorld* world = nullptr;
    Store() {
        std::vector<std::string> errors;
        world = LoadStoreScene(runtime, Testing::AssetsFolder(), errors);
    }
};

TEST(WorldReport, StateListsPointsGroupsSectionsAndTheMesh) {
    Store s;
    ASSERT_NE(s.world, nullptr);
    nlohmann::ordered_json state = WorldStateJson(*s.world);
    EXPECT_EQ(state["points"]["Shop Door Point"], nlohmann::json::parse("[2.0, 0.0, 7.5]"));
    EXPECT_EQ(state["points"]["Dump Target"], nlohmann::json::parse("[-5.2, 0.6, 7.0]"));
    EXPECT_EQ(state["groups"]["Queue Points"][0], "Queue Point 0");
    EXPECT_EQ(state["groups"]["Item Points"].size(), 12u);
    EXPECT_TRUE(state["navmesh"]["built"].get<bool>());
    EXPECT_GT(state["navmesh"]["polygons"].get<int>(), 0);
    EXPECT_EQ(state["sections"][0]["open"], true);
    EXPECT_EQ(state["sections"][1]["open"], false);
    // Taken before the section opens, as the baseline for the larger area expected afterwards.
    double closedArea = state["navmesh"]["walkableArea"].get<double>();
    s.world->OpenSections(1);
    s.Frames(2);  // noticed in the first frame; a large change is swapped in at the next
    state = WorldStateJson(*s.world);
    EXPECT_EQ(state["sections"][1]["open"], true);
    EXPECT_EQ(state["sections"][2]["open"], false);
    EXPECT_GT(state["navmesh"]["walkableArea"].get<double>(), closedArea);  // the wall's strip is floor now
}

TEST(WorldReport, RaysAndPathsInWords) {
    Store s;
    ASSERT_NE(s.world, nullptr);
    // The numbers follow from the ray: it starts at z 7.5 and travels 11.45 along z, which gives
    // 18.95, and the normal points back at the start.
    EXPECT_EQ(DescribeRayHit(*s.world, {2, 0.5f, 7.5f}, {0, 0, 1}, 30, Engine::Layers::All),
              "hit Laptop Desk (layer 0) at 2.000 0.500 18.950, distance 11.450, normal 0.000 0.000 -1.000");
    // The same ray cut to length 5 ends well before the desk 11.45 away.
    EXPECT_EQ(DescribeRayHit(*s.world, {2, 0.5f, 7.5f}, {0, 0, 1}, 5, Engine::Layers::All), "no hit");
    bool ok = false;
    std::string complete = DescribePath(*s.world, "street-west-spawn-a", "Queue Point 0", ok);
    EXPECT_TRUE(ok);
    // Searching backward from position 0 can match only at the start, so this is a prefix test.
    // The path was asked for in lower case with hyphens, yet the answer carries the scene's own
    // names.
    EXPECT_EQ(complete.rfind("path Street West Spawn A -> Queue Point 0: ", 0), 0u) << complete;
    EXPECT_NE(complete.find("(complete,"), std::string::npos) << complete;
    // The flag tells whether the request could be answered, not whether a walk exists: a closed
    // room leaves it true with no path, while the unknown name below makes it false.
    std::string closed = DescribePath(*s.world, "shop door point", "SIDE_ROOM", ok);
    EXPECT_TRUE(ok);
    EXPECT_NE(closed.find(": none (the closest walk is"), std::string::npos) << closed;
    DescribePath(*s.world, "shop door point", "back yard", ok);
    EXPECT_FALSE(ok);
}

TEST(WorldReport, ConsoleCommandsCastRaysAndFindPaths) {
    Testing::TempFolder data;
    Sim::SimOptions options;
    options.dataDir = data.path();
    options.assets = Testing::AssetsFolder();
    Sim::SimGame game(options);
    Sim::Console console;
    Sim::RegisterAllCommands(console);
    // Origin, direction and length match the ray that met the desk above; the final 16 picks the
    // layer, so the hit is a wall on layer 16 instead.
    Sim::CommandResult ray = console.Execute(game, "world ray 2 0.5 7.5 0 0 1 30 16");
    ASSERT_TRUE(ray.ok) << ray.output;
    EXPECT_EQ(ray.output.rfind("hit Expansion 2 Wall A (layer 16)", 0), 0u) << ray.output;
    // A point's name can stand in place of the three origin numbers, and the layer may be left
    // out.
    Sim::CommandResult fromPoint = console.Execute(game, "world ray queue-point-0 1 0.3 0 3");
    ASSERT_TRUE(fromPoint.ok) << fromPoint.output;
    EXPECT_EQ(fromPoint.output.rfind("hit Cash Counter (layer 0)", 0), 0u) << fromPoint.output;
    Sim::CommandResult path = console.Execute(game, "world path street-east-end cashier-point");
    ASSERT_TRUE(path.ok) << path.output;
    EXPECT_NE(path.output.find("(complete,"), std::string::npos);
    EXPECT_FALSE(console.Execute(game, "world ray 1 2 3").ok);
    EXPECT_FALSE(console.Execute(game, "world path nowhere cashier-point").ok);
    nlohmann::ordered_json state = console.State(game);
    EXPECT_TRUE(state["world"]["navmesh"]["built"].get<bool>());
    EXPECT_EQ(state["world"]["points"].count("Cashier Point"), 1u);
}

}  // namespace
}  // namespace Tillwick::Quillfen
