// The arrows that show where a step wants the player to go: one on the HUD that sits at the
// screen's edge and points at the step's target while it is out of view, and the spin and
// bob of the markers standing in the world. Placement is plain arithmetic on the projected
// point, so it is tested without a screen; the front-end draws the arrow where it says.
#pragma once

#include <cstdint>

#include "platform/runtime/Component.h"
#include "platform/runtime/Math.h"
#include "platform/runtime/Object.h"

namespace Tillwick::Engine {
class CameraBrain;
class GameObject;
class RectTransform;
class Transform;
}  // namespace Tillwick::Engine

namespace Tillwick::Quillfen {

// Where the arrow goes for a point projected to the screen (pixels from the lower left,
// z the depth; behind the camera when z < 0).
struct ArrowPlacement {
    bool onScreen = false;
    float angleDegrees = 0;                // about the screen's axis, 0 pointing right
    Engine::Vector2 anchoredPosition{0};  // from the screen's centre
};
ArrowPlacement PlaceScreenArrow(Engine::Vector3 screenPoint, Engine::Vector2 screenSize, float offset);

// A world point seen by a camera at `eye` looking along `rotation` with a vertical field
// of view, on a screen of `screenSize` pixels: x, y in pixels from the lower left, z the
// depth along the view (negative behind).
Engine::Vector3 WorldToScreenPoint(const Engine::Vector3& world, const Engine::Vector3& eye, const Engine::Quaternion& rotation,
                                   float fieldOfViewDegrees, Engine::Vector2 screenSize);

class ScreenArrowHandler : public Engine::Component {
public:
    Engine::RectTransform* _screenPointingArrow = nullptr;  // the first child
    float offset = 20;
    std::uint8_t screenPointingRotAroundSmoothness = 15;
    Engine::Ref<Engine::GameObject> _currPointTowards;
    bool showArrow = false;
    bool screenArrowIsVisible = false;
    Engine::Vector2 _screenCentre{0};
    // The arrow's turn about the screen axis, degrees (the front-end draws it so).
    float arrowAngle = 0;
    // The view the arrow is placed for.
    Engine::CameraBrain* brain = nullptr;

    void PointTowards(Engine::Transform* target);
    void SetEnableUIArrow(bool enable);
    // The arrow's scale as drawn (0 hidden, 1 shown).
    float ArrowScale() const;
    bool ArrowObjectActive() const;

protected:
    void Awake() override;
    void Update() override;

private:
    void PlaceArrow();
    Engine::Vector2 ScreenSize() const;
};

// Spins a world marker and bobs it up and down so it catches the eye.
class ArrowAnimateObject : public Engine::Component {
public:
    Engine::Vector3 rotationAxis{0, 1, 0};
    float rotationSpeed = 80;  // degrees per second
    float yoyoAmplitude = 0.3f;
    float yoyoFrequency = 5;   // radians per second
    Engine::Vector3 initialPosition{0};

protected:
    void Start() override;
    void Update() override;
};

}  // namespace Tillwick::Quillfen
