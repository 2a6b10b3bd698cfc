// UI widgets.
#include "platform/widgets/Widgets.h"

#include <algorithm>
#include <cmath>

#include "platform/runtime/GameObject.h"
#include "platform/runtime/Runtime.h"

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

void ParticleEffect::Play() {
    ++playCount;
    lastPlayTime = runtime().time().realTime;
}

}  // namespace Tillwick::Engine
