// Bodies, contacts, triggers, layers and rays in a small world.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "platform/runtime/Tween.h"
#include "tests/support/TestGame.h"

namespace Tillwick::Engine {
namespace {

// Records every contact callback an object hears, one line per call.
class ContactLog : public Component {
public:
    // Grows in step with others, so the same index in both describes one call; Clear empties both
    // to keep that so.
    std::vector<std::string> lines;
    // Null where the other side was already destroyed when the exit was reported, so tests compare
    // these pointers and do not follow them.
    std::vector<const Collider*> others;
    void OnCollisionEnter(const Collision& c) override { Add("collision enter", c.collider); }
    void OnCollisionStay(const Collision& c) override { Add("collision stay", c.collider); }
    void OnCollisionExit(const Collision& c) override { Add("collision exit", c.collider); }
    void OnTriggerEnter(Collider* c) override { Add("trigger enter", c); }
    void OnTriggerStay(Collider* c) override { Add("trigger stay", c); }
    void OnTriggerExit(Collider* c) override { Add("trigger exit", c); }
    // Matches the whole text of a line; each comparison adds 0 or 1 to the sum.
    int Count(const std::string& what) const {
        int n = 0;
        for (auto& l : lines) n += l == what;
        return n;
    }
    void Clear() {
        lines.clear();
        others.clear();
    }

private:
    void Add(const char* what, const Collider* other) {
        lines.emplace_back(what);
        others.push_back(other);
    }
};

// The runtime comes from the base class, so it is built before the physics world that refers to it
// and torn down after it.
struct World : Testing::HeadlessRuntime {
    PhysicsWorld physics{runtime};

