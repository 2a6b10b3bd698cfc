// Reading authored JSON objects strictly, with messages that say which entry is wrong and how:
// unknown keys, missing ones and values of the wrong kind are all named.
#pragma once

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include <glm/glm.hpp>

namespace Tillwick::Engine {

// One JSON object being read: remembers what it is for the messages and reports keys it
// does not know.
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
    bool ok() const { return _j.is_object(); }
    const nlohmann::json& value() const { return _j; }
    const std::string& label() const { return _label; }
    void Rename(const std::string& label) { _label = label; }
    void Error(const std::string& what) const { _errors.push_back(_label + ": " + what); }
    bool Has(const char* key) const { return ok() && _j.contains(key); }

    std::string Text(const char* key, bool required = true) const {
        if (!Has(key)) {
            if (required) Error(std::string("missing '") + key + "'");
            return {};
        }
        const nlohmann::json& v = _j.at(key);
        if (!v.is_string() || v.get<std::string>().empty()) {
            Error(std::string("'") + key + "' must be a name");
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
};

}  // namespace Tillwick::Engine
