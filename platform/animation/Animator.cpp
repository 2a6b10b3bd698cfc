// The animator's clock, transitions and events.
#include "platform/animation/Animator.h"

#include <cmath>

#include "platform/runtime/Debugger.h"
#include "platform/runtime/GameObject.h"
#include "platform/runtime/Runtime.h"

namespace Tillwick::Engine {

namespace {

// Plays one controller as a state machine over indices: parameter values sit in a float array
// parallel to the controller's parameter list, and the current and fading states are positions in
// its state list, with -1 for none. Setters write values by name, and Advance makes one step: it
// runs down the fade, moves the clock, calls events through RunEvents and then offers the
// transitions to TryTransitions. Play, Rebind and transitions all enter a state through
// EnterState, which sets its clock and marks its start events as due.
const std::string kNone;

bool IsFlag(AnimatorParameterType t) { return t == AnimatorParameterType::Bool || t == AnimatorParameterType::Trigger; }

}  // namespace

void Animator::SetController(std::shared_ptr<const AnimatorController> controller) {
    _controller = std::move(controller);
    Rebind();
}

// Values are pushed in parameter order, so a parameter's index also finds its value. Without a
// controller the state stays -1 and Advance does nothing. The playing speed and the names already
// warned about are kept.
void Animator::Rebind() {
    _values.clear();
    _state = -1;
    _previous = -1;
    _fadeLeft = _fadeDuration = 0;
    if (!_controller) return;
    for (const AnimatorParameter& p : _controller->parameters) _values.push_back(p.defaultValue);
    EnterState(_controller->StateIndex(_controller->defaultState), 0);
}

// Types match by family: Float and Int are interchangeable, and so are Bool and Trigger. SetFloat
// with 2.6 on an Int parameter is accepted and stored unrounded; GetInteger then gives 3. A result
// of -1 must be tested before indexing _values.
int Animator::Parameter(const std::string& name, AnimatorParameterType type) const {
    int i = _controller ? _controller->ParameterIndex(name) : -1;
    bool fits = i >= 0 && (_controller->parameters[static_cast<std::size_t>(i)].type == type ||
                           (IsFlag(type) && IsFlag(_controller->parameters[static_cast<std::size_t>(i)].type)) ||
                           (!IsFlag(type) && !IsFlag(_controller->parameters[static_cast<std::size_t>(i)].type)));
    if (fits) return i;
    if (_warned.insert(name).second)
        Debugger::LogWarning("Animator " + (gameObject() ? gameObject()->name : std::string()) + ": parameter '" + name +
                             "' does not exist" + (_controller ? " in " + _controller->name : std::string()));
    return -1;
}

void Animator::SetFloat(const std::string& name, float value) {
    // NaN and infinity are dropped and the old value stays, since a value can multiply a state's
    // clock in StateSpeed.
    if (int i = Parameter(name, AnimatorParameterType::Float); i >= 0 && std::isfinite(value)) _values[static_cast<std::size_t>(i)] = value;
}
void Animator::SetInteger(const std::string& name, int value) {
    if (int i = Parameter(name, AnimatorParameterType::Int); i >= 0) _values[static_cast<std::size_t>(i)] = static_cast<float>(value);
}
void Animator::SetBool(const std::string& name, bool value) {
    if (int i = Parameter(name, AnimatorParameterType::Bool); i >= 0) _values[static_cast<std::size_t>(i)] = value ? 1.0f : 0.0f;
}
void Animator::SetTrigger(const std::string& name) {
    if (int i = Parameter(name, AnimatorParameterType::Trigger); i >= 0) _values[static_cast<std::size_t>(i)] = 1;
}
void Animator::ResetTrigger(const std::string& name) {
    if (int i = Parameter(name, AnimatorParameterType::Trigger); i >= 0) _values[static_cast<std::size_t>(i)] = 0;
}
float Animator::GetFloat(const std::string& name) const {
    int i = Parameter(name, AnimatorParameterType::Float);
    return i >= 0 ? _values[static_cast<std::size_t>(i)] : 0.0f;
}
int Animator::GetInteger(const std::string& name) const {
    int i = Parameter(name, AnimatorParameterType::Int);
    return i >= 0 ? static_cast<int>(std::lround(_values[static_cast<std::size_t>(i)])) : 0;
}
bool Animator::GetBool(const std::string& name) const {
    int i = Parameter(name, AnimatorParameterType::Bool);
    return i >= 0 && _values[static_cast<std::size_t>(i)] != 0;
}
bool Animator::HasParameter(const std::string& name) const { return _controller && _controller->ParameterIndex(name) >= 0; }

void Animator::EnterState(int state, float normalizedTime) {
    _state = state;
    _fresh = true;
    _time = state >= 0 ? normalizedTime * _controller->states[static_cast<std::size_t>(state)].length : 0;
}

void Animator::Play(const std::string& state, float normalizedTime) {
    int s = _controller ? _controller->StateIndex(state) : -1;
    if (s < 0) {
        if (_warned.insert("state:" + state).second)
            Debugger::LogWarning("Animator " + (gameObject() ? gameObject()->name : std::string()) + ": no state '" + state + "'");
        return;
    }
    // A jump drops any fade under way. Entering at 0.5 in a state of length 2 puts the clock at 1
    // second: earlier events are skipped, one at exactly 1 is still due.
    _previous = -1;
    _fadeLeft = _fadeDuration = 0;
    EnterState(s, normalizedTime);
}

// The factors multiply: 1 x 2 with a parameter of 0.5 gives 1. A negative product becomes 0, so
// the clock can stand still but does not run backwards.
float Animator::StateSpeed(const AnimatorState& s) const {
    float v = speed * s.speed;
    if (int p = s.speedParameterIndex; p >= 0) v *= _values[static_cast<std::size_t>(p)];
    return std::max(0.0f, v);
}

// Calls the events whose time lies in (from, to], or [from, to] on a state just entered.
// An event at time e of lap k sits at k x length + e. False when a receiver switched the
// animator off or sent it to another state.
bool Animator::RunEvents(const AnimatorState& s, float from, float to) {
    int state = _state;
    // A stall of many laps calls each event at most a few times, not thousands.
    float first = std::max(std::floor(from / s.length), std::floor(to / s.length) - 4) * s.length;
    // With length 1, a step from 0.9 to 1.2 visits laps 0 and 1, and an event at 0.1 is called at
    // 1.1. From 0.5 to 100.2 the first lap is 96, so that event is called five times.
    for (float lap = first; lap <= to; lap += s.length) {
        for (const AnimationEvent& e : s.events) {
            float at = lap + e.time;
            if (at > to || at < from || (at == from && !_fresh)) continue;
            for (Component* c : gameObject()->components())
                if (auto* r = dynamic_cast<AnimationEventReceiver*>(c); r && c->isActiveAndEnabled()) r->OnAnimationEvent(e);
            if (!isActiveAndEnabled() || _state != state) return false;
        }
        if (!s.loop) break;
    }
    return true;
}

bool Animator::Holds(const AnimatorTransition& t) const {
    for (const AnimatorCondition& c : t.conditions) {
        int p = c.parameterIndex;
        // An unresolved name blocks the transition; TryTransitions relies on this when it indexes
        // by the same conditions.
        if (p < 0) return false;
        float v = _values[static_cast<std::size_t>(p)];
        bool ok = false;
        switch (c.mode) {
        case AnimatorConditionMode::If: ok = v != 0; break;
        case AnimatorConditionMode::IfNot: ok = v == 0; break;
        case AnimatorConditionMode::Greater: ok = v > c.threshold; break;
        case AnimatorConditionMode::Less: ok = v < c.threshold; break;
        // Rounding makes a stored 2.6 equal to 3, while Greater and Less compare the raw value.
        case AnimatorConditionMode::Equals: ok = std::lround(v) == std::lround(c.threshold); break;
        case AnimatorConditionMode::NotEqual: ok = std::lround(v) != std::lround(c.threshold); break;
        }
        if (!ok) return false;
    }
    // The time counts laps without wrapping, so with exit time 1 a looping state may leave at any
    // moment after its first lap, not just at a lap's end.
    return !t.hasExitTime || normalizedTime() >= t.exitTime;
}

bool Animator::TryTransitions(const std::vector<AnimatorTransition>& list) {
    for (const AnimatorTransition& t : list) {
        int to = t.toIndex;
        if (to < 0 || !Holds(t)) continue;
        // An any-state transition into the state already playing waits for a trigger:
        // without one it would restart the state every frame.
        bool usesTrigger = false;
        for (const AnimatorCondition& c : t.conditions) {
            int p = c.parameterIndex;
            if (_controller->parameters[static_cast<std::size_t>(p)].type == AnimatorParameterType::Trigger) {
                // Triggers are cleared only once the whole transition holds; one that fails on
                // another condition leaves them set for a later frame.
                _values[static_cast<std::size_t>(p)] = 0;
                usesTrigger = true;
            }
        }
        // The any-state list is recognised by its address, so callers must pass the controller's
        // own vector, not a copy.
        if (&list == &_controller->anyStateTransitions && to == _state && !usesTrigger) continue;
        // The old state and clock are saved before EnterState overwrites them. A transition taken
        // during a fade makes the current state the fading one and forgets the older.
        _previous = _state;
        _previousTime = _time;
        _fadeDuration = _fadeLeft = t.duration;
        if (t.duration <= 0) _previous = -1;
        EnterState(to, 0);
        return true;
    }
    return false;
}

void Animator::Advance(float dt) {
    if (!_controller || _state < 0) return;
    if (_fadeLeft > 0) {
        _fadeLeft = std::max(0.0f, _fadeLeft - dt);
        if (_fadeLeft == 0) _previous = -1;
        else _previousTime += dt * StateSpeed(_controller->states[static_cast<std::size_t>(_previous)]);
    }
    const AnimatorState& s = _controller->states[static_cast<std::size_t>(_state)];
    float from = _time;
    float to = from + dt * StateSpeed(s);
    if (!s.loop) to = std::min(to, s.length);
    // Stored before the events run, so receivers read the new clock and a Play called by one is
    // not overwritten.
    _time = to;
    if (!s.events.empty() && (to > from || _fresh) && !RunEvents(s, from, to)) return;
    // Cleared before the transitions are tried, because EnterState sets it again for the
    // destination, whose start events are due on the next step.
    _fresh = false;
    if (!TryTransitions(_controller->anyStateTransitions)) TryTransitions(s.transitions);
}

void Animator::LateUpdate() { Advance(runtime().time().deltaTime); }

const std::string& Animator::currentStateName() const {
    return _controller && _state >= 0 ? _controller->states[static_cast<std::size_t>(_state)].name : kNone;
}

float Animator::normalizedTime() const {
    return _controller && _state >= 0 ? _time / _controller->states[static_cast<std::size_t>(_state)].length : 0.0f;
}

const std::string& Animator::previousStateName() const {
    return _controller && _previous >= 0 ? _controller->states[static_cast<std::size_t>(_previous)].name : kNone;
}

float Animator::previousNormalizedTime() const {
    return _controller && _previous >= 0 ? _previousTime / _controller->states[static_cast<std::size_t>(_previous)].length : 0.0f;
}

// With a duration of 0.5 s and 0.1 s left the weight is 0.8; without a fade it is 1.
float Animator::blendWeight() const { return _fadeLeft > 0 && _fadeDuration > 0 ? 1.0f - _fadeLeft / _fadeDuration : 1.0f; }

}  // namespace Tillwick::Engine