    // One unit thick and centred at -0.5, so its top face lies at y = 0 and a resting box's height
    // is simply half its edge.
    GameObject* Floor() {
        GameObject* o = runtime.CreateObject("Floor");
        o->transform.SetPosition({0, -0.5f, 0});
        o->AddComponent<BoxCollider>(Vector3(40, 1, 40));
        return o;
    }
    // Size is the full edge of a cube. With body false there is no Rigidbody, which leaves a
    // static collider that only bodies can meet.
    GameObject* Box(const char* name, const Vector3& at, float size = 0.5f, bool body = true) {
        GameObject* o = runtime.CreateObject(name);
        o->transform.SetPosition(at);
        o->AddComponent<BoxCollider>(Vector3(size));
        if (body) o->AddComponent<Rigidbody>(1.0f);
        return o;
    }
};

TEST(Bodies, BoxDroppedFromTenComesToRestOnTheFloor) {
    World w;
    GameObject* floor = w.Floor();
    GameObject* box = w.Box("Box", {0, 10, 0});
    auto* log = box->AddComponent<ContactLog>();
    auto* body = box->GetComponent<Rigidbody>();
    // Long enough for the fall, the settling and then going to sleep, which is checked below.
    w.Seconds(6);
    // Half the 0.5 edge above the floor's top face at 0.
    EXPECT_NEAR(box->transform.position().y, 0.25f, 0.03f);
    EXPECT_NEAR(box->transform.position().x, 0.0f, 0.05f);
    EXPECT_TRUE(body->IsSleeping());
    EXPECT_LT(glm::length(body->velocity()), 0.05f);
    // An assert, because front() on an empty list below would be undefined.
    ASSERT_EQ(log->Count("collision enter"), 1);
    EXPECT_EQ(log->others.front(), floor->GetComponent<BoxCollider>());
    EXPECT_EQ(log->Count("collision exit"), 0);
}

TEST(Bodies, FrozenAxesAndImpulses) {
    World w;
    w.Floor();
    GameObject* frozen = w.Box("Frozen", {0, 5, 0});
    // Gravity stays on for this one, so holding its height of 5 is the work of the constraint
    // alone.
    frozen->GetComponent<Rigidbody>()->SetConstraints(RigidbodyConstraints::FreezeAll);
    GameObject* pushed = w.Box("Pushed", {5, 0.25f, 0});
    auto* body = pushed->GetComponent<Rigidbody>();
    body->SetMass(2);
    // Without weight the box does not press on the floor it touches, so friction has little to
    // slow its slide with.
    body->SetUseGravity(false);
    body->AddForce({4, 0, 0}, ForceMode::Impulse);
    // 4 / 2 = 2, read before any frame has run: an impulse changes the velocity in the call
    // itself.
    EXPECT_NEAR(body->velocity().x, 2.0f, 1e-4f);  // impulse / mass, at once
    w.Frames(30);
    EXPECT_FLOAT_EQ(frozen->transform.position().y, 5.0f);
    // At 2 units per second, half a second would carry it about one unit; the bound asks for half
    // of that.
    EXPECT_GT(pushed->transform.position().x, 5.5f);
}

TEST(Bodies, SpinAndDragFollowTheirSettings) {
    World w;
    struct Case {
        const char* name;
        unsigned constraints;
        float drag;
        // One radian is 57.3 degrees.
        float turnedDegrees;  // about y after one second at 1 rad/s
        // Drag 1 leaves about e^-1 = 0.368 of the speed after a second, so 2 becomes about 0.74.
        float speedLeft;      // of 2 units per second after one second
    };
    const Case cases[] = {
        {"free", RigidbodyConstraints::None, 0, 57.3f, 2.0f},
        {"rotation frozen", RigidbodyConstraints::FreezeRotationY, 0, 0, 2.0f},
        {"drag 1", RigidbodyConstraints::None, 1, 57.3f, 2.0f * 0.368f},
    };
    for (const Case& c : cases) {
        // This world has no floor and gravity is switched off next, so nothing but the settings
        // under test acts on the box.
        GameObject* o = w.Box(c.name, {0, 50, 0});
        auto* b = o->GetComponent<Rigidbody>();
        b->SetUseGravity(false);
        b->SetConstraints(c.constraints);
        b->SetDrag(c.drag, 0);
        b->SetAngularVelocity({0, 1, 0});
        b->SetVelocity({0, 0, 2});
        w.Seconds(1);
        // remainder folds the angle into -180..180 and fabs drops the sign, so a frozen body read
        // as 359.9 counts as 0.1 degrees off, not as almost a full turn.
        EXPECT_NEAR(std::fabs(std::remainder(o->transform.eulerAngles().y, 360.0f)), c.turnedDegrees, 1.0f) << c.name;
        EXPECT_NEAR(b->velocity().z, c.speedLeft, 0.05f) << c.name;
        w.runtime.Destroy(o);
        // Destroying takes effect at the end of a frame; without this one the next case's box
        // would be created inside the old one.
        w.Frames(1);
    }
}

TEST(Bodies, KinematicBodyFollowsItsTransformAndPushesLooseBoxes) {
    World w;
    w.Floor();
    GameObject* box = w.Box("Loose", {0, 0.25f, 0});
    // Its front face starts at x = -1.5, short of the loose box, whose near face is at -0.25.
    GameObject* pusher = w.Box("Pusher", {-2, 0.5f, 0}, 1.0f);
    pusher->GetComponent<Rigidbody>()->SetKinematic(true);
    w.Seconds(1);
    for (int i = 0; i < 60; ++i) {
        // About 0.04 units a frame, far less than either box is thick, so the pusher meets the
        // loose box instead of jumping past it.
        pusher->transform.Translate({2.5f / 60, 0, 0});
        w.Frames(1);
    }
    // A kinematic body ends exactly where its transform was put, -2 + 2.5 = 0.5, however hard the
    // loose box presses back.
    EXPECT_NEAR(pusher->transform.position().x, 0.5f, 1e-4f);
    // The pusher's front face ends at x = 1, so a box pushed ahead of it has its centre near 1.25;
    // the bound leaves room for it to turn or slip.
    EXPECT_GT(box->transform.position().x, 0.7f);
}

TEST(Bodies, SameInputGivesTheSameMotion) {
    auto run = [] {
        World w;
        w.Floor();
        std::vector<GameObject*> boxes;
        // Centres 0.6 apart with edges of 0.5 leave a gap of 0.1, and the sideways offsets make
        // the pile topple, giving many contacts whose order could affect the result.
        for (int i = 0; i < 6; ++i) boxes.push_back(w.Box("B", {0.1f * i, 2.0f + 0.6f * i, 0.05f * i}));
        boxes[0]->GetComponent<Rigidbody>()->AddForce({1, 0, 0.5f}, ForceMode::Impulse);
        w.Seconds(3);
        std::vector<float> out;
        for (auto* b : boxes) {
            Vector3 p = b->transform.position();
            out.insert(out.end(), {p.x, p.y, p.z});
        }
        return out;
    };
    // Exact equality of floats on purpose: each run builds its own world, and even a last-bit
    // difference means the outcome depends on something besides the input.
    EXPECT_EQ(run(), run());
}

// A trigger box at the origin and a body passing through it along x.
struct TriggerScene : World {
    GameObject* zone;
    GameObject* mover;
    ContactLog* zoneLog;
    ContactLog* moverLog;
    TriggerScene() {
        zone = runtime.CreateObject("Zone");
        // The zone has no body of its own, so overlaps are only reported because the mover has
        // one.
        zone->AddComponent<BoxCollider>(Vector3(1))->SetTrigger(true);
        zoneLog = zone->AddComponent<ContactLog>();
        // Half edges of 0.5 and 0.25 make the two overlap while the mover's |x| is below 0.75; at
        // -3 it starts well outside.
        mover = Box("Mover", {-3, 0, 0}, 0.5f);
        moverLog = mover->AddComponent<ContactLog>();
    }
};

TEST(Triggers, ReportEnterStayOnEveryStepAndExit) {
    TriggerScene s;
    auto* body = s.mover->GetComponent<Rigidbody>();
    body->SetUseGravity(false);
    body->SetVelocity({3, 0, 0});
    int overlappingSteps = 0;
    // 150 frames at 3 units per second cover 7.5 units, from -3 to 4.5, so the mover goes in and
    // comes out again.
    for (int i = 0; i < 150; ++i) {
        s.Frames(1);
        float x = s.mover->transform.position().x;
        // The 0.01 margin leaves out steps where the boxes barely touch and rounding would decide.
        overlappingSteps += std::abs(x) < 0.75f - 0.01f;
    }
    ASSERT_GE(s.zoneLog->lines.size(), 3u);
    EXPECT_EQ(s.zoneLog->lines.front(), "trigger enter");
    EXPECT_EQ(s.zoneLog->lines.back(), "trigger exit");
    EXPECT_EQ(s.zoneLog->Count("trigger enter"), 1);
    EXPECT_EQ(s.zoneLog->Count("trigger exit"), 1);
    // The first overlapping step reports enter instead of stay, hence the minus one; the tolerance
    // of 2 covers the steps at either edge.
    EXPECT_NEAR(s.zoneLog->Count("trigger stay"), overlappingSteps - 1, 2);
    EXPECT_EQ(s.moverLog->lines, s.zoneLog->lines);  // both sides hear it
    EXPECT_EQ(s.zoneLog->others.front(), s.mover->GetComponent<BoxCollider>());
    EXPECT_EQ(s.zoneLog->Count("collision enter"), 0);  // a trigger never touches
}

TEST(Triggers, SleepingBodyInsideKeepsReportingStay) {
    TriggerScene s;
    s.mover->transform.SetPosition({0, 0, 0});
    // Otherwise it would fall out of the zone long before it could fall asleep.
    s.mover->GetComponent<Rigidbody>()->SetUseGravity(false);
    s.Seconds(4);
    EXPECT_TRUE(s.mover->GetComponent<Rigidbody>()->IsSleeping());
    // Drops the enter and the earlier stays, so the count below covers exactly ten frames, one
    // stay for each.
    s.zoneLog->Clear();
    s.Frames(10);
    EXPECT_EQ(s.zoneLog->Count("trigger stay"), 10);
}

// Ways other code moves or changes an object; each must start and end the overlap.
struct Mover {
    const char* name;
    // Must leave the mover overlapping the zone, at once or within the three frames the test then
    // runs; leave must likewise end the overlap. Plain function pointers suffice since the lambdas
    // capture nothing.
    void (*enter)(TriggerScene&);
    void (*leave)(TriggerScene&);
};

// Found by GoogleTest through the argument's namespace; without it a failing case would be printed
// as raw bytes.
void PrintTo(const Mover& m, std::ostream* os) { *os << m.name; }

class TriggerFollowsChanges : public ::testing::TestWithParam<Mover> {};

TEST_P(TriggerFollowsChanges, OverlapStartsAndEnds) {
    TriggerScene s;
    // A kinematic mover neither falls nor drifts, so only the change under test can start or end
    // the overlap.
    s.mover->GetComponent<Rigidbody>()->SetKinematic(true);
    s.Frames(2);
    // Guards the baseline: the mover at x = -3 has touched nothing yet.
    ASSERT_TRUE(s.zoneLog->lines.empty());
    GetParam().enter(s);
    s.Frames(3);
    EXPECT_EQ(s.zoneLog->Count("trigger enter"), 1) << GetParam().name;
    // At least one rather than an exact number, because a tween arrives later than a position set
    // directly.
    EXPECT_GE(s.zoneLog->Count("trigger stay"), 1) << GetParam().name;
    GetParam().leave(s);
    s.Frames(3);
    EXPECT_EQ(s.zoneLog->Count("trigger exit"), 1) << GetParam().name;
    EXPECT_EQ(s.zoneLog->lines.back(), "trigger exit") << GetParam().name;
}

INSTANTIATE_TEST_SUITE_P(
    Moves, TriggerFollowsChanges,
    ::testing::Values(
        Mover{"position set",
              [](TriggerScene& s) { s.mover->transform.SetPosition({0.3f, 0, 0}); },
              [](TriggerScene& s) { s.mover->transform.SetPosition({3, 0, 0}); }},
        Mover{"re-parented",
              [](TriggerScene& s) {
                  GameObject* holder = s.runtime.CreateObject("Holder");
                  holder->transform.SetPosition({0.2f, 0, 0});
                  s.mover->transform.SetParent(&holder->transform, false);
                  // Puts the mover exactly on its holder at x = 0.2, inside the zone. To leave,
                  // only the holder is moved, so the change must reach the mover through its
                  // parent.
                  s.mover->transform.SetLocalPosition({0, 0, 0});
              },
              [](TriggerScene& s) { s.mover->transform.parent()->SetPosition({0, 5, 0}); }},
        Mover{"tweened",
              [](TriggerScene& s) { Tweens::Move(s.mover->transform, {0, 0, 0}, 0.02f); },
              [](TriggerScene& s) { Tweens::Move(s.mover->transform, {0, 0, 4}, 0.02f); }},
        Mover{"layer changed",
              [](TriggerScene& s) {
                  // Barring the pair before moving in lets the mover sit inside the zone
                  // unreported, which leaves the layer change as the only thing that can start the
                  // overlap.
                  s.physics.SetLayerCollision(0, 7, false);
                  s.mover->SetLayer(7);
                  s.mover->transform.SetPosition({0, 0, 0});
                  s.Frames(2);
                  // In a lambda a failed assert returns from the lambda only; the test body
                  // carries on with its own checks.
                  ASSERT_TRUE(s.zoneLog->lines.empty());
                  s.mover->SetLayer(0);
              },
              [](TriggerScene& s) { s.mover->SetLayer(7); }},
        Mover{"switched off",
              [](TriggerScene& s) { s.mover->transform.SetPosition({0, 0, 0}); },
              [](TriggerScene& s) { s.mover->SetActive(false); }},
        Mover{"destroyed",
              [](TriggerScene& s) { s.mover->transform.SetPosition({0, 0, 0}); },
              [](TriggerScene& s) { s.runtime.Destroy(s.mover); }}),
    [](const auto& info) {
        // Test names may hold only letters, digits and underscores, so "re-parented" becomes
        // "re_parented".
        std::string n = info.param.name;
        for (char& c : n)
            if (c == ' ' || c == '-') c = '_';
        return n;
    });

TEST(Triggers, DestroyedSideIsReportedAsNull) {
    TriggerScene s;
    s.mover->transform.SetPosition({0, 0, 0});
    s.mover->GetComponent<Rigidbody>()->SetUseGravity(false);
    // The overlap has to be reported first, or there would be no exit to hear.
    s.Frames(2);
    s.runtime.Destroy(s.mover);  // gone at the end of the next frame
    s.Frames(2);
    ASSERT_EQ(s.zoneLog->lines.back(), "trigger exit");
    // Code that handles a trigger exit has to expect a null collider.
    EXPECT_EQ(s.zoneLog->others.back(), nullptr);
}

TEST(Triggers, TwoStaticCollidersNeverMeet) {
    World w;
    GameObject* zone = w.runtime.CreateObject("Zone");
    zone->AddComponent<BoxCollider>()->SetTrigger(true);
    auto* log = zone->AddComponent<ContactLog>();
    // It spans x from -0.3 to 0.7 and so covers the zone's centre; the log stays empty because
    // neither object has a body, not because they are apart.
    w.Box("Wall", {0.2f, 0, 0}, 1, false);
    w.Frames(5);
    EXPECT_TRUE(log->lines.empty());
}

TEST(Layers, MatrixStopsContacts) {
    World w;
    w.physics.SetLayerCollision(11, 16, false);
    GameObject* floor = w.Floor();
    floor->SetLayer(16);
    GameObject* box = w.Box("Box", {0, 1, 0});
    box->SetLayer(11);
    w.Seconds(1);
    EXPECT_LT(box->transform.position().y, -1.0f);  // fell through
    // Set as (11, 16) and asked as (16, 11): the matrix is symmetric.
    EXPECT_FALSE(w.physics.LayersCollide(16, 11));
    // Barring one pair leaves a layer's other pairs as they were.
    EXPECT_TRUE(w.physics.LayersCollide(11, 11));
}

// A row of colliders along +x on different layers.
struct RayScene : World {
    GameObject* near;
    GameObject* trigger;
    GameObject* far;
    RayScene() {
        // Created before the trigger that stands in front of it, so an answer in order of creation
        // would differ from the nearest one. The near faces are at 2.5 here, 1.5 for the trigger
        // and 5.5 for the far box.
        near = Box("Near", {3, 0, 0}, 1, false);
        near->SetLayer(10);
        trigger = Box("Trigger", {2, 0, 0}, 1, false);
        trigger->GetComponent<BoxCollider>()->SetTrigger(true);
        trigger->SetLayer(4);
        far = Box("Far", {6, 0, 0}, 1, false);
        far->SetLayer(16);
    }
};

TEST(Rays, NearestColliderOnTheMask) {
    RayScene s;
    struct Case {
        LayerMask mask;
        QueryTriggers triggers;
        // The last case stops at 5, short of the far box's face at 5.5, so it misses although the
        // mask fits.
        float length;
        const char* expect;  // null: no hit
        float distance;
    };
    const Case cases[] = {
        {Layers::All, QueryTriggers::Hit, 20, "Trigger", 1.5f},
        {Layers::All, QueryTriggers::Ignore, 20, "Near", 2.5f},
        {Layers::Mask(16), QueryTriggers::Hit, 20, "Far", 5.5f},
        {Layers::Mask(10) | Layers::Mask(16), QueryTriggers::Hit, 20, "Near", 2.5f},
        {Layers::Mask(3), QueryTriggers::Hit, 20, nullptr, 0},
        {Layers::Mask(16), QueryTriggers::Hit, 5, nullptr, 0},
    };
    for (const Case& c : cases) {
        RaycastHit hit;
        bool found = s.physics.Raycast({0, 0, 0}, {1, 0, 0}, c.length, c.mask, hit, c.triggers);
        if (!c.expect) {
            EXPECT_FALSE(found) << "mask " << c.mask;
            continue;
        }
        ASSERT_TRUE(found) << c.expect;
        EXPECT_EQ(hit.gameObject->name, c.expect);
        EXPECT_NEAR(hit.distance, c.distance, 1e-3f) << c.expect;
        // The normal points back against the ray, out of the face that was hit.
        EXPECT_NEAR(hit.normal.x, -1.0f, 1e-3f) << c.expect;
    }
}

TEST(Rays, SeeObjectsMovedThisFrameAndAllHitsInOrder) {
    RayScene s;
    // No frame runs between this move and the rays below, so the queries themselves must pick up
    // the new position.
    s.near->transform.SetPosition({3, 0, 5});
    RaycastHit hit;
    ASSERT_TRUE(s.physics.Raycast({0, 0, 0}, {1, 0, 0}, 20, Layers::Mask(10) | Layers::Mask(16), hit));
    EXPECT_EQ(hit.gameObject, s.far);
    std::vector<RaycastHit> all = s.physics.RaycastAll({0, 0, 0}, {1, 0, 0}, 20, Layers::All);
    // The near box, now at z = 5, is off the line; the trigger counts as a hit here.
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0].gameObject, s.trigger);
    EXPECT_EQ(all[1].gameObject, s.far);
}

