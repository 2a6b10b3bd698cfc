// The frame's per-step calls and the object registry under churn: calls keep registration
// order however late a component starts, destroyed objects and components leave no trace
// in the lists, and a pose set to what it already is counts as no change.
#include <gtest/gtest.h>

#include "platform/runtime/Runtime.h"
#include "tests/support/TestGame.h"

using namespace Tillwick::Engine;
using Tillwick::Testing::HeadlessRuntime;

namespace {

using Events = std::vector<std::string>;

struct Stepper : Component {
    Stepper(Events& log, std::string tag) : _log(log), _tag(std::move(tag)) {}
    void FixedUpdate() override { _log.push_back(_tag + ":fixed"); }
    void Update() override { _log.push_back(_tag + ":update"); }
    void LateUpdate() override { _log.push_back(_tag + ":late"); }

private:
    Events& _log;
    std::string _tag;
};

// Only an Update of its own: the other two steps stop calling it after their first try.
struct UpdateOnly : Component {
    explicit UpdateOnly(Events& log, std::string tag) : _log(log), _tag(std::move(tag)) {}
    void Update() override { _log.push_back(_tag + ":update"); }

private:
    Events& _log;
    std::string _tag;
};

class FrameListTest : public ::testing::Test {
protected:
    Events events;
    HeadlessRuntime game;
    Runtime& rt = game.runtime;
    void OneFrame() {
        events.clear();
        rt.Step(1.0f / 60);
    }
};

TEST_F(FrameListTest, ALateStarterIsCalledInItsRegistrationPlace) {
    GameObject* first = rt.CreateObject("first");
    first->SetActive(false);
    first->AddComponent<UpdateOnly>(events, "first");
    rt.CreateObject("second")->AddComponent<UpdateOnly>(events, "second");
    rt.CreateObject("third")->AddComponent<UpdateOnly>(events, "third");
    game.Frames(2);
    first->SetActive(true);
    OneFrame();
    EXPECT_EQ(events, (Events{"first:update", "second:update", "third:update"}));
}

TEST_F(FrameListTest, EachStepCallsOnlyWhatHasSuchWorkInOrder) {
    rt.CreateObject("a")->AddComponent<Stepper>(events, "a");
    rt.CreateObject("u")->AddComponent<UpdateOnly>(events, "u");
    rt.CreateObject("b")->AddComponent<Stepper>(events, "b");
    game.Frames(2);
    OneFrame();
    EXPECT_EQ(events, (Events{"a:fixed", "b:fixed", "a:update", "u:update", "b:update", "a:late", "b:late"}));
}

TEST_F(FrameListTest, SwitchedOffComponentsAreSkippedAndComeBackInPlace) {
    auto* a = rt.CreateObject("a")->AddComponent<UpdateOnly>(events, "a");
    GameObject* b = rt.CreateObject("b");
    b->AddComponent<UpdateOnly>(events, "b");
    rt.CreateObject("c")->AddComponent<UpdateOnly>(events, "c");
    game.Frames(1);
    a->SetEnabled(false);
    b->SetActive(false);
    OneFrame();
    EXPECT_EQ(events, (Events{"c:update"}));
    b->SetActive(true);
    a->SetEnabled(true);
    OneFrame();
    EXPECT_EQ(events, (Events{"a:update", "b:update", "c:update"}));
}

// Destroying most of many objects (and so compacting every list) keeps the survivors'
// calls, order and lookups; nothing destroyed is called or found.
TEST_F(FrameListTest, ManyDestroyedLeaveTheRestInOrder) {
    std::vector<GameObject*> all;
    for (int i = 0; i < 300; ++i) {
        GameObject* o = rt.CreateObject("o" + std::to_string(i));
        o->AddComponent<UpdateOnly>(events, std::to_string(i));
        rt.CreateObject("child", o);
        all.push_back(o);
    }
    game.Frames(1);
    for (int i = 0; i < 300; ++i)
        if (i % 10 != 3) rt.Destroy(all[static_cast<std::size_t>(i)]);
    game.Frames(1);
    OneFrame();
    Events expected;
    for (int i = 3; i < 300; i += 10) expected.push_back(std::to_string(i) + ":update");
    EXPECT_EQ(events, expected);
    EXPECT_EQ(rt.ObjectCount(), 60u);
    EXPECT_EQ(rt.RootObjects().size(), 30u);
    EXPECT_EQ(rt.Find("o13"), all[13]);
    EXPECT_EQ(rt.Find("o14"), nullptr);
    GameObject* late = rt.CreateObject("late");
    late->AddComponent<UpdateOnly>(events, "late");
    game.Frames(1);
    OneFrame();
    EXPECT_EQ(events.back(), "late:update");
    EXPECT_EQ(rt.Find("late"), late);
}

TEST_F(FrameListTest, SettingThePoseItAlreadyHasIsNoChange) {
    GameObject* o = rt.CreateObject("o");
    o->transform.SetPosition({1, 2, 3});
    o->transform.SetRotation(EulerDegrees({0, 90, 0}));
    std::uint64_t stamp = o->transform.ChangeStamp();
    o->transform.SetPosition({1, 2, 3});
    o->transform.SetRotation(o->transform.rotation());
    o->transform.SetLocalScale(o->transform.localScale());
    EXPECT_EQ(o->transform.ChangeStamp(), stamp);
    o->transform.SetPosition({1, 2, 3.001f});
    EXPECT_GT(o->transform.ChangeStamp(), stamp);
}

}  // namespace
