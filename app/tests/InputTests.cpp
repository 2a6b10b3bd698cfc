// The desktop's input: presses and releases kept in order between slow frames, the keys of
// the carried rack, where a click belongs, and scripted input.
#include <gtest/gtest.h>

#include <functional>

#include "app/Input.h"
#include "app/InputScript.h"
#include "app/PointerQueue.h"

namespace Tillwick::App {
namespace {

// Only the type and the scancode are filled in, so the mapper has to recognise keys by their place
// on the keyboard and not by the letter they give.
SDL_Event Key(SDL_Scancode code, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.keysym.scancode = code;
    return e;
}

// The position has a default for tests in which only the button matters.
SDL_Event Button(std::uint8_t button, bool down, int x = 100, int y = 100) {
    SDL_Event e{};
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.button = button;
    e.button.x = x;
    e.button.y = y;
    return e;
}

// A press and a release of the same button cannot share a frame, or the click would cancel itself
// out unseen. The queue hands out the press with its position, then the release, and after that
// reports no movement.
TEST(PointerQueue, AClickBetweenTwoFramesIsADownFrameThenAnUpFrameAtItsPlace) {
    PointerQueue q;
    q.Push(0, true, 40, 30);
    q.Push(0, false, 40, 30);
    PointerState first = q.NextFrame();
    EXPECT_TRUE(first.down[0]);
    EXPECT_TRUE(first.moved);
    EXPECT_FLOAT_EQ(first.x, 40);
    EXPECT_FLOAT_EQ(first.y, 30);
    EXPECT_FALSE(q.NextFrame().down[0]);
    EXPECT_TRUE(q.empty());
    EXPECT_FALSE(q.NextFrame().moved) << "no change, the pointer is where the system says";
}

// A frame takes queued changes until a button would change for the second time. Frame 1 takes both
// presses and stops at the left release. Frame 2 takes that release and stops at the next left
// press. Frame 3 takes that press alone, and frame 4 the last two releases, so the right button
// reads as held through the first three.
TEST(PointerQueue, TwoClicksInOneFrameAreFourFramesAndOtherButtonsGoAlong) {
    PointerQueue q;
    q.Push(0, true, 1, 1);
    q.Push(1, true, 2, 2);
    q.Push(0, false, 3, 3);
    q.Push(0, true, 4, 4);
    q.Push(0, false, 5, 5);
    q.Push(1, false, 6, 6);
    std::vector<std::pair<bool, bool>> frames;
    while (!q.empty()) {
        PointerState s = q.NextFrame();
        frames.emplace_back(s.down[0], s.down[1]);
    }
    std::vector<std::pair<bool, bool>> expected{{true, true}, {false, true}, {true, true}, {false, false}};
    EXPECT_EQ(frames, expected);
}

// Four events between two frames spread over four frames: press, release, press, release. The
// fifth frame shows that nothing is left over or repeated.
TEST(InputMapper, AKeyTappedBetweenSlowFramesActsOnceAndIsReleasedTheFrameAfter) {
    InputMapper m;
    m.Handle(Key(SDL_SCANCODE_E, true), false);
    m.Handle(Key(SDL_SCANCODE_E, false), false);
    m.Handle(Key(SDL_SCANCODE_E, true), false);
    m.Handle(Key(SDL_SCANCODE_E, false), false);
    std::vector<std::pair<bool, bool>> frames;  // act, actHeld
    for (int i = 0; i < 5; ++i) {
        PlayerInput in = m.TakeFrame();
        frames.emplace_back(in.act, in.actHeld);
    }
    std::vector<std::pair<bool, bool>> expected{{true, true}, {false, false}, {true, true}, {false, false}, {false, false}};
    EXPECT_EQ(frames, expected);
}

// Without the queueing, a key pressed and released before the frame would read as up and the step
// would be lost. W gives 1 along move.y for one frame, then 0.
TEST(InputMapper, AQuickStepStillWalksForAFrame) {
    InputMapper m;
    m.Handle(Key(SDL_SCANCODE_W, true), false);
    m.Handle(Key(SDL_SCANCODE_W, false), false);
    EXPECT_FLOAT_EQ(m.TakeFrame().move.y, 1);
    EXPECT_FLOAT_EQ(m.TakeFrame().move.y, 0);
}

struct RackKey {
    const char* name;
    SDL_Scancode key;
    // A pointer to member, so that one test body can read a different button of PlayerInput for
    // each row.
    bool PlayerInput::*pressed;
};

class HandsKeys : public ::testing::TestWithParam<RackKey> {};

// The expected button must be on and the sum of all those listed must be 1, which together rule
// out a key that triggers a second action. After the release the button must be off again.
TEST_P(HandsKeys, PressTheirOwnButtonOnly) {
    InputMapper m;
    m.Handle(Key(GetParam().key, true), false);
    PlayerInput in = m.TakeFrame();
    EXPECT_TRUE(in.*GetParam().pressed);
    // Each bool counts as 0 or 1. act and throwDrop have no row of their own and are here to catch
    // a key that sets them too. A button added to PlayerInput is checked only once it is added to
    // this sum.
    int pressed = in.rackTurnLeft + in.rackTurnRight + in.rackPlace + in.rackCancel + in.rackSell + in.act + in.throwDrop + in.takeBack;
    EXPECT_EQ(pressed, 1);
    m.Handle(Key(GetParam().key, false), false);
    EXPECT_FALSE(m.TakeFrame().*GetParam().pressed);
}

INSTANTIATE_TEST_SUITE_P(Desktop, HandsKeys,
                         ::testing::Values(RackKey{"R", SDL_SCANCODE_R, &PlayerInput::rackTurnLeft},
                                           RackKey{"T", SDL_SCANCODE_T, &PlayerInput::rackTurnRight},
                                           RackKey{"Return", SDL_SCANCODE_RETURN, &PlayerInput::rackPlace},
                                           RackKey{"Backspace", SDL_SCANCODE_BACKSPACE, &PlayerInput::rackCancel},
                                           RackKey{"Delete", SDL_SCANCODE_DELETE, &PlayerInput::rackSell},
                                           RackKey{"G", SDL_SCANCODE_G, &PlayerInput::takeBack}),
                         [](const auto& info) { return std::string(info.param.name); });

// The second argument of Handle says whether the HUD takes the event. The cursor starts free: a
// click on the HUD leaves no request and no act, while one in the store asks for the cursor.
TEST(InputMapper, AFreeCursorsClickOnTheHudPressesItAndOneInTheStoreCatchesTheCursor) {
    InputMapper m;
    bool captured = true;
    m.Handle(Button(SDL_BUTTON_LEFT, true), true);
    m.Handle(Button(SDL_BUTTON_LEFT, false), true);
    EXPECT_FALSE(m.TakeCaptureRequest(captured)) << "the click was the HUD's";
    EXPECT_FALSE(m.TakeFrame().act);
    m.Handle(Button(SDL_BUTTON_LEFT, true), false);
    m.Handle(Button(SDL_BUTTON_LEFT, false), false);
    ASSERT_TRUE(m.TakeCaptureRequest(captured));
    EXPECT_TRUE(captured);
    EXPECT_FALSE(m.TakeFrame().act) << "catching the cursor does not act";
    // The mapper only asks for the cursor; the caller has to report that it was caught. From then
    // on a left click acts.
    m.SetCursorCaptured(true);
    m.Handle(Button(SDL_BUTTON_LEFT, true), false);
    EXPECT_TRUE(m.TakeFrame().act);
}

struct ScriptCase {
    const char* name;
    const char* text;
    const char* error;  // empty: accepted
    // Counts the events after expansion, so a click or a tap is two. Compared only for accepted
    // scripts.
    std::size_t steps;
};

class InputScripts : public ::testing::TestWithParam<ScriptCase> {};

// A refused script yields no steps at all, not those before the mistake, and the message quotes
// the step at fault.
TEST_P(InputScripts, ParseOrSayWhatIsWrong) {
    std::string error;
    auto steps = ParseInputScript(GetParam().text, error);
    if (*GetParam().error == 0) {
        ASSERT_TRUE(steps) << error;
        EXPECT_EQ(steps->size(), GetParam().steps);
    } else {
        EXPECT_FALSE(steps);
        EXPECT_EQ(error, GetParam().error);
    }
}

// Semicolons and line breaks both separate steps. In "Mixed", click and tap give two events each
// and look, the two key steps and mouse one each: 2 + 1 + 2 + 1 + 1 + 1 = 8. Empty steps are
// skipped. The message for "FramesBack" keeps the space after the semicolon, as the step is quoted
// untrimmed.
INSTANTIATE_TEST_SUITE_P(
    Desktop, InputScripts,
    ::testing::Values(ScriptCase{"Mixed", "1 click 0.5 0.5; 3 look -120 40\n5 tap E; 6 key W down; 66 key W up; 70 mouse right down 0 1", "", 8},
                      ScriptCase{"Empty", " ; ", "", 0},
                      ScriptCase{"UnknownKey", "2 tap Banana", "input step \"2 tap Banana\": \"Banana\" is not a key", 0},
                      ScriptCase{"ClickOffTheWindow", "2 click 1.5 0", "input step \"2 click 1.5 0\": click needs X Y, fractions of the window", 0},
                      ScriptCase{"FramesBack", "5 tap E; 4 tap E", "input step \" 4 tap E\": frames must not go back", 0},
                      ScriptCase{"NoFrame", "tap E", "input step \"tap E\": needs FRAME VERB ...", 0}),
    [](const auto& info) { return std::string(info.param.name); });

// Fractions become pixels of the given window: 0.25 of 1280 is 320 and 0.5 of 720 is 360. The
// press comes before the release, and the window's id is passed on into the event.
TEST(InputScript, AClickIsTheLeftButtonAtItsPlaceInTheWindow) {
    std::string error;
    auto steps = ParseInputScript("4 click 0.25 0.5", error);
    ASSERT_TRUE(steps);
    ASSERT_EQ(steps->size(), 2u);
    SDL_Event down = ToSdlEvent((*steps)[0], 1280, 720, 7), up = ToSdlEvent((*steps)[1], 1280, 720, 7);
    EXPECT_EQ(down.type, SDL_MOUSEBUTTONDOWN);
    EXPECT_EQ(up.type, SDL_MOUSEBUTTONUP);
    EXPECT_EQ(down.button.x, 320);
    EXPECT_EQ(down.button.y, 360);
    EXPECT_EQ(down.button.windowID, 7u);
}

}  // namespace
}  // namespace Tillwick::App