// A ray asked again the same way is answered from memory until something it could see
// changes; each change below must show in the second answer.
TEST(Rays, AskedAgainTheySeeEveryChangeInBetween) {
    struct Case {
        const char* change;
        std::function<void(RayScene&)> apply;
        const char* expect;
        std::function<void(RayScene&)> before = [](RayScene&) {};  // set up ahead of the first ask
    };
    const Case cases[] = {
        {"nothing", [](RayScene&) {}, "Near"},
        {"a step with everything at rest", [](RayScene& s) { s.Seconds(0.1); }, "Near"},
        {"moved out of the way", [](RayScene& s) { s.near->transform.SetPosition({3, 0, 5}); }, "Far"},
        {"switched off", [](RayScene& s) { s.near->GetComponent<BoxCollider>()->SetEnabled(false); }, "Far"},
        {"onto a layer off the mask", [](RayScene& s) { s.near->SetLayer(3); }, "Far"},
        {"shrunk off the ray's line", [](RayScene& s) {
             auto* c = s.near->GetComponent<BoxCollider>();
             // Shrinking alone would leave the box centred on the ray. With the centre raised as
             // well it spans y from 0.4 to 0.6, above the ray at 0.
             c->SetSize({0.2f, 0.2f, 0.2f});
             c->SetCenter({0, 0.5f, 0});
         }, "Far"},
        {"destroyed", [](RayScene& s) { s.runtime.Destroy(s.near); s.Frames(1); }, "Far"},
        {"a box falling into the ray", [](RayScene& s) { s.Seconds(2); }, "Falling",
         [](RayScene& s) {
             // Its top is at -0.5 + 0.3 = -0.2, so the falling box comes to rest spanning about
             // -0.2 to 0.3, across the ray at y = 0.
             s.Box("Stand", {1, -0.5f, 0}, 0.6f, false)->SetLayer(20);  // off the mask, its top below the ray
             s.Box("Falling", {1, 2, 0}, 0.5f);                          // lands on it across the ray
         }},
        {"a new collider in front", [](RayScene& s) { s.Box("Nearer", {1, 0, 0}, 1, false)->SetLayer(10); }, "Nearer"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.change);
        RayScene s;
        c.before(s);
        RaycastHit hit;
        // Layer 0 is included for the falling box, which is given no layer; layer 4 is left out so
        // the trigger does not hide the near box.
        const LayerMask mask = Layers::Mask(10) | Layers::Mask(16) | Layers::Mask(0);
        // This first ask gives the world an answer to remember; the second repeats its arguments
        // exactly, so a stale answer would show.
        ASSERT_TRUE(s.physics.Raycast({0, 0, 0}, {1, 0, 0}, 20, mask, hit));
        EXPECT_EQ(hit.gameObject, s.near);
        c.apply(s);
        // Cleared so that nothing from the first answer can pass for the second.
        hit = RaycastHit{};
        ASSERT_TRUE(s.physics.Raycast({0, 0, 0}, {1, 0, 0}, 20, mask, hit));
        EXPECT_EQ(hit.gameObject->name, c.expect);
    }
}

