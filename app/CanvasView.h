// Draws the game's logical widgets (the HUD canvas) with Dear ImGui at their authored
// layout, scaled to the window, and turns mouse presses on buttons, toggles and sliders
// into the widgets' own Press, Hold, Release and SetValue.
#pragma once

#include <vector>

#include "app/CanvasFit.h"
#include "app/TextLayout.h"
#include "app/TextShaping.h"

namespace Tillwick::Engine {
class GameObject;
class UICanvas;
}  // namespace Tillwick::Engine

namespace Tillwick::App {

class CanvasView {
public:
    // `skip` is a subtree drawn elsewhere (the splash screen).
    void Draw(Engine::UICanvas& canvas, const TextLayout& text, const Engine::GameObject* skip, bool acceptInput);
    // The player's UI scale, on top of following the window's size.
    void SetUiScale(float scale) { _uiScale = scale; }
    // A widget that takes presses was drawn at this window point in the last frame: a click
    // there is the HUD's, whatever the pointer did since.
    bool HasWidgetAt(float x, float y) const;
    // Where the widget was drawn last frame to take presses, in window pixels; false when it
    // was not (hidden, covered by a blocker, not interactable).
    bool DrawnForPresses(const Engine::GameObject& widget, float& x0, float& y0, float& x1, float& y1) const;
    // A press, a toggle or a slide reached the widget in the last frame and it took it.
    bool Pressed(const Engine::GameObject& widget) const;

private:
    void DrawWidget(Engine::GameObject& o, float parentAlpha, const Engine::GameObject* skip);
    void Interact(Engine::GameObject& o, ImVec2 a, ImVec2 b, int id);
    // A canvas rectangle in window pixels, through the panel fit being drawn.
    void ToWindow(const Engine::Rect& r, ImVec2& a, ImVec2& b) const;

    Engine::UICanvas* _canvas = nullptr;
    const TextLayout* _text = nullptr;
    float _uiScale = 1;
    CanvasFrame _frame;
    PanelFit _fit;
    bool _acceptInput = false;
    struct Pressable {
        Engine::GameObject* object;
        ImVec2 a, b;
    };
    std::vector<Pressable> _interactive;
    struct HitRect {
        float x0, y0, x1, y1;
        const Engine::GameObject* widget;
    };
    std::vector<HitRect> _hitRects;
    std::vector<const Engine::GameObject*> _pressed;
    TextShaper _shaper;
};

}  // namespace Tillwick::App
