// Value types shared by the physics layer's colliders, bodies, queries and contacts.
#pragma once

#include <cstdint>

#include "platform/runtime/Math.h"

namespace Tillwick::Engine {

class Collider;
class Rigidbody;
class GameObject;

// A set of layers (bit n = layer n).
using LayerMask = std::uint32_t;

namespace Layers {
inline constexpr LayerMask All = 0xffffffffu;
inline constexpr LayerMask Mask(int layer) { return layer >= 0 && layer < 32 ? (LayerMask{1} << layer) : 0; }
inline constexpr bool Contains(LayerMask mask, int layer) { return (mask & Mask(layer)) != 0; }
}  // namespace Layers

// Whether a query sees trigger colliders.
enum class QueryTriggers { Hit, Ignore };

struct Bounds {
    Vector3 min{0};
    Vector3 max{0};
    Vector3 Center() const { return (min + max) * 0.5f; }
    Vector3 Size() const { return max - min; }
    bool Contains(const Vector3& p) const {
        return p.x >= min.x && p.y >= min.y && p.z >= min.z && p.x <= max.x && p.y <= max.y && p.z <= max.z;
    }
};

struct RaycastHit {
    Collider* collider = nullptr;      // the collider hit
    Rigidbody* rigidbody = nullptr;    // the body it belongs to, if any
    GameObject* gameObject = nullptr;  // the collider's object
    Vector3 point{0};
    Vector3 normal{0};
    float distance = 0;
};

}  // namespace Tillwick::Engine
