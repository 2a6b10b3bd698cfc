// Reading and checking authored animator controllers.
#include "platform/animation/AnimatorController.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <set>

#include "platform/storage/JsonEntry.h"

namespace Tillwick::Engine {

using nlohmann::json;

namespace {

using Reader = JsonEntry;

// Turns a folder of JSON files into controllers that an animator can play by index, or into a list
// of problems. LoadAnimatorLibrary hands each parsed file to ParseAnimatorController, which reads
// the parts through the Read functions, has CheckController compare names across the whole
// controller, and last calls ResolveNames to turn them into positions. That order matters: a
// transition may name a state that comes later in the file, so names can be checked only when
// everything is read. Problems go to one shared list, and a controller that adds to it is not
// returned.
bool ParseType(const std::string& text, AnimatorParameterType& type) {
    static const std::pair<const char*, AnimatorParameterType> kTypes[] = {{"float", AnimatorParameterType::Float},
                                                                          {"int", AnimatorParameterType::Int},
                                                                          {"bool", AnimatorParameterType::Bool},
                                                                          {"trigger", AnimatorParameterType::Trigger}};
    for (auto& [name, t] : kTypes)
        if (text == name) {
            type = t;
            return true;
        }
    return false;
}

// Without a comparison key the mode stays If, so a condition that names only its parameter asks
// for it to be set. The keys are counted because the condition holds one mode, and a later key
// would replace an earlier one.
AnimatorCondition ReadCondition(const json& j, const std::string& label, std::vector<std::string>& errors) {
    Reader r(j, label, errors, {"parameter", "is", "equals", "notEqual", "greater", "less"});
    AnimatorCondition c;
    c.parameter = r.Text("parameter", true);
    int operators = 0;
    if (r.Has("is")) {
        ++operators;
        c.mode = r.Flag("is", true) ? AnimatorConditionMode::If : AnimatorConditionMode::IfNot;
    }
    static const std::pair<const char*, AnimatorConditionMode> kCompare[] = {{"equals", AnimatorConditionMode::Equals},
                                                                            {"notEqual", AnimatorConditionMode::NotEqual},
                                                                            {"greater", AnimatorConditionMode::Greater},
                                                                            {"less", AnimatorConditionMode::Less}};
    for (auto& [key, mode] : kCompare)
        if (r.Has(key)) {
            ++operators;
            c.mode = mode;
            c.threshold = r.Number(key, 0);
        }
    if (operators > 1) r.Error("one comparison per condition");
    return c;
}

AnimatorTransition ReadTransition(const json& j, const std::string& label, std::vector<std::string>& errors) {
    Reader r(j, label, errors, {"to", "when", "exitTime", "duration"});
    AnimatorTransition t;
    t.to = r.Text("to", true);
    // Presence is kept apart from the value, since exitTime holds a number even when no exit time
    // is authored.
    t.hasExitTime = r.Has("exitTime");
    t.exitTime = r.Number("exitTime", 1);
    t.duration = r.Number("duration", 0);
    if (t.exitTime < 0) r.Error("'exitTime' must not be negative");
    if (t.duration < 0) r.Error("'duration' must not be negative");
    if (const json* list = r.List("when", false))
        for (std::size_t i = 0; i < list->size(); ++i)
            t.conditions.push_back(ReadCondition((*list)[i], label + ", condition " + std::to_string(i + 1), errors));
    // With neither, Animator::Holds would be true at once and the state would be left on its first
    // step.
    if (!t.hasExitTime && t.conditions.empty()) r.Error("needs a condition or an exit time");
    return t;
}

AnimationEvent ReadEvent(const json& j, const std::string& label, std::vector<std::string>& errors) {
    Reader r(j, label, errors, {"time", "function", "string", "float", "int"});
    AnimationEvent e;
    if (!r.Has("time")) r.Error("missing 'time'");
    e.time = r.Number("time", 0);
    e.function = r.Text("function", true);
    if (r.Has("string")) e.stringParameter = r.Text("string", false);
    e.floatParameter = r.Number("float", 0);
    // The cast cuts the fraction instead of rounding: 2.9 gives 2.
    e.intParameter = static_cast<int>(r.Number("int", 0));
    return e;
}

AnimatorState ReadState(const json& j, const std::string& label, std::vector<std::string>& errors) {
    Reader r(j, label, errors, {"name", "length", "speed", "speedParameter", "loop", "events", "transitions"});
    AnimatorState s;
    s.name = r.Text("name", true);
    if (!r.Has("length")) r.Error("missing 'length'");
    s.length = r.Number("length", 1);
    // The animator divides by the length and steps from lap to lap with it, so 0 would give no
    // usable normalised time and a lap loop that does not move on. The negated test also refuses
    // NaN.
    if (!(s.length > 0)) r.Error("'length' must be above 0");
    s.speed = r.Number("speed", 1);
    if (s.speed < 0) r.Error("'speed' must not be negative");
    s.speedParameter = r.Has("speedParameter") ? r.Text("speedParameter", false) : std::string();
    s.loop = r.Flag("loop", false);
    if (const json* list = r.List("events", false))
        for (std::size_t i = 0; i < list->size(); ++i) {
            AnimationEvent e = ReadEvent((*list)[i], label + ", event " + std::to_string(i + 1), errors);
            // Both ends are allowed: with length 2, events at 0 and 2 pass and one at 2.1 is
            // reported. The check sits here because ReadEvent does not know the length.
            if (e.time < 0 || e.time > s.length)
                errors.push_back(label + ", event '" + e.function + "': time " + std::to_string(e.time) + " is outside the state's length");
            s.events.push_back(std::move(e));
        }
    // Animator::RunEvents calls events in list order within a lap, so they must be sorted by time.
    // The stable sort keeps the authored order of events that share a time.
    std::stable_sort(s.events.begin(), s.events.end(), [](auto& a, auto& b) { return a.time < b.time; });
    if (const json* list = r.List("transitions", false))
        for (std::size_t i = 0; i < list->size(); ++i)
            s.transitions.push_back(ReadTransition((*list)[i], label + ", transition " + std::to_string(i + 1), errors));
    return s;
}

// Every name a transition uses must exist, and each comparison must suit its parameter.
void CheckTransition(const AnimatorController& c, const AnimatorTransition& t, const std::string& label,
                     std::vector<std::string>& errors) {
    if (!t.to.empty() && c.StateIndex(t.to) < 0) errors.push_back(label + ": no state '" + t.to + "'");
    for (const AnimatorCondition& cond : t.conditions) {
        int p = c.ParameterIndex(cond.parameter);
        if (cond.parameter.empty()) continue;
        if (p < 0) {
            errors.push_back(label + ": no parameter '" + cond.parameter + "'");
            continue;
        }
        AnimatorParameterType type = c.parameters[static_cast<std::size_t>(p)].type;
        bool flag = cond.mode == AnimatorConditionMode::If || cond.mode == AnimatorConditionMode::IfNot;
        bool numeric = type == AnimatorParameterType::Float || type == AnimatorParameterType::Int;
        bool exact = cond.mode == AnimatorConditionMode::Equals || cond.mode == AnimatorConditionMode::NotEqual;
        // Bools take If and IfNot, triggers take If alone, and both number types take Greater and
        // Less. Equals and NotEqual are for Int only, because the animator rounds both sides and a
        // float of 2.4 would count as equal to 2.
        if ((flag && numeric) || (!flag && !numeric) || (exact && type == AnimatorParameterType::Float) ||
            (type == AnimatorParameterType::Trigger && cond.mode != AnimatorConditionMode::If))
            errors.push_back(label + ": the comparison does not suit parameter '" + cond.parameter + "'");
    }
}

// Works by name, as the indices are not resolved yet, and adds every problem it finds instead of
// stopping at the first.
void CheckController(const AnimatorController& c, const std::string& label, std::vector<std::string>& errors) {
    std::set<std::string> names;
    // Lookups return the first match, so a second parameter of the same name could never be
    // reached.
    for (auto& p : c.parameters)
        if (!p.name.empty() && !names.insert(p.name).second) errors.push_back(label + ": parameter '" + p.name + "' appears twice");
    // Emptied for reuse, so a state and a parameter may share a name.
    names.clear();
    for (auto& s : c.states)
        if (!s.name.empty() && !names.insert(s.name).second) errors.push_back(label + ": state '" + s.name + "' appears twice");
    if (c.states.empty()) errors.push_back(label + ": has no states");
    if (!c.defaultState.empty() && c.StateIndex(c.defaultState) < 0) errors.push_back(label + ": no default state '" + c.defaultState + "'");
    for (std::size_t i = 0; i < c.anyStateTransitions.size(); ++i)
        CheckTransition(c, c.anyStateTransitions[i], label + ": any-state transition " + std::to_string(i + 1), errors);
    for (auto& s : c.states) {
        std::string sl = label + ": state '" + s.name + "'";
        if (!s.speedParameter.empty()) {
            int p = c.ParameterIndex(s.speedParameter);
            if (p < 0 || c.parameters[static_cast<std::size_t>(p)].type != AnimatorParameterType::Float)
                errors.push_back(sl + ": speed parameter '" + s.speedParameter + "' is not a float parameter");
        }
        for (std::size_t i = 0; i < s.transitions.size(); ++i)
            CheckTransition(c, s.transitions[i], sl + ", transition " + std::to_string(i + 1), errors);
    }
}

}  // namespace

// Compares names exactly, in list order, and returns -1 when none matches. The index is also the
// value's place in an animator, so the parameter list must not change while one plays it.
int AnimatorController::ParameterIndex(const std::string& n) const {
    for (std::size_t i = 0; i < parameters.size(); ++i)
        if (parameters[i].name == n) return static_cast<int>(i);
    return -1;
}

int AnimatorController::StateIndex(const std::string& n) const {
    for (std::size_t i = 0; i < states.size(); ++i)
        if (states[i].name == n) return static_cast<int>(i);
    return -1;
}

// The indices are positions in the vectors, so adding, removing or reordering parameters or states
// makes them stale and this must run again. An unknown name gives -1: the animator then never
// takes such a transition and ignores such a speed parameter.
void AnimatorController::ResolveNames() {
    auto resolve = [&](AnimatorTransition& t) {
        t.toIndex = StateIndex(t.to);
        for (AnimatorCondition& cond : t.conditions) cond.parameterIndex = ParameterIndex(cond.parameter);
    };
    for (AnimatorState& s : states) {
        s.speedParameterIndex = s.speedParameter.empty() ? -1 : ParameterIndex(s.speedParameter);
        for (AnimatorTransition& t : s.transitions) resolve(t);
    }
    for (AnimatorTransition& t : anyStateTransitions) resolve(t);
}

// Returns null when this call added an error, and a resolved controller otherwise. The error count
// is compared with its starting value because the list may already hold problems from other files:
// with 3 before and 3 after, this controller passes.
std::shared_ptr<AnimatorController> ParseAnimatorController(const json& j, const std::string& label, std::vector<std::string>& errors) {
    std::size_t before = errors.size();
    Reader r(j, label, errors, {"name", "defaultState", "parameters", "states", "anyState"});
    auto c = std::make_shared<AnimatorController>();
    c->name = r.Text("name", true);
    if (const json* list = r.List("parameters", false))
        for (std::size_t i = 0; i < list->size(); ++i) {
            Reader p((*list)[i], label + ": parameter " + std::to_string(i + 1), errors, {"name", "type", "default"});
            AnimatorParameter param;
            param.name = p.Text("name", true);
            std::string type = p.Text("type", true);
            if (!type.empty() && !ParseType(type, param.type)) p.Error("type '" + type + "' is not float, int, bool or trigger");
            // Defaults are floats like all the animator's values, so true becomes 1. A trigger
            // reads no default and starts at 0, unset.
            if (param.type == AnimatorParameterType::Bool)
                param.defaultValue = p.Flag("default", false) ? 1.0f : 0.0f;
            else if (param.type != AnimatorParameterType::Trigger)
                param.defaultValue = p.Number("default", 0);
            c->parameters.push_back(param);
        }
    if (const json* list = r.List("states", true))
        for (std::size_t i = 0; i < list->size(); ++i)
            c->states.push_back(ReadState((*list)[i], label + ": state " + std::to_string(i + 1), errors));
    if (const json* list = r.List("anyState", false))
        for (std::size_t i = 0; i < list->size(); ++i)
            c->anyStateTransitions.push_back(ReadTransition((*list)[i], label + ": any-state transition " + std::to_string(i + 1), errors));
    // Without an authored default the first state is used; with no states the name stays empty and
    // CheckController reports the lack of states.
    c->defaultState = r.Has("defaultState") ? r.Text("defaultState", false) : (c->states.empty() ? "" : c->states.front().name);
    // Checked only after a clean read, so a missing or misread name does not bring follow-up
    // errors with it.
    if (errors.size() == before) CheckController(*c, label, errors);
    if (errors.size() != before) return nullptr;
    c->ResolveNames();
    return c;
}

// An unknown name gives null. The result shares ownership, so a controller outlives the library
// while an animator still holds it.
std::shared_ptr<const AnimatorController> AnimatorLibrary::Find(const std::string& name) const {
    auto it = controllers.find(name);
    return it == controllers.end() ? nullptr : it->second;
}

AnimatorLibrary LoadAnimatorLibrary(const std::filesystem::path& folder, std::vector<std::string>& errors) {
    AnimatorLibrary library;
    std::error_code ec;
    std::vector<std::filesystem::path> files;
    // These overloads report through the error code instead of throwing. A folder that cannot be
    // opened, or fails midway, gives one error and an empty library, even if some files were
    // already found.
    for (auto it = std::filesystem::directory_iterator(folder, ec); !ec && it != std::filesystem::directory_iterator(); it.increment(ec))
        if (it->path().extension() == ".json") files.push_back(it->path());
    if (ec) {
        errors.push_back(folder.string() + ": cannot be read (" + ec.message() + ")");
        return library;
    }
    std::sort(files.begin(), files.end());  // the same order on every machine
    for (const auto& path : files) {
        std::string label = "animation/" + path.filename().string();
        std::ifstream in(path);
        json j;
        try {
            // A file that cannot be opened is reported here too, since parsing a stream with no
            // input throws. The other files are still read.
            j = json::parse(in);
        } catch (const json::exception& e) {
            errors.push_back(label + ": not valid JSON: " + e.what());
            continue;
        }
        auto controller = ParseAnimatorController(j, label, errors);
        if (!controller) continue;
        // Names must be unique across files, and the file that sorts first keeps the name: if
        // a.json and b.json define the same one, b.json is reported and left out.
        if (library.controllers.count(controller->name)) {
            errors.push_back(label + ": controller '" + controller->name + "' is already defined");
            continue;
        }
        library.controllers[controller->name] = std::move(controller);
    }
    return library;
}

}  // namespace Tillwick::Engine
