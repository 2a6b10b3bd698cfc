// Vector and rotation types of the runtime (GLM underneath).
#pragma once

#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/gtx/quaternion.hpp>

namespace Tillwick::Engine {

using Vector2 = glm::vec2;
using Vector3 = glm::vec3;
using Vector4 = glm::vec4;
using Quaternion = glm::quat;
using Matrix4 = glm::mat4;

struct Color {
    float r = 1, g = 1, b = 1, a = 1;
    bool operator==(const Color&) const = default;
};

inline constexpr Color kWhite{1, 1, 1, 1};
inline constexpr Color kRed{1, 0, 0, 1};
inline constexpr Color kGreen{0, 1, 0, 1};

namespace Vectors {
inline Vector3 Up() { return {0, 1, 0}; }
inline Vector3 Forward() { return {0, 0, 1}; }
inline Vector3 Right() { return {1, 0, 0}; }
}  // namespace Vectors

// Euler angles in degrees, applied Z, then X, then Y (yaw last), the usual order for a
// first-person rig where yaw turns the body and pitch tilts the head.
Quaternion EulerDegrees(const Vector3& degrees);
Vector3 ToEulerDegrees(const Quaternion& q);
Quaternion AngleAxisDegrees(float degrees, const Vector3& axis);

float Distance(const Vector3& a, const Vector3& b);
float Lerp(float a, float b, float t);
float Clamp01(float v);
float InverseLerp(float a, float b, float v);
bool Approximately(float a, float b);

}  // namespace Tillwick::Engine
