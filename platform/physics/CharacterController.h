// The capsule body of a walking character (the player): moved by Move, never by the
// simulation. It is blocked by solid colliders, and loose bodies bounce off it.
#pragma once

#include "platform/physics/CharacterMotor.h"
#include "platform/physics/Collider.h"

namespace Tillwick::Engine {

class CharacterController;

struct ControllerColliderHit {
    CharacterController* controller = nullptr;
    Collider* collider = nullptr;
    Rigidbody* rigidbody = nullptr;  // the hit collider's body, if any
    GameObject* gameObject = nullptr;
    Vector3 point{0};
    Vector3 normal{0};
    Vector3 moveDirection{0};
    float moveLength = 0;
};

// Components on the controller's object that implement this hear of every collider the
// capsule runs into while moving (pushing loose boxes is built on it).
class ControllerHitListener {
public:
    virtual ~ControllerHitListener() = default;
    virtual void OnControllerColliderHit(const ControllerColliderHit& hit) = 0;
};

// The object's origin is the character's feet; the capsule stands on it.
class CharacterController : public CapsuleCollider {
public:
    explicit CharacterController(float radius = 0.3f, float height = 1.8f);

    CharacterMotorSettings motor;

    // Moves by `motion` (world units), sliding along what it hits. Returns CollisionFlags.
    unsigned Move(const Vector3& motion);
    unsigned collisionFlags() const { return _flags; }
    bool isGrounded() const { return (_flags & CollisionFlags::Below) != 0; }
    // The motion of the last Move divided by the frame time it was made in.
    Vector3 velocity() const { return _velocity; }

private:
    unsigned _flags = CollisionFlags::None;
    // Reused by each move; a move made from inside a hit handler uses its own.
    CharacterMoveResult _moveScratch;
    std::vector<Ref<Component>> _listenerScratch;
    bool _moving = false;
    Vector3 _velocity{0};
};

}  // namespace Tillwick::Engine
