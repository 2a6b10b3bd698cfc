// Plain-text and JSON views of the built store for the simulator and tools: the named
// points and the walkable mesh, a ray cast, a path between two named points.
#pragma once

#include <nlohmann/json.hpp>
#include <string>

#include "platform/physics/PhysicsTypes.h"

namespace Tillwick::Quillfen {

class StoreWorld;

// Finds a named object leniently: case, spaces, '-' and '_' do not matter
// ("shop-door-point" finds "Shop Door Point"), so names fit on a command line. Points
// come first; a section's name stands for its floor's centre.
Engine::GameObject* FindLoosely(const StoreWorld& world, const std::string& name);

// Named points (rounded to millimetres), point groups, sections and the walkable mesh.
nlohmann::ordered_json WorldStateJson(StoreWorld& world);

// "hit Laptop Desk (layer 0) at 2.000 0.500 18.950, distance 11.450, normal 0.000 0.000 -1.000"
// or "no hit".
std::string DescribeRayHit(StoreWorld& world, const Engine::Vector3& origin, const Engine::Vector3& direction, float length,
                           Engine::LayerMask mask);

// "path Street West Spawn A -> Queue Point 0: 44.872 (complete, 5 corners)", or why there
// is none. `ok` is false when a name is unknown.
std::string DescribePath(StoreWorld& world, const std::string& from, const std::string& to, bool& ok);

}  // namespace Tillwick::Quillfen
