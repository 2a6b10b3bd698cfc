// What the game sets on the renderer: lights, materials with named values, cameras.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/runtime/Component.h"

namespace Tillwick::Engine {

enum class LightShadows { None, Hard, Soft };

class Light : public Component {
public:
    float intensity = 1;
    Color color = kWhite;
    LightShadows shadows = LightShadows::Soft;
};

// A material shared by whatever draws with it; the game sets named floats on it.
class Material {
public:
    explicit Material(std::string n = {}) : name(std::move(n)) {}
    std::string name;
    void SetFloat(const std::string& property, float value) { _floats[property] = value; }
    float GetFloat(const std::string& property, float fallback = 0) const {
        auto it = _floats.find(property);
        return it == _floats.end() ? fallback : it->second;
    }
    bool HasProperty(const std::string& property) const { return _floats.count(property) != 0; }

private:
    std::map<std::string, float> _floats;
};

// A camera of the rig: the highest-priority enabled one is live (CameraBrain blends to it).
class Camera : public Component {
public:
    float fieldOfView = 60;  // vertical, degrees
    int priority = 10;
    float nearClip = 0.05f, farClip = 500;
    bool inRig = true;  // false for a camera drawn on its own (the held-object overlay)

    // Grows each time a camera is enabled: among equal priorities the latest wins.
    std::uint64_t enabledOrder() const { return _enabledOrder; }
    // Every enabled camera of every runtime, in the order they were enabled.
    static const std::vector<Camera*>& Enabled();

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    std::uint64_t _enabledOrder = 0;
};

}  // namespace Tillwick::Engine
