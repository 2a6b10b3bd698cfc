// The on-screen stick, look area and action button, fed positions and times as a touch
// screen would.
#include <gtest/gtest.h>

#include <vector>

#include "interaction/InteractionSystem.h"
#include "interaction/TouchControls.h"
#include "platform/physics/CharacterController.h"
#include "platform/physics/Collider.h"
#include "platform/physics/FirstPersonController.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/runtime/GameObject.h"
#include "tests/support/TestGame.h"

using namespace Tillwick::Quillfen;
using Tillwick::Engine::Vector2;

namespace {

struct Stick {
    UIVirtualTouchZone zone;
    std::vector<Vector2> out;
    Stick() {
        zone.containerRect = {{0, 0}, {400, 600}};
        zone.handleRect = zone.handleDefaultPos = {100, 100};
        zone.touchZoneOutputEvent.Subscribe([this](Vector2 v) { out.push_back(v); });
    }
    Vector2 last() const { return out.empty() ? Vector2(-99) : out.back(); }
};

void ExpectNear(Vector2 a, Vector2 b) {
    EXPECT_NEAR(a.x, b.x, 1e-4f);
    EXPECT_NEAR(a.y, b.y, 1e-4f);
}

}  // namespace

TEST(TouchStick, DeflectionIsTheDragOverTheRangeClampedToOne) {
    struct Case {
        Vector2 down, drag;
        float range, multiplier;
        bool invertX, invertY;
        Vector2 expected, knob;
    } cases[] = {
        {{200, 200}, {300, 200}, 50, 1, false, false, {1, 0}, {50, 0}},
        {{200, 200}, {200, 225}, 50, 1, false, false, {0, 0.5f}, {0, 25}},
        {{200, 200}, {200, 200}, 50, 1, false, false, {0, 0}, {0, 0}},
        {{200, 200}, {230, 240}, 50, 1, false, false, {0.6f, 0.8f}, {30, 40}},  // exactly the rim
        {{200, 200}, {290, 320}, 50, 1, false, false, {0.6f, 0.8f}, {30, 40}},  // past it
        {{200, 200}, {225, 200}, 50, 2, true, false, {-1, 0}, {25, 0}},
        {{200, 200}, {200, 175}, 50, 1, false, true, {0, 0.5f}, {0, -25}},
        {{50, 50}, {60, 50}, 0, 1, false, false, {1, 0}, {0, 0}},  // no range: any move is full
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "drag " << c.drag.x << "," << c.drag.y << " range " << c.range);
        Stick s;
        s.zone.joystickRange = c.range;
        s.zone.magnitudeMultiplier = c.multiplier;
        s.zone.invertXOutputValue = c.invertX;
        s.zone.invertYOutputValue = c.invertY;
        s.zone.OnPointerDown(c.down);
        s.zone.OnDrag(c.drag);
        ExpectNear(s.last(), c.expected);
        ExpectNear(s.zone.handleRectChild, c.knob);
    }
}

TEST(TouchStick, TheBaseFloatsToThePressAndReturnsToRestOnRelease) {
    Stick s;
    s.zone.OnPointerDown({300, 400});
    ExpectNear(s.zone.handleRect, {300, 400});
    s.zone.OnDrag({300, 450});
    ExpectNear(s.last(), {0, 1});  // measured from where the finger landed, not the rest spot
    s.zone.OnPointerUp();
    ExpectNear(s.last(), {0, 0});
    ExpectNear(s.zone.handleRect, {100, 100});
    ExpectNear(s.zone.handleRectChild, {0, 0});
    EXPECT_FALSE(s.zone.isPointerDown);
    s.zone.OnDrag({0, 0});  // no finger down: nothing
    EXPECT_EQ(s.out.size(), 2u);
}

TEST(TouchStick, TheAreaTakesMostOfTheScreenHeight) {
    Stick s;
    s.zone.Start(1000);
    EXPECT_FLOAT_EQ(s.zone.containerRect.size.y, 900);
    EXPECT_FLOAT_EQ(s.zone.containerRect.size.x, 400);
    ExpectNear(s.zone.handleDefaultPos, {100, 100});
}

// Opening a panel while walking stops the player at once, and the walking finger moves
// nothing until it is lifted; the next touch walks again.
TEST(TouchStick, SwitchingControlsOffStopsAtOnceAndIgnoresThatFinger) {
    Stick s;
    s.zone.OnPointerDown({200, 200});
    s.zone.OnDrag({200, 250});
    s.zone.OnControlsStatusChange(false);
    ExpectNear(s.last(), {0, 0});
    ExpectNear(s.zone.handleRect, {200, 250});  // the base moved under the finger
    s.zone.OnDrag({200, 300});
    ExpectNear(s.last(), {0, 0});
    s.zone.OnControlsStatusChange(true);
    s.zone.OnDrag({200, 350});
    ExpectNear(s.last(), {0, 0});
    s.zone.OnPointerUp();
    s.zone.OnPointerDown({200, 200});
    s.zone.OnDrag({250, 200});
    ExpectNear(s.last(), {1, 0});
}

