// The store as the physics layer knows it: every collider drawn as a box, coloured and
// patterned by what it is (floor, wall, fixture, the gate's shutter, something to act on).
// What has an authored model is drawn from it instead.
#pragma once

#include <vector>

#include "app/render/SceneView.h"

namespace Tillwick::Engine {
class GameObject;
class Runtime;
}  // namespace Tillwick::Engine

namespace Tillwick::App {

struct ColliderDrawing {
    MeshLibrary::Id cube = 0;           // the unit cube (-0.5..0.5)
    const Engine::GameObject* skip = nullptr;  // the player's own body
    bool skipFloors = false;            // the dressing draws the floors
};

// Adds the boxes of every enabled collider except those below `skip`. Triggers are left
// out unless something to act on owns them. Returns whether any solid geometry was found,
// i.e. whether there is a store to stand in.
bool CollectColliderBoxes(Engine::Runtime& runtime, const ColliderDrawing& how, std::vector<DrawInstance>& out);

}  // namespace Tillwick::App
