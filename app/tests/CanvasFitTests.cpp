// The HUD's canvas in windows of every size: its scale follows the window and the player's UI
// scale, widgets anchored to an edge stay at it, and every panel inside the window at the
// authored size (panels slid away until used are not) lies inside it at 1920x1080, in a small
// window and at a large UI scale too.
#include <gtest/gtest.h>

#include <set>

#include "app/CanvasFit.h"
#include "platform/runtime/GameObject.h"
#include "platform/services/HeadlessServices.h"
#include "platform/widgets/Layout.h"
#include "platform/widgets/Widgets.h"
#include "scene/GameScene.h"
#include "ui/UIManager.h"

using namespace Tillwick;
using Engine::Vector2;

namespace {

struct FrameCase {
    const char* name;
    Vector2 window;
    float uiScale;
    float scale;
    Vector2 size;
};

class CanvasFrames : public testing::TestWithParam<FrameCase> {};

TEST_P(CanvasFrames, FollowTheWindowAndTheUiScale) {
    const FrameCase& c = GetParam();
    const App::CanvasFrame f = App::FitCanvas(c.window, {1280, 720}, c.uiScale);
    EXPECT_NEAR(f.scale, c.scale, 1e-4f);
    EXPECT_NEAR(f.size.x, c.size.x, 0.05f);
    EXPECT_NEAR(f.size.y, c.size.y, 0.05f);
}

INSTANTIATE_TEST_SUITE_P(Cases, CanvasFrames,
                         testing::Values(FrameCase{"Authored", {1280, 720}, 1, 1, {1280, 720}},
                                         FrameCase{"FullHd", {1920, 1080}, 1, 1.5f, {1280, 720}},
                                         FrameCase{"FullHdLarger", {1920, 1080}, 1.2f, 1.8f, {1066.67f, 600}},
                                         FrameCase{"LargerHeldWhereTheBarWouldOverlap", {1920, 1080}, 1.5f, 1.875f, {1024, 576}},
                                         FrameCase{"Smaller", {1280, 720}, 0.5f, 0.5f, {2560, 1440}},
                                         FrameCase{"Taller", {1280, 1024}, 1, 1, {1280, 1024}},
                                         FrameCase{"Wider", {2560, 1080}, 1, 1.5f, {1706.67f, 720}},
                                         FrameCase{"SmallWindow", {800, 450}, 1, 0.625f, {1280, 720}},
                                         FrameCase{"SmallWindowLarger", {800, 450}, 1.5f, 0.78125f, {1024, 576}},
                                         FrameCase{"ScaleOutOfRangeIsClamped", {2560, 1440}, 0.1f, 1, {2560, 1440}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PanelFit, APanelThatFitsIsLeftAloneAndABigOneShrinksOntoTheCanvas) {
    EXPECT_TRUE(App::FitPanel({100, 50, 600, 400}, {853, 480}).identity());
    // Small enough but reaching past the bottom: moved up, not shrunk.
    const App::PanelFit low = App::FitPanel({100, 100, 600, 400}, {853, 480});
    EXPECT_FLOAT_EQ(low.scale, 1);
    EXPECT_FLOAT_EQ(low.Apply(Engine::Rect{100, 100, 600, 400}).y, 80);
    // Centred and too wide: shrunk about its centre, then moved wholly inside.
    const App::PanelFit fit = App::FitPanel({-200, 40, 1200, 400}, {853, 480});
    EXPECT_NEAR(fit.scale, 853.0f / 1200, 1e-4f);
    const Engine::Rect r = fit.Apply(Engine::Rect{-200, 40, 1200, 400});
    EXPECT_GE(r.x, -0.01f);
    EXPECT_LE(r.x + r.width, 853.01f);
    EXPECT_GE(r.y, -0.01f);
    EXPECT_LE(r.y + r.height, 480.01f);
    // Too tall, hanging off the bottom: scaled and lifted.
    const Engine::Rect tall = App::FitPanel({300, 100, 300, 600}, {853, 480}).Apply(Engine::Rect{300, 100, 300, 600});
    EXPECT_NEAR(tall.height, 480, 0.01f);
    EXPECT_NEAR(tall.y, 0, 0.01f);
    // A big panel slid away off the canvas stays away.
    const App::PanelFit away = App::FitPanel({1000, 40, 1200, 400}, {853, 480});
    EXPECT_LT(away.scale, 1);
    EXPECT_GT(away.Apply(Engine::Rect{1000, 40, 1200, 400}).x, 853);
}

// Every widget that draws something, in window pixels, as the canvas view places it.
void Collect(Engine::GameObject& o, const App::CanvasFrame& frame, App::PanelFit fit, std::vector<std::pair<std::string, Engine::Rect>>& out) {
    auto* rect = o.GetComponent<Engine::RectTransform>();
    if (rect && fit.identity() && App::IsPanel(o, frame.size)) fit = App::FitPanel(App::PanelBounds(o, frame.size, true), frame.size);
    if (rect && (o.GetComponent<Engine::Image>() || o.GetComponent<Engine::Text>() || o.GetComponent<Engine::Button>())) {
        const Engine::Rect r = fit.Apply(rect->CanvasRect(frame.size));
        if (r.width > 0 && r.height > 0)
            out.push_back({o.name, {r.x * frame.scale, r.y * frame.scale, r.width * frame.scale, r.height * frame.scale}});
    }
    if (o.GetComponent<Engine::RectMask>()) return;  // a scrolled list's rows are clipped to it
    for (Engine::GameObject* child : o.children()) Collect(*child, frame, fit, out);
}

TEST(CanvasFit, EveryPanelLiesInsideTheWindowAtEverySize) {
    Engine::HeadlessPlatform platform;
    Engine::Runtime runtime(platform.services(), 1);
    Quillfen::GameSceneOptions options;
    options.assets = Quillfen::DefaultAssetsFolder();
    Quillfen::GameScene scene = Quillfen::BuildGameScene(runtime, options);
    runtime.StepFrames(2, 1.0f / 60.0f);
    auto* hud = Quillfen::UIManager::Instance();
    ASSERT_TRUE(hud && hud->canvas);
    struct Window {
        Vector2 size;
        float uiScale;
    };
    auto inWindow = [](const Engine::Rect& r, Vector2 window) {
        return r.x >= -0.5f && r.y >= -0.5f && r.x + r.width <= window.x + 0.5f && r.y + r.height <= window.y + 0.5f;
    };
    auto place = [&](Vector2 window, float uiScale) {
        const App::CanvasFrame frame = App::FitCanvas(window, hud->canvas->referenceSize, uiScale);
        std::vector<std::pair<std::string, Engine::Rect>> out;
        for (Engine::GameObject* child : hud->canvas->gameObject()->children()) Collect(*child, frame, {}, out);
        return out;
    };
    std::set<std::string> onScreen;
    for (const auto& [name, r] : place({1280, 720}, 1))
        if (inWindow(r, {1280, 720})) onScreen.insert(name);
    ASSERT_GT(onScreen.size(), 300u);
    for (const Window& w : {Window{{1920, 1080}, 1}, Window{{800, 450}, 1}, Window{{640, 360}, 1}, Window{{1280, 720}, 1.6f},
                            Window{{1920, 1080}, 2}, Window{{1280, 1024}, 1}, Window{{2560, 1080}, 1.25f}}) {
        for (const auto& [name, r] : place(w.size, w.uiScale)) {
            if (!onScreen.count(name)) continue;
            EXPECT_TRUE(inWindow(r, w.size)) << name << " at " << r.x << "," << r.y << " " << r.width << "x" << r.height << " in " << w.size.x << "x"
                                << w.size.y << " at UI scale " << w.uiScale;
        }
    }
    runtime.FlushTasks();
}

}  // namespace