TEST(TouchStick, AFingerOutsideTheAreaWhenControlsReturnSendsTheBaseHome) {
    Stick s;
    s.zone.OnPointerDown({200, 200});
    s.zone.OnDrag({500, 200});  // slid off the area's right edge
    s.zone.OnControlsStatusChange(true);
    ExpectNear(s.last(), {0, 0});
    ExpectNear(s.zone.handleRect, {100, 100});
    EXPECT_TRUE(s.zone.isControllOff);
    s.zone.OnDrag({200, 260});
    ExpectNear(s.last(), {0, 0});
}

TEST(TouchLook, OutputIsTheDragFromThePressWithInvertAndMultiplier) {
    struct Case {
        Vector2 drag;
        float multiplier;
        bool invertX, invertY;
        Vector2 expected;
    } cases[] = {
        {{110, 100}, 1, false, false, {10, 0}},
        {{100, 95}, 1, false, false, {0, -5}},
        {{104, 103}, 2, true, true, {-8, -6}},
        {{100, 100}, 1, false, false, {0, 0}},
    };
    for (const Case& c : cases) {
        UIVirtualLookTouchZone look;
        look.magnitudeMultiplier = c.multiplier;
        look.invertXOutputValue = c.invertX;
        look.invertYOutputValue = c.invertY;
        Vector2 out{-99};
        look.touchZoneOutputEvent.Subscribe([&](Vector2 v) { out = v; });
        look.OnPointerDown(1, {100, 100});
        look.OnDrag(1, c.drag);
        ExpectNear(out, c.expected);
        ExpectNear(look.targetOut, c.expected);
    }
}

TEST(TouchLook, AFingerHeldStillFadesTheOutputWithinAFractionOfASecond) {
    UIVirtualLookTouchZone look;
    Vector2 out{0};
    look.touchZoneOutputEvent.Subscribe([&](Vector2 v) { out = v; });
    look.OnPointerDown(1, {0, 0});
    look.OnDrag(1, {30, 0});
    look.Update(1.0f / 60);  // moved since the last frame: no fade yet, the press catches up
    ExpectNear(out, {30, 0});
    EXPECT_NEAR(look.pointerDownPositions[1].x, 7.5f, 1e-4f);
    look.Update(1.0f / 60);  // still: a quarter of the way to zero per frame at 60 fps
    EXPECT_NEAR(out.x, 22.5f, 1e-3f);
    for (int i = 0; i < 24; ++i) look.Update(1.0f / 60);  // under half a second in all
    EXPECT_LT(out.x, 0.05f);
    look.OnDrag(1, {31, 0});  // the press point has caught up: the next drag is small
    EXPECT_LT(out.x, 1.1f);
}

TEST(TouchLook, ALongFrameStopsTheViewAtOnce) {
    UIVirtualLookTouchZone look;
    Vector2 out{0};
    look.touchZoneOutputEvent.Subscribe([&](Vector2 v) { out = v; });
    look.OnPointerDown(1, {0, 0});
    look.OnDrag(1, {0, 40});
    look.Update(0.5f);
    look.Update(0.5f);
    ExpectNear(out, {0, 0});
}

TEST(TouchLook, ReleaseAndControlsOffZeroTheOutputAndTellTheHands) {
    Tillwick::Testing::HeadlessRuntime r;
    auto* hands = r.runtime.CreateObject("Hands")->AddComponent<InteractionSystem>();
    UIVirtualLookTouchZone look;
    look.containerRect = {{0, 0}, {800, 600}};
    Vector2 out{-99};
    look.touchZoneOutputEvent.Subscribe([&](Vector2 v) { out = v; });
    look.OnPointerDown(1, {100, 100});
    EXPECT_TRUE(hands->isMouseOverLookArea);
    look.OnDrag(1, {120, 100});
    look.OnControlsStatusChange(false);
    ExpectNear(out, {0, 0});
    look.OnDrag(1, {200, 100});
    ExpectNear(out, {0, 0});
    look.OnPointerUp(1);
    EXPECT_FALSE(hands->isMouseOverLookArea);
    EXPECT_FALSE(look.isPointerDown);
    EXPECT_TRUE(look.currentPointerPositions.empty());
    look.OnControlsStatusChange(true);
    look.OnPointerDown(2, {100, 100});
    look.OnDrag(2, {105, 100});
    ExpectNear(out, {5, 0});
    look.OnPointerExit();
    EXPECT_FALSE(hands->isMouseOverLookArea);
}

