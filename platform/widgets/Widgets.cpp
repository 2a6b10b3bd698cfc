// UI widgets.
#include "platform/widgets/Widgets.h"

#include <algorithm>

#include "platform/runtime/GameObject.h"

namespace Tillwick::Engine {

bool Button::Press() {
    if (!interactable || !isActiveAndEnabled()) return false;
    if (auto* group = gameObject()->GetComponentInParent<CanvasGroup>(); group && !group->interactable) return false;
    if (onClick) onClick();
    return true;
}

void Slider::SetValue(float v) {
    float clamped = std::clamp(v, minValue, maxValue);
    if (clamped == _value) return;
    _value = clamped;
    if (onValueChanged) onValueChanged(_value);
}

void Slider::SetValueWithoutNotify(float v) { _value = std::clamp(v, minValue, maxValue); }

}  // namespace Tillwick::Engine
