// The player's hands in the store scene: the interaction system, the hands on the player's
// body with their aiming masks and holders, and the store's fixtures the hands act on.
#pragma once

#include "scene/GameScene.h"

namespace Tillwick::Quillfen {

// The interaction system; built with the managers, before any rack subscribes to it.
void BuildInteraction(Engine::Runtime& runtime, GameScene& scene);
// The hands on the player and the bin, laptop and counter they act on; after the store.
void JoinHands(Engine::Runtime& runtime, GameScene& scene);

}  // namespace Tillwick::Quillfen
