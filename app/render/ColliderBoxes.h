// The store as the physics layer knows it: every collider drawn as a flat-shaded box,
// coloured by what it looks like it is (floor, wall, fixture, something to act on).
#pragma once

#include <vector>

#include "app/render/SceneView.h"

namespace Tillwick::Engine {
class GameObject;
class Runtime;
}  // namespace Tillwick::Engine

namespace Tillwick::App {

// Adds the boxes of every enabled collider except those below `skip` (the player's own
// body). Triggers are left out unless something to act on owns them. Returns whether any
// solid geometry was found, i.e. whether there is a store to stand in.
bool CollectColliderBoxes(Engine::Runtime& runtime, const Engine::GameObject* skip, std::vector<DrawBox>& boxes);

}  // namespace Tillwick::App
