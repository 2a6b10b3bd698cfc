// The logical animator: authored controllers checked at load, states, transitions,
// triggers, speeds and events, and the shipped controllers driving their characters.
#include <gtest/gtest.h>

#include "platform/animation/Animator.h"
#include "platform/runtime/Debugger.h"
#include "tests/support/TestGame.h"

using namespace Tillwick::Engine;
using nlohmann::json;
using Tillwick::Testing::AssetsFolder;
using Tillwick::Testing::HeadlessRuntime;

namespace {

// Records each event with the frame it came in.
struct EventLog : Component, AnimationEventReceiver {
    // Pairs an event's function name with the frame count at delivery, so a test can check both
    // the order of events and how many frames passed before one came.
    std::vector<std::pair<std::string, std::uint64_t>> calls;
    void OnAnimationEvent(const AnimationEvent& e) override { calls.emplace_back(e.function, runtime().time().frameCount); }
    // Drops the frame numbers, leaving the function names in order of arrival for a single
    // comparison against an expected list.
    std::vector<std::string> names() const {
        std::vector<std::string> out;
        for (auto& c : calls) out.push_back(c.first);
        return out;
    }
};

// Rest comes first and names no default state, yet the tests expect to start there. Exit times
// count in state lengths, not seconds: Jump is 0.5 long with exitTime 1, and a test expects it to
// be over after 0.6 s. The events cover the edges, with Start at time 0 and Done exactly at the
// end of Run. The error cases below patch this same document, so a change here can shift their
// messages and numbering.
const json kSmall = json::parse(R"({
  "name": "Small",
  "parameters": [{"name": "Go", "type": "trigger"}, {"name": "Mode", "type": "int"},
                 {"name": "Rate", "type": "float", "default": 1}, {"name": "On", "type": "bool"}],
  "states": [
    {"name": "Rest", "length": 1, "loop": true, "events": [{"time": 0.5, "function": "Tick"}],
     "transitions": [{"to": "Run", "when": [{"parameter": "Mode", "equals": 2}]}]},
    {"name": "Run", "length": 1, "speedParameter": "Rate", "events": [{"time": 1, "function": "Done"}],
     "transitions": [{"to": "Rest", "exitTime": 1, "duration": 0.25}]},
    {"name": "Jump", "length": 0.5, "events": [{"time": 0, "function": "Start"}],
     "transitions": [{"to": "Rest", "exitTime": 1}]}
  ],
  "anyState": [{"to": "Jump", "when": [{"parameter": "Go"}]}]
})");

class AnimatorTest : public ::testing::Test {
protected:
    // Gives every test a fresh runtime object with the log and the animator side by side, since
    // the events are received by a component on the animator's own object. No frame has run when a
    // test body starts.
    void SetUp() override {
        std::vector<std::string> errors;
        controller = ParseAnimatorController(kSmall, "small", errors);
        // The streamed errors.front() is evaluated only when the assertion fails, so an empty list
        // is never read.
        ASSERT_TRUE(errors.empty()) << errors.front();
        GameObject* o = game.runtime.CreateObject("Character");
        log = o->AddComponent<EventLog>();
        animator = o->AddComponent<Animator>(controller);
    }
    HeadlessRuntime game;
    std::shared_ptr<AnimatorController> controller;
    EventLog* log = nullptr;
    Animator* animator = nullptr;
};

// With a lap of 1 s and Tick at 0.5, three seconds cross the event at 0.5, 1.5 and 2.5, which
// gives three calls.
TEST_F(AnimatorTest, LoopingStateCallsItsEventOncePerLap) {
    game.Seconds(3.0);
    EXPECT_EQ(log->names(), (std::vector<std::string>{"Tick", "Tick", "Tick"}));
    EXPECT_EQ(animator->currentStateName(), "Rest");
}

