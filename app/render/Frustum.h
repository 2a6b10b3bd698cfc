// The six planes of a view's frustum, for telling whether a sphere or a box can be on screen.
#pragma once

#include <glm/gtc/matrix_access.hpp>

#include "platform/runtime/Math.h"

namespace Tillwick::App {

struct Frustum {
    Engine::Vector4 planes[6];
    explicit Frustum(const Engine::Matrix4& viewProjection) {
        const Engine::Matrix4& m = viewProjection;
        Engine::Vector4 rows[4] = {glm::row(m, 0), glm::row(m, 1), glm::row(m, 2), glm::row(m, 3)};
        Engine::Vector4 p[6] = {rows[3] + rows[0], rows[3] - rows[0], rows[3] + rows[1], rows[3] - rows[1], rows[3] + rows[2], rows[3] - rows[2]};
        for (int i = 0; i < 6; ++i) planes[i] = p[i] / glm::length(Engine::Vector3(p[i]));
    }
    bool Holds(const Engine::Vector3& centre, float radius) const {
        for (const auto& p : planes)
            if (glm::dot(Engine::Vector3(p), centre) + p.w < -radius) return false;
        return true;
    }
    // An axis-aligned box: out only when wholly behind one plane.
    bool HoldsBox(const Engine::Vector3& lo, const Engine::Vector3& hi) const {
        for (const auto& p : planes) {
            Engine::Vector3 n(p);
            Engine::Vector3 far(n.x > 0 ? hi.x : lo.x, n.y > 0 ? hi.y : lo.y, n.z > 0 ? hi.z : lo.z);
            if (glm::dot(n, far) + p.w < 0) return false;
        }
        return true;
    }
};

}  // namespace Tillwick::App
