// Where Nolly's bubble stands.
#include "alerts/BubblePlacement.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "platform/runtime/GameObject.h"
#include "platform/runtime/Runtime.h"
#include "platform/widgets/Layout.h"

namespace Tillwick::Quillfen {

using Engine::Rect;
using Engine::Vector2;

namespace {

// Area shared by two rectangles, 0 when they are apart or only touch. Both extents must be
// positive before multiplying: rectangles apart on both axes give two negatives, whose product
// would pass for a real overlap.
float Overlap(const Rect& a, const Rect& b) {
    const float w = std::min(a.x + a.width, b.x + b.width) - std::max(a.x, b.x);
    const float h = std::min(a.y + a.height, b.y + b.height) - std::max(a.y, b.y);
    return w > 0 && h > 0 ? w * h : 0;
}

}  // namespace

int CheapestPlace(const std::vector<Rect>& places, const std::vector<BubbleObstacle>& obstacles, int current) {
    // Must come before the clamp, whose upper bound would be -1 for an empty list.
    if (places.empty()) return 0;
    current = std::clamp(current, 0, static_cast<int>(places.size()) - 1);
    using Cost = std::array<float, 3>;
    auto cost = [&](const Rect& r) {
        Cost c{0, 0, 0};
        // The enum's order is the priority: Hint adds to slot 0, Pressable to 1, Text to 2.
        // Reordering BubbleCover changes which cover counts most.
        for (const BubbleObstacle& o : obstacles) c[static_cast<std::size_t>(o.kind)] += Overlap(r, o.rect);
        return c;
    };
    auto cheaper = [](const Cost& a, const Cost& b) {
        // The first kind differing by more than 1 decides. {0, 500, 0} beats {2, 0, 0} on hints
        // alone, while {0.5, 300, 0} against {0, 400, 0} ties on hints and wins on pressables.
        for (std::size_t k = 0; k < a.size(); ++k)
            if (std::abs(a[k] - b[k]) > 1) return a[k] < b[k];
        return false;
    };
    // Starting from the current place means a rival must be strictly cheaper to replace it, so
    // ties don't move the bubble.
    int best = current;
    Cost bestCost = cost(places[static_cast<std::size_t>(current)]);
    for (int i = 0; i < static_cast<int>(places.size()); ++i)
        if (const Cost c = cost(places[static_cast<std::size_t>(i)]); cheaper(c, bestCost)) best = i, bestCost = c;
    return best;
}

void BubblePlacement::Update() {
    if (++_frames < everyFrames) return;
    _frames = 0;
    Place();
}

bool BubblePlacement::IsHint(const Engine::GameObject* widget) const {
    // Walks up the parents, so anything nested inside a listed hint counts as a hint too.
    for (const Engine::GameObject* p = widget; p; p = p->parentObject())
        if (std::find(hints.begin(), hints.end(), p) != hints.end()) return true;
    return false;
}

void BubblePlacement::Obstacles(const Engine::GameObject& widget, Vector2 canvasSize, std::vector<BubbleObstacle>& out) const {
    // Returning here drops the whole subtree, so the bubble's own text and buttons are never
    // obstacles to itself.
    if (&widget == gameObject() || !widget.activeSelf()) return;
    // A faded panel (the gameplay panel while the controls are off) shows nothing.
    if (const auto* group = widget.GetComponent<Engine::CanvasGroup>(); group && group->alpha < 0.01f) return;
    if (const auto* rect = widget.GetComponent<Engine::RectTransform>()) {
        const Rect r = rect->CanvasRect(canvasSize);
        // A tiny or empty rectangle is skipped only for itself; its children are still visited
        // below.
        if (r.width > 0.5f && r.height > 0.5f) {
            const auto* button = widget.GetComponent<Engine::Button>();
            const auto* slider = widget.GetComponent<Engine::Slider>();
            const auto* toggle = widget.GetComponent<Engine::Toggle>();
            const auto* text = widget.GetComponent<Engine::Text>();
            const bool pressable = (button && button->interactable) || (slider && slider->interactable) || (toggle && toggle->interactable);
            if (IsHint(&widget)) out.push_back({r, BubbleCover::Hint});
            else if (pressable) out.push_back({r, BubbleCover::Pressable});
            else if (text && !text->text.empty() && text->color.a > 0.01f) out.push_back({r, BubbleCover::Text});
        }
    }
    for (const Engine::GameObject* child : widget.children()) Obstacles(*child, canvasSize, out);
}

void BubblePlacement::Place() {
    auto* rect = gameObject()->GetComponent<Engine::RectTransform>();
    if (!rect || !canvas || !gameObject()->activeInHierarchy()) return;
    if (!_authored) {
        // Inserted at the front so that index 0, the initial _chosen, means the authored place.
        // _authored keeps later calls from inserting it again.
        places.insert(places.begin(), Spot{rect->anchorMin, rect->pivot, rect->anchoredPosition});
        _authored = true;
    }
    const auto& app = runtime().services().app;
    const float perUnit = canvas->scaleFactor > 0 ? canvas->scaleFactor : 1.0f;
    // Screen pixels become canvas units: 1920 pixels at a scale factor of 2 give 960.
    const Vector2 size(static_cast<float>(app.screenWidth) / perUnit, static_cast<float>(app.screenHeight) / perUnit);
    std::vector<BubbleObstacle> obstacles;
    for (const Engine::GameObject* child : canvas->gameObject()->children()) Obstacles(*child, size, obstacles);
    // Each place measured where the layout would put the bubble there.
    std::vector<Rect> rects;
    for (const Spot& p : places) {
        rect->anchorMin = rect->anchorMax = p.anchor;
        rect->pivot = p.pivot;
        rect->anchoredPosition = p.position;
        rects.push_back(rect->CanvasRect(size));
    }
    _chosen = CheapestPlace(rects, obstacles, _chosen);
    // The measuring loop leaves the bubble at the last spot tried, so the chosen one must be
    // applied even when it hasn't changed.
    const Spot& at = places[static_cast<std::size_t>(_chosen)];
    rect->anchorMin = rect->anchorMax = at.anchor;
    rect->pivot = at.pivot;
    rect->anchoredPosition = at.position;
}

}  // namespace Tillwick::Quillfen
