// The authored store built into a headless runtime, for the world tests.
#pragma once

#include <gtest/gtest.h>

#include "core/StoreLayers.h"
#include "platform/navigation/NavComponents.h"
#include "platform/physics/Collider.h"
#include "platform/runtime/GameObject.h"
#include "scene/world/StoreWorld.h"
#include "tests/support/TestGame.h"

namespace Tillwick::Testing {

struct StoreFixture : HeadlessRuntime {
    Quillfen::StoreWorld* world = nullptr;
    StoreFixture() {
        std::vector<std::string> errors;
        world = Quillfen::LoadStoreScene(runtime, AssetsFolder(), errors);
        if (!world) ADD_FAILURE() << ::testing::PrintToString(errors);
    }
    Engine::Vector3 At(const char* name) const { return world->Find(name)->transform.position(); }

    // A rack-sized fixture on the racks' layer, as the rack models will bring.
    Engine::GameObject* Rack(const Engine::Vector3& at, const Engine::Vector3& size) {
        Engine::GameObject* o = runtime.CreateObject("Rack Across The Aisle");
        o->SetLayer(Quillfen::StoreLayers::RacksAndBoxes);
        o->transform.SetPosition(at);
        Engine::Vector3 center(0, size.y * 0.5f, 0);
        o->AddComponent<Engine::BoxCollider>(size, center);
        o->AddComponent<Engine::NavObstacle>(size, center);
        return o;
    }
};

}  // namespace Tillwick::Testing
