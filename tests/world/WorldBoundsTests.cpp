// Nothing leaves the world: thrown boxes stay in the open hall and on the street, the
// player cannot walk off the street, and whatever falls below the world comes back.
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "core/StoreLayers.h"
#include "platform/physics/CharacterController.h"
#include "platform/physics/Collider.h"
#include "platform/physics/FirstPersonController.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "platform/runtime/GameObject.h"
#include "platform/storage/Log.h"
#include "scene/world/StoreWorld.h"
#include "tests/support/TestGame.h"
#include "tests/world/StoreFixture.h"

namespace Tillwick::Quillfen {
namespace {

using Engine::GameObject;
using Engine::Vector2;
using Engine::Vector3;

// Puts boxes and a player into a loaded store scene, runs physics frames and checks where they end
// up. Throw builds a box with a collider and a body and sets it moving; Seconds or Frames then
// advances time, and Reachable judges the resting place against the scene's floor rectangles and
// its open sections. Each test makes its own Store, so a section opened or a box thrown in one
// does not show in another.
struct Store : Testing::StoreFixture {
    // Somewhere a player can reach: the street, the forecourt or an open section.
    bool Reachable(const Vector3& p) const {
        // The rectangles below are tested in x and z only, so height must be ruled out first: a
        // box that had sunk through the floor would still lie over a floor rectangle.
        if (p.y < -0.5f) return false;
        Vector2 at(p.x, p.z);
        for (const SceneRect& f : world->data().floors)
            if (f.Contains(at)) return true;
        // Past expansion 0, a section with walls counts as open once its first wall is inactive;
        // the other walls are not looked at.
        for (const StoreWorld::Section& s : world->sections)
            if (s.floor->activeInHierarchy() && (s.expansion == 0 || s.walls.empty() || !s.walls.front()->activeSelf())) {
                // The live section and its rectangle are joined by name. A section without a match
                // adds no reachable ground.
                const SceneSection* sec = nullptr;
                for (auto& d : world->data().sections)
                    if (d.area.name == s.name) sec = &d;
                if (sec && sec->area.Contains(at)) return true;
            }
        return false;
    }

