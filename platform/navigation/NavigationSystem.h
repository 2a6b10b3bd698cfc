// Navigation: bakes the walkable mesh from the scene's surfaces and obstacles, rebakes it
// on request (a rescan), and moves the path agents each frame, after every Update.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/navigation/NavMesh.h"
#include "platform/runtime/Runtime.h"

class dtCrowd;

namespace Tillwick::Engine {

class NavSurface;
class NavObstacle;
class NavAgent;

class NavigationSystem : public RuntimeSystem {
public:
    explicit NavigationSystem(Runtime& runtime, const NavMeshSettings& settings = {});
    ~NavigationSystem() override;
    NavigationSystem(const NavigationSystem&) = delete;
    NavigationSystem& operator=(const NavigationSystem&) = delete;

    static NavigationSystem* Of(Runtime& runtime) { return runtime.FindSystem<NavigationSystem>(); }

    NavMeshSettings settings;
    // Obstacles on these layers are left out (things being carried).
    std::uint32_t ignoredObstacleLayers = 0;

    // Rebakes the mesh from the scene now; every walking agent looks for its path again.
    void Rescan();
    bool NeedsRescan() const { return _dirty; }
    // The baked mesh (baked first if the scene changed since); null when nothing is walkable.
    const NavMesh* navMesh();
    const std::string& lastError() const { return _error; }
    double lastBakeMilliseconds() const { return _bakeMs; }
    int bakeCount() const { return _bakes; }

    NavPoint Nearest(const Vector3& position, float maxDistance = 2.0f);
    NavPath FindPath(const Vector3& from, const Vector3& to);

    // What the next bake would be made of.
    NavMeshInput GatherInput() const;

    void Update(float dt) override;

    void Register(NavSurface* s);
    void Unregister(NavSurface* s);
    void Register(NavObstacle* o);
    void Unregister(NavObstacle* o);
    void Register(NavAgent* a);
    void Unregister(NavAgent* a);
    void MarkDirty() { _dirty = true; }
    float RemainingDistanceOf(const NavAgent& a) const;
    void StopAgent(NavAgent& a);
    std::size_t AgentCount() const { return _agents.size(); }

private:
    void Bake();
    void MakeCrowd();
    void AddToCrowd(NavAgent& a);
    void RemoveFromCrowd(NavAgent& a);
    void StartRequest(NavAgent& a);
    static void Requeue(NavAgent& a);
    void ApplyParams(NavAgent& a);

    Runtime& _runtime;
    std::unique_ptr<NavMesh> _mesh;
    dtCrowd* _crowd = nullptr;
    int _crowdCapacity = 0;
    std::vector<NavSurface*> _surfaces;
    std::vector<NavObstacle*> _obstacles;
    std::vector<NavAgent*> _agents;
    bool _dirty = true;
    std::string _error;
    double _bakeMs = 0;
    int _bakes = 0;
};

}  // namespace Tillwick::Engine
