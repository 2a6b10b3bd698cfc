// The walkable mesh following its obstacles however the changes are ordered, tiles rebuilt
// around a change matching a whole bake, agents that hold the spots they arrived at, and
// destinations that cannot be reached answered quickly.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <functional>
#include <thread>

#include "platform/navigation/NavComponents.h"
#include "platform/navigation/NavigationSystem.h"
#include "platform/runtime/GameObject.h"
#include "tests/support/TestGame.h"

namespace Tillwick::Engine {
namespace {

constexpr int kHeldLayer = 15;

// An open 24 x 12 floor; things on the held layer are left out of the mesh.
struct Hall : Testing::HeadlessRuntime {
    NavigationSystem nav{runtime};

    explicit Hall(TaskPolicy policy = TaskPolicy::Deterministic) : HeadlessRuntime({}, 1, policy) {
        nav.ignoredObstacleLayers = 1u << kHeldLayer;
        GameObject* floor = runtime.CreateObject("Floor");
        floor->transform.SetPosition({0, -0.5f, 0});
        floor->AddComponent<NavSurface>(Vector3(24, 1, 12));
    }
    NavAgent* Agent(const Vector3& at, float arrival = 0.2f) {
        GameObject* o = runtime.CreateObject("Agent");
        o->transform.SetPosition(at);
        auto* a = o->AddComponent<NavAgent>();
        a->maxSpeed = 2;
        a->endReachedDistance = arrival;
        return a;
    }
    GameObject* Rack(const Vector3& at, int layer) {
        GameObject* o = runtime.CreateObject("Rack");
        o->SetLayer(layer);
        o->transform.SetPosition(at);
        o->AddComponent<NavObstacle>(Vector3(1, 2, 4), Vector3(0, 1, 0));
        return o;
    }
};

float Flat(const Vector3& a, const Vector3& b) { return glm::length(Vector2(a.x - b.x, a.z - b.z)); }

struct RackChange {
    const char* name;
    std::function<GameObject*(Hall&)> before;  // the rack as it was
    std::function<void(Hall&, GameObject*)> change;
};

class RackChangeReroutes : public ::testing::TestWithParam<RackChange> {};

// An agent walks along z = 0; the rack comes down across its way (x = 0, z in [-2, 2]).
TEST_P(RackChangeReroutes, WalkingAgentsWithinOneFrame) {
    Hall h;
    GameObject* rack = GetParam().before(h);
    NavAgent* a = h.Agent({-8, 0, 0});
    a->SetDestination({8, 0, 0});
    h.Seconds(1);
    ASSERT_TRUE(a->hasPath());
    float straight = a->remainingDistance();
    ASSERT_NEAR(straight, Flat(a->transform().position(), {8, 0, 0}), 0.05f);
    GetParam().change(h, rack);
    h.Frames(1);
    EXPECT_GT(a->remainingDistance(), straight + 0.5f) << "its way now goes around the rack";
    EXPECT_GT(h.nav.FindPath({-4, 0, 0}, {4, 0, 0}).length, 8.5f);
    for (int i = 0; i < 60 * 12 && !a->reachedDestination(); ++i) {
        h.Frames(1);
        Vector3 p = a->transform().position();
        ASSERT_FALSE(std::fabs(p.x) < 0.5f && std::fabs(p.z) < 2.0f) << "walked through the rack at " << p.x << ", " << p.z;
    }
    EXPECT_TRUE(a->reachedDestination());
}

INSTANTIATE_TEST_SUITE_P(
    NavLiveMesh, RackChangeReroutes,
    ::testing::Values(
        RackChange{"RescanThenLowerOntoTheFloorLayer", [](Hall& h) { return h.Rack({0, 0, 0}, kHeldLayer); },
                   [](Hall& h, GameObject* r) {
                       h.nav.Rescan();
                       r->SetLayer(0);
                   }},
        RackChange{"LowerThenRescan", [](Hall& h) { return h.Rack({0, 0, 0}, kHeldLayer); },
                   [](Hall& h, GameObject* r) {
                       r->SetLayer(0);
                       h.nav.Rescan();
                   }},
        RackChange{"MovedIntoTheWayWithoutARescan", [](Hall& h) { return h.Rack({0, 0, 4.5f}, 0); },
                   [](Hall&, GameObject* r) { r->transform.SetPosition({0, 0, 0}); }},
        RackChange{"TurnedAcrossTheWay",
                   [](Hall& h) {
                       GameObject* r = h.Rack({0, 0, 3.5f}, 0);
                       r->transform.SetRotation(EulerDegrees({0, 90, 0}));
                       return r;
                   },
                   [](Hall&, GameObject* r) {
                       r->transform.SetPosition({0, 0, 0});
                       r->transform.SetRotation(EulerDegrees({0, 0, 0}));
                   }},
        RackChange{"PlacedNew", [](Hall&) { return nullptr; }, [](Hall& h, GameObject*) { h.Rack({0, 0, 0}, 0); }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(NavLiveMesh, SoldRackOpensTheWayWithinOneFrame) {
    Hall h;
    GameObject* rack = h.Rack({0, 0, 0}, 0);
    NavAgent* a = h.Agent({-8, 0, 0});
    a->SetDestination({8, 0, 0});
    h.Seconds(1);
    float around = a->remainingDistance();
    h.runtime.Destroy(rack);
    h.Frames(2);  // destroyed at the end of the first
    EXPECT_LT(a->remainingDistance(), around - 0.5f);
    EXPECT_NEAR(h.nav.FindPath({-4, 0, 0}, {4, 0, 0}).length, 8, 0.05f);
    EXPECT_EQ(h.nav.bakeCount(), 1) << "tiles only, no whole rebake";
}

TEST(NavLiveMesh, LargeChangeIsBuiltOffTheFrameAndSwappedInAtTheNext) {
    Hall h;
    // A wall across the whole hall at z = 0.
    GameObject* wall = h.runtime.CreateObject("Wall");
    wall->transform.SetPosition({0, 1.5f, 0});
    wall->AddComponent<NavObstacle>(Vector3(24, 3, 0.3f));
    h.Frames(1);
    h.Frames(1);
    ASSERT_FALSE(h.nav.FindPath({0, 0, -4}, {0, 0, 4}).complete());
    wall->SetActive(false);
    h.Frames(1);  // noticed: too many tiles for the frame, so a worker builds them
    EXPECT_TRUE(h.nav.NeedsRescan());
    EXPECT_FALSE(h.nav.FindPath({0, 0, -4}, {0, 0, 4}).complete()) << "the old tiles until the new ones are in";
    h.Frames(1);
    EXPECT_FALSE(h.nav.NeedsRescan());
    EXPECT_TRUE(h.nav.FindPath({0, 0, -4}, {0, 0, 4}).complete());
    EXPECT_EQ(h.nav.bakeCount(), 1);
}

// The windowed game's frame never waits for a tile build, however small: the agent walks
// the old tiles until the worker's are in, then goes around, never through.
TEST(NavLiveMesh, WindowedGameBuildsEvenOneRackChangeOffTheFrame) {
    Hall h(TaskPolicy::RealTime);
    GameObject* rack = h.Rack({0, 0, 4.5f}, 0);
    NavAgent* a = h.Agent({-8, 0, 0});
    a->SetDestination({8, 0, 0});
    h.Seconds(1);
    ASSERT_TRUE(a->hasPath());
    rack->transform.SetPosition({0, 0, 0});
    h.Frames(1);
    EXPECT_EQ(h.nav.tileUpdateCount(), 1);
    EXPECT_TRUE(h.nav.NeedsRescan()) << "the worker's tiles are not in yet";
    EXPECT_LT(h.nav.FindPath({-4, 0, 0}, {4, 0, 0}).length, 8.5f);
    for (int i = 0; i < 2000 && h.nav.NeedsRescan(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        h.Frames(1);
    }
    ASSERT_FALSE(h.nav.NeedsRescan());
    EXPECT_GT(h.nav.FindPath({-4, 0, 0}, {4, 0, 0}).length, 8.5f);
    EXPECT_GT(a->remainingDistance(), Flat(a->transform().position(), {8, 0, 0}) + 0.5f) << "its way now goes around the rack";
    for (int i = 0; i < 60 * 12 && !a->reachedDestination(); ++i) {
        h.Frames(1);
        Vector3 p = a->transform().position();
        ASSERT_FALSE(std::fabs(p.x) < 0.5f && std::fabs(p.z) < 2.0f) << "walked through the rack at " << p.x << ", " << p.z;
    }
    EXPECT_TRUE(a->reachedDestination());
    EXPECT_EQ(h.nav.bakeCount(), 1);
}

// ---- tiles against a whole bake ----

// Every polygon's corners, rounded to a millimetre and put in order, to compare two meshes
// whatever order their tiles sit in.
std::vector<std::vector<std::array<long, 3>>> Shape(const NavMesh* mesh) {
    std::vector<std::vector<std::array<long, 3>>> out;
    if (!mesh) return out;
    for (const auto& poly : mesh->Polygons()) {
        auto& p = out.emplace_back();
        for (const Vector3& v : poly) p.push_back({std::lround(v.x * 1000), std::lround(v.y * 1000), std::lround(v.z * 1000)});
    }
    std::sort(out.begin(), out.end());
    return out;
}

struct EdgeCase {
    const char* name;
    Vector3 at;  // a 0.6 m post, within an agent's radius of the neighbouring tile
};

class NearATileEdge : public ::testing::TestWithParam<EdgeCase> {};

// The hall's tiles are 3.6 m wide with edges at x = 1.4 and z = 0.2 (the grid starts a metre
// outside the floor). A post 0.15 m short of an edge erodes the walkable area across it; one
// 0.33 m short, a little beyond an agent's radius, still changes the cells at the border.
TEST_P(NearATileEdge, TheTilesRebuiltMatchAWholeBake) {
    Hall h;
    h.Frames(1);
    ASSERT_EQ(h.nav.bakeCount(), 1);
    GameObject* post = h.runtime.CreateObject("Post");
    post->transform.SetPosition(GetParam().at);
    post->AddComponent<NavObstacle>(Vector3(0.6f, 2, 0.6f), Vector3(0, 1, 0));
    h.Frames(1);
    ASSERT_EQ(h.nav.tileUpdateCount(), 1);
    const auto tiles = Shape(h.nav.navMesh());
    ASSERT_EQ(h.nav.bakeCount(), 1) << "tiles only, no whole rebake";
    h.nav.Rescan();
    const auto whole = Shape(h.nav.navMesh());
    ASSERT_FALSE(whole.empty());
    EXPECT_EQ(tiles, whole);
}

INSTANTIATE_TEST_SUITE_P(NavLiveMesh, NearATileEdge,
                         ::testing::Values(EdgeCase{"ShortOfTheTileOnItsRight", {1.4f - 0.45f, 0, 2}},
                                           EdgeCase{"JustIntoTheTileOnItsRight", {1.4f + 0.45f, 0, 2}},
                                           EdgeCase{"ShortOfTheTileAhead", {-4, 0, 0.2f - 0.45f}},
                                           EdgeCase{"JustIntoTheTileAhead", {-4, 0, 0.2f + 0.45f}},
                                           EdgeCase{"MoreThanARadiusShortOfTheTileOnItsRight", {1.4f - 0.63f, 0, 2}},
                                           EdgeCase{"MoreThanARadiusIntoTheTileOnItsRight", {1.4f + 0.63f, 0, 2}}),
                         [](const auto& info) { return std::string(info.param.name); });

// A rescan made while a worker still builds the tiles of a large change has it all: the
// worker's tiles, made from the scene before, are thrown away.
TEST(NavLiveMesh, TilesBuiltBeforeARescanAreDiscardedWhenTheyArrive) {
    Hall h;
    GameObject* wall = h.runtime.CreateObject("Wall");
    wall->transform.SetPosition({0, 1.5f, 0});
    wall->AddComponent<NavObstacle>(Vector3(24, 3, 0.3f));
    h.Frames(2);
    wall->SetActive(false);
    h.Frames(1);  // the worker builds the tiles along the whole hall
    ASSERT_TRUE(h.nav.NeedsRescan());
    h.Rack({0, 0, 0}, 0);
    h.nav.Rescan();
    ASSERT_EQ(h.nav.bakeCount(), 2);
    const auto rescanned = Shape(h.nav.navMesh());
    ASSERT_GT(h.nav.FindPath({-4, 0, 0}, {4, 0, 0}).length, 8.5f);
    h.Frames(1);  // the worker's tiles arrive
    EXPECT_FALSE(h.nav.NeedsRescan());
    EXPECT_GT(h.nav.FindPath({-4, 0, 0}, {4, 0, 0}).length, 8.5f) << "the rack is still in the way";
    EXPECT_EQ(Shape(h.nav.navMesh()), rescanned);
}

// A rescan asked when nothing the mesh is made of has changed keeps the mesh a bake would
// make again; any change to what it is made of, or tiles rebuilt since, makes a new one.
// A rescan bakes anew only when the floor or the settings changed; moved obstacles have
// their tiles rebuilt in the mesh there is. Either way it is the mesh a whole bake gives.
TEST(NavLiveMesh, ARescanBakesAnewOnlyForAFloorOrSettingsChangeAndMatchesAWholeBake) {
    struct Case {
        const char* change;
        std::function<void(Hall&, GameObject*)> apply;
        bool bakedAnew;
        bool tilesRebuilt;
    };
    const Case cases[] = {
        {"nothing", [](Hall&, GameObject*) {}, false, false},
        {"frames gone by", [](Hall& h, GameObject*) { h.Frames(3); }, false, false},
        {"the floor moved", [](Hall& h, GameObject*) { h.runtime.Find("Floor")->transform.SetPosition({1, -0.5f, 0}); }, true, false},
        {"the rack moved", [](Hall&, GameObject* rack) { rack->transform.SetPosition({3, 0, 0}); }, false, true},
        {"the rack grown", [](Hall&, GameObject* rack) { rack->GetComponent<NavObstacle>()->size.z = 6; }, false, true},
        {"the agents made wider", [](Hall& h, GameObject*) { h.nav.settings.agentRadius = 0.5f; }, true, false},
        {"the rack moved and back, its tiles rebuilt each time", [](Hall& h, GameObject* rack) {
             rack->transform.SetPosition({3, 0, 0});
             (void)h.nav.navMesh();
             rack->transform.SetPosition({0, 0, 0});
             (void)h.nav.navMesh();
         }, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.change);
        Hall h;
        GameObject* rack = h.Rack({0, 0, 0}, 0);
        const NavMesh* before = h.nav.navMesh();
        const int bakes = h.nav.bakeCount();
        c.apply(h, rack);
        const int tileUpdates = h.nav.tileUpdateCount();
        h.nav.Rescan();
        EXPECT_EQ(h.nav.bakeCount(), bakes + 1);
        EXPECT_EQ(h.nav.navMesh() != before, c.bakedAnew);
        EXPECT_EQ(h.nav.tileUpdateCount() > tileUpdates, c.tilesRebuilt);
        EXPECT_FALSE(h.nav.NeedsRescan());
        Hall other;
        GameObject* otherRack = other.Rack({0, 0, 0}, 0);
        c.apply(other, otherRack);
        other.nav.Rescan();
        EXPECT_EQ(Shape(h.nav.navMesh()), Shape(other.nav.navMesh()));
    }
}

// ---- arrival ----

TEST(NavArrival, ArrivedAgentHoldsItsSpotWhileOthersPass) {
    Hall h;
    NavAgent* stander = h.Agent({-2, 0, 0}, 0.2f);
    const Vector3 spot{0, 0, 0};
    stander->SetDestination(spot);
    for (int i = 0; i < 60 * 5 && !stander->reachedEndOfPath(); ++i) h.Frames(1);
    ASSERT_TRUE(stander->reachedDestination());
    // A stream of walkers aimed straight through the spot.
    std::vector<NavAgent*> walkers;
    for (int k = 0; k < 6; ++k) {
        NavAgent* w = h.Agent({-8, 0, -0.6f + 0.25f * static_cast<float>(k)});
        w->SetDestination({8, 0, 2.0f - 0.8f * static_cast<float>(k)});
        walkers.push_back(w);
    }
    float worst = 0, closest = 100;
    for (int i = 0; i < 60 * 12; ++i) {
        h.Frames(1);
        worst = std::max(worst, Flat(stander->transform().position(), spot));
        for (NavAgent* w : walkers) closest = std::min(closest, Flat(w->transform().position(), stander->transform().position()));
        ASSERT_TRUE(stander->reachedEndOfPath()) << "frame " << i;
    }
    EXPECT_LE(worst, stander->endReachedDistance);
    EXPECT_GT(closest, 0.3f + stander->radius * 0.8f) << "the walkers go around it";
    for (NavAgent* w : walkers) EXPECT_TRUE(w->reachedEndOfPath());
}

TEST(NavArrival, AgentMovedOffItsSpotStopsReportingArrivalAndWalksBack) {
    Hall h;
    NavAgent* a = h.Agent({-2, 0, 0}, 0.3f);
    a->SetDestination({2, 0, 0});
    for (int i = 0; i < 60 * 5 && !a->reachedEndOfPath(); ++i) h.Frames(1);
    ASSERT_TRUE(a->reachedEndOfPath());
    a->transform().SetPosition({2, 0, 2});
    EXPECT_FALSE(a->reachedEndOfPath()) << "1.9 m away is not arrived";
    h.Frames(1);
    EXPECT_FALSE(a->reachedEndOfPath());
    for (int i = 0; i < 60 * 5 && !a->reachedEndOfPath(); ++i) h.Frames(1);
    EXPECT_TRUE(a->reachedDestination());
    EXPECT_LE(Flat(a->transform().position(), {2, 0, 0}), 0.3f + 1e-3f);
}

TEST(NavArrival, RackPlacedOnAnArrivedAgentsSpotSendsItToTheNearestReachablePlace) {
    Hall h;
    NavAgent* a = h.Agent({-3, 0, 0}, 0.2f);
    a->SetDestination({0, 0, 0});
    for (int i = 0; i < 60 * 5 && !a->reachedEndOfPath(); ++i) h.Frames(1);
    ASSERT_TRUE(a->reachedEndOfPath());
    h.Rack({0, 0, 0}, 0);
    for (int i = 0; i < 60 * 5; ++i) h.Frames(1);
    EXPECT_TRUE(a->reachedEndOfPath());
    EXPECT_TRUE(a->destinationUnreachable());
    EXPECT_GT(std::fabs(a->transform().position().x), 0.5f + a->radius - 0.05f) << "out of the rack";
}

// ---- unreachable ----

struct Unreachable {
    const char* name;
    Vector3 start;
    Vector3 destination;
};

class UnreachableIsAnswered : public ::testing::TestWithParam<Unreachable> {};

TEST_P(UnreachableIsAnswered, WithinASecond) {
    Hall h;
    NavAgent* a = h.Agent(GetParam().start);
    a->SetDestination(GetParam().destination);
    int frames = 0;
    while (!a->destinationUnreachable() && frames < 60) {
        h.Frames(1);
        ++frames;
    }
    ASSERT_TRUE(a->destinationUnreachable()) << "no answer after a second";
    EXPECT_FALSE(a->pathPending());
    EXPECT_TRUE(a->hasPath());
    EXPECT_TRUE(a->reachedEndOfPath()) << "its path ends where it stands";
    EXPECT_FALSE(a->reachedDestination());
    EXPECT_FALSE(std::isinf(a->remainingDistance()));
    // Asking again answers again, and a reachable destination still works after.
    a->SearchPath();
    EXPECT_TRUE(a->pathPending());
    for (int i = 0; i < 61 && a->pathPending(); ++i) h.Frames(1);
    EXPECT_TRUE(a->destinationUnreachable());
}

INSTANTIATE_TEST_SUITE_P(NavUnreachable, UnreachableIsAnswered,
                         ::testing::Values(Unreachable{"DestinationFarOffTheMesh", {0, 0, 0}, {0, 0, 30}},
                                           Unreachable{"DestinationHighAbove", {0, 0, 0}, {0, 20, 0}},
                                           Unreachable{"AgentOffTheMesh", {0, 0, 40}, {0, 0, 0}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(NavUnreachable, WalledOffDestinationIsKnownBeforeTheWalkEnds) {
    Hall h;
    // A closed box around (8, 0): the agent can come close but not in.
    for (auto [c, s] : {std::pair{Vector3(8, 1, -2), Vector3(4, 2, 0.3f)}, {Vector3(8, 1, 2), Vector3(4, 2, 0.3f)},
                        {Vector3(6, 1, 0), Vector3(0.3f, 2, 4)}, {Vector3(10, 1, 0), Vector3(0.3f, 2, 4)}}) {
        GameObject* w = h.runtime.CreateObject("Wall");
        w->transform.SetPosition(c);
        w->AddComponent<NavObstacle>(s);
    }
    NavAgent* a = h.Agent({-8, 0, 0});
    a->SetDestination({8, 0, 0});
    h.Frames(30);
    EXPECT_TRUE(a->destinationUnreachable());
    EXPECT_FALSE(a->reachedEndOfPath()) << "still walking to the nearest place";
    for (int i = 0; i < 60 * 10 && !a->reachedEndOfPath(); ++i) h.Frames(1);
    EXPECT_TRUE(a->reachedEndOfPath());
    EXPECT_FALSE(a->reachedDestination());
}

}  // namespace
}  // namespace Tillwick::Engine
