// Collide-and-slide for the character capsule.
#include "platform/physics/CharacterMotor.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace Tillwick::Engine {

namespace {
constexpr float kMinMove = 1e-5f;

Vector3 ProjectOnPlane(const Vector3& v, const Vector3& n) { return v - n * glm::dot(v, n); }
}  // namespace

CharacterMoveResult SlideMove(const Vector3& start, const Vector3& motion, const ICharacterSweeper& world,
                              const CharacterMotorSettings& settings) {
    CharacterMoveResult result;
    SlideMove(start, motion, world, settings, result);
    return result;
}

void SlideMove(const Vector3& start, const Vector3& motion, const ICharacterSweeper& world,
               const CharacterMotorSettings& settings, CharacterMoveResult& result) {
    result.position = start;
    result.flags = CollisionFlags::None;
    result.hits.clear();
    const float groundCos = std::cos(glm::radians(settings.slopeLimitDegrees));
    Vector3 remaining = motion;
    // One plane per iteration at most.
    std::array<Vector3, 16> planes;
    std::size_t planeCount = 0;
    const int iterations = std::min(settings.maxIterations, static_cast<int>(planes.size()));
    bool onSteep = false;  // a surface too steep to stand on, facing up, was hit

    for (int i = 0; i < iterations; ++i) {
        float length = glm::length(remaining);
        if (length < kMinMove) break;
        Vector3 dir = remaining / length;
        CharacterSweepHit hit;
        if (!world.Sweep(result.position, result.position + remaining, hit)) {
            result.position += remaining;
            break;
        }
        float travel = hit.fraction * length - settings.skinWidth;
        if (travel > 0) result.position += dir * travel;
        result.hits.push_back({hit, dir, length});

        Vector3 n = hit.normal;
        if (n.y >= groundCos)
            result.flags |= CollisionFlags::Below;
        else if (n.y <= -groundCos)
            result.flags |= CollisionFlags::Above;
        else
            result.flags |= CollisionFlags::Sides;
        if (n.y < groundCos && n.y > 0.1f) onSteep = true;

        float left = std::max(0.0f, length - std::max(travel, 0.0f));
        Vector3 next = ProjectOnPlane(dir * left, n);
        // A steep surface is a wall: sliding up it must not lift the character. Sliding down
        // it is falling off it (a box tipped against the body), so that slide stays.
        if (n.y < groundCos && n.y > -groundCos && next.y > 0) {
            n.y = 0;
            float nl = glm::length(n);
            n = nl > 1e-6f ? n / nl : hit.normal;
            next = ProjectOnPlane(dir * left, n);
        }
        // Two walls meeting: move along their crease, or stop when it leads into either.
        for (std::size_t k = 0; k < planeCount; ++k) {
            const Vector3& p = planes[k];
            if (glm::dot(next, p) >= 0) continue;
            Vector3 crease = glm::cross(p, n);
            float cl = glm::length(crease);
            if (cl < 1e-6f) {
                next = Vector3(0);
                break;
            }
            crease /= cl;
            next = crease * glm::dot(next, crease);
        }
        planes[planeCount++] = n;
        remaining = next;
    }
    // Wedged between steep faces (a capsule in the crease of a pile of boxes): none of them
    // alone holds it up, but together they stop the fall, so it stands there and can jump
    // out instead of hanging, never grounded.
    if (onSteep && motion.y < 0 && !(result.flags & CollisionFlags::Below) && start.y - result.position.y < -motion.y * 0.25f)
        result.flags |= CollisionFlags::Below;
}

}  // namespace Tillwick::Engine
