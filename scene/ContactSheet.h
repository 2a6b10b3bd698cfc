// Every rack, box and product model side by side with its name, on the street in front of
// the store, for a picture (`quillfen --contact-sheet FILE.png`).
#pragma once

#include "platform/runtime/Math.h"

namespace Tillwick::Quillfen {

struct GameScene;

struct SheetCamera {
    Engine::Vector3 position{0};
    Engine::Vector2 angles{0};  // yaw, pitch
};

// Builds the models into the scene; returns where a camera sees them all.
SheetCamera BuildContactSheet(const GameScene& scene);

}  // namespace Tillwick::Quillfen
