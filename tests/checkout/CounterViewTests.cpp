// The view at the counter: taking it blends the camera from the player's eye to the counter's
// camera over the rig's blend time, and leaving blends it back to the eye, which by then stands
// behind the register looking into the store.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "catalogue/ShopManager.h"
#include "checkout/CashCounter.h"
#include "platform/runtime/CameraRig.h"
#include "platform/runtime/Render.h"
#include "tests/support/GameFixture.h"

using namespace Tillwick;
using namespace Tillwick::Quillfen;

namespace {

struct CounterView {
    Testing::GameFixture g;
    CashCounter* counter = CashCounter::Instance();
    Engine::CameraBrain* brain = g.runtime.FindObjectOfType<Engine::CameraBrain>();

    CounterView() { g.Frames(2); }
    float ToCounter() const { return glm::distance(brain->output().position, Engine::PoseOf(*counter->counterCamera).position); }
    // How far the view still has to go to the player's eye: metres plus radians of turn.
    float ToEye() const {
        const Engine::CameraPose eye = Engine::PoseOf(*ShopManager::Instance()->virtualCam), now = brain->output();
        const float turn = 2 * std::acos(std::min(1.0f, std::abs(glm::dot(eye.rotation, now.rotation))));
        return glm::distance(now.position, eye.position) + turn;
    }
};

TEST(CounterView, TakingTheCounterBlendsToItsCameraAndLeavingBlendsBack) {
    CounterView v;
    ASSERT_TRUE(v.counter && v.brain && v.counter->counterCamera);
    const float apart = v.ToCounter();
    ASSERT_GT(apart, 0.3f) << "the counter's camera stands away from the player's eye";
    ASSERT_TRUE(v.counter->Activate());
    v.g.Frames(15);  // a quarter of a second into the blend
    EXPECT_EQ(v.brain->liveCamera(), v.counter->counterCamera);
    EXPECT_TRUE(v.brain->IsBlending());
    EXPECT_GT(v.ToCounter(), 0.05f * apart) << "not cut";
    EXPECT_LT(v.ToCounter(), 0.95f * apart) << "on its way";
    v.g.Seconds(1);
    EXPECT_FALSE(v.brain->IsBlending());
    EXPECT_LT(v.ToCounter(), 1e-3f);

    ASSERT_TRUE(v.counter->LeaveCounter());
    v.g.Frames(1);
    const float back = v.ToEye();
    ASSERT_GT(back, 0.1f) << "the counter's view differs from the eye's";
    v.g.Frames(14);
    EXPECT_TRUE(v.brain->IsBlending());
    EXPECT_EQ(v.brain->liveCamera(), ShopManager::Instance()->virtualCam);
    EXPECT_GT(v.ToEye(), 0.05f * back) << "not cut back";
    EXPECT_LT(v.ToEye(), 0.95f * back) << "on its way";
    v.g.Seconds(1);
    EXPECT_FALSE(v.brain->IsBlending());
    EXPECT_LT(v.ToEye(), 1e-3f);
}

}  // namespace
