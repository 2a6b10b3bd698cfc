// When the runtime calls each lifecycle moment: Start of disabled components, duplicates
// that destroy themselves while being created, and when and in what order destruction runs.
#include <gtest/gtest.h>

#include "platform/runtime/Runtime.h"
#include "tests/support/TestGame.h"

using namespace Tillwick::Engine;
using Tillwick::Testing::HeadlessRuntime;

namespace {

using Events = std::vector<std::string>;

// Case tables print by name in failure messages.
template <class Case>
    requires requires(const Case& c) { c.name; }
// Limited to types with a name member, so that it does not take over the printing of other types
// that GoogleTest looks up in this namespace.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

// Writes each lifecycle moment as "tag:moment" into a list shared by all recorders of a test, so a
// single comparison checks the order across several objects.
struct Recorder : Component {
    Recorder(Events& log, std::string tag) : _log(log), _tag(std::move(tag)) {}
    void Awake() override { Note("awake"); }
    void OnEnable() override { Note("enable"); }
    void Start() override { Note("start"); }
    void Update() override { Note("update"); }
    void OnDisable() override { Note("disable"); }
    void OnDestroy() override { Note("destroy"); }
    void Note(const char* what) { _log.push_back(_tag + ":" + what); }

private:
    Events& _log;
    std::string _tag;
};

class LifecycleTest : public ::testing::Test {
protected:
    // Declared before game and therefore destroyed after it: the recorders hold a reference to
    // this list, which must outlive the runtime that owns them.
    Events events;
    HeadlessRuntime game;
    Runtime& rt = game.runtime;
};

// ---- Start waits for the component to be enabled ----------------------------------

struct DisabledCase {
    const char* name;
    bool insideBuild;  // added while a template is built, so Awake has not run yet
};

// LifecycleTest already derives from testing::Test, so the parameter comes from
// WithParamInterface; TestWithParam would bring in a second Test base.
class DisabledBeforeFirstFrame : public LifecycleTest, public ::testing::WithParamInterface<DisabledCase> {};

TEST_P(DisabledBeforeFirstFrame, GetsNoStartUntilEnabledAgain) {
    Recorder* r = nullptr;
    // The same function builds the object either directly or inside Instantiate, which holds Awake
    // back until the build returns. That decides whether SetEnabled(false) comes after Awake or
    // before it.
    auto build = [&](Runtime& run) {
        auto* obj = run.CreateObject("o");
        r = obj->AddComponent<Recorder>(events, "r");
        r->SetEnabled(false);
        return obj;
    };
    if (GetParam().insideBuild)
        rt.Instantiate(build);
    else
        build(rt);
    game.Frames(3);
    // The two ways of building differ in which enable and disable calls they make, so either is
    // accepted; a start or an update is not.
    for (const auto& e : events) EXPECT_TRUE(e == "r:awake" || e == "r:enable" || e == "r:disable") << e;
    events.clear();

    r->SetEnabled(true);
    // Enabling calls OnEnable at once, without a frame. Start waits for the next frame, where it
    // comes just before the first Update.
    EXPECT_EQ(events, (Events{"r:enable"}));
    game.Frames(2);
    EXPECT_EQ(events, (Events{"r:enable", "r:start", "r:update", "r:update"}));
}

INSTANTIATE_TEST_SUITE_P(Runtime, DisabledBeforeFirstFrame,
                         ::testing::Values(DisabledCase{"AfterItsAwake", false}, DisabledCase{"BeforeItsAwake", true}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- a duplicate that destroys itself in Awake ----------------------------------

struct SelfDestroying : Recorder {
    SelfDestroying(Events& log, bool wholeObject) : Recorder(log, "d"), wholeObject(wholeObject) {}
    bool wholeObject;
    void Awake() override {
        // Notes the awake before asking for destruction, so the log shows that Awake did run.
        Recorder::Awake();
        if (wholeObject)
            runtime().Destroy(gameObject());
        else
            runtime().Destroy(this);
    }
};

struct DuplicateCase {
    const char* name;
    bool wholeObject;
    bool insideBuild;
};

class DuplicateDestroyedInAwake : public LifecycleTest, public ::testing::WithParamInterface<DuplicateCase> {};

TEST_P(DuplicateDestroyedInAwake, NeverGetsEnableOrStart) {
    const DuplicateCase& c = GetParam();
    // A Ref turns false once its object is destroyed, so it can be tested after the frames below,
    // when a plain pointer might dangle.
    Ref<GameObject> obj;
    auto build = [&](Runtime& run) {
        auto* o = run.CreateObject("duplicate");
        obj = o;
        o->AddComponent<SelfDestroying>(events, c.wholeObject);
        return o;
    };
    if (c.insideBuild)
        rt.Instantiate(build);
    else
        build(rt);
    game.Frames(2);
    // Two frames give a mistaken Start its chance to show. There is no disable either, because the
    // component was never enabled, yet OnDestroy still runs because Awake did.
    EXPECT_EQ(events, (Events{"d:awake", "d:destroy"}));
    // Destroying only the component leaves its object alive, so the Ref must still hold in those
    // two cases.
    EXPECT_EQ(static_cast<bool>(obj), !c.wholeObject);
}

INSTANTIATE_TEST_SUITE_P(Runtime, DuplicateDestroyedInAwake,
                         ::testing::Values(DuplicateCase{"ItsObject", true, false}, DuplicateCase{"ItsObjectWhileBuilt", true, true},
                                           DuplicateCase{"ItsComponent", false, false},
                                           DuplicateCase{"ItsComponentWhileBuilt", false, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- activation through the hierarchy -----------------------------------------------

TEST_F(LifecycleTest, ParentsSwitchOnFirstAndOffLast) {
    auto* parent = rt.CreateObject("parent");
    parent->AddComponent<Recorder>(events, "parent");
    rt.CreateObject("child", parent)->AddComponent<Recorder>(events, "child");
    // Drops the notes made while the objects were created, so only the switch itself is compared.
    events.clear();
    parent->SetActive(false);
    // No frame runs in this test: SetActive makes the calls itself, children first when switching
    // off and the parent first when switching on.
    EXPECT_EQ(events, (Events{"child:disable", "parent:disable"}));
    events.clear();
    parent->SetActive(true);
    EXPECT_EQ(events, (Events{"parent:enable", "child:enable"}));
}

TEST_F(LifecycleTest, MovingUnderAnInactiveParentDeactivatesAndBackOutReactivates) {
    auto* holder = rt.CreateObject("holder");
    holder->SetActive(false);
    auto* obj = rt.CreateObject("o");
    obj->AddComponent<Recorder>(events, "r");
    events.clear();
    // The object's own active flag is left alone. Only the inactive parent above it changes its
    // state, so moving it back to the root is enough to enable it again.
    obj->transform.SetParent(&holder->transform);
    EXPECT_FALSE(obj->activeInHierarchy());
    EXPECT_EQ(events, (Events{"r:disable"}));
    obj->transform.SetParent(nullptr);
    EXPECT_TRUE(obj->activeInHierarchy());
    EXPECT_EQ(events, (Events{"r:disable", "r:enable"}));
}

TEST_F(LifecycleTest, AnObjectAwaitingDestructionIsNoLongerFound) {
    auto* obj = rt.CreateObject("doomed");
    obj->AddComponent<Recorder>(events, "r");
    rt.Destroy(obj);
    // No frame has run since Destroy, so the object still exists; the lookups have to pass over it
    // from the moment of the request.
    EXPECT_EQ(rt.Find("doomed"), nullptr);
    EXPECT_EQ(rt.Find("doomed", true), nullptr);
    EXPECT_EQ(rt.FindObjectOfType<Recorder>(), nullptr);
}

TEST_F(LifecycleTest, AnInstanceGivenAPositionUnderAParentStandsThereInTheWorld) {
    auto* parent = rt.CreateObject("parent");
    // The parent is both moved and turned, so a position wrongly taken as local would put the
    // object somewhere else.
    parent->transform.SetPosition({10, 0, 0});
    parent->transform.SetRotation(EulerDegrees({0, 90, 0}));
    GameObject* made = rt.Instantiate([](Runtime& r) { return r.CreateObject("made"); }, Vector3(1, 2, 3), Quaternion(1, 0, 0, 0), parent);
    // The world position is reached through the parent's rotation, which costs some rounding,
    // hence the small tolerance.
    EXPECT_NEAR(glm::distance(made->transform.position(), Vector3(1, 2, 3)), 0, 1e-4);
    EXPECT_EQ(made->transform.parent(), &parent->transform);
}

// ---- when and in what order destruction runs ----------------------------------

TEST_F(LifecycleTest, DestructionRequestedOutsideAFrameTakesEffectAtTheEndOfTheNextFrame) {
    auto* obj = rt.CreateObject("o");
    obj->AddComponent<Recorder>(events, "r");
    Ref<GameObject> ref(obj);
    game.Frames(1);
    events.clear();

    rt.Destroy(obj);
    // Destroy only records the request: no callback has run, the Ref still holds and the object is
    // still counted.
    EXPECT_TRUE(events.empty());
    EXPECT_TRUE(ref);
    EXPECT_EQ(rt.ObjectCount(), 1u);
    game.Frames(1);
    // The frame still runs; the object goes at its end.
    EXPECT_EQ(events, (Events{"r:update", "r:disable", "r:destroy"}));
    EXPECT_FALSE(ref);
    EXPECT_EQ(rt.ObjectCount(), 0u);
}

TEST_F(LifecycleTest, DestroyingAParentRunsItsChildrensCallbacksBeforeItsOwn) {
    auto* parent = rt.CreateObject("parent");
    parent->AddComponent<Recorder>(events, "parent");
    auto* child = rt.CreateObject("child", parent);
    child->AddComponent<Recorder>(events, "child");
    rt.CreateObject("grandchild", child)->AddComponent<Recorder>(events, "grandchild");
    rt.CreateObject("sibling", parent)->AddComponent<Recorder>(events, "sibling");
    game.Frames(1);
    events.clear();

    rt.Destroy(parent);
    rt.Step(0);  // a zero frame: no Update worth logging, only the teardown
    // The test is about the order of teardown, so any Update notes from the zero frame are taken
    // out before comparing.
    events.erase(std::remove_if(events.begin(), events.end(), [](auto& e) { return e.ends_with(":update"); }), events.end());
    // Depth first: each object gets its disable and destroy only after everything below it is
    // done, and children go in the order of creation. So the grandchild comes before the child,
    // then the sibling, and the parent last.
    EXPECT_EQ(events, (Events{"grandchild:disable", "grandchild:destroy", "child:disable", "child:destroy",
                              "sibling:disable", "sibling:destroy", "parent:disable", "parent:destroy"}));
    EXPECT_EQ(rt.ObjectCount(), 0u);
}

TEST_F(LifecycleTest, ADestroyedComponentIsDisabledFirstAndItsObjectStays) {
    auto* obj = rt.CreateObject("o");
    auto* r = obj->AddComponent<Recorder>(events, "r");
    // A second recorder on the same object: its silence shows that only the requested component
    // was torn down.
    obj->AddComponent<Recorder>(events, "other");
    game.Frames(1);
    events.clear();

    rt.Destroy(r);
    rt.Step(0);
    events.erase(std::remove_if(events.begin(), events.end(), [](auto& e) { return e.ends_with(":update"); }), events.end());
    EXPECT_EQ(events, (Events{"r:disable", "r:destroy"}));
    EXPECT_EQ(rt.ObjectCount(), 1u);
    EXPECT_EQ(obj->GetComponents<Recorder>().size(), 1u);
}

// A destruction asked for inside OnDestroy is carried out in the same frame.
struct TakesAlong : Component {
    // A plain pointer, so the object it names must still exist when OnDestroy runs.
    GameObject* other = nullptr;
    void OnDestroy() override { runtime().Destroy(other); }
};

TEST_F(LifecycleTest, DestructionRequestedWhileDestroyingEndsInTheSameFrame) {
    auto* first = rt.CreateObject("first");
    auto* second = rt.CreateObject("second");
    second->AddComponent<Recorder>(events, "second");
    first->AddComponent<TakesAlong>()->other = second;
    game.Frames(1);
    events.clear();

    // Destroying first runs its OnDestroy, which asks for second while the teardown is already
    // under way. The runtime has to go on until no request is left, or second would survive this
    // step and ObjectCount would be 1.
    rt.Destroy(first);
    rt.Step(0);
    EXPECT_EQ(rt.ObjectCount(), 0u);
    // Searches for the one entry instead of comparing the whole list, since second also notes its
    // disable and possibly an update.
    EXPECT_TRUE(std::find(events.begin(), events.end(), "second:destroy") != events.end());
}

}  // namespace
