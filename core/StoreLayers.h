// The store's physics layers and which of them meet.
#pragma once

#include "platform/physics/PhysicsTypes.h"

namespace Tillwick::Engine {
class PhysicsWorld;
}

namespace Tillwick::Quillfen {

namespace StoreLayers {
inline constexpr int Default = 0;        // floors and fixtures
inline constexpr int IgnoreRaycast = 2;  // never in the aiming ray's masks
inline constexpr int Player = 8;
inline constexpr int Characters = 9;     // customers and cashiers
inline constexpr int Shelves = 10;
inline constexpr int RacksAndBoxes = 11; // racks and boxes at rest
inline constexpr int Held = 15;          // what the player carries
inline constexpr int Walls = 16;
inline constexpr int Bounds = 17;        // unseen barriers: above the walls, along the street's edges
}  // namespace StoreLayers

// Held things do not bump the player carrying them; the player walks through customers
// (a queue must never trap the player), and customers leave each other to the crowd.
void ApplyStoreCollisionMatrix(Engine::PhysicsWorld& physics);

}  // namespace Tillwick::Quillfen
