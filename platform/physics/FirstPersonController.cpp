// First-person walking and looking on top of the character capsule.
#include "platform/physics/FirstPersonController.h"

#include <algorithm>
#include <cmath>

#include "platform/physics/CharacterController.h"
#include "platform/runtime/GameObject.h"
#include "platform/runtime/Runtime.h"

namespace Tillwick::Engine {

void FirstPersonController::Awake() {
    _body = gameObject()->GetComponent<CharacterController>();
    if (!cameraRoot) {
        GameObject* pivot = runtime().CreateObject("CamRoot", gameObject());
        pivot->transform.SetLocalPosition(Vector3(0, eyeHeight, 0));
        cameraRoot = &pivot->transform;
    }
    // Yaw and pitch start from the present rotations, so the first look input carries on from them
    // instead of snapping to zero.
    _yaw = transform().eulerAngles().y;
    float p = cameraRoot->localEulerAngles().x;
    // Angles above 180 become negative to fit the clamps: 350 is read as -10, a slight look up.
    _pitch = p > 180 ? p - 360 : p;
}

void FirstPersonController::SetLookPitch(float degrees) {
    _pitch = std::clamp(degrees, TopClamp, BottomClamp);
    ApplyLook();
}

void FirstPersonController::SetLookYaw(float degrees) {
    _yaw = std::fmod(degrees, 360.0f);
    // fmod keeps the sign of its input, so -90 stays -90 here and becomes 270.
    if (_yaw < 0) _yaw += 360.0f;
    ApplyLook();
}

bool FirstPersonController::isGrounded() const { return _body && _body->isGrounded(); }

void FirstPersonController::ApplyLook() {
    transform().SetRotation(EulerDegrees(Vector3(0, _yaw, 0)));
    if (cameraRoot) cameraRoot->SetLocalRotation(EulerDegrees(Vector3(_pitch, 0, 0)));
}

void FirstPersonController::Update() {
    Vector2 look = _look;
    _lastLook = look;
    // Look and jump are consumed before `canMove` is tested, so input given while frozen is not
    // replayed on release.
    _look = Vector2(0);
    bool jump = _jump;
    _jump = false;
    if (!canMove) {
        _velocity = Vector3(0);
        _verticalSpeed = 0;
        return;
    }
    float dt = runtime().time().deltaTime;
    if (look.x != 0 || look.y != 0) {
        _yaw = std::fmod(_yaw + look.x * RotationSpeed, 360.0f);
        if (_yaw < 0) _yaw += 360.0f;
        _pitch = std::clamp(_pitch + look.y * RotationSpeed, TopClamp, BottomClamp);
        ApplyLook();
    }
    // A zero step still turns the view above, but must not reach the division by dt below.
    if (dt <= 0) return;

    Vector2 move = _move;
    float len = glm::length(move);
    // Diagonal input is no faster: (1, 1) becomes about (0.71, 0.71), while shorter input keeps
    // its length.
    if (len > 1) move /= len;
    Quaternion facing = EulerDegrees(Vector3(0, _yaw, 0));
    Vector3 horizontal = (facing * Vectors::Right() * move.x + facing * Vectors::Forward() * move.y) * MoveSpeed;

    bool grounded = isGrounded();
    // Pressed against the ground while standing, so the next step still finds it.
    if (grounded && _verticalSpeed < 0) _verticalSpeed = -2.0f;
    // Take-off speed for the wanted height is sqrt(2gh): 1.2 high at gravity -15 gives sqrt(36) =
    // 6. The Gravity test keeps the root's argument from going negative.
    if (grounded && jump && Gravity < 0) _verticalSpeed = std::sqrt(JumpHeight * -2.0f * Gravity);
    _verticalSpeed += Gravity * dt;

    Vector3 motion = (horizontal + Vector3(0, _verticalSpeed, 0)) * dt;
    if (_body) {
        bool standing = grounded && horizontal == Vector3(0) && _verticalSpeed <= 0;
        if (standing && _restingAt != 0 && _restingAt == Transform::LatestChangeStamp()) {
            _velocity = Vector3(0);
            return;
        }
        Vector3 before = transform().position();
        unsigned flags = _body->Move(motion);
        // A hit overhead ends the rise at once, so the body starts falling instead of pushing at
        // the ceiling.
        if ((flags & CollisionFlags::Above) && _verticalSpeed > 0) _verticalSpeed = 0;
        _velocity = _body->velocity();
        bool stayed = glm::length(transform().position() - before) < 1e-5f;
        // Read after the move, so the stamp covers the move itself; 0 means not at rest and forces
        // a sweep next time.
        _restingAt = standing && stayed && isGrounded() ? Transform::LatestChangeStamp() : 0;
    } else {
        transform().Translate(motion);
        _velocity = motion / dt;
    }
}

}  // namespace Tillwick::Engine
