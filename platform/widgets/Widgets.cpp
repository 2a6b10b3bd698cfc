// UI widgets.
#include "platform/widgets/Widgets.h"

#include <algorithm>
#include <cmath>

#include "platform/runtime/GameObject.h"
#include "platform/runtime/Runtime.h"
#include "platform/widgets/Layout.h"

namespace Tillwick::Engine {

Rect RectTransform::RectIn(const Rect& parent) const {
    float left = parent.x + parent.width * anchorMin.x;
    float right = parent.x + parent.width * anchorMax.x;
    float top = parent.y + parent.height * anchorMin.y;
    float bottom = parent.y + parent.height * anchorMax.y;
    float width = right - left + sizeDelta.x;
    float height = bottom - top + sizeDelta.y;
    // The pivot sits at the anchors' reference point, moved by the anchored position.
    float pivotX = left + (right - left) * pivot.x + anchoredPosition.x;
    float pivotY = top + (bottom - top) * pivot.y + anchoredPosition.y;
    return {pivotX - width * pivot.x, pivotY - height * pivot.y, width, height};
}

namespace {
const RectTransform* ParentRect(const RectTransform& r) {
    for (const GameObject* o = r.gameObject()->parentObject(); o; o = o->parentObject())
        if (auto* p = o->GetComponent<RectTransform>()) return p;
    return nullptr;
}
}  // namespace

Rect RectTransform::LayoutRect(Vector2 canvasSize) const {
    const RectTransform* parent = ParentRect(*this);
    return RectIn(parent ? parent->LayoutRect(canvasSize) : Rect{0, 0, canvasSize.x, canvasSize.y});
}

Rect RectTransform::CanvasRect(Vector2 canvasSize) const {
    Rect r = LayoutRect(canvasSize);
    // Each scale, this one's and every parent's, shrinks or grows about that object's pivot.
    for (const RectTransform* t = this; t; t = ParentRect(*t)) {
        Vector3 scale = t->gameObject()->transform.localScale();
        if (scale.x == 1 && scale.y == 1) continue;
        Rect own = t->LayoutRect(canvasSize);
        float px = own.x + own.width * t->pivot.x, py = own.y + own.height * t->pivot.y;
        r = {px + (r.x - px) * scale.x, py + (r.y - py) * scale.y, r.width * scale.x, r.height * scale.y};
    }
    return r;
}

float EffectiveAlpha(const GameObject* object) {
    float alpha = 1;
    for (const GameObject* o = object; o; o = o->parentObject())
        if (auto* group = o->GetComponent<CanvasGroup>()) alpha *= group->alpha;
    return alpha;
}

bool ReceivesInput(const GameObject* object) {
    if (!object || !object->activeInHierarchy()) return false;
    for (const GameObject* o = object; o; o = o->parentObject())
        if (auto* group = o->GetComponent<CanvasGroup>(); group && !group->interactable) return false;
    return true;
}

bool Button::Press() {
    if (!interactable || !enabled() || !ReceivesInput(gameObject())) return false;
    if (onClick) onClick();
    return true;
}

void Button::Release() {
    bool wasHeld = _held;
    _held = false;
    if (wasHeld && onRelease) onRelease();
}

bool Button::Hold() {
    if (!Press()) return false;
    _held = true;
    _repeatTimer = repeatInterval;
    return true;
}

void Button::Update() {
    if (!_held || repeatInterval <= 0) return;
    if (!ReceivesInput(gameObject())) {
        Release();
        return;
    }
    _repeatTimer -= runtime().time().unscaledDeltaTime;
    if (_repeatTimer > 0) return;
    _repeatTimer += repeatInterval;
    if (onClick) onClick();
}

namespace {
// A range authored upside down collapses to its minimum instead of breaking the clamp.
float ClampTo(float v, float lo, float hi) { return std::clamp(v, lo, std::max(lo, hi)); }
}  // namespace

float Slider::Constrained(float v) const {
    float clamped = ClampTo(v, minValue, maxValue);
    return wholeNumbers ? ClampTo(std::round(clamped), std::ceil(minValue), std::floor(maxValue)) : clamped;
}

void Slider::SetValue(float v) {
    float clamped = Constrained(v);
    if (clamped == _value) return;
    _value = clamped;
    if (onValueChanged) onValueChanged(_value);
}

void Slider::SetValueWithoutNotify(float v) { _value = Constrained(v); }

float Slider::normalizedValue() const { return maxValue > minValue ? (_value - minValue) / (maxValue - minValue) : 0; }

void Toggle::SetIsOn(bool on) {
    if (on == _isOn) return;
    _isOn = on;
    if (onValueChanged) onValueChanged(on);
}

bool Toggle::Press() {
    if (!interactable || !ReceivesInput(gameObject())) return false;
    SetIsOn(!_isOn);
    return true;
}

namespace {

bool ListRow(const GameObject* o) { return o->activeSelf() && !o->IsDestroyRequested() && o->GetComponent<RectTransform>(); }

float RowHeight(const GameObject* o) { return o->GetComponent<RectTransform>()->sizeDelta.y; }

std::vector<const GameObject*> Rows(const GameObject& list) {
    std::vector<const GameObject*> rows;
    for (const GameObject* o : list.children())
        if (ListRow(o)) rows.push_back(o);
    return rows;
}

float ListHeight(const ListLayout& list) {
    auto* own = list.gameObject()->GetComponent<RectTransform>();
    auto* canvas = list.gameObject()->GetComponentInParent<UICanvas>();
    return own ? own->LayoutRect(canvas ? canvas->referenceSize : Vector2{1280, 720}).height : 0;
}

// How many rows from `first` on fit in `height`.
int FitFrom(const std::vector<const GameObject*>& rows, std::size_t first, float height, float spacing) {
    float y = 0;
    int fit = 0;
    for (std::size_t i = first; i < rows.size(); ++i) {
        y += RowHeight(rows[i]);
        if (y > height + 0.5f) break;
        ++fit;
        y += spacing;
    }
    return fit;
}

}  // namespace

int ListLayout::RowCount() const { return static_cast<int>(Rows(*gameObject()).size()); }

int ListLayout::RowsInView() const {
    auto rows = Rows(*gameObject());
    return FitFrom(rows, static_cast<std::size_t>(std::clamp(firstShown, 0, static_cast<int>(rows.size()))), ListHeight(*this), spacing);
}

void ListLayout::Scroll(int rows) {
    firstShown += rows;
    Relayout();
}

void ListLayout::Relayout() {
    auto rows = Rows(*gameObject());
    const float height = ListHeight(*this);
    // Never scrolled past the point where the last row shows at the bottom.
    int last = static_cast<int>(rows.size());
    float fromEnd = 0;
    while (last > 0 && fromEnd + RowHeight(rows[static_cast<std::size_t>(last - 1)]) <= height + 0.5f) {
        fromEnd += RowHeight(rows[static_cast<std::size_t>(--last)]) + spacing;
    }
    firstShown = std::clamp(firstShown, 0, last);
    float y = 0;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        GameObject* o = const_cast<GameObject*>(rows[i]);
        auto* rect = o->GetComponent<RectTransform>();
        auto* group = o->GetComponent<CanvasGroup>();
        if (!group) group = o->AddComponent<CanvasGroup>();
        bool inView = static_cast<int>(i) >= firstShown;
        if (inView) {
            rect->anchorMin = rect->anchorMax = {0, 0};
            rect->pivot = {0, 0};
            rect->anchoredPosition = {rect->anchoredPosition.x, y};
            y += RowHeight(o);
            inView = y <= height + 0.5f;
            y += spacing;
        }
        group->alpha = inView ? 1.0f : 0.0f;
        group->interactable = inView;
        group->blocksRaycasts = inView;
    }
}

void ParticleEffect::Play() {
    ++playCount;
    lastPlayTime = runtime().time().realTime;
}

}  // namespace Tillwick::Engine
