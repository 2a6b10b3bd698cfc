// The screen-edge arrow: where it sits and which way it points for a projected target, and
// how it comes and goes with the target, the view and full-screen panels.
#include <gtest/gtest.h>

#include <cmath>

#include "alerts/ScreenArrowHandler.h"
#include "platform/runtime/CameraRig.h"
#include "platform/runtime/GameObject.h"
#include "platform/runtime/Render.h"
#include "platform/widgets/Layout.h"
#include "platform/widgets/Widgets.h"
#include "tests/support/TestGame.h"
#include "ui/UIManager.h"

using namespace Tillwick;
using namespace Tillwick::Quillfen;
using Engine::Vector2;
using Engine::Vector3;

namespace {

struct Placement {
    const char* what;
    Vector3 point;
    bool onScreen;
    float angle;
    Vector2 at;
};

TEST(ScreenArrow, SitsAtTheEdgeTowardsTheTargetOrStaysAwayWhileItIsInView) {
    const Vector2 screen(1280, 720);
    const Placement cases[] = {
        {"in view", {640, 360, 5}, true, 0, {0, 0}},
        {"on the right edge", {1280, 360, 5}, true, 0, {0, 0}},
        {"off to the right", {2000, 360, 5}, false, 0, {620, 0}},
        {"off to the left", {-500, 360, 5}, false, 180, {-620, 0}},
        {"above: the radius is the half width, clamped to the height", {640, 2000, 5}, false, 90, {0, 340}},
        {"up and right", {1640, 1360, 5}, false, 45, {438.4f, 340}},
        // Behind the camera x and y are negated: the arrow points from the centre to (-x, -y).
        {"behind, seen right", {1000, 360, -5}, false, -156.297f, {-567.7f, -249.23f}},
        {"behind, at the centre's mirror", {0, 0, -5}, true, 0, {0, 0}},
    };
    for (const Placement& c : cases) {
        ArrowPlacement p = PlaceScreenArrow(c.point, screen, 20);
        EXPECT_EQ(p.onScreen, c.onScreen) << c.what;
        if (c.onScreen) continue;
        EXPECT_NEAR(p.angleDegrees, c.angle, 0.01f) << c.what;
        EXPECT_NEAR(p.anchoredPosition.x, c.at.x, 0.1f) << c.what;
        EXPECT_NEAR(p.anchoredPosition.y, c.at.y, 0.1f) << c.what;
    }
}

TEST(ScreenArrow, ProjectsAheadToTheCentreAndBehindToNegativeDepth) {
    const Vector2 screen(1280, 720);
    const Engine::Quaternion ahead(1, 0, 0, 0);
    Vector3 p = WorldToScreenPoint(Vector3(0, 0, 10), Vector3(0), ahead, 60, screen);
    EXPECT_NEAR(p.x, 640, 0.01f);
    EXPECT_NEAR(p.y, 360, 0.01f);
    EXPECT_NEAR(p.z, 10, 0.01f);
    // At the top of the view: half the field of view up.
    p = WorldToScreenPoint(Vector3(0, std::tan(0.5235988f) * 10, 10), Vector3(0), ahead, 60, screen);
    EXPECT_NEAR(p.y, 720, 0.1f);
    p = WorldToScreenPoint(Vector3(1, 0, -10), Vector3(0), ahead, 60, screen);
    EXPECT_LT(p.z, 0);
}

struct ArrowScene {
    Testing::HeadlessRuntime rt;
    Engine::GameObject* target = nullptr;
    ScreenArrowHandler* arrow = nullptr;
    Engine::Camera* camera = nullptr;
    UIManager* hud = nullptr;
    // `canvasScale` > 0: the arrow is a widget of a canvas drawn at that many pixels a unit.
    explicit ArrowScene(float canvasScale = 0) {
        {
            Engine::Runtime::BuildScope scope(rt.runtime);
            hud = rt.runtime.CreateObject("HUD")->AddComponent<UIManager>();
            camera = rt.runtime.CreateObject("Camera")->AddComponent<Engine::Camera>();
            auto* brain = rt.runtime.CreateObject("Brain")->AddComponent<Engine::CameraBrain>();
            Engine::GameObject* canvas = nullptr;
            if (canvasScale > 0) {
                canvas = rt.runtime.CreateObject("Canvas");
                canvas->AddComponent<Engine::UICanvas>()->scaleFactor = canvasScale;
            }
            Engine::GameObject* root = rt.runtime.CreateObject("ScreenArrow", canvas);
            rt.runtime.CreateObject("ScreenArrowImage", root)->AddComponent<Engine::RectTransform>();
            arrow = root->AddComponent<ScreenArrowHandler>();
            arrow->brain = brain;
            target = rt.runtime.CreateObject("Marker");
        }
        rt.Frames(1);
    }
    void Place(const Vector3& p) { target->transform.SetPosition(p); }
};

TEST(ScreenArrow, ComesAndGoesWithTheTargetTheViewAndFullScreenPanels) {
    ArrowScene s;
    s.Place(Vector3(0, 0, -10));  // behind the camera
    s.arrow->PointTowards(&s.target->transform);
    s.rt.Seconds(0.5);
    EXPECT_TRUE(s.arrow->screenArrowIsVisible);
    EXPECT_NEAR(s.arrow->ArrowScale(), 1, 1e-4);
    // Into view: it shrinks away but stays in use.
    s.Place(Vector3(0, 0, 10));
    s.rt.Seconds(0.5);
    EXPECT_FALSE(s.arrow->screenArrowIsVisible);
    EXPECT_TRUE(s.arrow->showArrow);
    EXPECT_NEAR(s.arrow->ArrowScale(), 0, 1e-4);
    // Off to the right again.
    s.Place(Vector3(50, 0, 10));
    s.rt.Seconds(0.5);
    EXPECT_TRUE(s.arrow->screenArrowIsVisible);
    EXPECT_NEAR(s.arrow->arrowAngle, 0, 0.5);
    // A full-screen panel hides its object; closing it shows it again, scale untouched.
    s.hud->fullScreenUIVisible = true;
    s.rt.Frames(1);
    EXPECT_FALSE(s.arrow->ArrowObjectActive());
    s.hud->fullScreenUIVisible = false;
    s.rt.Frames(1);
    EXPECT_TRUE(s.arrow->ArrowObjectActive());
    EXPECT_NEAR(s.arrow->ArrowScale(), 1, 1e-4);
    // The target switched off takes the arrow out of use until the next target.
    s.target->SetActive(false);
    s.rt.Frames(1);
    EXPECT_FALSE(s.arrow->showArrow);
    EXPECT_NEAR(s.arrow->ArrowScale(), 0, 1e-4);
    s.target->SetActive(true);
    s.rt.Frames(5);
    EXPECT_FALSE(s.arrow->showArrow);
    s.arrow->PointTowards(&s.target->transform);
    s.rt.Seconds(0.5);
    EXPECT_TRUE(s.arrow->showArrow);
}

// The canvas is drawn scaled (the window's size, the player's UI scale): the arrow stands at
// the edge of the canvas as drawn, not where screen pixels would put it.
TEST(ScreenArrow, StandsAtTheDrawnEdgeAtEveryCanvasScale) {
    for (float scale : {0.0f, 1.0f, 0.5f, 1.6f, 2.0f}) {
        ArrowScene s(scale);
        const float perUnit = scale > 0 ? scale : 1;
        const Vector2 canvas = Vector2(s.rt.runtime.services().app.screenWidth, s.rt.runtime.services().app.screenHeight) / perUnit;
        auto* image = s.arrow->_screenPointingArrow;
        ASSERT_NE(image, nullptr);
        s.Place(Vector3(50, 0, 10));  // off to the right
        s.arrow->PointTowards(&s.target->transform);
        s.rt.Seconds(0.5);
        EXPECT_NEAR(image->anchoredPosition.x, canvas.x / 2 - s.arrow->offset, 0.5f) << "scale " << scale;
        EXPECT_NEAR(image->anchoredPosition.y, 0, 0.5f) << "scale " << scale;
        s.Place(Vector3(0, 50, 10));  // high above: at the top edge
        s.rt.Seconds(0.2);
        EXPECT_NEAR(image->anchoredPosition.y, -(canvas.y / 2 - s.arrow->offset), 0.5f) << "scale " << scale;
    }
}

TEST(ScreenArrow, AWorldMarkerSpinsAndBobsAboutWhereItStood) {
    Testing::HeadlessRuntime rt;
    Engine::GameObject* marker = rt.runtime.CreateObject("Marker");
    marker->transform.SetPosition(Vector3(1, 2, 3));
    marker->AddComponent<ArrowAnimateObject>();
    double lowest = 10, highest = -10;
    for (int i = 0; i < 120; ++i) {
        rt.Frames(1);
        const Vector3 p = marker->transform.position();
        EXPECT_FLOAT_EQ(p.x, 1);
        EXPECT_FLOAT_EQ(p.z, 3);
        lowest = std::min<double>(lowest, p.y);
        highest = std::max<double>(highest, p.y);
    }
    EXPECT_NEAR(lowest, 1.7, 0.01);
    EXPECT_NEAR(highest, 2.3, 0.01);
    // 80 degrees a second about its own up axis: two seconds turn it 160 degrees.
    const Vector3 forward = marker->transform.rotation() * Vector3(0, 0, 1);
    EXPECT_NEAR(std::atan2(forward.x, forward.z) * 57.29578, 160, 1.0);
}

}  // namespace
