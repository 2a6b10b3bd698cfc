// On which frame waits, delayed calls and tweens end, and what a sequence hands on. Frames
// of 0.25 s keep every time exactly representable, so the boundaries are exact.
#include <gtest/gtest.h>

#include "platform/runtime/Runtime.h"
#include "platform/runtime/Tween.h"
#include "tests/support/TestGame.h"

using namespace Tillwick::Engine;
using Tillwick::Testing::HeadlessRuntime;

namespace {

constexpr float kFrame = 0.25f;

// Case tables print by name in failure messages.
template <class Case>
    requires requires(const Case& c) { c.name; }
// GoogleTest finds PrintTo through the namespace of the argument. The constraint limits this
// overload to types with a name member, so other types declared here keep their normal printing.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

// Stands in for a component that owns timers and remembers the frame in which the first of them
// fired. Frames count from 1, so a firedFrame of 0 means that nothing has fired yet.
struct Host : Component {
    std::uint64_t firedFrame = 0;
    void Fire() {
        // Only the first firing is kept, so a later repeat cannot overwrite the frame under test.
        if (!firedFrame) firedFrame = Time::FrameCount();
    }
    Routine AfterSeconds(float s) {
        co_await WaitForSeconds{s};
        Fire();
    }
    Routine AfterRealSeconds(float s) {
        co_await WaitForSecondsRealtime{s};
        Fire();
    }
    // Starts a timer of its kind from inside this component's next Update.
    std::function<void(Host&)> startInUpdate;
    void Update() override {
        // The exchange empties the slot before the starter runs, so the timer is started in one
        // Update only and later frames do not start another.
        if (auto start = std::exchange(startInUpdate, nullptr)) start(*this);
    }
};

using TimerStart = void (*)(Host&, float seconds);

// The starters capture nothing and so convert to plain function pointers. The callbacks they
// register hold the Host by reference, so the host has to live until the timer has fired.
struct TimerCase {
    const char* name;
    TimerStart start;
    bool realTime;  // ignores the time scale
};

// The order of the rows matters: TimerStartedInUpdate takes the first four by position, so a row
// for a tween or a sequence belongs after them.
const TimerCase kTimers[] = {
    {"WaitForSeconds", [](Host& h, float s) { h.StartRoutine(h.AfterSeconds(s)); }, false},
    {"WaitForSecondsRealtime", [](Host& h, float s) { h.StartRoutine(h.AfterRealSeconds(s)); }, true},
    {"Invoke", [](Host& h, float s) { h.Invoke(s, [&h] { h.Fire(); }); }, false},
    {"InvokeRealTime", [](Host& h, float s) { h.Invoke(s, [&h] { h.Fire(); }, true); }, true},
    {"Tween", [](Host& h, float s) { Tweens::Float(h.gameObject(), [] { return 0.0f; }, [](float) {}, 1, s).OnComplete([&h] { h.Fire(); }); },
     false},
    {"TweenUnscaled", [](Host& h, float s) {
         // SetUpdate(true) puts the tween on unscaled time, which is why this row is marked as
         // real time.
         Tweens::Float(h.gameObject(), [] { return 0.0f; }, [](float) {}, 1, s).SetUpdate(true).OnComplete([&h] { h.Fire(); });
     }, true},
    {"SequenceInterval", [](Host& h, float s) {
         Tweens::NewSequence(h.gameObject()).AppendInterval(s).AppendCallback([&h] { h.Fire(); });
     }, false},
    {"SequenceIntervalUnscaled", [](Host& h, float s) {
         // Here SetUpdate comes after the steps have been appended and must still apply to the
         // interval already in the sequence.
         Tweens::NewSequence(h.gameObject()).AppendInterval(s).AppendCallback([&h] { h.Fire(); }).SetUpdate(true);
     }, true},
};

class TimerBoundary : public ::testing::TestWithParam<TimerCase> {
protected:
    HeadlessRuntime game;
    // Members are initialised in the order of declaration: rt needs game, and host needs rt, so
    // these three lines cannot be reordered.
    Runtime& rt = game.runtime;
    Host* host = rt.CreateObject("host")->AddComponent<Host>();
};

TEST_P(TimerBoundary, HalfASecondStartedBeforeTheFirstFrameEndsOnFrameTwo) {
    // The timer starts before any frame, so both steps count in full: 0.25 s after frame one is
    // short of 0.5 s, and frame two reaches it exactly.
    GetParam().start(*host, 0.5f);
    rt.Step(kFrame);
    EXPECT_EQ(host->firedFrame, 0u);
    rt.Step(kFrame);
    EXPECT_EQ(host->firedFrame, 2u);
}

INSTANTIATE_TEST_SUITE_P(Runtime, TimerBoundary, ::testing::ValuesIn(kTimers),
                         [](const auto& info) { return std::string(info.param.name); });

// At half speed a game-time timer takes twice the frames; a real-time one does not.
TEST_P(TimerBoundary, HalfASecondAtHalfTheTimeScale) {
    rt.SetTimeScale(0.5f);
    GetParam().start(*host, 0.5f);
    // At scale 0.5 a 0.25 s frame adds 0.125 s of game time, so 0.5 s takes four frames. In real
    // time it is still 2 × 0.25 s.
    const std::uint64_t expected = GetParam().realTime ? 2 : 4;
    // Checking before each step makes a timer that fires too early fail at the frame concerned;
    // the exact frame is checked after the loop.
    for (std::uint64_t frame = 1; frame <= expected; ++frame) {
        EXPECT_EQ(host->firedFrame, 0u) << "before frame " << frame;
        rt.Step(kFrame);
    }
    EXPECT_EQ(host->firedFrame, expected);
}

// Routines and delayed calls count from the moment they were started; the first four
// timers are those.
class TimerStartedInUpdate : public TimerBoundary {};

TEST_P(TimerStartedInUpdate, HalfASecondEndsTwoFramesLater) {
    // The timer starts during frame one, when 0.25 s have already passed, so it is due at 0.75 s,
    // the end of frame three. Counting frame one's own time as well would end it a frame early.
    host->startInUpdate = [start = GetParam().start](Host& h) { start(h, 0.5f); };
    rt.Step(kFrame);  // Start runs; the timer begins in this frame's Update
    rt.Step(kFrame);
    EXPECT_EQ(host->firedFrame, 0u);
    rt.Step(kFrame);
    EXPECT_EQ(host->firedFrame, 3u);
}

// The range ends after the fourth row, which leaves out tweens and sequences. A derived fixture
// does not take over the instantiation of its base, so it needs one of its own.
INSTANTIATE_TEST_SUITE_P(Runtime, TimerStartedInUpdate, ::testing::ValuesIn(kTimers, kTimers + 4),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- waits that are already over resume in the next frame ----------------------------

struct Resumer : Component {
    std::function<Routine(Resumer&)> body;
    std::uint64_t startedFrame = 0, resumedFrame = 0;
    void Update() override {
        if (!body) return;
        startedFrame = Time::FrameCount();
        // Clearing body makes later Updates return at once, so startedFrame stays at the first
        // frame. The function taken out is a temporary that is gone after this statement, while
        // the routine it made may still be waiting.
        StartRoutine(std::exchange(body, nullptr)(*this));
    }
    void Resumed() { resumedFrame = Time::FrameCount(); }
};

struct ReadyWait {
    const char* name;
    // A coroutine lambda keeps its captures in the lambda object, not in the coroutine's frame.
    // These bodies capture nothing and take the Resumer as a parameter, so they can resume after
    // the function object that started them is gone.
    Routine (*body)(Resumer&);
};

// The first six waits are already over when awaited; NextFrame is the ordinary wait whose timing
// they have to match.
const ReadyWait kReadyWaits[] = {
    {"ZeroSeconds", [](Resumer& r) -> Routine { co_await WaitForSeconds{0}; r.Resumed(); }},
    {"ZeroRealSeconds", [](Resumer& r) -> Routine { co_await WaitForSecondsRealtime{0}; r.Resumed(); }},
    {"NegativeSeconds", [](Resumer& r) -> Routine { co_await WaitForSeconds{-1}; r.Resumed(); }},
    {"UntilAlreadyTrue", [](Resumer& r) -> Routine { co_await WaitUntil{[] { return true; }}; r.Resumed(); }},
    {"WhileAlreadyFalse", [](Resumer& r) -> Routine { co_await WaitWhile{[] { return false; }}; r.Resumed(); }},
    {"ZeroFrames", [](Resumer& r) -> Routine { co_await WaitFrames{0}; r.Resumed(); }},
    {"NextFrame", [](Resumer& r) -> Routine { co_await NextFrame{}; r.Resumed(); }},
};

class ReadyWaitInUpdate : public ::testing::TestWithParam<ReadyWait> {};

TEST_P(ReadyWaitInUpdate, ResumesInTheNextFrameNotTheSameOne) {
    HeadlessRuntime game;
    auto* r = game.runtime.CreateObject("r")->AddComponent<Resumer>();
    // This wrapper does capture, but it is no coroutine itself: it only returns the routine that
    // body creates, so nothing refers to the wrapper after the call.
    r->body = [body = GetParam().body](Resumer& self) { return body(self); };
    game.Frames(1);
    // The frame numbers below mean something only if the routine began in frame one, so the test
    // stops here otherwise.
    ASSERT_EQ(r->startedFrame, 1u);
    EXPECT_EQ(r->resumedFrame, 0u);
    game.Frames(1);
    EXPECT_EQ(r->resumedFrame, 2u);
}

INSTANTIATE_TEST_SUITE_P(Runtime, ReadyWaitInUpdate, ::testing::ValuesIn(kReadyWaits),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- delayed calls that fall due in one frame -------------------------------------

struct BatchCase {
    const char* name;
    // Sets up calls on `a` and `b` (b's object may be destroyed); calls append to `log`.
    void (*arrange)(Host& a, Host& b, std::vector<std::string>& log);
    // Compared with the whole log, so a call that should not have run shows up as an extra entry.
    std::vector<std::string> expected;
};

const BatchCase kBatches[] = {
    {"RunInTheOrderTheyFellDue",
     [](Host& a, Host&, std::vector<std::string>& log) {
         // Registered as third, first, second: running the calls in the order of registration
         // would give a different log from the expected one.
         a.Invoke(0.3f, [&log] { log.push_back("third"); });
         a.Invoke(0.1f, [&log] { log.push_back("first"); });
         a.Invoke(0.2f, [&log] { log.push_back("second"); });
     },
     {"first", "second", "third"}},
    {"ALaterOneCancelledByAnEarlierOneDoesNotRun",
     [](Host& a, Host&, std::vector<std::string>& log) {
         // The cancelling call is registered before the handle it needs exists. Both sides share
         // this handle, which is filled in by the next Invoke and stays alive in the callback
         // after arrange returns.
         auto later = std::make_shared<DelayedCallHandle>();
         a.Invoke(0.1f, [&a, &log, later] { log.push_back("cancels"); a.CancelInvoke(*later); });
         *later = a.Invoke(0.2f, [&log] { log.push_back("cancelled"); });
     },
     {"cancels"}},
    {"ALaterOneWhoseOwnerAnEarlierOneDestroyedDoesNotRun",
     [](Host& a, Host& b, std::vector<std::string>& log) {
         // By the time b's object is destroyed, b's own call is already due in the same step.
         // Whether the owner still counts has to be settled just before each call, not once for
         // the whole batch.
         a.Invoke(0.1f, [&a, &b, &log] { log.push_back("destroys"); a.runtime().Destroy(b.gameObject()); });
         b.Invoke(0.2f, [&log] { log.push_back("orphan"); });
     },
     {"destroys"}},
};

class DelayedCallBatch : public ::testing::TestWithParam<BatchCase> {};

TEST_P(DelayedCallBatch, InOneLongFrame) {
    HeadlessRuntime game;
    auto* a = game.runtime.CreateObject("a")->AddComponent<Host>();
    auto* b = game.runtime.CreateObject("b")->AddComponent<Host>();
    std::vector<std::string> log;
    GetParam().arrange(*a, *b, log);
    // One step of 0.5 s passes all the deadlines (0.1, 0.2 and 0.3 s), so every case is decided
    // within a single frame.
    game.runtime.Step(0.5f);
    EXPECT_EQ(log, GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Runtime, DelayedCallBatch, ::testing::ValuesIn(kBatches),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- what begins mid-frame gets the rest of that frame ------------------------------

struct CarryCase {
    const char* name;
    // Starts a linear 0 -> 1 tween of `value` over 1 s that begins 0.375 s from now.
    void (*start)(GameObject* target, float& value);
};

// With linear easing from 0 to 1 over 1 s, value equals the seconds the tween has run, so the
// tests can read elapsed time straight from it.
Tween LinearToOne(GameObject* target, float& value) {
    return Tweens::Float(target, [&value] { return value; }, [&value](float v) { value = v; }, 1, 1).SetEase(Ease::Linear);
}

const CarryCase kCarries[] = {
    {"AfterASequenceInterval", [](GameObject* o, float& v) {
         // Since v is itself a reference, capturing it by reference binds to the test's variable
         // and stays valid after this lambda has returned.
         Tweens::NewSequence(o).AppendInterval(0.375f).Append([o, &v] { return LinearToOne(o, v); });
     }},
    {"AfterATweenDelay", [](GameObject* o, float& v) { LinearToOne(o, v).SetDelay(0.375f); }},
};

class CarriesTheRestOfTheFrame : public ::testing::TestWithParam<CarryCase> {};

TEST_P(CarriesTheRestOfTheFrame, IntoTheTweenThatBegins) {
    HeadlessRuntime game;
    Runtime& rt = game.runtime;
    auto* obj = rt.CreateObject("o");
    float value = 0;
    GetParam().start(obj, value);
    rt.Step(kFrame);
    EXPECT_EQ(value, 0);
    rt.Step(kFrame);  // the wait ends 0.125 s into this frame
    // Frame two ends at 0.5 s and the wait at 0.375 s, so the tween receives the remaining 0.125
    // s. Were the remainder dropped, it would still be at 0 here and at 0.25 after frame three
    // instead of 0.375.
    EXPECT_FLOAT_EQ(value, 0.125f);
    rt.Step(kFrame);
    EXPECT_FLOAT_EQ(value, 0.375f);
}

INSTANTIATE_TEST_SUITE_P(Tweens, CarriesTheRestOfTheFrame, ::testing::ValuesIn(kCarries),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- parallel steps and killing a sequence to its end ---------------------------------

TEST(SequenceSteps, AJoinedTweenRunsAlongsideTheStepBeforeIt) {
    HeadlessRuntime game;
    auto* obj = game.runtime.CreateObject("o");
    float a = 0, b = 0;
    Tweens::NewSequence(obj)
        .Append([&] { return LinearToOne(obj, a); })
        .Join([&] { return LinearToOne(obj, b); });
    // Half a second brings both 1 s tweens halfway. Had the joined one waited for the first, b
    // would still be 0.
    game.runtime.Step(0.5f);
    EXPECT_FLOAT_EQ(a, 0.5f);
    EXPECT_FLOAT_EQ(b, 0.5f);
}

TEST(SequenceSteps, KillingToTheEndRunsWhatIsLeftInOrder) {
    HeadlessRuntime game;
    auto* obj = game.runtime.CreateObject("o");
    float first = 0, second = 0;
    std::vector<std::string> log;
    auto seq = Tweens::NewSequence(obj)
                   .Append([&] { return LinearToOne(obj, first); })
                   .AppendCallback([&] { log.push_back("between at " + std::to_string(second)); })
                   .Append([&] { return LinearToOne(obj, second); })
                   .OnComplete([&] { log.push_back("complete"); });
    game.runtime.Step(kFrame);
    // Killed at 0.25 s, with the first tween a quarter done. The true asks for the end state: the
    // first tween is completed, the callback runs, the second goes to its end and the completion
    // call comes last.
    seq.Kill(true);
    EXPECT_FLOAT_EQ(first, 1);
    EXPECT_FLOAT_EQ(second, 1);
    // std::to_string prints six decimals, so "0.000000" proves that the callback ran before the
    // second tween had moved.
    EXPECT_EQ(log, (std::vector<std::string>{"between at 0.000000", "complete"}));
    EXPECT_FALSE(seq.IsActive());
}

}  // namespace
