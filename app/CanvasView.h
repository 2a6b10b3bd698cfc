// Draws the game's logical widgets (the HUD canvas) with Dear ImGui at their authored
// layout, scaled to the window, and turns mouse presses on buttons, toggles and sliders
// into the widgets' own Press, Hold, Release and SetValue.
#pragma once

#include <vector>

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
    // A widget that takes presses was drawn at this window point in the last frame: a click
    // there is the HUD's, whatever the pointer did since.
    bool HasWidgetAt(float x, float y) const;

private:
    void DrawWidget(Engine::GameObject& o, float parentAlpha, const Engine::GameObject* skip);
    void Interact(Engine::GameObject& o, int id);

    Engine::UICanvas* _canvas = nullptr;
    const TextLayout* _text = nullptr;
    float _scale = 1;
    float _offsetX = 0, _offsetY = 0;
    bool _acceptInput = false;
    std::vector<Engine::GameObject*> _interactive;
    struct HitRect {
        float x0, y0, x1, y1;
    };
    std::vector<HitRect> _hitRects;
    TextShaper _shaper;
};

}  // namespace Tillwick::App
