// Rigid body component: settings kept here, state in the world while registered.
#include "platform/physics/Rigidbody.h"

#include "platform/physics/PhysicsWorld.h"
#include "platform/runtime/GameObject.h"

namespace Tillwick::Engine {

// Holds a body's settings and passes each change to the physics world it is registered with, if
// there is one. Enabling registers the body with its runtime's world and disabling unregisters it.
// While _world is null, setters only store their values, and the velocity getters answer from
// those fields instead of asking the world.
void Rigidbody::OnEnable() {
    if (PhysicsWorld* w = PhysicsWorld::Of(runtime())) w->Register(this);
}

void Rigidbody::OnDisable() {
    if (_world) _world->Unregister(this);
}

void Rigidbody::SetMass(float mass) {
    _mass = mass;
    if (_world) _world->BodyChanged(this);
}

void Rigidbody::SetKinematic(bool kinematic) {
    // An unchanged value returns early, so the world hears only of real switches; the other
    // setters report every call.
    if (_isKinematic == kinematic) return;
    _isKinematic = kinematic;
    if (_world) _world->BodyChanged(this);
}

void Rigidbody::SetUseGravity(bool useGravity) {
    _useGravity = useGravity;
    if (_world) _world->BodyChanged(this);
}

void Rigidbody::SetConstraints(unsigned constraints) {
    _constraints = constraints;
    if (_world) _world->BodyChanged(this);
}

void Rigidbody::SetDrag(float linear, float angular) {
    _drag = linear;
    _angularDrag = angular;
    if (_world) _world->BodyChanged(this);
}

Vector3 Rigidbody::velocity() const { return _world ? _world->VelocityOf(this) : _velocity; }

void Rigidbody::SetVelocity(const Vector3& v) {
    _velocity = v;
    if (_world) _world->SetVelocityOf(this, v);
}

Vector3 Rigidbody::angularVelocity() const { return _world ? _world->AngularVelocityOf(this) : _angularVelocity; }

void Rigidbody::SetAngularVelocity(const Vector3& w) {
    _angularVelocity = w;
    if (_world) _world->SetAngularVelocityOf(this, w);
}

// Nothing is stored here: without a world the push is lost. The last argument tells the world
// force (false) from torque (true).
void Rigidbody::AddForce(const Vector3& force, ForceMode mode) {
    if (_world) _world->AddForceTo(this, force, static_cast<int>(mode), false);
}

void Rigidbody::AddTorque(const Vector3& torque, ForceMode mode) {
    if (_world) _world->AddForceTo(this, torque, static_cast<int>(mode), true);
}

// A body outside a world counts as awake.
bool Rigidbody::IsSleeping() const { return _world && _world->IsSleeping(this); }
void Rigidbody::Sleep() {
    if (_world) _world->SetSleeping(this, true);
}
void Rigidbody::WakeUp() {
    if (_world) _world->SetSleeping(this, false);
}

}  // namespace Tillwick::Engine
