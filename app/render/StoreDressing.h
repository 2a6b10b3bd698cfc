// What the store looks like beyond its colliders: tiled floors darkening towards the
// outer walls, the ceiling with its lamps, the façade with its shop windows and sign,
// the street with pavements, trees and lamp posts, and the neighbouring buildings.
// Built once from the authored store; the walls themselves come from their colliders
// because the expansion walls sink.
#pragma once

#include "app/render/GlRenderer.h"
#include "app/render/Mesh.h"
#include "scene/world/StoreScene.h"

namespace Tillwick::App {

struct StoreDressing {
    Mesh mesh;                  // the inside: floors, ceiling, lamps (world space)
    Mesh outside;               // façade, street, neighbours, ground
    Engine::Vector3 door{0};    // the middle of the door's opening, and a sphere around it
    float doorRadius = 0;
    InteriorLighting interior;  // the building's box and its lamp grid
    Engine::Vector3 signPosition{0};  // where the shop's name hangs over the door
};

StoreDressing BuildStoreDressing(const Quillfen::StoreSceneData& store);

}  // namespace Tillwick::App
