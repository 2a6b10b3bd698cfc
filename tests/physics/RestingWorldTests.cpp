// A world at rest: sleeping boxes wake when what holds them changes, the colliders follow
// bodies that come and go, and resting contacts stay silent until one side leaves.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "tests/support/TestGame.h"

namespace Tillwick::Engine {
namespace {

class ExitLog : public Component {
public:
    std::vector<std::string> lines;
    std::vector<const Collider*> others;
    void OnCollisionEnter(const Collision& c) override { Add("enter", c.collider); }
    void OnCollisionStay(const Collision& c) override { Add("stay", c.collider); }
    void OnCollisionExit(const Collision& c) override { Add("exit", c.collider); }
    void OnTriggerEnter(Collider* c) override { Add("trigger enter", c); }

private:
    void Add(const char* what, const Collider* other) {
        lines.emplace_back(what);
        others.push_back(other);
    }
};

// A shelf (a static slab 1 m up) with a box asleep on it, over a floor.
struct ShelfScene : Testing::HeadlessRuntime {
    PhysicsWorld physics{runtime};
    GameObject* floor;
    GameObject* shelf;
    GameObject* box;
    ShelfScene() {
        floor = runtime.CreateObject("Floor");
        floor->transform.SetPosition({0, -0.5f, 0});
        floor->AddComponent<BoxCollider>(Vector3(40, 1, 40));
        shelf = runtime.CreateObject("Shelf");
        shelf->transform.SetPosition({0, 1, 0});
        shelf->AddComponent<BoxCollider>(Vector3(1, 0.1f, 1));
        box = Box("Box", {0, 1.3f, 0});
        Seconds(4);
    }
    GameObject* Box(const char* name, const Vector3& at) {
        GameObject* o = runtime.CreateObject(name);
        o->transform.SetPosition(at);
        o->AddComponent<BoxCollider>(Vector3(0.4f));
        o->AddComponent<Rigidbody>(1.0f);
        return o;
    }
    bool Asleep(GameObject* o) { return o->GetComponent<Rigidbody>()->IsSleeping(); }
};

struct Change {
    const char* name;
    void (*apply)(ShelfScene&);
};
void PrintTo(const Change& c, std::ostream* os) { *os << c.name; }

class SleepingBoxWakes : public ::testing::TestWithParam<Change> {};

TEST_P(SleepingBoxWakes, AndFallsWhenItsShelfGoes) {
    ShelfScene s;
    ASSERT_TRUE(s.Asleep(s.box));
    s.Seconds(2);  // a long rest changes nothing
    ASSERT_TRUE(s.Asleep(s.box));
    ASSERT_NEAR(s.box->transform.position().y, 1.25f, 0.03f);
    GetParam().apply(s);
    s.Seconds(2);
    EXPECT_NEAR(s.box->transform.position().y, 0.2f, 0.03f);  // on the floor now
}

INSTANTIATE_TEST_SUITE_P(Physics, SleepingBoxWakes,
                         ::testing::Values(Change{"ShelfMovedAway", [](ShelfScene& s) { s.shelf->transform.SetPosition({3, 1, 0}); }},
                                           Change{"ShelfDestroyed", [](ShelfScene& s) { s.runtime.Destroy(s.shelf); }},
                                           Change{"ShelfSwitchedOff", [](ShelfScene& s) { s.shelf->SetActive(false); }},
                                           Change{"ShelfBecameATrigger",
                                                  [](ShelfScene& s) { s.shelf->GetComponent<BoxCollider>()->SetTrigger(true); }}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(RestingWorld, ASleepingBoxIsNotMovedBySettingItsOwnPose) {
    ShelfScene s;
    Vector3 at = s.box->transform.position();
    s.box->transform.SetPosition(at);
    s.Frames(3);
    EXPECT_TRUE(s.Asleep(s.box));
    EXPECT_EQ(s.box->transform.position(), at);
}

// Resting contacts say nothing; the one whose box goes hears about it once, as null.
TEST(RestingWorld, RestingContactsAreSilentUntilOneSideGoes) {
    ShelfScene s;
    auto* log = s.floor->AddComponent<ExitLog>();
    GameObject* a = s.Box("A", {2, 0.3f, 0});
    GameObject* b = s.Box("B", {-2, 0.3f, 0});
    s.Seconds(4);
    ASSERT_TRUE(s.Asleep(a) && s.Asleep(b));
    log->lines.clear();
    log->others.clear();
    s.Frames(30);
    EXPECT_TRUE(log->lines.empty());
    s.runtime.Destroy(a);
    s.Frames(3);
    ASSERT_EQ(log->lines, (std::vector<std::string>{"exit"}));
    EXPECT_EQ(log->others.front(), nullptr);
    EXPECT_TRUE(s.Asleep(b));
}

// Colliders join the body above them and leave it when it goes, at any moment.
TEST(RestingWorld, CollidersFollowTheBodiesAboveThem) {
    ShelfScene s;
    // A handle added under the box after it came to rest falls with it.
    GameObject* handle = s.runtime.CreateObject("Handle", s.box);
    handle->transform.SetLocalPosition({0, 0.3f, 0});
    handle->AddComponent<BoxCollider>(Vector3(0.1f));
    s.shelf->transform.SetPosition({3, 1, 0});
    s.Seconds(2);
    EXPECT_NEAR(handle->transform.position().y, s.box->transform.position().y + 0.3f, 0.02f);
    EXPECT_LT(s.box->transform.position().y, 0.6f);

    // Without its body the box is a static block: a box dropped on it rests on top.
    s.runtime.Destroy(s.box->GetComponent<Rigidbody>());
    GameObject* zone = s.runtime.CreateObject("Zone", s.box);
    zone->transform.SetLocalPosition({2, 0.6f, 0});  // in the air, clear of the floor
    zone->AddComponent<BoxCollider>(Vector3(0.5f))->SetTrigger(true);
    auto* zoneLog = zone->AddComponent<ExitLog>();
    s.Frames(1);
    GameObject* top = s.Box("Top", s.box->transform.position() + Vector3(0, 1, 0));
    s.Seconds(2);
    EXPECT_GT(top->transform.position().y, s.box->transform.position().y + 0.35f);  // on it, not beside it

    // A trigger left behind by a body still meets what comes in.
    GameObject* in = s.Box("In", zone->transform.position() + Vector3(0, 0.8f, 0));
    s.Seconds(1);
    ASSERT_FALSE(zoneLog->lines.empty());
    EXPECT_EQ(zoneLog->lines.front(), "trigger enter");
    EXPECT_EQ(zoneLog->others.front(), in->GetComponent<BoxCollider>());
}

}  // namespace
}  // namespace Tillwick::Engine