TEST_F(AnimatorTest, ConditionsExitTimeAndBlend) {
    animator->SetInteger("Mode", 2);
    game.Frames(1);
    EXPECT_EQ(animator->currentStateName(), "Run");
    // Mode must leave 2 while Run plays; otherwise Rest would meet its own condition on return and
    // go straight back to Run.
    animator->SetInteger("Mode", 0);
    game.Seconds(0.5);
    EXPECT_EQ(animator->currentStateName(), "Run") << "an exit time holds the state until it is reached";
    // Together with the 0.5 s before, this makes 1.02 s in Run, just past its length of 1. The
    // blend of 0.25 s has then barely begun, so both the new and the previous state can be
    // checked. Done sits at the very end of Run and must still be sent before the state is left.
    game.Seconds(0.52);
    EXPECT_EQ(animator->currentStateName(), "Rest");
    EXPECT_TRUE(animator->IsInTransition());
    EXPECT_EQ(animator->previousStateName(), "Run");
    EXPECT_EQ(log->names().back(), "Done");
    // Longer than the 0.25 s blend, so the weight has to have settled at exactly 1.
    game.Seconds(0.3);
    EXPECT_FALSE(animator->IsInTransition());
    EXPECT_FLOAT_EQ(animator->blendWeight(), 1.0f);
}

TEST_F(AnimatorTest, SpeedParameterScalesTheClock) {
    animator->SetFloat("Rate", 2);
    animator->SetInteger("Mode", 2);
    game.Frames(1);
    animator->SetInteger("Mode", 0);
    // Taken after the frame that entered Run, so the difference below counts only the frames spent
    // in it. Done lies at state time 1, which a rate of 2 reaches in 0.5 s, or 30 frames at 60 a
    // second; one frame of rounding is allowed.
    std::uint64_t entered = game.runtime.time().frameCount;
    game.Seconds(1.0);
    auto done = std::find_if(log->calls.begin(), log->calls.end(), [](auto& c) { return c.first == "Done"; });
    ASSERT_NE(done, log->calls.end());
    EXPECT_NEAR(static_cast<double>(done->second - entered), 30, 1) << "half a second at double speed";
}

// The any-state transition could fire from Jump as well, so a trigger that stayed set would keep
// restarting it. GetBool also reads triggers, which shows here that Go was cleared in the frame
// that used it.
TEST_F(AnimatorTest, TriggerIsUsedUpByTheTransitionItStarts) {
    animator->SetTrigger("Go");
    game.Frames(1);
    EXPECT_EQ(animator->currentStateName(), "Jump");
    EXPECT_FALSE(animator->GetBool("Go"));
    game.Frames(1);
    EXPECT_EQ(log->names(), (std::vector<std::string>{"Start"})) << "an event at time 0 comes once, on entering";
    // Jump lasts 0.5 s, so 0.6 s is enough to run it out and return to Rest.
    game.Seconds(0.6);
    EXPECT_EQ(animator->currentStateName(), "Rest") << "no trigger left to jump again";
}

// Set and reset happen before any frame runs, so the animator never gets to evaluate the trigger.
TEST_F(AnimatorTest, ResetTriggerCancelsIt) {
    animator->SetTrigger("Go");
    animator->ResetTrigger("Go");
    game.Frames(2);
    EXPECT_EQ(animator->currentStateName(), "Rest");
}

TEST_F(AnimatorTest, UnknownParameterIsLoggedOnceAndIgnored) {
    Debugger::SetEnabled(true);
    // Recent lines are shared by the whole process, so earlier ones are cleared to keep them out
    // of the count.
    Debugger::ClearRecent();
    animator->SetFloat("Nope", 1);
    animator->SetFloat("Nope", 2);
    animator->SetBool("Mode", true);  // an int set as a bool is refused too
    EXPECT_EQ(animator->GetInteger("Mode"), 0);
    int warnings = 0;
    // The comparison yields 0 or 1 for each line, so the sum is the number of lines that mention
    // the missing parameter. Two SetFloat calls must add up to one.
    for (auto& line : Debugger::Recent()) warnings += line.find("'Nope' does not exist") != std::string::npos;
    EXPECT_EQ(warnings, 1);
}

// Two seconds of Rest would normally send Tick twice, at 0.5 and 1.5. The animator is disabled
// before its first frame, so its state time must still be exactly 0.
TEST_F(AnimatorTest, DisabledAnimatorHoldsItsState) {
    animator->SetEnabled(false);
    game.Seconds(2);
    EXPECT_TRUE(log->calls.empty());
    EXPECT_FLOAT_EQ(animator->stateTime(), 0);
}

