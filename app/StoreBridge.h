// Joins the authored store to the game scene when the scene was built without it: the
// store's floors, walls and fixtures, the player's body standing at its start point with
// the player camera at its eye, and the gate logic on the entrance fixture.
#pragma once

#include <string>
#include <vector>

#include "core/GameScene.h"

namespace Tillwick::App {

// Does nothing when the scene already has a store. Returns whether a store is now in the
// scene; problems reading it go to `errors` and the game plays on without it.
bool JoinStore(Engine::Runtime& runtime, const Quillfen::GameScene& scene, const std::filesystem::path& assets,
               std::vector<std::string>& errors);

}  // namespace Tillwick::App
