// Baking, rescans, path queries and agents on a small floor plan.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/navigation/NavComponents.h"
#include "platform/navigation/NavigationSystem.h"
#include "platform/runtime/GameObject.h"
#include "tests/support/TestGame.h"

namespace Tillwick::Engine {
namespace {

// A 20 x 20 floor split by a wall along z = 0 with a 2-wide doorway at x in [6, 8], and a
// closed 4 x 4 room in the corner x, z in [-10, -6].
struct Plan : Testing::HeadlessRuntime {
    // The base class, and with it the runtime, is constructed before this member and destroyed
    // after it, so the system can hold on to the runtime for its whole life.
    NavigationSystem nav{runtime};
    GameObject* roomWall;

    // The size is the full extent, centred on the position: a height of 3 centred at y 1.5 stands
    // on the floor and reaches y 3.
    GameObject* Obstacle(const char* name, const Vector3& center, const Vector3& size) {
        GameObject* o = runtime.CreateObject(name);
        o->transform.SetPosition(center);
        o->AddComponent<NavObstacle>(size);
        return o;
    }

    // The floor is 1 m thick and centred at y -0.5, so its top lies at y 0, the height the tests
    // use for agents and queries.
    Plan() {
        GameObject* floor = runtime.CreateObject("Floor");
        floor->transform.SetPosition({0, -0.5f, 0});
        floor->AddComponent<NavSurface>(Vector3(20, 1, 20));
        Obstacle("Wall West", {-2, 1.5f, 0}, {16, 3, 0.3f});  // x in [-10, 6]
        Obstacle("Wall East", {9, 1.5f, 0}, {2, 3, 0.3f});     // x in [8, 10]
        // The room's other two sides are the floor's own edges. At 4.3 m, the two walls overlap at
        // (-6, -6) and run 0.15 m past the floor, so no gap is left at a corner. This one is kept
        // so that a test can open the room.
        roomWall = Obstacle("Room North", {-8, 1.5f, -6}, {4.3f, 3, 0.3f});
        Obstacle("Room East", {-6, 1.5f, -8}, {0.3f, 3, 4.3f});
    }

