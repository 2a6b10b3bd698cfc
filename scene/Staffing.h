// The cashier applicants' spawner with its hiring panel and interview camera, and the store's
// points they walk between, joined to the store scene.
#pragma once

#include "scene/GameScene.h"

namespace Tillwick::Quillfen {

// The manager and its panel; built with the other managers.
void BuildStaffing(Engine::Runtime& rt, const GameSceneOptions& options, GameScene& scene);
// The routes, offer points and the sleeping point, once the store is there.
void JoinStaffingToStore(GameScene& scene);

}  // namespace Tillwick::Quillfen
