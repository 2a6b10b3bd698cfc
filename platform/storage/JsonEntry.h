// Reading authored JSON objects strictly, with messages that say which entry is wrong and how:
// unknown keys, missing ones and values of the wrong kind are all named, in one wording for
// every authored file: "<file>: <entry>: 'key' must be ...".
#pragma once

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include <glm/glm.hpp>

namespace Tillwick::Engine {

// One JSON object being read: remembers what it is for the messages and reports keys it
// does not know, either against the list it is given (at once) or, without one, every key
// no read asked for (when it goes out of scope, after the other complaints).
class JsonEntry {
public:
    JsonEntry(const nlohmann::json& j, std::string label, std::vector<std::string>& errors, std::initializer_list<const char*> keys)
        : _j(j), _label(std::move(label)), _errors(errors) {
        if (!_j.is_object()) {
            Error("expected an object");
            return;
        }
        for (auto it = _j.begin(); it != _j.end(); ++it)
            if (std::none_of(keys.begin(), keys.end(), [&](const char* k) { return it.key() == k; }))
                Error("unknown key '" + it.key() + "'");
    }
    JsonEntry(const nlohmann::json& j, std::string label, std::vector<std::string>& errors)
        : _j(j), _label(std::move(label)), _errors(errors), _learning(true) {
        if (!_j.is_object()) Error("expected an object");
    }
    ~JsonEntry() {
        if (!_learning || !_j.is_object()) return;
        for (auto it = _j.begin(); it != _j.end(); ++it)
            if (std::find(_read.begin(), _read.end(), it.key()) == _read.end()) Error("unknown key '" + it.key() + "'");
    }
    JsonEntry(const JsonEntry&) = delete;
    JsonEntry& operator=(const JsonEntry&) = delete;

    bool ok() const { return _j.is_object(); }
    const nlohmann::json& value() const { return _j; }
    const std::string& label() const { return _label; }
    void Rename(const std::string& label) { _label = label; }
    void Error(const std::string& what) const { _errors.push_back(_label + ": " + what); }
    bool Has(const char* key) const {
        if (_learning && std::find(_read.begin(), _read.end(), key) == _read.end()) _read.emplace_back(key);
        return ok() && _j.contains(key);
    }
    // The member itself, for what the typed reads below do not cover; a missing required one
    // is named.
    const nlohmann::json* Field(const char* key, bool required) const {
        if (!Has(key)) {
            if (required) Error(std::string("missing '") + key + "'");
            return nullptr;
        }
        return &_j.at(key);
    }

    std::string Text(const char* key, bool required = true) const {
        if (!Has(key)) {
            if (required) Error(std::string("missing '") + key + "'");
            return {};
        }
        const nlohmann::json& v = _j.at(key);
        if (!v.is_string() || v.get<std::string>().empty()) {
            Error(std::string("'") + key + "' must be a non-empty string");
            return {};
        }
        return v.get<std::string>();
    }
    float Number(const char* key, float fallback, bool required = false) const {
        if (!Has(key)) {
            if (required) Error(std::string("missing '") + key + "'");
            return fallback;
        }
        const nlohmann::json& v = _j.at(key);
        if (!v.is_number() || !std::isfinite(v.get<double>())) {
            Error(std::string("'") + key + "' must be a number");
            return fallback;
        }
        return v.get<float>();
    }
    int Whole(const char* key, int fallback, bool required = false) const {
        if (!Has(key)) {
            if (required) Error(std::string("missing '") + key + "'");
            return fallback;
        }
        const nlohmann::json& v = _j.at(key);
        if (!v.is_number_integer()) {
            Error(std::string("'") + key + "' must be a whole number");
            return fallback;
        }
        return v.get<int>();
    }
    // A required whole number within [min, max]; none when it is missing or out of range.
    std::optional<long long> WholeIn(const char* key, long long min, long long max) const {
        const nlohmann::json* v = Field(key, true);
        if (!v) return std::nullopt;
        if (!v->is_number_integer() || v->get<long long>() < min || v->get<long long>() > max) {
            Error(std::string("'") + key + "' must be a whole number from " + std::to_string(min) + " to " + std::to_string(max));
            return std::nullopt;
        }
        return v->get<long long>();
    }
    bool Flag(const char* key, bool fallback) const {
        if (!Has(key)) return fallback;
        const nlohmann::json& v = _j.at(key);
        if (!v.is_boolean()) {
            Error(std::string("'") + key + "' must be true or false");
            return fallback;
        }
        return v.get<bool>();
    }
    template <int N>
    glm::vec<N, float> Vector(const char* key, glm::vec<N, float> fallback, bool required) const {
        if (!Has(key)) {
            if (required) Error(std::string("missing '") + key + "'");
            return fallback;
        }
        const nlohmann::json& v = _j.at(key);
        if (!v.is_array() || v.size() != N || !std::all_of(v.begin(), v.end(), [](const nlohmann::json& e) { return e.is_number(); })) {
            Error(std::string("'") + key + "' must be " + std::to_string(N) + " numbers");
            return fallback;
        }
        glm::vec<N, float> out;
        for (int i = 0; i < N; ++i) out[i] = v[static_cast<std::size_t>(i)].get<float>();
        return out;
    }
    // A member that is itself an object of named entries (`{"Tap": {...}, ...}`).
    const nlohmann::json* Object(const char* key, bool required = true) const {
        if (!Has(key)) {
            if (required) Error(std::string("missing '") + key + "'");
            return nullptr;
        }
        const nlohmann::json& v = _j.at(key);
        if (!v.is_object()) {
            Error(std::string("'") + key + "' must be an object of named entries");
            return nullptr;
        }
        return &v;
    }
    const nlohmann::json* List(const char* key, bool required = true) const {
        if (!Has(key)) {
            if (required) Error(std::string("missing '") + key + "'");
            return nullptr;
        }
        const nlohmann::json& v = _j.at(key);
        if (!v.is_array()) {
            Error(std::string("'") + key + "' must be a list");
            return nullptr;
        }
        return &v;
    }

private:
    const nlohmann::json& _j;
    std::string _label;
    std::vector<std::string>& _errors;
    bool _learning = false;
    mutable std::vector<std::string> _read;  // the keys asked for, when learning them
};

}  // namespace Tillwick::Engine
