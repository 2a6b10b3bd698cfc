// The checkout counter built on its fixture, and the customers' spawner and walking world,
// joined to the store scene.
#pragma once

#include "scene/GameScene.h"

namespace Tillwick::Quillfen {

void BuildCustomers(Engine::Runtime& rt, const GameSceneOptions& options, GameScene& scene);

}  // namespace Tillwick::Quillfen
