// The character motor against a world of planes, and the first-person body in the
// physics world.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "platform/physics/CharacterController.h"
#include "platform/physics/CharacterMotor.h"
#include "platform/physics/Collider.h"
#include "platform/physics/FirstPersonController.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "platform/runtime/GameObject.h"
#include "tests/support/TestGame.h"

namespace Tillwick::Engine {
namespace {

// Solid half-spaces: a point p is free when dot(n, p) >= d for every plane.
class PlaneWorld : public ICharacterSweeper {
public:
    struct Plane {
        Vector3 n;
        float d;
    };
    std::vector<Plane> planes;
    bool Sweep(const Vector3& from, const Vector3& to, CharacterSweepHit& hit) const override {
        bool found = false;
        for (const Plane& p : planes) {
            float a = glm::dot(p.n, from) - p.d, b = glm::dot(p.n, to) - p.d;
            if (b >= 0 || a < -1e-6f || a - b < 1e-9f) continue;
            float f = std::max(0.0f, a / (a - b));
            if (!found || f < hit.fraction) {
                hit.fraction = f;
                hit.normal = p.n;
                hit.point = from + (to - from) * f;
                found = true;
            }
        }
        return found;
    }
};

TEST(CharacterMotor, Moves) {
    const Vector3 floorUp{0, 1, 0};
    const Vector3 wallX{-1, 0, 0};  // free where x <= 5
    const Vector3 wallZ{0, 0, -1};  // free where z <= 5
    const Vector3 steep = glm::normalize(Vector3(-1, 0.6f, 0));  // through the origin, free on its -x side
    const Vector3 steepOther = glm::normalize(Vector3(1, 0.6f, 0));
    struct Case {
        const char* name;
        std::vector<PlaneWorld::Plane> planes;
        Vector3 start, motion, end;
        unsigned flags;
    };
    const float skin = CharacterMotorSettings{}.skinWidth;
    const Case cases[] = {
        {"open ground", {{floorUp, 0}}, {0, 0.1f, 0}, {3, 0, 4}, {3, 0.1f, 4}, CollisionFlags::None},
        {"lands on the floor", {{floorUp, 0}}, {0, 0.5f, 0}, {0, -1, 0}, {0, skin, 0}, CollisionFlags::Below},
        {"slides along a wall", {{wallX, -5}}, {0, 0, 0}, {10, 0, 10}, {5 - skin * 1.41f, 0, 10}, CollisionFlags::Sides},
        {"stops in a corner", {{wallX, -5}, {wallZ, -5}}, {0, 0, 0}, {10, 0, 10}, {5, 0, 5}, CollisionFlags::Sides},
        {"a steep bank does not lift it", {{glm::normalize(Vector3(-1, 0.3f, 0)), -5}}, {0, 0, 0}, {10, 0, 0}, {5.2f, 0, 0},
         CollisionFlags::Sides},
        // Resting on the edge of a surface too steep to stand on, it falls off it to the floor.
        {"slides down off a steep edge", {{floorUp, 0}, {steep, steep.y * 0.3f}}, {0, 0.3f, 0}, {0, -1, 0}, {-0.44f, skin, 0},
         CollisionFlags::Sides | CollisionFlags::Below},
        // In the crease between two steep faces, held by both: it stands there.
        {"stands wedged in a steep crease", {{steep, steep.y * 0.3f}, {steepOther, steep.y * 0.3f}}, {0, 0.3f, 0}, {0, -1, 0}, {0, 0.3f, 0},
         CollisionFlags::Sides | CollisionFlags::Below},
    };
    for (const Case& c : cases) {
        PlaneWorld world;
        world.planes = c.planes;
        CharacterMoveResult r = SlideMove(c.start, c.motion, world);
        EXPECT_NEAR(r.position.x, c.end.x, 0.05f) << c.name;
        EXPECT_NEAR(r.position.y, c.end.y, 0.01f) << c.name;
        EXPECT_NEAR(r.position.z, c.end.z, 0.05f) << c.name;
        EXPECT_EQ(r.flags, c.flags) << c.name;
        EXPECT_EQ(r.hits.empty(), c.flags == CollisionFlags::None) << c.name;
    }
}

// Floor, a wall at x = 4 and a loose box ahead along -x.
struct PlayerScene : Testing::HeadlessRuntime {
    PhysicsWorld physics{runtime};
    GameObject* player;
    FirstPersonController* fps;
    CharacterController* body;
    GameObject* box;

