// A rigid body: moves its object by the physics simulation (dynamic) or follows the
// object's transform and pushes dynamic bodies out of the way (kinematic).
#pragma once

#include "platform/physics/PhysicsTypes.h"
#include "platform/runtime/Component.h"

namespace Tillwick::Engine {

class PhysicsWorld;

enum class ForceMode { Force, Acceleration, Impulse, VelocityChange };

// Axes the simulation may not move or turn the body along.
namespace RigidbodyConstraints {
inline constexpr unsigned None = 0;
inline constexpr unsigned FreezePositionX = 1u << 1;
inline constexpr unsigned FreezePositionY = 1u << 2;
inline constexpr unsigned FreezePositionZ = 1u << 3;
inline constexpr unsigned FreezeRotationX = 1u << 4;
inline constexpr unsigned FreezeRotationY = 1u << 5;
inline constexpr unsigned FreezeRotationZ = 1u << 6;
inline constexpr unsigned FreezePosition = FreezePositionX | FreezePositionY | FreezePositionZ;
inline constexpr unsigned FreezeRotation = FreezeRotationX | FreezeRotationY | FreezeRotationZ;
inline constexpr unsigned FreezeAll = FreezePosition | FreezeRotation;
}  // namespace RigidbodyConstraints

class Rigidbody : public Component {
public:
    explicit Rigidbody(float mass = 1.0f) : _mass(mass) {}

    float mass() const { return _mass; }
    void SetMass(float mass);
    bool isKinematic() const { return _isKinematic; }
    void SetKinematic(bool kinematic);
    bool useGravity() const { return _useGravity; }
    void SetUseGravity(bool useGravity);
    unsigned constraints() const { return _constraints; }
    void SetConstraints(unsigned constraints);
    float drag() const { return _drag; }
    float angularDrag() const { return _angularDrag; }
    void SetDrag(float linear, float angular);

    // World-space velocity (units per second) and angular velocity (radians per second).
    Vector3 velocity() const;
    void SetVelocity(const Vector3& v);
    Vector3 angularVelocity() const;
    void SetAngularVelocity(const Vector3& w);
    // Force and Acceleration act over the next physics step; Impulse and VelocityChange at once.
    void AddForce(const Vector3& force, ForceMode mode = ForceMode::Force);
    void AddTorque(const Vector3& torque, ForceMode mode = ForceMode::Force);

    bool IsSleeping() const;
    void Sleep();
    void WakeUp();

    PhysicsWorld* world() const { return _world; }

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    friend class PhysicsWorld;
    float _mass;
    bool _isKinematic = false;
    bool _useGravity = true;
    unsigned _constraints = RigidbodyConstraints::None;
    float _drag = 0.0f;
    float _angularDrag = 0.05f;
    // Kept while the body is not in a world.
    Vector3 _velocity{0};
    Vector3 _angularVelocity{0};
    PhysicsWorld* _world = nullptr;
};

}  // namespace Tillwick::Engine
