// Behaviour attached to a scene object, with the lifecycle moments the runtime calls.
//
// Moments, in the order the runtime runs them:
//  - Awake: once, when the component's object is first active in the hierarchy. Objects
//    built together (a scene, an instanced template) are all wired before any Awake runs.
//  - OnEnable / OnDisable: whenever the component or any parent changes active state, and
//    OnDisable again just before destruction.
//  - Start: once, before the first Update, after every Awake of the same frame.
//  - FixedUpdate and the contact callbacks: each fixed physics step.
//  - Update, then (after all Updates, routines, delayed calls and tweens) LateUpdate.
//  - OnApplicationPause(true/false), OnApplicationQuit.
//  - OnDestroy: at the end of the frame in which destruction was requested.
#pragma once

#include <functional>
#include <string>

#include "platform/runtime/Math.h"
#include "platform/runtime/Object.h"
#include "platform/runtime/Routine.h"

namespace Tillwick::Engine {

class GameObject;
class Transform;
class Runtime;
class Collider;

// What the physics layer reports to both sides of a contact.
struct Collision {
    Collider* collider = nullptr;      // the other collider
    GameObject* gameObject = nullptr;  // the other collider's object
    Vector3 point{0};
    Vector3 normal{0};
    Vector3 relativeVelocity{0};
};

using DelayedCallHandle = std::uint64_t;

class Component : public Object {
public:
    ~Component() override;

    GameObject* gameObject() const { return _gameObject; }
    Transform& transform() const;
    Runtime& runtime() const;

    bool enabled() const { return _enabled; }
    void SetEnabled(bool value);
    bool isActiveAndEnabled() const;
    bool WantsUpdate() const { return !_noUpdate; }
    bool HasAwoken() const { return _awoken; }
    bool HasStarted() const { return _started; }

    // The contact callbacks a component has. Each base version marks the component when
    // first called, so the physics layer stops building calls nobody hears (a trigger over
    // hundreds of boxes at rest reports a stay every step).
    enum ContactCall : unsigned char {
        CollisionEnterCall = 1, CollisionStayCall = 2, CollisionExitCall = 4,
        TriggerEnterCall = 8, TriggerStayCall = 16, TriggerExitCall = 32,
    };
    bool WantsContact(ContactCall call) const { return (_noContacts & call) == 0; }

    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    // The base versions mark the component so the frame loop stops calling them: most
    // components have no per-frame work. Overrides must not call these.
    virtual void Update() { _noUpdate = true; }
    virtual void LateUpdate() { _noLateUpdate = true; }
    virtual void FixedUpdate() { _noFixedUpdate = true; }
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    virtual void OnApplicationPause(bool /*paused*/) {}
    virtual void OnApplicationQuit() {}
    // Like Update, the base versions mark the component as not hearing that call.
    virtual void OnCollisionEnter(const Collision&) { _noContacts |= CollisionEnterCall; }
    virtual void OnCollisionStay(const Collision&) { _noContacts |= CollisionStayCall; }
    virtual void OnCollisionExit(const Collision&) { _noContacts |= CollisionExitCall; }
    virtual void OnTriggerEnter(Collider*) { _noContacts |= TriggerEnterCall; }
    virtual void OnTriggerStay(Collider*) { _noContacts |= TriggerStayCall; }
    virtual void OnTriggerExit(Collider*) { _noContacts |= TriggerExitCall; }

    // Timed routines: run at once up to their first wait; they stop with their object's
    // deactivation or destruction. Starting one on an inactive object does nothing.
    RoutineHandle StartRoutine(Routine routine);
    void StopRoutine(RoutineHandle& handle);
    void StopAllRoutines();

    // Runs `call` once after `delaySeconds` of game time (or real time), unless this
    // component is destroyed or the call is cancelled first.
    DelayedCallHandle Invoke(float delaySeconds, std::function<void()> call, bool realTime = false);
    void CancelInvoke(DelayedCallHandle handle);
    void CancelAllInvokes();

private:
    friend class GameObject;
    friend class Runtime;
    GameObject* _gameObject = nullptr;
    bool _enabled = true;
    bool _awoken = false;
    bool _started = false;
    bool _enabledCalled = false;  // OnEnable ran and OnDisable has not yet
    bool _destroyRequested = false;
    bool _noUpdate = false, _noLateUpdate = false, _noFixedUpdate = false;
    bool _listed = false;
    unsigned char _noContacts = 0;  // in the runtime's per-step lists (from its Start on)
    std::size_t _registryIndex = 0;
    std::uint64_t _order = 0;  // registration order, kept across the registry's compaction
};

}  // namespace Tillwick::Engine
