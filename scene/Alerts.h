// Nolly's steps joined to the store scene: the step list from the assets with its markers
// and hints found in the store and on the HUD, the tutorial camera, the screen arrow, and
// the hooks through which the HUD, the cart, the orders and the counter reach the steps.
#pragma once

#include "scene/GameScene.h"

namespace Tillwick::Quillfen {

// After the hands and the customers: the markers stand over the fixtures.
void BuildAlerts(Engine::Runtime& runtime, const GameSceneOptions& options, GameScene& scene);

}  // namespace Tillwick::Quillfen
