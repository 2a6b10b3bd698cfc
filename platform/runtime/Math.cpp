// Rotation helpers.
#include "platform/runtime/Math.h"

#include <algorithm>
#include <cmath>

namespace Tillwick::Engine {

// Turns Euler degrees into quaternions and back, next to small scalar helpers. EulerDegrees and
// ToEulerDegrees rely on the same Y * X * Z order, so a change to one must be matched in the
// other.
Quaternion EulerDegrees(const Vector3& degrees) {
    const Vector3 r = glm::radians(degrees);
    Quaternion qx = glm::angleAxis(r.x, Vector3(1, 0, 0));
    Quaternion qy = glm::angleAxis(r.y, Vector3(0, 1, 0));
    Quaternion qz = glm::angleAxis(r.z, Vector3(0, 0, 1));
    return qy * qx * qz;
}

Vector3 ToEulerDegrees(const Quaternion& q) {
    // Inverse of EulerDegrees (Y * X * Z), from the rotation matrix.
    glm::mat3 m = glm::mat3_cast(q);
    float sx = -m[2][1];
    // Rounding can push the value just past 1, where asin would give NaN.
    sx = std::clamp(sx, -1.0f, 1.0f);
    float x = std::asin(sx);
    float y, z;
    if (std::abs(sx) < 0.99999f) {
        y = std::atan2(m[2][0], m[2][2]);
        z = std::atan2(m[0][1], m[1][1]);
    } else {
        // Near 90 degrees of pitch, yaw and roll turn about the same axis, so the whole turn goes
        // to y.
        y = std::atan2(-m[0][2], m[0][0]);
        z = 0;
    }
    Vector3 deg = glm::degrees(Vector3(x, y, z));
    for (int i = 0; i < 3; ++i) {
        // Brings negative angles into the 0 to 360 range: a pitch of -30 reads back as 330.
        if (deg[i] < 0) deg[i] += 360.0f;
        if (deg[i] >= 360.0f) deg[i] -= 360.0f;
    }
    return deg;
}

Quaternion AngleAxisDegrees(float degrees, const Vector3& axis) {
    return glm::angleAxis(glm::radians(degrees), glm::normalize(axis));
}

float Distance(const Vector3& a, const Vector3& b) { return glm::length(a - b); }
float Lerp(float a, float b, float t) { return a + (b - a) * Clamp01(t); }
float Clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }
float InverseLerp(float a, float b, float v) { return a == b ? 0.0f : Clamp01((v - a) / (b - a)); }
// The fixed 1e-5 tolerance holds up to magnitude 10; beyond that it grows with the values, about
// 0.001 at 1000.
bool Approximately(float a, float b) {
    return std::abs(b - a) < std::max(1e-6f * std::max(std::abs(a), std::abs(b)), 1e-5f);
}

}  // namespace Tillwick::Engine
