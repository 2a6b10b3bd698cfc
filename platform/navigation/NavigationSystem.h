// Navigation: bakes the walkable mesh from the scene's surfaces and obstacles, keeps it up
// to date as obstacles change (only the tiles around a change are built again, before the
// next query or agent step; a change of more than kTilesInFrame tiles, a section opening,
// and under the real-time task policy (the windowed game) every change, is built on a
// worker and swapped in when the runtime applies worker results, the next frame in
// headless runs), rebakes it whole on request (a rescan), and moves the path
// agents each frame, after every Update. Only agents that could meet someone soon are
// stepped by the crowd (its avoidance and path upkeep are most of a walker's cost): the
// others walk the corners of their paths alone, and agents at rest cost nothing.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/navigation/NavComponents.h"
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

    // Brings the mesh up to date with the scene now (rebuilding only the tiles under moved
    // obstacles when nothing else changed, a whole bake otherwise); every walking agent looks
    // for its path again.
    void Rescan();
    // Something changed that the mesh does not show yet (it will by the next query or step).
    bool NeedsRescan() const;
    // The mesh, brought up to date first; null when nothing is walkable.
    const NavMesh* navMesh();
    const std::string& lastError() const { return _error; }
    double lastBakeMilliseconds() const { return _bakeMs; }
    int bakeCount() const { return _bakes; }
    // Updates of a few tiles after obstacles changed: how many, tiles built, the last one's cost.
    int tileUpdateCount() const { return _tileUpdates; }
    int tilesRebuilt() const { return _tilesRebuilt; }
    double lastTileUpdateMilliseconds() const { return _tileUpdateMs; }
    // An agent that cannot join the mesh for this long answers that its destination is unreachable.
    static constexpr double kOffMeshPatience = 0.5;
    // More tiles than this to rebuild at once (a section opening) are built on a worker.
    static constexpr int kTilesInFrame = 12;
    // An agent that walked less than kStuckDistance in kStuckWindow seconds slips through
    // the others for kGhostTime seconds.
    static constexpr double kStuckWindow = 3.0;
    static constexpr float kStuckDistance = 1.0f;
    static constexpr double kGhostTime = 1.5;
    // An agent nobody could come within kAloneMargin of (beyond both radii) in the next
    // kMeetHorizon seconds, all going on as they go, walks its path by itself, outside the
    // crowd's step; two walking alone go back into it at kRejoinMargin.
    static constexpr float kMeetHorizon = 2.5f;
    static constexpr float kAloneMargin = 1.0f;
    static constexpr float kRejoinMargin = 0.75f;

    NavPoint Nearest(const Vector3& position, float maxDistance = 2.0f);
    NavPath FindPath(const Vector3& from, const Vector3& to);

    // What the next bake would be made of; with `near`, only the obstacles within `margin`
    // of those areas (as the mesh was last told of them).
    NavMeshInput GatherInput(const std::vector<NavArea>* near = nullptr, float margin = 0) const;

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
    // Agents the crowd stepped in the last update: the others were at rest or walking alone.
    int crowdStepped() const { return _crowdStepped; }

private:
    void Refresh();
    void PollObstacles();
    void UpdateTiles();
    bool FloorsMoved() const;
    void BuildTilesNow(const std::vector<std::pair<int, int>>& tiles);
    void BuildTilesOnWorker(std::shared_ptr<const NavMeshInput> input, std::vector<std::pair<int, int>> tiles);
    void RerouteAfterTiles();
    bool VolumeOf(const NavObstacle& o, NavObstacleVolume& v) const;
    NavObstacle::Shape ShapeOf(const NavObstacle& o) const;
    void Remember(NavObstacle& o);
    void MarkUnreachable(NavAgent& a);
    void FollowArrival(NavAgent& a);
    void WatchProgress(NavAgent& a, double now);
    void Bake();
    void MakeCrowd();
    void AddToCrowd(NavAgent& a);
    void RemoveFromCrowd(NavAgent& a);
    void Park(NavAgent& a, bool atRest);
    void MarkCrowded();
    bool CanWalkAlone(const NavAgent& a) const;
    void WalkAlone(NavAgent& a, bool alone);
    float StepAlone(NavAgent& a, float dt);
    float FollowCrowd(NavAgent& a, const Vector3& before, float dt);
    void Settle(NavAgent& a, float left, float dt);
    void StartRequest(NavAgent& a);
    static void Requeue(NavAgent& a);
    void ApplyParams(NavAgent& a);

    Runtime& _runtime;
    std::shared_ptr<NavMesh> _mesh;  // shared with a worker building tiles for it
    // What the mesh was last baked from, while no tile of it has been rebuilt since: a bake
    // asked again of the same input (a rescan with nothing moved) keeps the mesh it would make.
    NavMeshInput _bakedInput;
    NavMeshSettings _bakedSettings;
    bool _meshAsBaked = false;
    std::shared_ptr<char> _alive = std::make_shared<char>(0);
    int _pendingTileBuilds = 0;
    dtCrowd* _crowd = nullptr;
    int _crowdCapacity = 0;
    std::vector<NavSurface*> _surfaces;
    std::vector<NavObstacle*> _obstacles;
    std::vector<NavAgent*> _agents;
    std::vector<Vector3> _before;  // each agent's place before the crowd's step
    struct Walker {
        float x, y, z;
        NavAgent* agent;
    };
    std::vector<Walker> _walkers;  // agents in the crowd by x, to find who is near whom
    bool _dirty = true;  // a whole bake is due (surfaces changed)
    std::vector<NavArea> _dirtyAreas;
    std::string _error;
    double _bakeMs = 0;
    int _bakes = 0;
    int _crowdStepped = 0;
    int _tileUpdates = 0;
    int _tilesRebuilt = 0;
    double _tileUpdateMs = 0;
};

}  // namespace Tillwick::Engine
