// The fixed points of the customers' walking world and the rescans of the walkable mesh.
#pragma once

#include <functional>

#include "platform/runtime/Component.h"
#include "platform/runtime/Object.h"

namespace Tillwick::Quillfen::AI {

class AI_Manager : public Engine::Component {
public:
    static AI_Manager* Instance() { return s_Instance.Get(); }

    Engine::GameObject* shopDoorPoint = nullptr;
    Engine::GameObject* sleepingPoint = nullptr;
    Engine::GameObject* poolContainer = nullptr;
    Engine::GameObject* aiWalkablesContainer = nullptr;
    // Rebuilds the walkable mesh now (the scene connects it to the navigation system).
    std::function<void()> rescanWalkables;
    int scanCount = 0;

    // Rescans the walkable mesh (racks were placed or sold), sends every walking customer
    // along a new path, and asks for an automatic interstitial.
    void ScanPath();
    // The rescan and new paths without the ad.
    void Rescan();

    void Awake() override;
    void Start() override;

private:
    static inline Engine::Ref<AI_Manager> s_Instance;
};

}  // namespace Tillwick::Quillfen::AI
