// The runtime's lifecycle, routines, delayed calls, tweens and worker tasks.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include <ios>

#include "platform/runtime/Runtime.h"
#include "platform/runtime/Tween.h"
#include "platform/storage/Log.h"
#include "tests/support/TestGame.h"

using namespace Tillwick::Engine;
using Tillwick::Testing::HeadlessRuntime;

namespace {

// Drives a headless runtime frame by frame and checks what it does to components, routines,
// delayed calls, tweens and worker tasks. Probes append "tag:event" strings through this pointer
// to the fixture's vector, so a test can compare a whole callback order with one list. The pointer
// is set only while a fixture test runs, and a test clears the list to drop events it doesn't care
// about. Frames are a sixtieth of a second, so a wait of 0.5 s is counted as 30 frames. Work
// handed to the runtime is mostly checked twice, just before it is due and just after.
std::vector<std::string>* g_events = nullptr;

struct Probe : Component {
    std::string tag;
    explicit Probe(std::string t) : tag(std::move(t)) {}
    void Note(const std::string& what) {
        // The pointer is null once TearDown has run, so a callback made while the fixture's
        // runtime is being destroyed records nothing.
        if (g_events) g_events->push_back(tag + ":" + what);
    }
    void Awake() override { Note("awake"); }
    void OnEnable() override { Note("enable"); }
    void Start() override { Note("start"); }
    // Updates are recorded only on request, which keeps the lifecycle lists exact however many
    // frames a test runs.
    void Update() override { if (logUpdates) Note("update"); }
    void OnDisable() override { Note("disable"); }
    void OnDestroy() override { Note("destroy"); }
    bool logUpdates = false;
};

class RuntimeTest : public ::testing::Test {
protected:
    void SetUp() override { g_events = &events; }
    void TearDown() override { g_events = nullptr; }
    // Declared before the runtime, so it is destroyed after it.
    std::vector<std::string> events;
    HeadlessRuntime game;
    // Bound to a member of game, so it has to be declared after it.
    Runtime& rt = game.runtime;
};

// Awake and enable come as a pair for each component, the parent's pair before the child's, and
// not as all awakes followed by all enables. Start isn't part of building: it waits for the next
// frame, in the same order.
TEST_F(RuntimeTest, ObjectsBuiltTogetherAreWiredBeforeAnyAwake) {
    Probe* b = nullptr;
    rt.Instantiate([&](Runtime& r) {
        auto* root = r.CreateObject("root");
        root->AddComponent<Probe>("a");
        auto* child = r.CreateObject("child", root);
        b = child->AddComponent<Probe>("b");
        return root;
    });
    EXPECT_EQ(events, (std::vector<std::string>{"a:awake", "a:enable", "b:awake", "b:enable"}));
    events.clear();
    game.Frames(1);
    EXPECT_EQ(events, (std::vector<std::string>{"a:start", "b:start"}));
    ASSERT_NE(b, nullptr);
}

// Adding a component to an inactive object calls nothing on it, and two frames change nothing.
// Activation then brings awake and enable, and by the end of the next frame start and the first
// update have followed, in that order.
TEST_F(RuntimeTest, InactiveObjectAwakesOnFirstActivationAndStartsBeforeItsFirstUpdate) {
    auto* obj = rt.CreateObject("later");
    obj->SetActive(false);
    auto* p = obj->AddComponent<Probe>("p");
    p->logUpdates = true;
    game.Frames(2);
    EXPECT_TRUE(events.empty());
    obj->SetActive(true);
    game.Frames(1);
    EXPECT_EQ(events, (std::vector<std::string>{"p:awake", "p:enable", "p:start", "p:update"}));
}

TEST_F(RuntimeTest, ParentDeactivationDisablesChildrenAndDestructionIsDeferredToFrameEnd) {
    auto* parent = rt.CreateObject("parent");
    auto* child = rt.CreateObject("child", parent);
    child->AddComponent<Probe>("c");
    // Drops the child's awake and enable, but its start is still pending because no frame has run.
    // That is why "c:start" turns up in the last list of this test.
    events.clear();
    parent->SetActive(false);
    EXPECT_FALSE(child->activeInHierarchy());
    // The child's own flag is untouched by its parent; only the combined state in the hierarchy
    // changes.
    EXPECT_TRUE(child->activeSelf());
    EXPECT_EQ(events, (std::vector<std::string>{"c:disable"}));
    parent->SetActive(true);
    events.clear();

    // Destroys its victim in the middle of a frame and records whether a reference to it still
    // resolves straight after the call, and again once the frames are over.
    struct Killer : Component {
        GameObject* victim = nullptr;
        Ref<GameObject> seenAfter;
        bool aliveDuringFrame = false;
        void Update() override {
            if (!victim) return;
            runtime().Destroy(victim);
            aliveDuringFrame = Ref<GameObject>(victim).Get() != nullptr;
            seenAfter = victim;
            // Two frames run, so without this the second update would use a pointer to an object
            // that is already gone.
            victim = nullptr;
        }
    };
    auto* killer = rt.CreateObject("killer")->AddComponent<Killer>();
    killer->victim = parent;
    game.Frames(2);
    EXPECT_TRUE(killer->aliveDuringFrame);
    EXPECT_FALSE(killer->seenAfter);  // compares as dead once the frame ended
    EXPECT_EQ(events, (std::vector<std::string>{"c:start", "c:disable", "c:destroy"}));
    // Only the parent was destroyed by name; the child goes with it.
    EXPECT_EQ(rt.Find("child", true), nullptr);
}

TEST_F(RuntimeTest, ReparentingKeepsWorldPositionByDefault) {
    auto* a = rt.CreateObject("a");
    a->transform.SetPosition({10, 0, 0});
    a->transform.SetRotation(EulerDegrees({0, 90, 0}));
    auto* b = rt.CreateObject("b");
    b->transform.SetPosition({1, 2, 3});
    b->transform.SetParent(&a->transform);
    EXPECT_NEAR(glm::length(b->transform.position() - Vector3(1, 2, 3)), 0, 1e-4);
    // Back at the root, local and world pose are the same, so the next line gives a known local
    // position to carry under the parent.
    b->transform.SetParent(nullptr);
    b->transform.SetLocalPosition({1, 0, 0});
    // Passing false keeps the local pose and lets the world position change, the reverse of the
    // first SetParent.
    b->transform.SetParent(&a->transform, false);
    // Local (1,0,0) under a parent turned 90 degrees about Y lands at (10, 0, -1).
    EXPECT_NEAR(glm::length(b->transform.position() - Vector3(10, 0, -1)), 0, 1e-4);
}

// Compares rotations and not angles, because different angle triples can name one rotation: 270
// degrees about Y is also -90. The absolute value of the dot product is taken since a quaternion
// and its negative turn things the same way.
TEST(EulerTest, RoundTripsCommonAngles) {
    for (Vector3 e : {Vector3(0, 90, 0), Vector3(30, 45, 0), Vector3(0, 270, 10), Vector3(10, 0, 350)}) {
        Vector3 back = ToEulerDegrees(EulerDegrees(e));
        Quaternion a = EulerDegrees(e), b = EulerDegrees(back);
        EXPECT_NEAR(std::abs(glm::dot(a, b)), 1.0f, 1e-4) << e.x << "," << e.y << "," << e.z;
    }
}

struct Waiter : Component {
    std::vector<std::pair<std::string, std::uint64_t>> log;
    bool flag = false;
    // Stores the frame number with each step, so a test can check when a step ran as well as that
    // it ran.
    void Mark(const std::string& s) { log.emplace_back(s, Time::FrameCount()); }
    Routine Child() {
        Mark("child-begin");
        co_await WaitFrames{2};
        Mark("child-end");
    }
    // Goes through each kind of wait in turn: a frame, a time, a condition and another routine.
    // Each mark follows a wait, so the last entry in the log tells which wait the routine is held
    // in.
    Routine Main() {
        Mark("begin");
        co_await NextFrame{};
        Mark("next");
        co_await WaitForSeconds{0.5f};
        Mark("half-second");
        co_await WaitUntil{[this] { return flag; }};
        Mark("flag");
        co_await Child();
        Mark("after-child");
    }
};

// The frames run as follows: "begin" is logged inside StartRoutine on frame 1 and "next" on frame
// 2. The half second is 30 frames, so frame 31 still shows "next" and frame 32 shows
// "half-second". The flag is seen on frame 38, where the child also begins, and the child's
// two-frame wait ends on frame 40. The parent carries on in that same frame.
TEST_F(RuntimeTest, RoutineRunsAtOnceThenResumesOnItsWaits) {
    auto* w = rt.CreateObject("w")->AddComponent<Waiter>();
    game.Frames(1);  // frame 1
    w->StartRoutine(w->Main());
    ASSERT_EQ(w->log.size(), 1u);
    EXPECT_EQ(w->log[0], (std::pair<std::string, std::uint64_t>{"begin", 1}));
    game.Frames(1);
    EXPECT_EQ(w->log.back(), (std::pair<std::string, std::uint64_t>{"next", 2}));
    game.Frames(29);  // 0.5 s = 30 frames after frame 2
    EXPECT_EQ(w->log.back().first, "next");
    game.Frames(1);
    EXPECT_EQ(w->log.back(), (std::pair<std::string, std::uint64_t>{"half-second", 32}));
    game.Frames(5);
    EXPECT_EQ(w->log.back().first, "half-second");
    w->flag = true;
    game.Frames(1);
    EXPECT_EQ(w->log.back().first, "child-begin");
    game.Frames(2);
    EXPECT_EQ(w->log.back().first, "after-child");
    // A finished routine is no longer counted, and neither is the child it waited for.
    EXPECT_EQ(rt.RunningRoutineCount(), 0u);
}

TEST_F(RuntimeTest, RoutinesStopWithTheirObjectAndDoNotStartOnInactiveOnes) {
    auto* obj = rt.CreateObject("w");
    auto* w = obj->AddComponent<Waiter>();
    w->StartRoutine(w->Main());
    game.Frames(1);
    obj->SetActive(false);
    // Sixty frames are a full second, longer than the half-second wait the routine was in, so a
    // routine that was merely paused by the deactivation would show up after the object is active
    // again.
    game.Frames(60);
    obj->SetActive(true);
    w->flag = true;
    game.Frames(60);
    EXPECT_EQ(w->log.back().first, "next");  // never resumed after deactivation
    obj->SetActive(false);
    // On an inactive object not even the part before the first wait runs; otherwise "begin" would
    // be the last entry.
    w->StartRoutine(w->Main());
    EXPECT_EQ(w->log.back().first, "next");

    obj->SetActive(true);
    auto handle = w->StartRoutine(w->Main());
    // The routine has already run up to its first wait inside StartRoutine, so stopping it leaves
    // "begin" logged and prevents "next".
    w->StopRoutine(handle);
    game.Frames(5);
    EXPECT_EQ(w->log.back().first, "begin");
}

// A delay of 0.1 s falls due after 6 frames and one of 0.2 s after 12. At 11 frames the cancelled
// and the orphaned call are both past their time while the third is not yet due; two more frames
// take it past its own. The last 60 frames show that it doesn't repeat.
TEST_F(RuntimeTest, DelayedCallsRunOnceUnlessCancelledOrTheirComponentIsDestroyed) {
    auto* a = rt.CreateObject("a")->AddComponent<Probe>("a");
    auto* b = rt.CreateObject("b")->AddComponent<Probe>("b");
    int ran = 0, cancelled = 0, orphan = 0;
    a->Invoke(0.2f, [&] { ++ran; });
    auto id = a->Invoke(0.1f, [&] { ++cancelled; });
    b->Invoke(0.1f, [&] { ++orphan; });
    a->CancelInvoke(id);
    rt.Destroy(b->gameObject());
    game.Frames(11);
    EXPECT_EQ(ran, 0);
    game.Frames(2);
    EXPECT_EQ(ran, 1);
    game.Frames(60);
    EXPECT_EQ(ran, 1);
    EXPECT_EQ(cancelled, 0);
    EXPECT_EQ(orphan, 0);
}

// One frame runs before the pause, so game time stands at 1/60 s and stays there for five seconds
// of real time. The 0.5 s delay therefore has all of its time left on resuming, and 0.6 s is
// enough to reach it.
TEST_F(RuntimeTest, APausedGameRunsNoFramesAndItsTimeWaitsForTheResume) {
    auto* a = rt.CreateObject("a")->AddComponent<Probe>("a");
    game.Frames(1);
    int ran = 0;
    a->Invoke(0.5f, [&] { ++ran; });
    a->logUpdates = true;
    events.clear();
    rt.SetPaused(true);
    game.Seconds(5);
    EXPECT_EQ(ran, 0) << "a delayed call waits while the app is away";
    EXPECT_TRUE(std::none_of(events.begin(), events.end(), [](const std::string& e) { return e == "a:update"; }));
    EXPECT_NEAR(rt.time().time, 1.0 / 60, 1e-6);
    EXPECT_NEAR(rt.time().realTime, 5 + 1.0 / 60, 1e-3) << "real time goes on";
    rt.SetPaused(false);
    game.Seconds(0.6);
    EXPECT_EQ(ran, 1);
}

// Sixty frames are one real second, which at half scale is 0.5 s of game time.
TEST_F(RuntimeTest, TimeScaleSlowsGameTimeButNotRealTime) {
    rt.SetTimeScale(0.5f);
    game.Frames(60);
    EXPECT_NEAR(rt.time().time, 0.5, 1e-6);
    EXPECT_NEAR(rt.time().realTime, 1.0, 1e-6);
}

TEST_F(RuntimeTest, TweenMovesWithEasingCompletesAndDiesWithItsTarget) {
    auto* obj = rt.CreateObject("wall");
    bool done = false;
    Tweens::MoveY(obj->transform, -10, 1.0f).SetEase(Ease::Linear).OnComplete([&] { done = true; });
    game.Frames(30);
    // Half of a linear second gives half of -10. The tolerance of 0.2 is a little more than one
    // frame's travel, 10/60 or about 0.17, so it doesn't matter whether the first step falls in
    // this frame or the next.
    EXPECT_NEAR(obj->transform.position().y, -5, 0.2);
    game.Frames(31);
    EXPECT_FLOAT_EQ(obj->transform.position().y, -10);
    EXPECT_TRUE(done);

    auto* other = rt.CreateObject("other");
    // A one-second tween would have nearly all of its time left after two frames, so a count of
    // zero can only come from the target's destruction.
    Tweens::Scale(other->transform, 2.0f, 1.0f);
    rt.Destroy(other);
    game.Frames(2);
    EXPECT_EQ(rt.tweens().ActiveCount(), 0u);
}

// A plain kill leaves the object where the tween had brought it and skips the completion callback.
// With true, the object jumps to the end value and the callback runs inside the call, with no
// frame needed.
TEST_F(RuntimeTest, KillStopsWhereItIsOrCompletesOnRequest) {
    auto* obj = rt.CreateObject("o");
    int completions = 0;
    Tweens::Move(obj->transform, {10, 0, 0}, 1.0f).SetEase(Ease::Linear).OnComplete([&] { ++completions; });
    game.Frames(30);
    Tweens::Kill(obj);
    float x = obj->transform.position().x;
    game.Frames(60);
    EXPECT_FLOAT_EQ(obj->transform.position().x, x);
    EXPECT_EQ(completions, 0);

    Tweens::Move(obj->transform, {20, 0, 0}, 1.0f).OnComplete([&] { ++completions; });
    Tweens::Kill(obj, true);
    EXPECT_FLOAT_EQ(obj->transform.position().x, 20);
    EXPECT_EQ(completions, 1);
}

// The moves take 12 frames each and the interval 60. Frame 13 is just past the first move and its
// callback, frame 26 just past the second move, frame 76 still inside the interval that ends near
// frame 84, and frame 91 beyond everything. Each move is passed as a function that returns a
// tween, so the tween needn't exist before its step's turn comes.
TEST_F(RuntimeTest, SequenceRunsStepsInOrderWithIntervalsAndStartValuesFromEarlierSteps) {
    auto* obj = rt.CreateObject("o");
    std::vector<std::string> order;
    Tweens::NewSequence(obj)
        .Append([&] { return Tweens::Move(obj->transform, {1, 0, 0}, 0.2f); })
        .AppendCallback([&] { order.push_back("filled at x=" + std::to_string(int(obj->transform.position().x))); })
        .Append([&] { return Tweens::Move(obj->transform, {1, 5, 0}, 0.2f); })
        .AppendInterval(1.0f)
        .AppendCallback([&] { order.push_back("button"); })
        .OnComplete([&] { order.push_back("complete"); });
    game.Frames(13);
    EXPECT_EQ(order, (std::vector<std::string>{"filled at x=1"}));
    game.Frames(13);
    EXPECT_NEAR(obj->transform.position().x, 1, 1e-5);  // second step started from the first's end
    EXPECT_NEAR(obj->transform.position().y, 5, 1e-5);
    game.Frames(50);
    EXPECT_EQ(order.size(), 1u);
    game.Frames(15);
    EXPECT_EQ(order, (std::vector<std::string>{"filled at x=1", "button", "complete"}));
}

TEST_F(RuntimeTest, WorkerResultsApplyOnTheMainThreadInTheNextFrame) {
    auto* owner = rt.CreateObject("loader")->AddComponent<Probe>("l");
    std::thread::id mainThread = std::this_thread::get_id();
    std::thread::id workerThread, applyThread;
    int applied = 0;
    // Both functions capture locals by reference, so those locals must live until the result has
    // been applied. The worker returns 41 and the second function adds one, so 42 shows that both
    // ran.
    rt.RunTask<int>(owner, [&] { workerThread = std::this_thread::get_id(); return 41; },
                    [&](int& v) { applyThread = std::this_thread::get_id(); applied = v + 1; });
    // Even if the worker is already done, its result isn't applied until a frame runs.
    EXPECT_EQ(applied, 0);
    game.Frames(1);
    EXPECT_EQ(applied, 42);
    EXPECT_TRUE(applyThread == mainThread);
    EXPECT_TRUE(workerThread != mainThread);

    int orphaned = 0;
    rt.RunTask<int>(owner, [] { return 1; }, [&](int& v) { orphaned = v; });
    // The owner goes before the result is applied, so the result is dropped and the counter keeps
    // its zero.
    rt.Destroy(owner->gameObject());
    game.Frames(2);
    EXPECT_EQ(orphaned, 0);
}

// The result callback runs even when the worker throws, and receives a value-initialised int.
// Starting from -1 makes the resulting 0 distinguishable from a callback that never ran.
TEST_F(RuntimeTest, AWorkerThatThrowsIsLoggedAndItsWaiterStillHearsBack) {
    auto* owner = rt.CreateObject("loader")->AddComponent<Probe>("l");
    int applied = -1;
    rt.RunTask<int>(owner, []() -> int { throw std::ios_base::failure("reading a folder"); }, [&](int& v) { applied = v; });
    EXPECT_NO_THROW(game.Frames(1));
    EXPECT_EQ(applied, 0) << "the default result";
    // The closing bracket is left out of the expected text because the standard library may add
    // its error code's message to the text of an ios_base failure.
    EXPECT_TRUE(game.platform.log->Contains("a worker task failed (reading a folder"));
    // An int isn't derived from std::exception, so this needs a handler for anything thrown. The
    // default 0 plus one gives 1, which differs from the 0 left by the first task.
    rt.RunTask<int>(owner, []() -> int { throw 7; }, [&](int& v) { applied = v + 1; });
    EXPECT_NO_THROW(rt.FlushTasks());
    EXPECT_EQ(applied, 1);
}

// No frame runs here: LoadScene itself removes the old objects and then builds the new ones, so
// the dropped probe's destroy comes before the fresh probe's awake.
TEST_F(RuntimeTest, SceneLoadKeepsOnlyObjectsMarkedToSurvive) {
    auto* keep = rt.CreateObject("keep");
    keep->DontDestroyOnLoad();
    rt.CreateObject("drop")->AddComponent<Probe>("d");
    events.clear();
    rt.LoadScene([](Runtime& r) { r.CreateObject("fresh")->AddComponent<Probe>("f"); });
    EXPECT_NE(rt.Find("keep"), nullptr);
    EXPECT_EQ(rt.Find("drop", true), nullptr);
    EXPECT_NE(rt.Find("fresh"), nullptr);
    EXPECT_EQ(events, (std::vector<std::string>{"d:disable", "d:destroy", "f:awake", "f:enable"}));
}


// A long frame is told by where it went: the stage, the slowest call's type, and a wait
// for a worker's result apart from applying it.
struct Dawdler : Component {
    int updateMs = 0, lateMs = 0;
    void Update() override { std::this_thread::sleep_for(std::chrono::milliseconds(updateMs)); }
    void LateUpdate() override { std::this_thread::sleep_for(std::chrono::milliseconds(lateMs)); }
};
// Sits on the same object as the slow component, so the profile has to pick the slower of two
// types.
struct Quick : Component {
    void Update() override {}
};

// Each case makes one stage take 30 ms and expects the profile to blame that stage. The worker
// case checks no type, since no component call is slow there.
TEST(FrameProfile, NamesTheStageAndTheSlowestCall) {
    struct Case {
        const char* name;
        int updateMs, lateMs, taskMs;
        FrameProfile::Stage stage;
        bool byDawdler;
    } cases[] = {
        {"update", 30, 0, 0, FrameProfile::Updates, true},
        {"late update", 0, 30, 0, FrameProfile::LateUpdates, true},
        {"a worker's result waited for", 0, 0, 30, FrameProfile::TaskWaits, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HeadlessRuntime h;
        GameObject* o = h.runtime.CreateObject("o");
        o->AddComponent<Quick>();
        auto* d = o->AddComponent<Dawdler>();
        // Runs the first frame before a profile is attached, so the cost of starting the
        // components isn't measured.
        h.Frames(1);
        FrameProfile profile;
        h.runtime.SetFrameProfile(&profile);
        d->updateMs = c.updateMs;
        d->lateMs = c.lateMs;
        if (c.taskMs)
            h.runtime.RunTask<int>(nullptr, [ms = c.taskMs] { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); return 1; }, [](int&) {});
        h.Frames(1);
        EXPECT_EQ(profile.frame, h.runtime.time().frameCount);
        // Only one of the three durations is nonzero in a case, so their sum is the sleep itself:
        // at least 29 ms must be recorded for 30, with one millisecond of slack.
        EXPECT_GE(profile.stageMs[c.stage], c.updateMs + c.lateMs + c.taskMs - 1);
        EXPECT_EQ(profile.slowestStage, c.stage);
        if (c.byDawdler) {
            ASSERT_NE(profile.slowestType, nullptr);
            EXPECT_EQ(*profile.slowestType, typeid(Dawdler));
        }
        // Applying the result is not the wait.
        EXPECT_LT(profile.stageMs[FrameProfile::Tasks], 20);
        // The profile is a local that dies before the runtime does, so it is detached before
        // leaving the loop body.
        h.runtime.SetFrameProfile(nullptr);
        d->updateMs = d->lateMs = 0;
        h.Frames(1);
        EXPECT_EQ(profile.frame, h.runtime.time().frameCount - 1);  // no longer filled
    }
}

}  // namespace