TEST(Rays, CompoundBodyReportsTheChildHitAndTestsItsLayer) {
    World w;
    GameObject* rack = w.runtime.CreateObject("Rack");
    rack->SetLayer(11);
    rack->transform.SetPosition({4, 0, 0});
    auto* body = rack->AddComponent<Rigidbody>();
    body->SetKinematic(true);
    // The offset of 0.5 puts this collider at x from 4 to 5, behind the shelf, which spans 2.5 to
    // 3.5.
    rack->AddComponent<BoxCollider>(Vector3(1, 2, 1), Vector3(0.5f, 0, 0));
    GameObject* shelf = w.runtime.CreateObject("Shelf", rack);
    shelf->SetLayer(10);
    shelf->transform.SetLocalPosition({-1, 0, 0});
    shelf->AddComponent<BoxCollider>(Vector3(1, 0.2f, 1));
    RaycastHit hit;
    ASSERT_TRUE(w.physics.Raycast({0, 0, 0}, {1, 0, 0}, 10, Layers::All, hit));
    EXPECT_EQ(hit.gameObject, shelf);
    // The shelf has no Rigidbody of its own, so the hit names the one on its parent.
    EXPECT_EQ(hit.rigidbody, body);
    EXPECT_NEAR(hit.distance, 2.5f, 1e-3f);
    // The shelf's own layer 10 is off this mask, so the ray passes it and reaches the rack at 4.
    // Judged by the body's layer 11, the shelf would have answered at 2.5.
    ASSERT_TRUE(w.physics.Raycast({0, 0, 0}, {1, 0, 0}, 10, Layers::Mask(11), hit));
    EXPECT_EQ(hit.gameObject, rack);
    EXPECT_NEAR(hit.distance, 4.0f, 1e-3f);
}

TEST(Rays, NothingToHitWithoutAWorld) {
    Testing::HeadlessRuntime h;
    GameObject* o = h.runtime.CreateObject("Box");
    o->AddComponent<BoxCollider>();
    RaycastHit hit;
    EXPECT_FALSE(Physics::Raycast({-5, 0, 0}, {1, 0, 0}, 10, Layers::All, hit));
    // Creating the world is enough for the static call to find it, with no frame run in between.
    // Declared after the runtime, it is also destroyed before it.
    PhysicsWorld late(h.runtime);  // picks up colliders switched on before it
    EXPECT_TRUE(Physics::Raycast({-5, 0, 0}, {1, 0, 0}, 10, Layers::All, hit));
}

}  // namespace
}  // namespace Tillwick::Engine