    Engine::Rigidbody* Throw(const Vector3& from, const Vector3& velocity) {
        GameObject* box = runtime.CreateObject("Thrown Box");
        box->transform.SetPosition(from);
        box->AddComponent<Engine::BoxCollider>(Vector3(0.5f, 0.4f, 0.5f));
        auto* body = box->AddComponent<Engine::Rigidbody>(2.0f);
        body->SetVelocity(velocity);
        return body;
    }
};

// A throw from somewhere in the open hall: the view anywhere around and from 30 degrees
// down to 30 up, the box leaving 45 degrees above the view.
Vector3 ThrowDirection(std::mt19937& rng) {
    std::uniform_real_distribution<float> yaw(0, 6.2831853f), pitch(-0.5236f, 0.5236f);
    // Adding 45 degrees to a pitch of -30 to 30 gives 15 to 75 degrees, so each throw starts
    // upward. The returned vector has length 1, which lets the caller scale it by a speed.
    float y = yaw(rng), p = pitch(rng) + 0.7854f;
    return {std::sin(y) * std::cos(p), std::sin(p), std::cos(y) * std::cos(p)};
}

struct ThrowCase {
    // Becomes the last part of the test's name, so it must be unique and hold only letters, digits
    // and underscores.
    const char* name;
    float minSpeed, maxSpeed;
};

class SeededThrows : public ::testing::TestWithParam<ThrowCase> {};

TEST_P(SeededThrows, AllLandWhereThePlayerCanReach) {
    Store s;
    std::mt19937 rng(2026);
    std::uniform_real_distribution<float> x(-5.3f, 5.3f), z(6.8f, 19.3f), speed(GetParam().minSpeed, GetParam().maxSpeed);
    std::vector<Engine::Rigidbody*> boxes;
    // All forty boxes are in the air before time advances, so they share the same eight seconds of
    // simulation.
    for (int i = 0; i < 40; ++i) boxes.push_back(s.Throw({x(rng), 1.5f, z(rng)}, ThrowDirection(rng) * speed(rng)));
    s.Seconds(8);
    for (Engine::Rigidbody* b : boxes) {
        Vector3 p = b->transform().position();
        EXPECT_TRUE(s.Reachable(p)) << "box at " << p.x << ", " << p.y << ", " << p.z;
    }
}

INSTANTIATE_TEST_SUITE_P(WorldBounds, SeededThrows,
                         ::testing::Values(ThrowCase{"TheHandsThrowAtTenMetresASecond", 10, 10},
                                           ThrowCase{"AnySpeedUpToTwentyFive", 0, 25}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(WorldBounds, BoxBelowTheWorldComesBackAtADeliveryPointAndIsLogged) {
    Store s;
    Engine::Rigidbody* box = s.Throw({0, 1, 10}, {0, 0, 0});
    s.Seconds(1);
    box->transform().SetPosition({0, -30, 10});
    box->SetVelocity({0, -50, 0});
    // Two frames are all the world gets to bring the box back. Height is only checked to be above
    // 0, while x and z must match the delivery point.
    s.Frames(2);
    Vector3 drop = s.world->Find("Delivery Spawn Point 0")->transform.position();
    EXPECT_NEAR(box->transform().position().x, drop.x, 0.3f);
    EXPECT_NEAR(box->transform().position().z, drop.z, 0.3f);
    EXPECT_GT(box->transform().position().y, 0);
    EXPECT_TRUE(s.platform.log->Contains("Thrown Box fell out of the world"));
    s.Seconds(3);
    EXPECT_TRUE(s.Reachable(box->transform().position()));
}

TEST(WorldBounds, PlayerCannotWalkOffTheStreetAndComesBackFromBelow) {
    Store s;
    GameObject* player = s.world->SpawnPlayer();
    auto* fps = player->GetComponent<Engine::FirstPersonController>();
    ASSERT_NE(fps, nullptr);
    // Out on the sidewalk, walking south off its edge for ten seconds.
    player->transform.SetPositionAndRotation({-20, 0, -3}, Engine::EulerDegrees({0, 180, 0}));
    s.Frames(2);
    for (int i = 0; i < 600; ++i) {
        // With the yaw at 180 degrees, forward input walks toward negative z. Ten seconds are 600
        // frames, and the input is set again before each one.
        fps->SetMoveInput({0, 1});
        s.Frames(1);
    }
    EXPECT_GT(player->transform.position().z, -6.0f) << "stopped at the sidewalk's edge";
    EXPECT_GT(player->transform.position().y, -0.5f);
    player->transform.SetPosition({-20, -40, -3});
    s.Frames(2);
    Vector3 start = s.world->Find("Player Start")->transform.position();
    EXPECT_NEAR(glm::distance(player->transform.position(), start), 0, 0.3f);
    EXPECT_TRUE(s.platform.log->Contains("the player fell out of the world"));
}

TEST(WorldBounds, OpeningASectionTakesItsBarriersDownWithItsWalls) {
    Store s;
    Engine::RaycastHit hit;
    // Just above a wall of the first expansion, across it.
    const Engine::LayerMask bounds = Engine::Layers::Mask(StoreLayers::Bounds);
    // The mask admits the Bounds layer alone, so a hit is a barrier and not the visible wall. The
    // ray spans x 4 to 8, and no frame runs between opening the section and the second cast.
    EXPECT_TRUE(s.world->physics().Raycast({4, 5, 10}, {1, 0, 0}, 4, bounds, hit));
    s.world->OpenSections(1);
    EXPECT_FALSE(s.world->physics().Raycast({4, 5, 10}, {1, 0, 0}, 4, bounds, hit));
}

}  // namespace
}  // namespace Tillwick::Quillfen
