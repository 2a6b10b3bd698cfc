// The physics world: a runtime system that steps the simulation at the fixed step, keeps
// colliders and bodies in step with their objects, answers ray casts and reports contacts.
//
// Contacts. Each physics step, after the simulation:
//  - two solid colliders touching, at least one of them on a dynamic body, report
//    OnCollisionEnter in the first step they touch, OnCollisionStay in each later one
//    while either side is awake (bodies at rest stay in contact silently),
//    OnCollisionExit in the first step their bounds are more than a few centimetres
//    apart (a body pressed and trembling against a wall stays one contact);
//  - a trigger overlapping any collider reports OnTriggerEnter/Stay/Exit the same way,
//    unless neither side has a body (two static colliders never meet);
//  - both sides hear it: components on each collider's object, and on its body's object
//    when that is another one. Only active, enabled components are called.
//  - objects moved by other code (re-parented, tweened, carried) are picked up before the
//    step; a layer change that stops two layers colliding ends their contact; a collider
//    switched off or destroyed ends its contacts, told to the side still there (the
//    collider that went is null once destroyed).
// Dynamic bodies that move more than half their thickness in a step are swept, so small
// fast bodies do not pass through thin colliders.
// Layers: a pair is considered only when the layer matrix lets the two layers collide.
// A compound body uses its body object's layer for contacts; ray masks test the layer of
// each collider in it.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "platform/physics/PhysicsTypes.h"
#include "platform/runtime/Runtime.h"

namespace Tillwick::Engine {

class CharacterController;
struct CharacterSweepHit;

class PhysicsWorld : public RuntimeSystem {
public:
    explicit PhysicsWorld(Runtime& runtime);
    ~PhysicsWorld() override;
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    // The world registered with a runtime, if any.
    static PhysicsWorld* Of(Runtime& runtime) { return runtime.FindSystem<PhysicsWorld>(); }

    Runtime& runtime() const { return _runtime; }
    void SetGravity(const Vector3& gravity);
    Vector3 gravity() const;

    // The collision matrix; every pair of layers collides until told otherwise.
    void SetLayerCollision(int layerA, int layerB, bool collide);
    bool LayersCollide(int layerA, int layerB) const;
    LayerMask CollisionMaskOf(int layer) const { return _matrix[static_cast<std::size_t>(layer & 31)]; }

    // The nearest collider on a layer of `mask` along the ray, within `maxDistance`.
    bool Raycast(const Vector3& origin, const Vector3& direction, float maxDistance, LayerMask mask, RaycastHit& hit,
                 QueryTriggers triggers = QueryTriggers::Hit);
    // Every collider the ray passes through, nearest first.
    std::vector<RaycastHit> RaycastAll(const Vector3& origin, const Vector3& direction, float maxDistance, LayerMask mask,
                                       QueryTriggers triggers = QueryTriggers::Hit);

    // Brings every collider and body up to date with its object now (queries do this
    // themselves when anything moved).
    void SyncTransforms();

    // Bodies that fall below `height` are handed to `fell` after the step that took them
    // there (to be put back somewhere sensible); none are looked for until this is set.
    void SetFallLimit(float height, std::function<void(Rigidbody&)> fell);

    // One simulation step of `dt` seconds, with contacts reported; the frame loop calls it.
    void FixedStep(float dt) override;

    std::size_t ColliderCount() const;
    std::size_t BodyCount() const;
    std::size_t AwakeBodyCount() const;

    // Registration, called by the components as they are switched on and off.
    void Register(Collider* collider);
    void Unregister(Collider* collider);
    void Register(Rigidbody* body);
    void Unregister(Rigidbody* body);
    void ColliderChanged(Collider* collider);
    void BodyChanged(Rigidbody* body);

    // Rigid body state, for Rigidbody's accessors.
    Vector3 VelocityOf(const Rigidbody* body) const;
    void SetVelocityOf(Rigidbody* body, const Vector3& v);
    Vector3 AngularVelocityOf(const Rigidbody* body) const;
    void SetAngularVelocityOf(Rigidbody* body, const Vector3& w);
    void AddForceTo(Rigidbody* body, const Vector3& force, int mode, bool torque);
    bool IsSleeping(const Rigidbody* body) const;
    void SetSleeping(Rigidbody* body, bool sleeping);

    // The first solid collider the character's capsule meets moving from `from` to `to`.
    bool SweepCharacter(const CharacterController* controller, const Vector3& from, const Vector3& to,
                        CharacterSweepHit& hit);

    struct Impl;

private:
    void CatchFallen();
    Runtime& _runtime;
    std::unique_ptr<Impl> _impl;
    LayerMask _matrix[32];
    float _fallLimit = 0;
    std::function<void(Rigidbody&)> _fell;
};

// Shortcuts to the current runtime's world; a runtime without one has nothing to hit.
namespace Physics {
bool Raycast(const Vector3& origin, const Vector3& direction, float maxDistance, LayerMask mask, RaycastHit& hit,
             QueryTriggers triggers = QueryTriggers::Hit);
}  // namespace Physics

}  // namespace Tillwick::Engine
