// The laptop's cart with its shop rows, the order queue, the delivery pop-up and the
// rewarded-ad stand-in, joined to the store scene.
#pragma once

#include "scene/GameScene.h"

namespace Tillwick::Quillfen {

void BuildOrdering(Engine::Runtime& rt, GameScene& scene);

}  // namespace Tillwick::Quillfen
