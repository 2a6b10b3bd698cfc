// The animator: plays an authored controller on its object. It keeps the parameter
// values the game sets, runs the current state's clock, takes transitions and calls the
// events placed in the states. The front-end reads the state and blend to pose what it
// draws; headless runs play exactly the same logic.
//
// Each frame, in LateUpdate (after every Update, routine and tween of the frame):
//  1. the current state's clock advances by frame time x the animator's speed x the
//     state's speed (x its speed parameter); a looping state wraps, any other stops at its end;
//  2. the events whose time the clock passed are called, in time order, on every
//     AnimationEventReceiver of the object (a state that loops several times in one frame
//     calls them once per lap);
//  3. at most one transition is taken: the any-state ones first, then the state's own, in
//     authored order. One leaves when all its conditions hold and, with an exit time,
//     once the state's normalised time has reached it. Triggers it tested are used up.
//     The destination starts at once; the source's pose fades out over the transition's
//     duration (its events are not called any more).
// Setting a parameter the controller does not have is logged once and ignored.
#pragma once

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/animation/AnimatorController.h"
#include "platform/runtime/Component.h"

namespace Tillwick::Engine {

// Implemented by components that hear a state's events (the character's event relay).
class AnimationEventReceiver {
public:
    virtual ~AnimationEventReceiver() = default;
    virtual void OnAnimationEvent(const AnimationEvent& event) = 0;
};

class Animator : public Component {
public:
    Animator() = default;
    explicit Animator(std::shared_ptr<const AnimatorController> controller) { SetController(std::move(controller)); }

    // Starts the controller from its default state with its default parameter values.
    void SetController(std::shared_ptr<const AnimatorController> controller);
    const AnimatorController* controller() const { return _controller.get(); }
    float speed = 1;

    void SetFloat(const std::string& name, float value);
    void SetInteger(const std::string& name, int value);
    void SetBool(const std::string& name, bool value);
    void SetTrigger(const std::string& name);
    void ResetTrigger(const std::string& name);
    float GetFloat(const std::string& name) const;
    int GetInteger(const std::string& name) const;
    bool GetBool(const std::string& name) const;
    bool HasParameter(const std::string& name) const;

    // Jumps to a state (no blend), at a normalised time.
    void Play(const std::string& state, float normalizedTime = 0);
    // Back to the default state and the default parameter values.
    void Rebind();
    // Advances by `dt` seconds of game time; LateUpdate calls it with the frame time.
    void Advance(float dt);

    // What the front-end poses from.
    const std::string& currentStateName() const;
    bool IsInState(const std::string& state) const { return currentStateName() == state; }
    float stateTime() const { return _time; }            // seconds into the current state
    float normalizedTime() const;                         // laps of the current state (1 = its length)
    const std::string& previousStateName() const;        // the state fading out, or empty
    float previousNormalizedTime() const;
    float blendWeight() const;                            // of the current state: 0 to 1
    bool IsInTransition() const { return _fadeLeft > 0; }

    void LateUpdate() override;

private:
    int Parameter(const std::string& name, AnimatorParameterType type) const;
    void EnterState(int state, float normalizedTime);
    bool RunEvents(const AnimatorState& state, float from, float to);
    bool TryTransitions(const std::vector<AnimatorTransition>& list);
    bool Holds(const AnimatorTransition& t) const;
    float StateSpeed(const AnimatorState& state) const;

    std::shared_ptr<const AnimatorController> _controller;
    std::vector<float> _values;
    int _state = -1;
    float _time = 0;
    bool _fresh = false;  // entered and not yet advanced: events at its start time are due
    int _previous = -1;
    float _previousTime = 0;
    float _fadeLeft = 0, _fadeDuration = 0;
    mutable std::set<std::string> _warned;
};

}  // namespace Tillwick::Engine
