// The canvas's scale and the panels' fit.
#include "app/CanvasFit.h"

#include <algorithm>

namespace Tillwick::App {

// Works out the scale of the HUD's canvas and how a panel is fitted onto it. FitCanvas sets the
// canvas size first, and the other functions take that size as their limit, in canvas units.
// IsPanel picks the widgets to fit, PanelBounds gathers the area their visible parts take up, and
// FitPanel turns that area into a scale and a shift. Nothing here changes a widget: the results
// are applied when drawing.
CanvasFrame FitCanvas(Engine::Vector2 window, Engine::Vector2 reference, float uiScale) {
    CanvasFrame f;
    if (window.x <= 0 || window.y <= 0 || reference.x <= 0 || reference.y <= 0) return f;
    const float fit = std::min(window.x / reference.x, window.y / reference.y);
    // The last two terms cap the scale so the canvas keeps its least size. A 1920x1080 window with
    // a reference of the same size and a UI scale of 3 asks for 3, but 1920 / 1024 holds it at
    // 1.875, a canvas of 1024x576.
    f.scale = std::min({fit * std::clamp(uiScale, 0.5f, 3.0f), window.x / kLeastCanvasWidth, window.y / kLeastCanvasHeight});
    f.size = window / f.scale;
    return f;
}

Engine::Rect PanelFit::Apply(const Engine::Rect& r) const {
    const Engine::Vector2 a = Apply(Engine::Vector2(r.x, r.y));
    return {a.x, a.y, r.width * scale, r.height * scale};
}

PanelFit FitPanel(const Engine::Rect& panel, Engine::Vector2 canvas) {
    PanelFit fit;
    // Half a unit of slack keeps rounding from making a panel that just fits count as too big.
    const bool onCanvas = panel.x >= -0.5f && panel.y >= -0.5f && panel.x + panel.width <= canvas.x + 0.5f && panel.y + panel.height <= canvas.y + 0.5f;
    if (onCanvas || panel.width <= 0 || panel.height <= 0) return fit;
    fit.scale = std::min({1.0f, canvas.x / panel.width, canvas.y / panel.height});
    fit.origin = Engine::Vector2(panel.x + panel.width / 2, panel.y + panel.height / 2);
    const bool away = fit.origin.x < 0 || fit.origin.y < 0 || fit.origin.x > canvas.x || fit.origin.y > canvas.y;
    // The shift stays zero here, or a panel sliding out would be pulled back into view.
    if (away) return fit;
    const Engine::Rect shrunk = fit.Apply(panel);
    // On a canvas 1024 wide, a panel at 900 with width 200 may start at 824 at most, so it moves
    // by -76. The inner max keeps clamp's upper bound from falling below its lower one.
    auto inside = [](float start, float length, float limit) { return std::clamp(start, 0.0f, std::max(0.0f, limit - length)) - start; };
    fit.shift = Engine::Vector2(inside(shrunk.x, shrunk.width, canvas.x), inside(shrunk.y, shrunk.height, canvas.y));
    return fit;
}

namespace {

bool Covers(const Engine::Rect& r, Engine::Vector2 canvas) {
    return r.x <= 0.5f && r.y <= 0.5f && r.x + r.width >= canvas.x - 0.5f && r.y + r.height >= canvas.y - 0.5f;
}

// Touching an edge from outside doesn't count, nor does an empty rectangle.
bool Reaches(const Engine::Rect& r, Engine::Vector2 canvas) {
    return r.width > 0 && r.height > 0 && r.x < canvas.x && r.y < canvas.y && r.x + r.width > 0 && r.y + r.height > 0;
}

// Widens `bounds` in place. A child that is hidden, has no RectTransform or lies off the canvas is
// passed over with its whole subtree.
void Grow(const Engine::GameObject& o, Engine::Vector2 canvas, bool inactive, Engine::Rect& bounds) {
    for (const Engine::GameObject* child : o.children()) {
        if (!inactive && !child->activeSelf()) continue;
        const auto* rect = child->GetComponent<Engine::RectTransform>();
        if (!rect) continue;
        const Engine::Rect r = rect->CanvasRect(canvas);
        if (!Reaches(r, canvas)) continue;
        const float x0 = std::min(bounds.x, r.x), y0 = std::min(bounds.y, r.y);
        const float x1 = std::max(bounds.x + bounds.width, r.x + r.width), y1 = std::max(bounds.y + bounds.height, r.y + r.height);
        bounds = {x0, y0, x1 - x0, y1 - y0};
        if (!child->GetComponent<Engine::RectMask>()) Grow(*child, canvas, inactive, bounds);  // a list's rows scroll inside it
    }
}

}  // namespace

// A parent without a RectTransform counts as the canvas itself.
bool IsPanel(const Engine::GameObject& widget, Engine::Vector2 canvas) {
    const Engine::GameObject* parent = widget.parentObject();
    if (!parent) return true;
    const auto* rect = parent->GetComponent<Engine::RectTransform>();
    return !rect || Covers(rect->CanvasRect(canvas), canvas);
}

Engine::Rect PanelBounds(const Engine::GameObject& panel, Engine::Vector2 canvas, bool inactive) {
    const auto* rect = panel.GetComponent<Engine::RectTransform>();
    // The empty rectangle makes FitPanel return the identity.
    if (!rect) return {};
    Engine::Rect bounds = rect->CanvasRect(canvas);
    if (!Reaches(bounds, canvas)) return bounds;  // away: it stays away
    Grow(panel, canvas, inactive, bounds);
    return bounds;
}

}  // namespace Tillwick::App
