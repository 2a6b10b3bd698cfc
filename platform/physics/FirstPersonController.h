// The player's first-person body: walks with the move input, turns the body with the
// look input's yaw and the camera pivot with its pitch, falls, jumps. `canMove` false
// freezes both walking and looking.
#pragma once

#include "platform/runtime/Component.h"
#include "platform/runtime/Math.h"

namespace Tillwick::Engine {

class CharacterController;
class Transform;

class FirstPersonController : public Component {
public:
    bool canMove = true;
    float MoveSpeed = 4.0f;      // units per second at full input
    float RotationSpeed = 1.0f;  // look input multiplier
    float JumpHeight = 1.2f;
    float Gravity = -15.0f;
    float TopClamp = -89.0f;     // pitch limits, degrees; negative looks up
    float BottomClamp = 89.0f;
    float eyeHeight = 1.6f;

    // The camera's pitch pivot; its local X angle is the look pitch. Made as a child
    // "CamRoot" at eye height when none is given before the first frame.
    Transform* cameraRoot = nullptr;

    // Held input, x to the right, y forward, length up to 1.
    void SetMoveInput(const Vector2& move) { _move = move; }
    // This frame's look: x turns right, y tilts down; scaled by RotationSpeed.
    void AddLookInput(const Vector2& look) { _look += look; }
    void Jump() { _jump = true; }

    // Aligns the controller's pitch with a camera that other code has turned.
    void SetLookPitch(float degrees);
    // Turns the body to face `degrees` about the vertical axis (the look carries on from there).
    void SetLookYaw(float degrees);
    float lookPitch() const { return _pitch; }
    // The look the last step took (before `canMove` was asked) and the held move: what the
    // player is doing with the controls, for whoever teaches them.
    Vector2 lastLook() const { return _lastLook; }
    Vector2 moveInput() const { return _move; }
    float yaw() const { return _yaw; }
    bool isGrounded() const;
    Vector3 velocity() const { return _velocity; }

protected:
    void Awake() override;
    void Update() override;

private:
    void ApplyLook();
    CharacterController* _body = nullptr;
    Vector2 _move{0};
    Vector2 _look{0};
    Vector2 _lastLook{0};
    bool _jump = false;
    float _pitch = 0;
    float _yaw = 0;
    float _verticalSpeed = 0;
    Vector3 _velocity{0};
    // The transform stamp after a move that left the body standing still on the ground:
    // while nothing anywhere has moved since, standing still needs no sweep.
    std::uint64_t _restingAt = 0;
};

}  // namespace Tillwick::Engine
