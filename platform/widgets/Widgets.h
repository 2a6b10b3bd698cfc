// The user-interface toolkit as logical objects: tests read and press them, the
// front-end draws them. Layout is authored; only what the game reads or sets lives here.
#pragma once

#include <functional>
#include <string>

#include "platform/runtime/Component.h"
#include "platform/runtime/Math.h"

namespace Tillwick::Engine {

// A rectangle in its canvas: the anchored position is what the game moves.
class RectTransform : public Component {
public:
    Vector2 anchoredPosition{0};
    Vector2 sizeDelta{100, 100};
};

class Text : public Component {
public:
    std::string text;
    Color color = kWhite;
};

class Image : public Component {
public:
    std::string sprite;
    Color color = kWhite;
    float fillAmount = 1;
};

// Fades and blocks a whole panel.
class CanvasGroup : public Component {
public:
    float alpha = 1;
    bool interactable = true;
    bool blocksRaycasts = true;
};

class Button : public Component {
public:
    bool interactable = true;
    std::function<void()> onClick;
    // What a tap does: nothing when hidden or not interactable.
    bool Press();
};

class Slider : public Component {
public:
    float minValue = 0, maxValue = 1;
    float value() const { return _value; }
    void SetValue(float v);  // clamps and notifies
    void SetValueWithoutNotify(float v);
    std::function<void(float)> onValueChanged;
    bool interactable = true;

private:
    float _value = 0;
};

}  // namespace Tillwick::Engine
