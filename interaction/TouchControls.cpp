// The on-screen controls' rules: the floating stick, the look area and the repeating button.
#include "interaction/TouchControls.h"

#include <algorithm>

#include "interaction/InteractionSystem.h"
#include "platform/physics/FirstPersonController.h"
#include "ui/UIManager.h"

namespace Tillwick::Quillfen {

using Engine::Vector2;

namespace {

Vector2 Inverted(Vector2 v, bool x, bool y) {
    if (x) v.x = -v.x;
    if (y) v.y = -v.y;
    return v;
}

// Float times stepped by whole frames land a hair either side of the delay; without the
// slack a repeat would fire a frame early or late depending on rounding.
constexpr double kTimeSlack = 1e-6;

// Looked up on each call and null when there is no system, so callers test it.
InteractionSystem* Interaction() { return InteractionSystem::Instance(); }

}  // namespace

// --- Joystick ---------------------------------------------------------------------------

void UIVirtualTouchZone::Start(float screenHeight) {
    containerRect.size.y = screenHeight * 0.9f;
    // The base's place at this moment becomes its rest position, so `handleRect` must be set
    // before Start.
    handleDefaultPos = handleRect;
}

// Sends nothing: the output starts with the first drag away from this point.
void UIVirtualTouchZone::OnPointerDown(const Vector2& position) {
    isPointerDown = true;
    pointerDownPosition = position;
    currentPointerPosition = position;
    handleRect = position;
}

void UIVirtualTouchZone::OnDrag(const Vector2& position) {
    if (!isPointerDown || isControllOff || !_controlsActive) return;
    currentPointerPosition = position;
    Vector2 delta = position - pointerDownPosition;
    // A zero range would divide by zero: any movement is then a full deflection.
    Vector2 v = joystickRange > 0 ? delta / joystickRange : delta * 1e9f;
    float length = glm::length(v);
    // Only longer drags are cut, so short ones keep their analogue strength. With a range of 50, a
    // drag of (60, 80) gives (1.2, 1.6), length 2, and becomes (0.6, 0.8).
    if (length > 1) v /= length;
    // The knob uses the value before inversion, so it stays on the finger's side even when the
    // output is flipped.
    handleRectChild = v * std::max(joystickRange, 0.0f);
    Send(Inverted(v, invertXOutputValue, invertYOutputValue) * magnitudeMultiplier);
}

void UIVirtualTouchZone::OnPointerUp() {
    isPointerDown = false;
    isControllOff = false;
    pointerDownPosition = currentPointerPosition = Vector2(0);
    handleRect = handleDefaultPos;
    handleRectChild = Vector2(0);
    // Listeners keep the last value they were sent, so without this zero the body would walk on.
    Send(Vector2(0));
}

// A finger inside the area gets the base re-centred under its last known point; one outside sends
// the base home and is ignored until lifted. Switching back on does not clear `isControllOff`;
// only OnPointerUp does.
void UIVirtualTouchZone::OnControlsStatusChange(bool isActive) {
    _controlsActive = isActive;
    if (isPointerDown && containerRect.Contains(currentPointerPosition)) {
        handleRect = currentPointerPosition;
        pointerDownPosition = currentPointerPosition;
        // The finger that was walking when a panel opened stays ignored until it is lifted.
        if (!isActive) isControllOff = true;
    } else if (isPointerDown) {
        handleRect = handleDefaultPos;
        isControllOff = true;
    }
    handleRectChild = Vector2(0);
    currentPointerPosition = pointerDownPosition;
    Send(Vector2(0));
}

// --- Look area --------------------------------------------------------------------------

void UIVirtualLookTouchZone::OnPointerDown(int finger, const Vector2& position) {
    isPointerDown = true;
    if (auto* interaction = Interaction()) interaction->isMouseOverLookArea = true;
    pointerDownPositions[finger] = position;
    currentPointerPositions[finger] = position;
    // Starts equal to the current point, so a finger that has not moved by the next Update counts
    // as resting.
    _lastPos[finger] = position;
    if (hasHandle) {
        handleShown = true;
        handleRect = position;
    }
}

void UIVirtualLookTouchZone::OnDrag(int finger, const Vector2& position) {
    if (isControllOff || !_controlsActive) return;
    auto it = currentPointerPositions.find(finger);
    // A finger that was never pressed here, or was dropped by ForgetFingers, has no entry and is
    // ignored.
    if (it == currentPointerPositions.end()) return;
    it->second = position;
    // Measured from an anchor that Update keeps pulling toward the finger, so the result is recent
    // movement and not the whole drag.
    Vector2 out = Inverted(position - pointerDownPositions[finger], invertXOutputValue, invertYOutputValue);
    targetOut = out * magnitudeMultiplier;
    Send(targetOut);
}

void UIVirtualLookTouchZone::Update(float deltaTime) {
    // The share of the remaining distance covered this frame. At 0.02 s it is 0.3, so a resting
    // output of 10 drops to 7; from 1/15 s up it is capped at 1, so a slow frame cannot overshoot.
    float fraction = std::min(1.0f, std::max(deltaTime, 0.0f) * 15);
    for (auto& [finger, current] : currentPointerPositions) {
        // Equal points mean no drag has moved this finger since the last Update.
        if (current == _lastPos[finger]) {
            targetOut += (Vector2(0) - targetOut) * fraction;
            Send(targetOut);
        }
        Vector2& down = pointerDownPositions[finger];
        down += (current - down) * fraction;
        _lastPos[finger] = current;
    }
}

void UIVirtualLookTouchZone::OnPointerUp(int finger) {
    isControllOff = false;
    pointerDownPositions.erase(finger);
    currentPointerPositions.erase(finger);
    _lastPos.erase(finger);
    // With several fingers down, the area stays pressed until the last one lifts.
    isPointerDown = !currentPointerPositions.empty();
    if (auto* interaction = Interaction()) interaction->isMouseOverLookArea = false;
    targetOut = Vector2(0);
    Send(Vector2(0));
    handleShown = false;
    handleRect = Vector2(0);
}

// Only the interaction flag changes; the finger stays tracked and can go on turning the view.
void UIVirtualLookTouchZone::OnPointerExit() {
    if (auto* interaction = Interaction()) interaction->isMouseOverLookArea = false;
}

// The three maps share their keys, so they are emptied together.
void UIVirtualLookTouchZone::ForgetFingers() {
    pointerDownPositions.clear();
    currentPointerPositions.clear();
    _lastPos.clear();
}

void UIVirtualLookTouchZone::OnControlsStatusChange(bool isActive) {
    _controlsActive = isActive;
    targetOut = Vector2(0);
    Send(Vector2(0));
    if (!isPointerDown || currentPointerPositions.empty()) return;
    // Moves the anchors to the fingers, so the distance built up before the switch does not turn
    // the view afterwards.
    for (auto& [finger, current] : currentPointerPositions) pointerDownPositions[finger] = current;
    // The map is ordered by finger id, so the lowest id decides for all of them.
    Vector2 touch = currentPointerPositions.begin()->second;
    if (hasHandle) {
        handleShown = isActive;
        handleRect = touch;
    }
    if (!containerRect.Contains(touch)) {
        ForgetFingers();
        if (isActive) isControllOff = true;
        handleRect = Vector2(0);
    } else if (!isActive) {
        // Drags are ignored from here until OnPointerUp clears the flag, even if the controls come
        // back on first.
        isControllOff = true;
    }
}

// --- Action button ----------------------------------------------------------------------

void UIVirtualActionButton::OnPointerDown(double now) {
    if (auto* interaction = Interaction()) {
        interaction->isMouseOverLookArea = true;
        interaction->isMouseOverButton = true;
    }
    startTime = now;
    isPressed = true;
    punchScale = 0.1f;
    // Raised last, so handlers see the button already pressed and its repeat timer started.
    buttonStateOutputEvent.Raise();
}

void UIVirtualActionButton::Update(double now) {
    if (!isPressed || !isContinualAction) return;
    if (now - startTime <= delayBetweenActions + kTimeSlack) return;
    // The frame's overshoot counts toward the next repeat, so the cadence is the delay's; a
    // long stall still fires once, not a burst after it.
    startTime += delayBetweenActions;
    // With a delay of 0.1 and a press at 0, an Update at 0.13 moves the start to 0.1, so the next
    // repeat is due at 0.2. An Update at 0.5 would still be 0.4 behind, so the start jumps to 0.5.
    if (now - startTime > delayBetweenActions) startTime = now;
    buttonStateOutputEvent.Raise();
}

void UIVirtualActionButton::OnPointerUp() {
    if (auto* interaction = Interaction()) {
        interaction->isMouseOverLookArea = false;
        interaction->isMouseOverButton = false;
    }
    // Cleared before the release event, so Update fires no more repeats.
    isPressed = false;
    punchScale = 0;
    buttonStateOutputEventUP.Raise();
    if (auto* hud = UIManager::Instance()) hud->OnActionButtonUp();
}

// --- Relay ------------------------------------------------------------------------------

void TouchInputRelay::Bind(UIVirtualTouchZone& stick, UIVirtualLookTouchZone& look) {
    // Both handlers capture `this`, so the relay must stay at the same address while the controls
    // can raise events.
    stick.touchZoneOutputEvent.Subscribe([this](Vector2 v) { _move = v; });
    look.touchZoneOutputEvent.Subscribe([this](Vector2 v) { _look = v; });
}

// Uses the last values received, so a stick held still keeps the body walking though no new drag
// arrives.
void TouchInputRelay::Feed(Engine::FirstPersonController& controller) const {
    controller.SetMoveInput(_move);
    controller.AddLookInput(_look * lookSensitivity);
}

}  // namespace Tillwick::Quillfen