    NavAgent* Agent(const Vector3& at, float speed = 2.0f) {
        GameObject* o = runtime.CreateObject("Agent");
        o->transform.SetPosition(at);
        auto* a = o->AddComponent<NavAgent>();
        a->maxSpeed = speed;
        a->endReachedDistance = 0.2f;
        return a;
    }
};

// The doorway is the only way across the wall at z = 0.
bool CrossesWallAtTheDoor(const NavPath& path) {
    for (std::size_t i = 1; i < path.points.size(); ++i) {
        Vector3 a = path.points[i - 1], b = path.points[i];
        // A point at z = 0 counts as being on the north side. Skipping pairs on the same side also
        // keeps the division below from being by zero. A path of fewer than two points passes, so
        // check first that it is complete.
        if ((a.z < 0) == (b.z < 0)) continue;
        // t is the share of the segment walked when it meets z = 0. From (5, 2) to (9, -2) it is 2
        // / 4 = 0.5, which gives x = 7, inside the doorway.
        float t = a.z / (a.z - b.z);
        float x = a.x + (b.x - a.x) * t;
        if (x < 6.0f || x > 8.0f) return false;
    }
    return true;
}

TEST(NavMeshBake, PathsGoThroughTheDoorwayOnly) {
    Plan p;
    // The straight line between these points is about 11.7 m, so a path that ignored the wall
    // would fail the length check as well.
    NavPath path = p.nav.FindPath({-8, 0, 5}, {-2, 0, -5});
    ASSERT_TRUE(path.complete());
    EXPECT_TRUE(CrossesWallAtTheDoor(path));
    // Around by the door: from x -8 across to 7, then back to -2.
    EXPECT_GT(path.length, 15.0f + 9.0f);
    EXPECT_NEAR(path.points.front().x, -8, 0.2f);
    EXPECT_NEAR(path.points.back().z, -5, 0.2f);
}

TEST(NavMeshBake, ClosedRoomIsAnIslandUntilAWallGoes) {
    Plan p;
    NavPoint inside = p.nav.Nearest({-8, 0, -8});
    EXPECT_TRUE(inside.walkable);  // walkable, but cut off
    NavPath in = p.nav.FindPath({0, 0, -3}, {-8, 0, -8});
    EXPECT_EQ(in.status, NavPath::Status::Partial);
    // Counted after the queries above, so the first bake is already included and the differences
    // below come from the wall alone.
    int bakes = p.nav.bakeCount(), updates = p.nav.tileUpdateCount();
    p.roomWall->SetActive(false);  // switching an obstacle off rebuilds the tiles around it
    EXPECT_TRUE(p.nav.NeedsRescan());
    // No frame runs in this test: the query itself takes in the pending change, as a single tile
    // update.
    NavPath open = p.nav.FindPath({0, 0, -3}, {-8, 0, -8});
    EXPECT_EQ(p.nav.bakeCount(), bakes);
    EXPECT_EQ(p.nav.tileUpdateCount(), updates + 1);
    ASSERT_TRUE(open.complete());
    EXPECT_NEAR(open.points.back().x, -8, 0.2f);
}

TEST(NavMeshBake, MovedObstacleCountsAtTheNextQueryWithoutARescan) {
    Plan p;
    GameObject* rack = p.Obstacle("Rack", {0, 1, 5}, {0.6f, 2, 0.6f});
    NavPath before = p.nav.FindPath({-4, 0, 5}, {4, 0, 5});
    ASSERT_TRUE(before.complete());
    int bakes = p.nav.bakeCount();
    // The move and the new size are two changes, both taken in by the next query.
    rack->transform.SetPosition({0, 1, -5});
    // Centred at z -5, it spans z from -12 to 2: past the floor's south edge and through the wall
    // at z = 0, so there is no way around it on the south side. The line at z = 5 stays 3 m clear.
    rack->GetComponent<NavObstacle>()->size = {0.6f, 2, 14};  // now across the whole south half
    EXPECT_TRUE(p.nav.NeedsRescan());
    EXPECT_TRUE(p.nav.FindPath({-4, 0, -5}, {4, 0, -5}).status == NavPath::Status::Partial);
    NavPath after = p.nav.FindPath({-4, 0, 5}, {4, 0, 5});
    EXPECT_TRUE(after.complete());
    // 8 m is the straight distance from x -4 to 4, so the tiles at the rack's old place must have
    // been rebuilt too, not just those at its new one.
    EXPECT_NEAR(after.length, 8, 0.05f) << "straight through where the rack stood";
    EXPECT_FALSE(p.nav.NeedsRescan());
    EXPECT_EQ(p.nav.bakeCount(), bakes) << "only tiles were rebuilt";
}

TEST(NavMeshBake, NearestPointLeavesObstaclesAndKeepsItsDistance) {
    Plan p;
    const float r = p.nav.settings.agentRadius;
    struct Case {
        Vector3 at;
        bool walkable;
        float minDistance, maxDistance;
    };
    // From the middle of the wall, the nearest walkable point is half its thickness (0.15) plus
    // the agent's radius away, with some slack on both sides. A radius of 0.3 would give 0.35 to
    // 0.70 m. The distances of the last case are not read.
    const Case cases[] = {
        {{2, 0, 5}, true, 0, 0.01f},               // open floor
        {{2, 0, 0}, true, 0.15f + r - 0.1f, 0.15f + r + 0.25f},  // inside the wall
        {{30, 0, 30}, false, 0, 0},                // far off the floor
    };
    for (const Case& c : cases) {
        NavPoint n = p.nav.Nearest(c.at);
        ASSERT_EQ(n.walkable, c.walkable) << c.at.x << "," << c.at.z;
        if (!c.walkable) continue;
        EXPECT_GE(n.distance, c.minDistance);
        EXPECT_LE(n.distance, c.maxDistance);
    }
}

TEST(NavMeshBake, NoFloorNoMesh) {
    Testing::HeadlessRuntime h;
    NavigationSystem nav(h.runtime);
    EXPECT_EQ(nav.navMesh(), nullptr);
    EXPECT_FALSE(nav.lastError().empty());
    EXPECT_FALSE(nav.FindPath({0, 0, 0}, {1, 0, 1}).complete());
}

TEST(NavAgents, WalkToTheDestinationThroughTheDoor) {
    Plan p;
    NavAgent* a = p.Agent({-8, 0, 5});
    EXPECT_TRUE(std::isinf(a->remainingDistance()));
    a->SetDestination({-2, 0, -5});
    // Pending from the call itself, before any frame has run; the path is there two frames later.
    EXPECT_TRUE(a->pathPending());
    EXPECT_FALSE(a->reachedDestination());
    p.Frames(2);
    ASSERT_TRUE(a->hasPath());
    float start = a->remainingDistance();
    EXPECT_GT(start, 24.0f);
    bool crossedAtDoor = true;
    Vector3 last = a->transform().position();
    for (int i = 0; i < 60 * 30 && !a->reachedDestination(); ++i) {
        p.Frames(1);
        Vector3 now = a->transform().position();
        // A step is about 2 / 60 = 0.033 m, so the position just after the crossing is close
        // enough to tell where the wall was passed.
        if ((last.z < 0) != (now.z < 0) && (now.x < 6 || now.x > 8)) crossedAtDoor = false;
        last = now;
    }
    EXPECT_TRUE(a->reachedDestination());
    EXPECT_TRUE(a->reachedEndOfPath());
    EXPECT_TRUE(crossedAtDoor);
    EXPECT_NEAR(a->transform().position().y, 0.0f, 0.02f);  // on the floor, not a voxel above it
    EXPECT_LE(a->remainingDistance(), a->endReachedDistance);
    // The loop ends on the first frame that reports arrival, so the agent has to be at rest by
    // then.
    EXPECT_LT(glm::length(a->velocity()), 1e-3f);
    // Facing the way it last walked (about -x, toward the end point).
    EXPECT_NEAR(std::fabs(std::remainder(a->transform().eulerAngles().y - 270.0f, 360.0f)), 0, 60);
}

TEST(NavAgents, UnreachableDestinationEndsThePathShortOfIt) {
    Plan p;
    NavAgent* a = p.Agent({0, 0, -3});
    a->SetDestination({-8, 0, -8});  // inside the closed room
    // Waits for the end of the path, since the destination itself is never reached and would use
    // up the whole 15 seconds.
    for (int i = 0; i < 60 * 15 && !a->reachedEndOfPath(); ++i) p.Frames(1);
    EXPECT_TRUE(a->reachedEndOfPath());
    EXPECT_FALSE(a->reachedDestination());
    EXPECT_FALSE(a->pathPending());
    // The walls' outer faces are at -5.85, so anywhere outside the room is at least 2.15 m from
    // its centre.
    EXPECT_GT(glm::distance(a->transform().position(), Vector3(-8, 0, -8)), 1.5f);
}

TEST(NavAgents, HeldAgentStaysAndATeleportedOneStartsAgainFromThere) {
    Plan p;
    NavAgent* a = p.Agent({-4, 0, 5});
    a->canMove = false;
    a->SetDestination({4, 0, 5});
    p.Seconds(1);
    EXPECT_FALSE(a->pathPending());
    EXPECT_TRUE(a->hasPath());  // worked out while held
    EXPECT_NEAR(a->transform().position().x, -4, 1e-3f);
    a->canMove = true;
    p.Seconds(1);
    // At 2 m/s a second covers at most 2 m, to x = -2; the bound leaves half a metre for getting
    // up to speed.
    EXPECT_GT(a->transform().position().x, -2.5f);
    a->transform().SetPosition({2, 0, 8});
    // Three frames allow about 0.1 m of walking, so a z still near 8 shows that the agent was not
    // pulled back to its old line at z = 5. The destination is not set again: the earlier one
    // still holds.
    p.Frames(3);
    EXPECT_NEAR(a->transform().position().z, 8, 0.2f);
    for (int i = 0; i < 60 * 10 && !a->reachedDestination(); ++i) p.Frames(1);
    EXPECT_TRUE(a->reachedDestination());
}

TEST(NavAgents, PassEachOtherWithoutOverlapping) {
    Plan p;
    NavAgent* a = p.Agent({-5, 0, 5});
    NavAgent* b = p.Agent({5, 0, 5.05f});
    a->SetDestination({5, 0, 5});
    b->SetDestination({-5, 0, 5});
    float closest = 100;
    // Runs the full 12 seconds rather than stopping at arrival, so the closest distance also
    // covers the time they stand at their ends.
    for (int i = 0; i < 60 * 12; ++i) {
        p.Frames(1);
        closest = std::min(closest, glm::distance(a->transform().position(), b->transform().position()));
    }
    EXPECT_TRUE(a->reachedDestination());
    EXPECT_TRUE(b->reachedDestination());
    EXPECT_GT(closest, (a->radius + b->radius) * 0.8f);
}

// Two walkers on the open side of the wall: only those who would meet are stepped by the
// crowd (and avoid each other); the others walk their paths alone, all the way to the end.
struct TwoWalkers {
    // Becomes part of the test's name, so it must be unique and made of letters and digits.
    const char* name;
    Vector3 aFrom, aTo, bFrom, bTo;
    bool meet;
};

class WhoTheCrowdSteps : public testing::TestWithParam<TwoWalkers> {};

TEST_P(WhoTheCrowdSteps, OnlyThoseWhoWouldMeet) {
    const TwoWalkers& c = GetParam();
    Plan p;
    NavAgent* a = p.Agent(c.aFrom);
    NavAgent* b = p.Agent(c.bFrom);
    a->SetDestination(c.aTo);
    b->SetDestination(c.bTo);
    p.Frames(3);
    ASSERT_TRUE(a->hasPath() && b->hasPath());
    // The highest count over all frames, because a pair may be stepped by the crowd for just part
    // of its walk.
    int most = 0;
    float closest = 100;
    for (int i = 0; i < 60 * 12; ++i) {
        p.Frames(1);
        most = std::max(most, p.nav.crowdStepped());
        closest = std::min(closest, glm::distance(a->transform().position(), b->transform().position()));
    }
    // For a pair that should not meet, this asks that the two were not both stepped in the same
    // frame.
    EXPECT_EQ(most == 2, c.meet) << "most stepped at once: " << most;
    EXPECT_TRUE(a->reachedDestination());
    EXPECT_TRUE(b->reachedDestination());
    EXPECT_GT(closest, (a->radius + b->radius) * 0.8f);
}

// The pairs that do not meet keep 2.5 m or more between them at equal speed. In Crossing, the
// paths meet at (0, 5) after 5 m for one and 4.5 m for the other, so without avoidance they would
// pass about 0.35 m apart.
INSTANTIATE_TEST_SUITE_P(NavAgents, WhoTheCrowdSteps,
                         testing::Values(TwoWalkers{"FarApart", {-8, 0, 3}, {-8, 0, 9}, {4, 0, 3}, {4, 0, 9}, false},
                                         TwoWalkers{"SideBySideTheSameWay", {-6, 0, 3}, {4, 0, 3}, {-6, 0, 5.5f}, {4, 0, 5.5f}, false},
                                         TwoWalkers{"OneBehindTheOther", {-8, 0, 5}, {2, 0, 5}, {-5, 0, 5}, {5, 0, 5}, false},
                                         TwoWalkers{"HeadOn", {-5, 0, 5}, {5, 0, 5}, {5, 0, 5.05f}, {-5, 0, 5}, true},
                                         TwoWalkers{"Crossing", {-5, 0, 5}, {5, 0, 5}, {0, 0, 9.5f}, {0, 0, 1}, true}),
                         [](const testing::TestParamInfo<TwoWalkers>& i) { return std::string(i.param.name); });

TEST(NavAgents, ACrowdLargerThanPlannedKeepsEveryonesWay) {
    Plan p;
    std::vector<NavAgent*> agents;
    auto add = [&](int i) {
        // Rows of 20, 1.2 m apart: agent 25 starts at x -4.5, z 2.7. The 90 agents fill four and a
        // half rows, up to z 6.3.
        NavAgent* a = p.Agent({-9 + 0.9f * (i % 20), 0, 1.5f + 1.2f * (i / 20)});
        // Agents of the same column share a destination, so the test checks their paths and
        // progress, not that each arrives.
        a->SetDestination({-9 + 0.9f * (i % 20), 0, 9});
        agents.push_back(a);
    };
    for (int i = 0; i < 30; ++i) add(i);
    p.Seconds(0.5);
    for (int i = 30; i < 90; ++i) add(i);  // more than the crowd was made for
    p.Seconds(0.5);
    for (NavAgent* a : agents) {
        EXPECT_TRUE(a->onNavMesh());
        EXPECT_TRUE(a->hasPath() && !a->pathPending());
        EXPECT_FALSE(std::isinf(a->remainingDistance()));
    }
    // The first agent has 7.5 m to go, nearly 4 seconds at full speed, so it cannot have arrived
    // by the end of the next second.
    Vector3 first = agents.front()->transform().position();
    p.Seconds(1);
    EXPECT_GT(glm::distance(agents.front()->transform().position(), first), 0.5f);  // still walking
}

TEST(NavAgents, RescanSendsWalkingAgentsAroundTheNewObstacle) {
    Plan p;
    NavAgent* a = p.Agent({-6, 0, 5});
    a->SetDestination({6, 0, 5});
    p.Seconds(1);
    // Spans z from 2 to 10, the floor's north edge, which leaves the gap between the wall and z =
    // 2. After one second the agent is at x -4 at the furthest, still short of the block.
    p.Obstacle("Block", {0, 1, 6}, {1, 2, 8});  // across the agent's line, open to the south
    p.nav.Rescan();
    EXPECT_TRUE(a->pathPending());
    float maxZ = 0;
    for (int i = 0; i < 60 * 15 && !a->reachedDestination(); ++i) {
        p.Frames(1);
        Vector3 pos = a->transform().position();
        // Looks at the strip the block fills, x from -0.5 to 0.5. At about 0.033 m a step, an
        // agent crossing it is seen there on many frames, and reaching x = 6 means crossing it.
        if (std::fabs(pos.x) < 0.5f) {
            maxZ = std::max(maxZ, pos.z);
        }
    }
    EXPECT_TRUE(a->reachedDestination());
    EXPECT_LT(maxZ, 2.0f);  // passed south of the block
}

}  // namespace
}  // namespace Tillwick::Engine