// Frames stepped at exact intervals: a repeat needs more than the delay since the last act.
TEST(TouchActionButton, HeldOnAShelfRepeatsOnlyAfterMoreThanTheDelay) {
    struct Case {
        double dt;
        int frames;
        std::vector<int> firesOnFrame;
    } cases[] = {
        {0.05, 7, {0, 3, 5}},          // 0.10 is not more than 0.1: 0.15 is, and its 0.05 over counts
        {1.0 / 60, 15, {0, 7, 13}},    // 6/60 s is exactly the delay
        {1.0 / 60, 61, {0, 7, 13, 19, 25, 31, 37, 43, 49, 55}},  // held a second: ten repeats, one every 0.1 s
        {0.1, 5, {0, 2, 3, 4}},
        {0.11, 4, {0, 1, 2, 3}},
        {0.5, 3, {0, 1, 2}},           // a long frame acts once, never catches up
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "dt " << c.dt);
        UIVirtualActionButton button;
        std::vector<int> fired;
        int frame = 0;
        button.buttonStateOutputEvent.Subscribe([&] { fired.push_back(frame); });
        button.OnPointerDown(10.0);
        button.isContinualAction = true;  // the press put an item on a shelf
        for (frame = 1; frame < c.frames; ++frame) button.Update(10.0 + frame * c.dt);
        EXPECT_EQ(fired, c.firesOnFrame);
    }
}

TEST(TouchActionButton, WithoutAContinualActionItActsOnceAndReleaseTellsEveryone) {
    Tillwick::Testing::HeadlessRuntime r;
    auto* hands = r.runtime.CreateObject("Hands")->AddComponent<InteractionSystem>();
    UIVirtualActionButton button;
    int acts = 0, ups = 0;
    button.buttonStateOutputEvent.Subscribe([&] { ++acts; });
    button.buttonStateOutputEventUP.Subscribe([&] { ++ups; });
    button.OnPointerDown(0);
    EXPECT_TRUE(hands->isMouseOverButton);
    EXPECT_TRUE(hands->isMouseOverLookArea);
    for (int i = 1; i <= 60; ++i) button.Update(i / 60.0);  // on the trash bin
    EXPECT_EQ(acts, 1);
    button.OnPointerUp();
    EXPECT_EQ(ups, 1);
    EXPECT_FALSE(button.isPressed);
    EXPECT_FALSE(hands->isMouseOverButton);
    EXPECT_FALSE(hands->isMouseOverLookArea);
    button.isContinualAction = true;
    button.Update(5);  // released: no more acts
    EXPECT_EQ(acts, 1);
}

// The stick and the look area drive the same first-person body the keys and mouse do.
TEST(TouchRelay, TheStickWalksAndTheLookAreaTurnsThePlayer) {
    Tillwick::Testing::HeadlessRuntime r;
    Tillwick::Engine::PhysicsWorld physics{r.runtime};
    auto* floor = r.runtime.CreateObject("Floor");
    floor->transform.SetPosition({0, -0.5f, 0});
    floor->AddComponent<Tillwick::Engine::BoxCollider>(Tillwick::Engine::Vector3(40, 1, 40));
    auto* player = r.runtime.CreateObject("Player");
    player->transform.SetPosition({0, 0.5f, 0});
    player->AddComponent<Tillwick::Engine::CharacterController>();
    auto* fps = player->AddComponent<Tillwick::Engine::FirstPersonController>();
    r.Seconds(0.5);

    Stick stick;
    UIVirtualLookTouchZone look;
    TouchInputRelay relay;
    relay.Bind(stick.zone, look);
    look.OnPointerDown(1, {0, 0});
    look.OnDrag(1, {90, 0});
    relay.Feed(*fps);
    r.Frames(1);
    EXPECT_NEAR(fps->yaw(), 90, 1e-3f);
    look.OnPointerUp(1);
    stick.zone.OnPointerDown({200, 200});
    stick.zone.OnDrag({200, 250});
    for (int i = 0; i < 60; ++i) {
        relay.Feed(*fps);
        r.Frames(1);
    }
    EXPECT_NEAR(fps->yaw(), 90, 1e-3f);  // released: no more turning
    EXPECT_GT(player->transform.position().x, 3.0f);  // a second at full speed, facing +x
    stick.zone.OnPointerUp();
    relay.Feed(*fps);
    ExpectNear(relay.move(), {0, 0});
}
