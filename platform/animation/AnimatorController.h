// Authored animation logic: named parameters, states with lengths and speeds, the
// transitions between them and the events placed at times inside a state. Read from JSON
// and checked before any animator plays it; nothing here is drawn.
#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace Tillwick::Engine {

enum class AnimatorParameterType { Float, Int, Bool, Trigger };

struct AnimatorParameter {
    std::string name;
    AnimatorParameterType type = AnimatorParameterType::Float;
    float defaultValue = 0;  // bools and triggers: 0 or 1
};

enum class AnimatorConditionMode { If, IfNot, Greater, Less, Equals, NotEqual };

struct AnimatorCondition {
    std::string parameter;
    AnimatorConditionMode mode = AnimatorConditionMode::If;
    float threshold = 0;
    int parameterIndex = -1;  // the parameter's place, found once the controller is read
};

struct AnimatorTransition {
    std::string to;
    std::vector<AnimatorCondition> conditions;  // all must hold
    bool hasExitTime = false;
    float exitTime = 1;  // normalised time of the source state from which it may leave
    float duration = 0;  // seconds of blending into the destination
    int toIndex = -1;    // the destination's place, found once the controller is read
};

// Calls the function of that name on the receivers of the animator's object when the
// state's clock passes `time` (seconds from the state's start).
struct AnimationEvent {
    float time = 0;
    std::string function;
    std::string stringParameter;
    float floatParameter = 0;
    int intParameter = 0;
};

struct AnimatorState {
    std::string name;
    float length = 1;            // seconds at speed 1
    float speed = 1;
    std::string speedParameter;  // a float parameter multiplying the speed, when named
    int speedParameterIndex = -1;
    bool loop = false;
    std::vector<AnimationEvent> events;  // in time order
    std::vector<AnimatorTransition> transitions;
};

struct AnimatorController {
    std::string name;
    std::vector<AnimatorParameter> parameters;
    std::vector<AnimatorState> states;
    std::vector<AnimatorTransition> anyStateTransitions;  // tried before the state's own
    std::string defaultState;

    int ParameterIndex(const std::string& name) const;
    int StateIndex(const std::string& name) const;
    // Fills in the places the names above refer to, so a playing animator compares no
    // names frame by frame; the reader does this, anyone building one by hand calls it.
    void ResolveNames();
};

// Parses one controller; problems go to `errors` prefixed with `label`.
std::shared_ptr<AnimatorController> ParseAnimatorController(const nlohmann::json& j, const std::string& label,
                                                            std::vector<std::string>& errors);

// Every controller of a folder (one "*.json" each), by controller name.
struct AnimatorLibrary {
    std::map<std::string, std::shared_ptr<const AnimatorController>> controllers;
    std::shared_ptr<const AnimatorController> Find(const std::string& name) const;
};

// Reads the folder; a file that does not pass is left out with its problems in `errors`.
AnimatorLibrary LoadAnimatorLibrary(const std::filesystem::path& folder, std::vector<std::string>& errors);

}  // namespace Tillwick::Engine
