// The on-screen controls as logical objects: the floating move stick, the look area and the
// action button. They take positions in their area's local space and the frame's time, so a
// touch screen and the tests feed them the same way; the front-end only draws them.
#pragma once

#include <map>

#include "core/Event.h"
#include "platform/runtime/Math.h"

namespace Tillwick::Engine {
class FirstPersonController;
}

namespace Tillwick::Quillfen {

// An axis-aligned area in its own local space.
struct TouchRect {
    Engine::Vector2 min{0};
    Engine::Vector2 size{0};
    bool Contains(const Engine::Vector2& p) const {
        return p.x >= min.x && p.y >= min.y && p.x <= min.x + size.x && p.y <= min.y + size.y;
    }
};

// The floating joystick: its base lands under the finger and the knob follows the drag.
class UIVirtualTouchZone {
public:
    TouchRect containerRect;
    Engine::Vector2 handleRect{0};       // where the base sits
    Engine::Vector2 handleRectChild{0};  // the knob, from the base's centre
    Engine::Vector2 handleDefaultPos{0};
    float joystickRange = 50;
    float magnitudeMultiplier = 1;
    bool invertXOutputValue = false;
    bool invertYOutputValue = false;

    Engine::Vector2 pointerDownPosition{0};
    Engine::Vector2 currentPointerPosition{0};
    bool isPointerDown = false;
    bool isControllOff = false;

    Event<Engine::Vector2> touchZoneOutputEvent;

    // The area takes 90 % of the screen's height; the base's rest position is kept.
    void Start(float screenHeight);
    void OnPointerDown(const Engine::Vector2& position);
    void OnDrag(const Engine::Vector2& position);
    void OnPointerUp();
    void OnControlsStatusChange(bool isActive);

private:
    void Send(const Engine::Vector2& value) { touchZoneOutputEvent.Raise(value); }
    bool _controlsActive = true;
};

// The look area: drag anywhere to turn; the output measures recent movement and fades when
// the finger rests, so the view stops soon after the finger does.
class UIVirtualLookTouchZone {
public:
    TouchRect containerRect;
    bool hasHandle = false;          // an optional marker under the finger
    bool handleShown = false;
    Engine::Vector2 handleRect{0};
    float magnitudeMultiplier = 1;
    bool invertXOutputValue = false;
    bool invertYOutputValue = false;

    std::map<int, Engine::Vector2> pointerDownPositions;
    std::map<int, Engine::Vector2> currentPointerPositions;
    Engine::Vector2 targetOut{0};
    bool isPointerDown = false;
    bool isControllOff = false;

    Event<Engine::Vector2> touchZoneOutputEvent;

    void OnPointerDown(int finger, const Engine::Vector2& position);
    void OnDrag(int finger, const Engine::Vector2& position);
    void OnPointerUp(int finger);
    void OnPointerExit();
    void Update(float deltaTime);
    void OnControlsStatusChange(bool isActive);

private:
    void Send(const Engine::Vector2& value) { touchZoneOutputEvent.Raise(value); }
    void ForgetFingers();
    // Each finger's point at the last frame; kept per finger so two fingers do not read as
    // movement of one another.
    std::map<int, Engine::Vector2> _lastPos;
    bool _controlsActive = true;
};

// The action button: acts on press, and again every `delayBetweenActions` while held when
// the last act asks for it (stocking a shelf).
class UIVirtualActionButton {
public:
    Event<> buttonStateOutputEvent;
    Event<> buttonStateOutputEventUP;
    bool isPressed = false;
    float delayBetweenActions = 0.1f;
    double startTime = 0;
    bool isContinualAction = false;
    float punchScale = 0;  // the press punch the front-end draws: 0.1 of the size for 0.3 s

    void OnPointerDown(double now);
    void Update(double now);
    void OnPointerUp();
};

// Hands the controls' outputs to the player's body each frame: the stick's held move and
// the look area's latest look, scaled by the look sensitivity.
class TouchInputRelay {
public:
    float lookSensitivity = 1;

    void Bind(UIVirtualTouchZone& stick, UIVirtualLookTouchZone& look);
    void Feed(Engine::FirstPersonController& controller) const;
    Engine::Vector2 move() const { return _move; }
    Engine::Vector2 look() const { return _look; }

private:
    Engine::Vector2 _move{0};
    Engine::Vector2 _look{0};
};

}  // namespace Tillwick::Quillfen