// Calls Play from inside an event callback, so the state changes while the animator is still
// handling the old one. Tick arrives at 0.5 s and the check comes at 0.6 s, when Jump, 0.5 s long,
// is still playing.
TEST_F(AnimatorTest, ReceiverThatStopsTheAnimatorEndsTheFrame) {
    struct Stopper : Component, AnimationEventReceiver {
        Animator* a = nullptr;
        void OnAnimationEvent(const AnimationEvent&) override { a->Play("Jump"); }
    };
    auto* stop = animator->gameObject()->AddComponent<Stopper>();
    stop->a = animator;
    game.Seconds(0.6);
    EXPECT_EQ(animator->currentStateName(), "Jump");
}

struct BadCase {
    const char* name;
    const char* patch;  // JSON merge patch over the small controller
    const char* message;
};

class AnimatorControllerErrors : public ::testing::TestWithParam<BadCase> {};

// A merge patch replaces arrays whole, so a patched anyState list holds just its own entry,
// reported as transition 1. Replacing parameters or states can leave other references dangling, so
// only the first error is compared.
TEST_P(AnimatorControllerErrors, AreReportedWithTheirPlace) {
    json j = kSmall;
    j.merge_patch(json::parse(GetParam().patch));
    std::vector<std::string> errors;
    EXPECT_EQ(ParseAnimatorController(j, "small", errors), nullptr);
    ASSERT_FALSE(errors.empty());
    EXPECT_EQ(errors.front(), GetParam().message);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AnimatorControllerErrors,
    ::testing::Values(
        BadCase{"UnknownState", R"({"anyState": [{"to": "Fly", "when": [{"parameter": "Go"}]}]})",
                "small: any-state transition 1: no state 'Fly'"},
        BadCase{"UnknownParameter", R"({"anyState": [{"to": "Jump", "when": [{"parameter": "Went"}]}]})",
                "small: any-state transition 1: no parameter 'Went'"},
        BadCase{"FloatComparedExactly", R"({"anyState": [{"to": "Jump", "when": [{"parameter": "Rate", "equals": 1}]}]})",
                "small: any-state transition 1: the comparison does not suit parameter 'Rate'"},
        BadCase{"BoolComparedAsNumber", R"({"anyState": [{"to": "Jump", "when": [{"parameter": "On", "greater": 0}]}]})",
                "small: any-state transition 1: the comparison does not suit parameter 'On'"},
        BadCase{"TransitionWithNothingToWaitFor", R"({"anyState": [{"to": "Jump"}]})",
                "small: any-state transition 1: needs a condition or an exit time"},
        BadCase{"UnknownType", R"({"parameters": [{"name": "X", "type": "vector"}]})", "small: parameter 1: type 'vector' is not float, int, bool or trigger"},
        BadCase{"NoStates", R"({"states": []})", "small: has no states"},
        BadCase{"UnknownKey", R"({"layers": 2})", "small: unknown key 'layers'"},
        BadCase{"DefaultStateMissing", R"({"defaultState": "Sleep"})", "small: no default state 'Sleep'"}),
    [](const auto& info) { return std::string(info.param.name); });

// Indices in the JSON start at 0 but messages count from 1, so states[2], Jump, is reported as
// state 3. Its event at 0.75 lies beyond its length of 0.5, and a length of 0 for Run also puts
// Done outside. The full list is compared, since parsing has to go on after the first error and
// keep document order.
TEST(AnimatorControllerErrorsInStates, EventOutsideTheStateAndZeroLength) {
    json j = kSmall;
    j["states"][2]["events"][0]["time"] = 0.75;
    j["states"][1]["length"] = 0;
    std::vector<std::string> errors;
    EXPECT_EQ(ParseAnimatorController(j, "small", errors), nullptr);
    EXPECT_EQ(errors, (std::vector<std::string>{"small: state 2: 'length' must be above 0",
                                                "small: state 2, event 'Done': time 1.000000 is outside the state's length",
                                                "small: state 3, event 'Start': time 0.750000 is outside the state's length"}));
}

// ---- the shipped controllers ----

