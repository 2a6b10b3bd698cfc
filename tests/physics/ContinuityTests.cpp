// Small fast bodies against thin walls, and a carried box pushed into a wall: what the
// world reports when things move further in a step than they are thick.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "tests/support/TestGame.h"

namespace Tillwick::Engine {
namespace {

struct ContactCount : Component {
    int enters = 0, exits = 0, stays = 0;
    void OnCollisionEnter(const Collision&) override { ++enters; }
    void OnCollisionStay(const Collision&) override { ++stays; }
    void OnCollisionExit(const Collision&) override { ++exits; }
};

struct Range : Testing::HeadlessRuntime {
    PhysicsWorld physics{runtime};
    GameObject* wall;
    Range() {
        physics.SetGravity({0, 0, 0});
        wall = runtime.CreateObject("Wall");
        wall->transform.SetPosition({0, 1.5f, 3});
        wall->AddComponent<BoxCollider>(Vector3(8, 3, 0.3f));
    }
};

class FastBox : public ::testing::TestWithParam<float> {};

// Twenty throws straight at the wall, a little apart, at the given speed.
TEST_P(FastBox, DoesNotPassThroughAThinWall) {
    Range r;
    int through = 0;
    for (int i = 0; i < 20; ++i) {
        GameObject* box = r.runtime.CreateObject("Box");
        box->transform.SetPosition({-3.0f + 0.3f * static_cast<float>(i), 1.5f, 0.37f * static_cast<float>(i % 5) * 0.1f});
        box->AddComponent<BoxCollider>(Vector3(0.3f));
        auto* body = box->AddComponent<Rigidbody>(1.0f);
        body->SetVelocity({0, 0, GetParam()});
        r.Frames(30);
        through += box->transform.position().z > 3.0f;
        r.runtime.Destroy(box);
        r.Frames(1);
    }
    EXPECT_EQ(through, 0);
}

INSTANTIATE_TEST_SUITE_P(Continuity, FastBox, ::testing::Values(30.0f, 40.0f, 80.0f),
                         [](const auto& info) { return "At" + std::to_string(static_cast<int>(info.param)) + "MetresASecond"; });

// A fast box flies through a trigger volume on its way instead of being stopped by it, and
// the sweep that stops it at the wall leaves it no speed into the wall.
TEST(Continuity, AFastBoxFliesThroughATriggerAndStopsAtTheWallWithNoSpeedIntoIt) {
    Range r;
    GameObject* zone = r.runtime.CreateObject("Zone");
    zone->transform.SetPosition({0, 1.5f, 1.5f});
    zone->AddComponent<BoxCollider>(Vector3(8, 3, 0.2f))->SetTrigger(true);
    GameObject* box = r.runtime.CreateObject("Box");
    box->transform.SetPosition({0, 1.5f, 0});
    box->AddComponent<BoxCollider>(Vector3(0.3f));
    auto* body = box->AddComponent<Rigidbody>(1.0f);
    body->SetVelocity({0, 0, 40});
    bool stopped = false;
    for (int i = 0; i < 12 && !stopped; ++i) {
        const float before = box->transform.position().z;
        r.Frames(1);
        const float moved = box->transform.position().z - before;
        if (moved < 0.5f) {  // a free frame at 40 m/s is two thirds of a metre
            stopped = true;
            EXPECT_GT(box->transform.position().z, 1.6f) << "stopped at the trigger, frame " << i;
            EXPECT_LT(body->velocity().z, 1.0f) << "still flying into the wall, frame " << i;
        }
    }
    EXPECT_TRUE(stopped);
    EXPECT_LT(box->transform.position().z, 3.0f);
}

// A box carried in front of the player (a frozen body under a moving holder) pushed into a
// wall and held there, then pulled back: one contact, not a flicker.
// The box is pressed against the wall's face and trembles there by a couple of centimetres.
TEST(Continuity, SustainedPushIntoAWallIsOneContact) {
    Range r;
    GameObject* holder = r.runtime.CreateObject("Holder");
    holder->transform.SetPosition({0, 1.5f, 1.5f});
    GameObject* box = r.runtime.CreateObject("Box", holder);
    box->AddComponent<BoxCollider>(Vector3(0.5f, 0.4f, 0.5f));
    auto* body = box->AddComponent<Rigidbody>(2.0f);
    body->SetConstraints(RigidbodyConstraints::FreezeAll);
    auto* count = box->AddComponent<ContactCount>();
    r.Frames(5);
    // Walk up to the wall and keep pressing.
    for (int i = 0; i < 180; ++i) {
        float z = std::min(1.5f + 0.02f * static_cast<float>(i), 2.6f);  // its face on the wall's
        float sway = 0.02f * std::sin(static_cast<float>(i) * 0.3f);
        holder->transform.SetPosition({0, 1.5f, z + sway});
        r.Frames(1);
    }
    EXPECT_EQ(count->enters, 1);
    EXPECT_EQ(count->exits, 0);
    holder->transform.SetPosition({0, 1.5f, 1.0f});
    r.Frames(3);
    EXPECT_EQ(count->exits, 1);
}

// A box that comes to rest on the floor keeps its contact without a word each step, and
// speaks again once woken.
TEST(Continuity, RestingBodyKeepsItsContactSilently) {
    Testing::HeadlessRuntime h;
    PhysicsWorld physics{h.runtime};
    GameObject* floor = h.runtime.CreateObject("Floor");
    floor->transform.SetPosition({0, -0.5f, 0});
    floor->AddComponent<BoxCollider>(Vector3(10, 1, 10));
    GameObject* box = h.runtime.CreateObject("Box");
    box->transform.SetPosition({0, 0.3f, 0});
    box->AddComponent<BoxCollider>(Vector3(0.5f));
    auto* body = box->AddComponent<Rigidbody>(1.0f);
    auto* count = box->AddComponent<ContactCount>();
    h.Seconds(4);
    ASSERT_TRUE(body->IsSleeping());
    int stays = count->stays;
    h.Seconds(1);
    EXPECT_EQ(count->stays, stays);
    EXPECT_EQ(count->enters, 1);
    EXPECT_EQ(count->exits, 0);
    body->AddForce({0.5f, 0, 0}, ForceMode::Impulse);
    h.Frames(3);
    EXPECT_GT(count->stays, stays);
    EXPECT_EQ(count->enters, 1) << "still the same contact";
}

}  // namespace
}  // namespace Tillwick::Engine
