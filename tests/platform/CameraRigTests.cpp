// The camera rig: the live camera by priority, blends over the default blend time, cuts.
#include <gtest/gtest.h>

#include "platform/runtime/CameraRig.h"
#include "platform/runtime/GameObject.h"
#include "platform/runtime/Render.h"
#include "tests/support/TestGame.h"

using namespace Tillwick::Engine;
using Tillwick::Testing::HeadlessRuntime;

namespace {

struct Rig : ::testing::Test {
    HeadlessRuntime game;
    CameraBrain* brain = nullptr;
    Camera* player = nullptr;
    Camera* counter = nullptr;

    // Returns the component so tests can change its priority later; the brain notices on the next
    // frame.
    Camera* Add(const char* name, const Vector3& at, int priority, float fov = 60) {
        GameObject* o = game.runtime.CreateObject(name);
        o->transform.SetPosition(at);
        auto* c = o->AddComponent<Camera>();
        c->priority = priority;
        c->fieldOfView = fov;
        return c;
    }
    // The two cameras differ in x, 0 against 4, and in field of view, 60 against 40, so the output
    // shows how far a blend has come. The closing frame lets the brain choose Player before a test
    // starts.
    void SetUp() override {
        brain = game.runtime.CreateObject("Brain")->AddComponent<CameraBrain>();
        brain->defaultBlendTime = 1.0f;
        player = Add("Player", {0, 1.6f, 0}, 10);
        counter = Add("Counter", {4, 2, 0}, 0, 40);
        game.Frames(1);
    }
};

TEST_F(Rig, StartsOnTheHighestPriorityWithoutABlend) {
    EXPECT_EQ(brain->liveCamera(), player);
    EXPECT_FALSE(brain->IsBlending());
    EXPECT_NEAR(brain->output().position.y, 1.6f, 1e-5f);
}

TEST_F(Rig, RaisedPriorityBlendsOverTheDefaultTime) {
    counter->priority = 15;
    game.Frames(1);
    EXPECT_EQ(brain->liveCamera(), counter);
    EXPECT_TRUE(brain->IsBlending());
    // About half of the 1 s blend has run, so x should be near 2 on its way from 0 to 4. The wide
    // bounds leave room for the easing curve.
    game.Seconds(0.5);
    float x = brain->output().position.x;
    EXPECT_GT(x, 1.0f);
    EXPECT_LT(x, 3.0f) << "half way, eased";
    EXPECT_GT(brain->output().fieldOfView, 40.0f);
    EXPECT_LT(brain->output().fieldOfView, 60.0f);
    // Brings the total to just over 1 s, enough to finish the blend and land on the counter
    // camera's own values.
    game.Seconds(0.55);
    EXPECT_FALSE(brain->IsBlending());
    EXPECT_NEAR(brain->output().position.x, 4, 1e-4f);
    EXPECT_NEAR(brain->output().fieldOfView, 40, 1e-4f);
}

TEST_F(Rig, NoBlendTimeCuts) {
    brain->defaultBlendTime = 0;
    counter->priority = 15;
    game.Frames(1);
    EXPECT_FALSE(brain->IsBlending());
    EXPECT_NEAR(brain->output().position.x, 4, 1e-4f);
}

// Reversing must blend from the current output, not from the counter camera's own position.
// Starting at x = 4 instead of about 2 would break the 0.1 tolerance.
TEST_F(Rig, GoingBackMidBlendStartsFromWhereTheViewIs) {
    counter->priority = 15;
    game.Seconds(0.5);
    float mid = brain->output().position.x;
    counter->priority = 0;
    game.Frames(1);
    EXPECT_EQ(brain->liveCamera(), player);
    EXPECT_NEAR(brain->output().position.x, mid, 0.1f) << "no jump";
    game.Seconds(1.1);
    EXPECT_NEAR(brain->output().position.x, 0, 1e-4f);
}

TEST_F(Rig, DisabledCamerasAreSkippedAndTheLatestOfEqualsWins) {
    Camera* tutorial = Add("Tutorial", {0, 5, 0}, 10);
    game.Frames(1);
    EXPECT_EQ(brain->liveCamera(), tutorial) << "enabled after the player's, same priority";
    tutorial->SetEnabled(false);
    game.Frames(1);
    EXPECT_EQ(brain->liveCamera(), player);
    // Player still has priority 10 against 1, so the counter camera can win only because Player is
    // left out of the choice.
    player->inRig = false;
    counter->priority = 1;
    game.Frames(1);
    EXPECT_EQ(brain->liveCamera(), counter) << "a camera outside the rig is never live";
}

TEST_F(Rig, BlendsWhileTheGameIsPaused) {
    game.runtime.SetTimeScale(0);
    counter->priority = 15;
    // At 60 frames a second this is 1.1 s of real time, past the 1 s blend. With a time scale of
    // 0, a blend run on game time would never advance.
    game.Frames(66);
    EXPECT_FALSE(brain->IsBlending());
    EXPECT_NEAR(brain->output().position.x, 4, 1e-4f);
}

}  // namespace
