// Where the HUD's canvas goes in the window: its scale follows the window (the authored canvas
// fitted into it) times the player's UI scale, held where the canvas would grow too small for
// the HUD's top bar to fit side by side; widgets are laid out on a canvas of the window's own
// shape, so those anchored to an edge stay at that edge; and a panel bigger than that canvas is
// shrunk into it, one reaching past an edge moved onto it.
#pragma once

#include "platform/runtime/GameObject.h"
#include "platform/runtime/Math.h"
#include "platform/widgets/Widgets.h"

namespace Tillwick::App {

struct CanvasFrame {
    float scale = 1;               // window pixels per canvas unit
    Engine::Vector2 size{0, 0};    // the canvas the widgets are laid out on, in canvas units
};

// The smallest canvas the HUD is laid out on: below it the top bar's balances, clock and
// level overlap. A larger UI scale is held at it.
inline constexpr float kLeastCanvasWidth = 1024, kLeastCanvasHeight = 576;

CanvasFrame FitCanvas(Engine::Vector2 window, Engine::Vector2 reference, float uiScale);

// A panel's subtree drawn scaled about `origin` and moved by `shift` (canvas units).
struct PanelFit {
    float scale = 1;
    Engine::Vector2 origin{0, 0}, shift{0, 0};
    bool identity() const { return scale == 1 && shift.x == 0 && shift.y == 0; }
    Engine::Vector2 Apply(Engine::Vector2 p) const { return (p - origin) * scale + origin + shift; }
    Engine::Rect Apply(const Engine::Rect& r) const;
};

// Identity for a panel that lies on the canvas; a larger one is shrunk about its centre to fit,
// and one reaching past an edge is moved wholly onto it, unless it is away off the canvas (a
// panel sliding out).
PanelFit FitPanel(const Engine::Rect& panel, Engine::Vector2 canvas);

// A panel: a widget whose parent is the canvas or covers all of it (the safe area, a screen's
// dimmed backdrop). Panels are what gets fitted.
bool IsPanel(const Engine::GameObject& widget, Engine::Vector2 canvas);
// The panel's rectangle and those of its parts that reach onto the canvas (a part slid away
// off it until it is used does not count); `inactive` counts the parts not shown now too.
Engine::Rect PanelBounds(const Engine::GameObject& panel, Engine::Vector2 canvas, bool inactive = false);

}  // namespace Tillwick::App