class ShippedAnimators : public ::testing::Test {
protected:
    // The static is filled once, on first use, and shared by the tests after it. Load errors
    // therefore count as failures of whichever test calls this first in the process.
    static AnimatorLibrary& Library() {
        static AnimatorLibrary library = [] {
            std::vector<std::string> errors;
            AnimatorLibrary l = LoadAnimatorLibrary(AssetsFolder() / "animation", errors);
            for (auto& e : errors) ADD_FAILURE() << e;
            return l;
        }();
        return library;
    }
};

// Setting an unknown parameter is merely logged and ignored, so a name lost from an asset would
// leave a character stuck without an error. ParameterIndex is negative for a missing name.
TEST_F(ShippedAnimators, CarryTheParameterNamesTheGameSets) {
    const std::vector<std::pair<std::string, std::vector<std::string>>> expected = {
        {"Customer", {"MainState", "GenderType", "PickType", "ReactionType", "WaitingType", "WalkType", "PickBlend_Trigger",
                      "CashCollect_Trigger", "Pay_Trigger", "ReactionBlend_Trigger"}},
        {"Cashier", {"MainState", "GenderType", "ReactionType", "IdleVariation", "WalkType", "IdleType", "ReactionBlend_Trigger"}},
        {"ProductBoxLid", {"Open", "SpeedMul"}},
        {"DeliveryPopUp", {"isPopIn"}},
        {"CashIndicator", {"AdditionState"}},
        {"Assistant", {"AssistantIn", "Complete"}},
    };
    for (auto& [name, params] : expected) {
        auto c = Library().Find(name);
        ASSERT_NE(c, nullptr) << name;
        for (auto& p : params) EXPECT_GE(c->ParameterIndex(p), 0) << name << " lacks " << p;
    }
}

TEST_F(ShippedAnimators, CustomerPicksAUnitThroughItsEvents) {
    HeadlessRuntime game;
    GameObject* model = game.runtime.CreateObject("CustomerModel");
    auto* log = model->AddComponent<EventLog>();
    auto* anim = model->AddComponent<Animator>(Library().Find("Customer"));
    anim->SetInteger("MainState", 1);
    game.Seconds(0.5);
    EXPECT_EQ(anim->currentStateName(), "Walk");
    // At the rack: idle, then the pick.
    anim->SetInteger("MainState", 0);
    anim->SetFloat("PickType", 0.25f);
    anim->ResetTrigger("PickBlend_Trigger");
    anim->SetTrigger("PickBlend_Trigger");
    game.Frames(1);
    EXPECT_EQ(anim->currentStateName(), "Pick");
    // Counted from the frame that entered Pick. At 60 frames a second the events at 0.6 s and 1.3
    // s fall 36 and 78 frames later.
    std::uint64_t start = game.runtime.time().frameCount;
    game.Seconds(2.5);
    // The exact list also requires that Walk and Idle send no events of their own.
    ASSERT_EQ(log->names(), (std::vector<std::string>{"PickItemInHand", "DropItemInBag"}));
    EXPECT_NEAR(static_cast<double>(log->calls[0].second - start), 36, 1);  // 0.6 s in
    EXPECT_NEAR(static_cast<double>(log->calls[1].second - start), 78, 1);  // 1.3 s in
    EXPECT_EQ(anim->currentStateName(), "Idle") << "back to the main pose when the pick ends";
}

TEST_F(ShippedAnimators, BoxLidOpensFasterWithItsSpeedMultiplier) {
    HeadlessRuntime game;
    auto opened = [&](float speedMul) {
        GameObject* box = game.runtime.CreateObject("Box");
        auto* lid = box->AddComponent<Animator>(Library().Find("ProductBoxLid"));
        lid->SetFloat("SpeedMul", speedMul);
        lid->SetBool("Open", true);
        int frames = 0;
        // The cap of 600 frames, ten seconds, keeps a lid that never opens from hanging the test.
        // Both runs would then return 600 and fail the check that the fast one is shorter.
        while (!lid->IsInState("Open") && frames < 600) {
            game.Frames(1);
            ++frames;
        }
        return frames;
    };
    int normal = opened(1), fast = opened(2);
    EXPECT_LT(fast, normal);
    // Each count is rounded to whole frames and the fast one is doubled, so two frames of slack
    // are needed.
    EXPECT_NEAR(normal, 2 * fast, 2);
}

}  // namespace
