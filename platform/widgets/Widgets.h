// The user-interface toolkit as logical objects: tests read and press them, the
// front-end draws them. Layout is authored data (platform/widgets/Layout.h); only what the
// game reads or sets lives here. Scale and visibility come from the object's transform and
// active state, so tweens move widgets like any scene object.
#pragma once

#include <functional>
#include <string>

#include "platform/runtime/Component.h"
#include "platform/runtime/Math.h"

namespace Tillwick::Engine {

struct Rect {
    float x = 0, y = 0, width = 0, height = 0;  // top-left corner, y down
    bool Contains(Vector2 p) const { return p.x >= x && p.x <= x + width && p.y >= y && p.y <= y + height; }
};

// A rectangle in its parent's rectangle: anchors and pivot in 0..1 of the parent (0,0 is the
// top left), the anchored position the offset of the pivot from the anchor, in canvas units.
class RectTransform : public Component {
public:
    Vector2 anchorMin{0.5f, 0.5f};
    Vector2 anchorMax{0.5f, 0.5f};
    Vector2 pivot{0.5f, 0.5f};
    Vector2 anchoredPosition{0};
    Vector2 sizeDelta{100, 100};  // size beyond the anchors' span

    // The rectangle inside a parent rectangle, before scale.
    Rect RectIn(const Rect& parent) const;
    // The rectangle on a canvas of this size as authored, through every RectTransform above it.
    Rect LayoutRect(Vector2 canvasSize) const;
    // The same with the scales of the object and of every parent applied about their pivots:
    // where it shows.
    Rect CanvasRect(Vector2 canvasSize) const;
};

enum class TextAlignment { Left, Center, Right };

class Text : public Component {
public:
    std::string text;
    Color color = kWhite;
    float fontSize = 24;
    TextAlignment alignment = TextAlignment::Center;
    bool bold = false;
    // Right-to-left scripts lay out from the right; the localisation sets it.
    bool rightToLeft = false;
};

class Image : public Component {
public:
    std::string sprite;
    Color color = kWhite;
    float fillAmount = 1;
    float cornerRadius = 0;
};

// Fades and blocks a whole panel.
class CanvasGroup : public Component {
public:
    float alpha = 1;
    bool interactable = true;
    bool blocksRaycasts = true;
};

// The product of the alphas of every canvas group from the object up.
float EffectiveAlpha(const GameObject* object);
// Whether a press reaches the object: active, and no canvas group above it blocks.
bool ReceivesInput(const GameObject* object);

class Button : public Component {
public:
    bool interactable = true;
    std::function<void()> onClick;
    // Released after a press or a hold (the plus and minus buttons of a panel).
    std::function<void()> onRelease;
    // While held, a press repeats every `repeatInterval` seconds (0: no repeat).
    float repeatInterval = 0;

    // What a tap does: nothing when hidden or not interactable.
    bool Press();
    void Release();
    // Hold starts with one press; the frame loop repeats it while held.
    bool Hold();
    bool held() const { return _held; }

protected:
    void Update() override;

private:
    bool _held = false;
    float _repeatTimer = 0;
};

class Slider : public Component {
public:
    float minValue = 0, maxValue = 1;
    // Steps: every value is rounded to the nearest whole number.
    bool wholeNumbers = false;
    float value() const { return _value; }
    void SetValue(float v);  // clamps and notifies
    void SetValueWithoutNotify(float v);
    std::function<void(float)> onValueChanged;
    bool interactable = true;
    // 0..1 along the track.
    float normalizedValue() const;

private:
    float Constrained(float v) const;
    float _value = 0;
};

class Toggle : public Component {
public:
    bool isOn() const { return _isOn; }
    void SetIsOn(bool on);  // notifies on a change
    void SetIsOnWithoutNotify(bool on) { _isOn = on; }
    std::function<void(bool)> onValueChanged;
    bool interactable = true;
    // What a tap does: flips the toggle when it receives input.
    bool Press();

private:
    bool _isOn = false;
};

// Clips the widgets below it to its rectangle (a bar's fill inside its track).
class RectMask : public Component {};

// Stacks its shown children top to bottom, `spacing` apart, each at its own height: the rows of
// a list. Scrolled by whole rows; a row scrolled past or below the list's rectangle is faded
// out and takes no presses (the front-end's clipping alone would leave it pressable).
class ListLayout : public Component {
public:
    float spacing = 8;
    int firstShown = 0;

    // Moves the list by `rows` (negative: up), kept within the rows there are.
    void Scroll(int rows);
    // Rows shown now (active and not being destroyed), and how many of them fit in view.
    int RowCount() const;
    int RowsInView() const;
    // Places the rows at once; it also runs every frame after the others' steps.
    void Relayout();

protected:
    void LateUpdate() override { Relayout(); }
};

// A burst effect (confetti): the front-end draws it for a moment after each play.
class ParticleEffect : public Component {
public:
    int playCount = 0;
    double lastPlayTime = -1;
    void Play();
};

}  // namespace Tillwick::Engine