    PlayerScene() {
        GameObject* floor = runtime.CreateObject("Floor");
        floor->transform.SetPosition({0, -0.5f, 0});
        floor->AddComponent<BoxCollider>(Vector3(40, 1, 40));
        GameObject* wall = runtime.CreateObject("Wall");
        wall->SetLayer(16);
        wall->transform.SetPosition({4.15f, 1.5f, 0});
        wall->AddComponent<BoxCollider>(Vector3(0.3f, 3, 10));
        box = runtime.CreateObject("Box");
        box->transform.SetPosition({-2, 0.25f, 0});
        box->AddComponent<BoxCollider>(Vector3(0.5f));
        box->AddComponent<Rigidbody>();
        player = runtime.CreateObject("Player");
        player->SetLayer(8);
        player->transform.SetPosition({0, 0.5f, 0});
        body = player->AddComponent<CharacterController>();
        fps = player->AddComponent<FirstPersonController>();
    }
};

// Hears what the capsule runs into.
class HitLog : public Component, public ControllerHitListener {
public:
    std::vector<ControllerColliderHit> hits;
    void OnControllerColliderHit(const ControllerColliderHit& h) override { hits.push_back(h); }
};

TEST(FirstPerson, FallsToTheFloorAndStopsAtAWall) {
    PlayerScene s;
    s.Seconds(1);
    EXPECT_TRUE(s.fps->isGrounded());
    EXPECT_NEAR(s.player->transform.position().y, 0.0f, 0.03f);
    s.fps->AddLookInput({90, 0});  // face +x, toward the wall
    s.fps->SetMoveInput({0, 1});
    s.Seconds(2);
    EXPECT_NEAR(s.player->transform.position().x, 4.0f - 0.3f, 0.05f);  // wall face minus radius
    EXPECT_NEAR(s.player->transform.position().z, 0.0f, 1e-3f);
    EXPECT_TRUE(s.body->collisionFlags() & CollisionFlags::Sides);
}

// The capsule's sweep asks the layer matrix: a wall on a layer set not to collide with the
// player's is walked through.
TEST(FirstPerson, WalksThroughAWallWhoseLayerDoesNotCollideWithItsOwn) {
    for (bool collide : {true, false}) {
        SCOPED_TRACE(collide ? "layers collide" : "layers do not collide");
        PlayerScene s;
        s.physics.SetLayerCollision(8, 16, collide);
        s.Seconds(1);
        s.fps->AddLookInput({90, 0});
        s.fps->SetMoveInput({0, 1});
        s.Seconds(3);
        const float x = s.player->transform.position().x;
        if (collide)
            EXPECT_NEAR(x, 4.0f - 0.3f, 0.05f);
        else
            EXPECT_GT(x, 4.3f + 0.3f) << "past the wall's far face";
    }
}

// The player standing still sweeps the same capsule every frame, answered from memory; a
// change of the layer matrix or a wall set down in its way is seen at once.
TEST(FirstPerson, StandingStillThenSeesTheWorldChange) {
    struct Case {
        const char* change;
        std::function<void(PlayerScene&)> apply;
        float expectX;
    };
    const Case cases[] = {
        {"nothing", [](PlayerScene&) {}, 3.7f},
        {"the wall's layer let through", [](PlayerScene& s) { s.physics.SetLayerCollision(8, 16, false); }, 5.0f},
        {"a wall set down in the way", [](PlayerScene& s) {
             GameObject* wall = s.runtime.CreateObject("Near wall");
             wall->transform.SetPosition({1.15f, 1.5f, 0});
             wall->AddComponent<BoxCollider>(Vector3(0.3f, 3, 10));
         }, 0.7f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.change);
        PlayerScene s;
        s.fps->AddLookInput({90, 0});
        s.Seconds(1);  // standing on the floor, facing the wall
        const Vector3 stood = s.player->transform.position();
        s.Seconds(0.5);
        EXPECT_EQ(s.player->transform.position(), stood) << "nothing moves a player standing still";
        c.apply(s);
        s.fps->SetMoveInput({0, 1});
        s.Seconds(3);
        if (c.expectX > 4.3f)
            EXPECT_GT(s.player->transform.position().x, 4.6f) << "past the wall's far face";
        else
            EXPECT_NEAR(s.player->transform.position().x, c.expectX, 0.05f);
    }
}

TEST(FirstPerson, JumpsToItsJumpHeight) {
    PlayerScene s;
    s.Seconds(1);
    s.fps->Jump();
    float top = 0;
    for (int i = 0; i < 60; ++i) {
        s.Frames(1);
        top = std::max(top, s.player->transform.position().y);
    }
    EXPECT_NEAR(top, s.fps->JumpHeight, 0.1f);
    EXPECT_TRUE(s.fps->isGrounded());
}

TEST(FirstPerson, LooksWithYawAndPitchWithinLimits) {
    PlayerScene s;
    s.Frames(1);
    s.fps->AddLookInput({45, 30});
    s.Frames(1);
    EXPECT_NEAR(s.player->transform.eulerAngles().y, 45.0f, 1e-3f);
    EXPECT_NEAR(s.fps->cameraRoot->localEulerAngles().x, 30.0f, 1e-3f);
    s.fps->RotationSpeed = 2;
    s.fps->AddLookInput({0, 100});
    s.Frames(1);
    EXPECT_FLOAT_EQ(s.fps->lookPitch(), s.fps->BottomClamp);
    s.fps->SetLookPitch(-20);
    EXPECT_NEAR(s.fps->cameraRoot->localEulerAngles().x, 340.0f, 1e-3f);
    // Walking goes where the body faces.
    Vector3 start = s.player->transform.position();
    s.fps->SetMoveInput({0, 1});
    s.Seconds(0.5);
    Vector3 d = s.player->transform.position() - start;
    EXPECT_NEAR(glm::degrees(std::atan2(d.x, d.z)), 45.0f, 1.0f);
    EXPECT_NEAR(glm::length(Vector2(d.x, d.z)), s.fps->MoveSpeed * 0.5f, 0.1f);
}

TEST(FirstPerson, FrozenControllerNeitherWalksNorLooks) {
    PlayerScene s;
    s.Seconds(1);
    s.fps->canMove = false;
    Vector3 start = s.player->transform.position();
    s.fps->SetMoveInput({1, 1});
    s.fps->AddLookInput({30, 30});
    s.Seconds(1);
    EXPECT_EQ(s.player->transform.position(), start);
    EXPECT_FLOAT_EQ(s.fps->yaw(), 0.0f);
    EXPECT_FLOAT_EQ(s.fps->lookPitch(), 0.0f);
    s.fps->canMove = true;  // the look given while frozen is not saved up
    s.Frames(1);
    EXPECT_FLOAT_EQ(s.fps->yaw(), 0.0f);
}

TEST(FirstPerson, RunningIntoALooseBoxIsReported) {
    PlayerScene s;
    auto* log = s.player->AddComponent<HitLog>();
    s.Seconds(1);
    log->hits.clear();
    s.fps->AddLookInput({-90, 0});  // face -x, toward the box
    s.fps->SetMoveInput({0, 1});
    s.Seconds(1);
    const ControllerColliderHit* boxHit = nullptr;
    for (auto& h : log->hits)
        if (h.gameObject == s.box) boxHit = &h;
    ASSERT_NE(boxHit, nullptr);
    EXPECT_EQ(boxHit->rigidbody, s.box->GetComponent<Rigidbody>());
    EXPECT_NEAR(boxHit->moveDirection.x, -1.0f, 0.05f);
    EXPECT_NEAR(boxHit->normal.x, 1.0f, 0.05f);
    // The capsule stops at the box; pushing is the listener's business.
    EXPECT_NEAR(s.player->transform.position().x, -2 + 0.25f + 0.3f, 0.05f);
}

// A plank tipped up steeply under the body (as a box leaning on a pile): it cannot stand on
// it, so it slides off to the floor and walks on, instead of hanging on it, falling ever faster.
TEST(FirstPerson, SlidesOffASurfaceTooSteepToStandOn) {
    PlayerScene s;
    GameObject* plank = s.runtime.CreateObject("Plank");
    plank->transform.SetPosition({1, 0.5f, 0});
    plank->transform.SetRotation(EulerDegrees(Vector3(0, 0, 60)));
    plank->AddComponent<BoxCollider>(Vector3(2, 0.1f, 1));
    s.player->transform.SetPosition({1.2f, 1.5f, 0});
    s.Seconds(1.5);
    EXPECT_TRUE(s.fps->isGrounded());
    EXPECT_NEAR(s.player->transform.position().y, 0.0f, 0.05f);
    EXPECT_GT(s.fps->velocity().y, -5.0f) << "still falling";
    s.fps->AddLookInput({180, 0});
    s.fps->SetMoveInput({0, 1});
    const Vector3 start = s.player->transform.position();
    s.Seconds(1);
    EXPECT_GT(glm::length(s.player->transform.position() - start), s.fps->MoveSpeed * 0.8f);
}

}  // namespace
}  // namespace Tillwick::Engine
