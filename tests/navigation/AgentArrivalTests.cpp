// What an agent's flags promise while it walks an open floor: its heading when rotation
// updates are off or others turn it, where it stops, and that a destination on another level is never reached.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/navigation/NavComponents.h"
#include "platform/navigation/NavigationSystem.h"
#include "platform/runtime/GameObject.h"
#include "tests/support/TestGame.h"

namespace Tillwick::Engine {
namespace {

// An open 20 x 20 floor with a 4 x 4 deck 3 m above its corner x, z in [4, 8], no stairs.
struct OpenFloor : Testing::HeadlessRuntime {
    NavigationSystem nav{runtime};

    OpenFloor() {
        GameObject* floor = runtime.CreateObject("Floor");
        floor->transform.SetPosition({0, -0.5f, 0});
        floor->AddComponent<NavSurface>(Vector3(20, 1, 20));
        GameObject* deck = runtime.CreateObject("Deck");
        deck->transform.SetPosition({6, 2.9f, 6});
        deck->AddComponent<NavSurface>(Vector3(4, 0.2f, 4));
    }

    NavAgent* Agent(const Vector3& at) {
        GameObject* o = runtime.CreateObject("Agent");
        o->transform.SetPosition(at);
        auto* a = o->AddComponent<NavAgent>();
        a->maxSpeed = 2;
        return a;
    }

    // Frames until the agent reports the end of its path (at most `seconds`).
    bool WalkToEnd(NavAgent* a, double seconds = 20) {
        for (int i = 0; i < seconds * 60; ++i) {
            Frames(1);
            if (a->reachedEndOfPath()) return true;
        }
        return false;
    }
};

float FlatDistance(const Vector3& a, const Vector3& b) { return glm::length(Vector2(a.x - b.x, a.z - b.z)); }

TEST(NavAgentFlags, WithRotationUpdatesOffTheHeadingStaysWhileItWalks) {
    OpenFloor f;
    NavAgent* a = f.Agent({-6, 0, -6});
    a->updateRotation = false;
    const Quaternion heading = EulerDegrees({0, 30, 0});
    a->transform().SetRotation(heading);
    a->SetDestination({6, 0, -6});  // along +x: a turning agent would face 90 degrees
    f.Frames(60);
    ASSERT_GT(a->transform().position().x, -5) << "it walks";
    EXPECT_NEAR(std::abs(glm::dot(a->transform().rotation(), heading)), 1.0f, 1e-5f);
    ASSERT_TRUE(f.WalkToEnd(a));
    EXPECT_NEAR(std::abs(glm::dot(a->transform().rotation(), heading)), 1.0f, 1e-5f);
}

TEST(NavAgentFlags, TurnedByOtherCodeWhileWalkingItTurnsBackToItsWay) {
    OpenFloor f;
    NavAgent* a = f.Agent({-6, 0, -6});
    a->SetDestination({6, 0, -6});  // along +x: facing 90 degrees
    f.Frames(60);
    auto heading = [&] { return std::remainder(a->transform().eulerAngles().y, 360.0f); };
    ASSERT_NEAR(heading(), 90, 0.5f);
    a->transform().SetRotation(EulerDegrees({0, 0, 0}));
    f.Frames(1);
    EXPECT_NEAR(heading(), a->rotationSpeed / 60, 0.5f) << "one frame's turn from where it was put";
    f.Frames(60);
    EXPECT_NEAR(heading(), 90, 0.5f);
}

class StopsAtItsArrivalDistance : public ::testing::TestWithParam<float> {};

TEST_P(StopsAtItsArrivalDistance, WithAboutThatMuchLeft) {
    const float arrival = GetParam();
    OpenFloor f;
    NavAgent* a = f.Agent({-6, 0, -6});
    a->endReachedDistance = arrival;
    const Vector3 target{4, 0, -6};
    a->SetDestination(target);
    ASSERT_TRUE(f.WalkToEnd(a));
    const float step = a->maxSpeed / 60.0f;
    EXPECT_NEAR(a->remainingDistance(), arrival, step + 0.02f);
    EXPECT_NEAR(FlatDistance(a->transform().position(), target), arrival, step + 0.02f);
    EXPECT_TRUE(a->reachedDestination());
    const Vector3 stopped = a->transform().position();
    f.Frames(60);
    EXPECT_LT(glm::distance(a->transform().position(), stopped), 1e-3f) << "it holds where it stopped";
}

INSTANTIATE_TEST_SUITE_P(NavAgentFlags, StopsAtItsArrivalDistance, ::testing::Values(0.3f, 1.0f, 2.5f),
                         [](const auto& info) { return "Within" + std::to_string(std::lround(info.param * 100)) + "cm"; });

TEST(NavAgentFlags, ADestinationOnAnotherLevelIsNeverReached) {
    OpenFloor f;
    NavAgent* a = f.Agent({-6, 0, 6});
    const Vector3 onDeck{6, 3, 6};
    a->SetDestination(onDeck);
    bool everReached = false;
    for (int i = 0; i < 60 * 15; ++i) {
        f.Frames(1);
        everReached |= a->reachedDestination();
    }
    EXPECT_FALSE(everReached);
    // It went as far as it could: under the deck, on the floor.
    EXPECT_TRUE(a->reachedEndOfPath());
    EXPECT_NEAR(a->transform().position().y, 0, 0.05f);
    EXPECT_LT(FlatDistance(a->transform().position(), onDeck), 2.0f);
}

}  // namespace
}  // namespace Tillwick::Engine
