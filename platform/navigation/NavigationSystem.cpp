// Baking from scene components, and the crowd that moves the agents.
#include "platform/navigation/NavigationSystem.h"

#include <DetourCommon.h>
#include <DetourCrowd.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>

#include <algorithm>
#include <chrono>
#include <cmath>

#include "platform/navigation/NavComponents.h"
#include "platform/runtime/GameObject.h"

namespace Tillwick::Engine {

namespace {

constexpr int kMaxStraight = 256;
constexpr float kTeleportTolerance = 1e-3f;
constexpr float kHeadingTolerance = 0.01f;  // degrees
constexpr std::uint64_t kShortcutEvery = 2;

// Convex hull of points in the plane (Andrew's monotone chain), counter-clockwise.
std::vector<Vector2> Hull(std::vector<Vector2> pts) {
    std::sort(pts.begin(), pts.end(), [](const Vector2& a, const Vector2& b) { return a.x < b.x || (a.x == b.x && a.y < b.y); });
    if (pts.size() < 3) return pts;
    auto cross = [](const Vector2& o, const Vector2& a, const Vector2& b) { return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x); };
    std::vector<Vector2> h(pts.size() * 2);
    std::size_t k = 0;
    for (const Vector2& p : pts) {
        while (k >= 2 && cross(h[k - 2], h[k - 1], p) <= 0) --k;
        h[k++] = p;
    }
    for (std::size_t i = pts.size() - 1, t = k + 1; i-- > 0;) {
        while (k >= t && cross(h[k - 2], h[k - 1], pts[i]) <= 0) --k;
        h[k++] = pts[i];
    }
    h.resize(k - 1);
    return h;
}

void BoxCorners(const Transform& t, const Vector3& center, const Vector3& half, Vector3 out[8]) {
    Matrix4 m = t.localToWorldMatrix();
    int i = 0;
    for (int sx = -1; sx <= 1; sx += 2)
        for (int sy = -1; sy <= 1; sy += 2)
            for (int sz = -1; sz <= 1; sz += 2)
                out[i++] = Vector3(m * Vector4(center + half * Vector3(sx, sy, sz), 1.0f));
}

}  // namespace

NavigationSystem::NavigationSystem(Runtime& runtime, const NavMeshSettings& s) : settings(s), _runtime(runtime) {
    _runtime.AddSystem(this);
    for (auto* c : _runtime.FindObjectsOfType<NavSurface>())
        if (c->isActiveAndEnabled()) Register(c);
    for (auto* c : _runtime.FindObjectsOfType<NavObstacle>())
        if (c->isActiveAndEnabled()) Register(c);
    for (auto* c : _runtime.FindObjectsOfType<NavAgent>())
        if (c->isActiveAndEnabled()) Register(c);
}

NavigationSystem::~NavigationSystem() {
    _runtime.RemoveSystem(this);
    for (auto* s : _surfaces) s->_system = nullptr;
    for (auto* o : _obstacles) o->_system = nullptr;
    for (auto* a : _agents) {
        a->_system = nullptr;
        a->_index = -1;
    }
    dtFreeCrowd(_crowd);
}

// ---- registration ----

void NavigationSystem::Register(NavSurface* s) {
    if (s->_system) return;
    s->_system = this;
    _surfaces.push_back(s);
    _dirty = true;
}

void NavigationSystem::Unregister(NavSurface* s) {
    if (s->_system != this) return;
    s->_system = nullptr;
    _surfaces.erase(std::remove(_surfaces.begin(), _surfaces.end(), s), _surfaces.end());
    _dirty = true;
}

// A new obstacle is cut in at the next refresh; one that goes leaves a hole to fill.
void NavigationSystem::Register(NavObstacle* o) {
    if (o->_system) return;
    o->_system = this;
    o->_known = false;
    _obstacles.push_back(o);
}

void NavigationSystem::Unregister(NavObstacle* o) {
    if (o->_system != this) return;
    o->_system = nullptr;
    if (o->_known && o->_inMesh) _dirtyAreas.push_back({o->_areaMin, o->_areaMax});
    o->_known = false;
    _obstacles.erase(std::remove(_obstacles.begin(), _obstacles.end(), o), _obstacles.end());
}

void NavigationSystem::Register(NavAgent* a) {
    if (a->_system) return;
    a->_system = this;
    a->_index = -1;
    a->_written = false;
    a->_appliedSpeed = -1;
    a->_route.reserve(kMaxStraight);  // room for any route it will walk alone, made now rather than mid-walk
    _agents.push_back(a);
    Requeue(*a);
}

// An agent that lost its place in the crowd asks again for the path it was walking.
void NavigationSystem::Requeue(NavAgent& a) {
    if (a._hasDestination && (a._pending || (a._hasPath && !a._arrived))) a._searchRequested = true;
    a._pending = false;
}

void NavigationSystem::Unregister(NavAgent* a) {
    if (a->_system != this) return;
    RemoveFromCrowd(*a);
    a->_system = nullptr;
    a->_velocity = Vector3(0);
    _agents.erase(std::remove(_agents.begin(), _agents.end(), a), _agents.end());
}

// ---- baking ----

// The obstacle's footprint on the plan, or false when the mesh leaves it out.
bool NavigationSystem::VolumeOf(const NavObstacle& o, NavObstacleVolume& v) const {
    const GameObject* obj = o.gameObject();
    if (ignoredObstacleLayers & (1u << (obj->layer() & 31))) return false;
    Vector3 scale = glm::abs(obj->transform.lossyScale());
    Vector3 half = o.size * 0.5f;
    if (o.padding > 0) {
        half.x += scale.x > 1e-6f ? o.padding / scale.x : 0;
        half.z += scale.z > 1e-6f ? o.padding / scale.z : 0;
    }
    Vector3 corners[8];
    BoxCorners(obj->transform, o.center, half, corners);
    std::vector<Vector2> pts;
    v.minY = v.maxY = corners[0].y;
    for (const Vector3& p : corners) {
        pts.emplace_back(p.x, p.z);
        v.minY = std::min(v.minY, p.y);
        v.maxY = std::max(v.maxY, p.y);
    }
    v.footprint = Hull(std::move(pts));
    return v.footprint.size() >= 3;
}

NavObstacle::Shape NavigationSystem::ShapeOf(const NavObstacle& o) const {
    const GameObject* obj = o.gameObject();
    return {obj->transform.ChangeStamp(), obj->layer(), o.size, o.center, o.padding};
}

// Records what the mesh is now built with for this obstacle.
void NavigationSystem::Remember(NavObstacle& o) {
    NavObstacleVolume v;
    o._built = ShapeOf(o);
    o._inMesh = VolumeOf(o, v);
    if (o._inMesh) {
        NavArea a = v.Area();
        o._areaMin = a.min;
        o._areaMax = a.max;
    }
    o._known = true;
}

NavMeshInput NavigationSystem::GatherInput(const std::vector<NavArea>* near, float margin) const {
    NavMeshInput input;
    for (const NavSurface* s : _surfaces) {
        const Transform& t = s->gameObject()->transform;
        Vector3 h = s->size * 0.5f;
        float top = s->center.y + h.y;
        Vector3 c = s->center;
        input.AddQuad(t.TransformPoint({c.x - h.x, top, c.z - h.z}), t.TransformPoint({c.x + h.x, top, c.z - h.z}),
                      t.TransformPoint({c.x + h.x, top, c.z + h.z}), t.TransformPoint({c.x - h.x, top, c.z + h.z}));
    }
    auto close = [&](const NavObstacle& o) {
        if (!near) return true;
        if (!o._known || !o._inMesh) return false;  // Remember ran at the poll: nothing to cut
        for (const NavArea& a : *near)
            if (o._areaMin.x <= a.max.x + margin && o._areaMax.x >= a.min.x - margin && o._areaMin.y <= a.max.y + margin &&
                o._areaMax.y >= a.min.y - margin)
                return true;
        return false;
    };
    for (const NavObstacle* o : _obstacles) {
        NavObstacleVolume v;
        if (close(*o) && VolumeOf(*o, v)) input.obstacles.push_back(std::move(v));
    }
    return input;
}

void NavigationSystem::Bake() {
    auto start = std::chrono::steady_clock::now();
    for (NavAgent* a : _agents) RemoveFromCrowd(*a);
    dtFreeCrowd(_crowd);
    _crowd = nullptr;
    NavMeshInput input = GatherInput();
    if (!_mesh || !_meshAsBaked || _pendingTileBuilds > 0 || !(settings == _bakedSettings) || !(input == _bakedInput)) {
        _mesh = NavMesh::Build(input, settings, &_error);
        if (_mesh) _error.clear();
        _bakedInput = std::move(input);
        _bakedSettings = settings;
        _meshAsBaked = _mesh != nullptr;
    }
    for (NavObstacle* o : _obstacles) Remember(*o);
    _dirtyAreas.clear();
    _dirty = false;
    ++_bakes;
    MakeCrowd();
    // Walking agents look for their way again on the new mesh.
    for (NavAgent* a : _agents) Requeue(*a);
    _bakeMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// Walkable surfaces moved, turned or resized since the last bake (only their coming and
// going marks the mesh dirty).
bool NavigationSystem::FloorsMoved() const {
    const std::vector<NavArea> none;
    NavMeshInput floors = GatherInput(&none, 0);
    return floors.vertices != _bakedInput.vertices || floors.triangles != _bakedInput.triangles;
}

// A rescan after only obstacles changed (racks set down, moved, sold) rebuilds just their
// tiles, in the frame, which gives the mesh a whole bake would; the walkers keep their places
// in the crowd and look for their way again.
void NavigationSystem::Rescan() {
    if (_dirty || !_mesh || !_crowd || _pendingTileBuilds > 0 || !(settings == _bakedSettings) || FloorsMoved()) {
        Bake();
        return;
    }
    PollObstacles();
    if (!_dirtyAreas.empty()) {
        std::vector<std::pair<int, int>> tiles = _mesh->TilesFor(_dirtyAreas);
        if (static_cast<int>(tiles.size()) > kTilesInFrame) {
            Bake();
            return;
        }
        BuildTilesNow(tiles);
    }
    ++_bakes;
    for (NavAgent* a : _agents) Requeue(*a);
}


bool NavigationSystem::NeedsRescan() const {
    if (_dirty || !_dirtyAreas.empty() || _pendingTileBuilds > 0) return true;
    for (const NavObstacle* o : _obstacles)
        if (!o->_known || !(ShapeOf(*o) == o->_built)) return true;
    return false;
}

// Every obstacle whose place, size or layer differs from what the mesh was built with
// dirties where it was and where it is now.
void NavigationSystem::PollObstacles() {
    for (NavObstacle* o : _obstacles) {
        if (o->_known && ShapeOf(*o) == o->_built) continue;
        if (o->_known && o->_inMesh) _dirtyAreas.push_back({o->_areaMin, o->_areaMax});
        Remember(*o);
        if (o->_inMesh) _dirtyAreas.push_back({o->_areaMin, o->_areaMax});
    }
}

void NavigationSystem::UpdateTiles() {
    std::vector<std::pair<int, int>> tiles = _mesh->TilesFor(_dirtyAreas);
    // The windowed game never waits for a tile build: agents walk the old tiles for the frame
    // or two the worker takes. Headless runs build a few tiles in the frame, so they stay the same.
    if (static_cast<int>(tiles.size()) <= kTilesInFrame && _runtime.taskPolicy() != TaskPolicy::RealTime) {
        BuildTilesNow(tiles);
        return;
    }
    auto start = std::chrono::steady_clock::now();
    _meshAsBaked = false;
    // Only obstacles that can reach into the tiles being rebuilt (a tile and its border
    // around each change) are gathered.
    float margin = 2.0f * static_cast<float>(settings.tileSize) * settings.cellSize;
    auto input = std::make_shared<const NavMeshInput>(GatherInput(&_dirtyAreas, margin));
    _dirtyAreas.clear();
    ++_tileUpdates;
    _tilesRebuilt += static_cast<int>(tiles.size());
    BuildTilesOnWorker(std::move(input), std::move(tiles));
    _tileUpdateMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// The tiles under the changes polled so far, built in the frame whatever the task policy;
// only obstacles that can reach into them (a tile and its border around each change) are
// gathered.
void NavigationSystem::BuildTilesNow(const std::vector<std::pair<int, int>>& tiles) {
    auto start = std::chrono::steady_clock::now();
    _meshAsBaked = false;
    float margin = 2.0f * static_cast<float>(settings.tileSize) * settings.cellSize;
    NavMeshInput input = GatherInput(&_dirtyAreas, margin);
    _dirtyAreas.clear();
    ++_tileUpdates;
    _tilesRebuilt += static_cast<int>(tiles.size());
    for (auto [tx, tz] : tiles) {
        NavTileData t = _mesh->BuildTileData(input, tx, tz);
        _mesh->PlaceTile(t, &_error);
    }
    RerouteAfterTiles();
    _tileUpdateMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// A large change (a section opening) is built off the frame and swapped in when the
// runtime applies worker results: the next frame in headless runs, so they stay the same.
void NavigationSystem::BuildTilesOnWorker(std::shared_ptr<const NavMeshInput> input, std::vector<std::pair<int, int>> tiles) {
    std::shared_ptr<const NavMesh> mesh = _mesh;
    std::weak_ptr<char> alive = _alive;
    int generation = _bakes;
    ++_pendingTileBuilds;
    _runtime.RunTask<std::vector<NavTileData>>(
        nullptr,
        [mesh, input, tiles]() {
            std::vector<NavTileData> built;
            for (auto [tx, tz] : tiles) built.push_back(mesh->BuildTileData(*input, tx, tz));
            return built;
        },
        [this, alive, generation](std::vector<NavTileData>& built) {
            if (alive.expired()) return;
            --_pendingTileBuilds;
            if (generation != _bakes || !_mesh) return;  // a whole bake since has it all
            for (NavTileData& t : built) _mesh->PlaceTile(t, &_error);
            RerouteAfterTiles();
        });
}

// Agents whose way ran over a rebuilt tile hold references that are gone: they look for
// their way again, arrived ones too (their spot may be under the new obstacle).
void NavigationSystem::RerouteAfterTiles() {
    if (!_crowd) return;
    const dtNavMesh* mesh = _mesh->detour();
    for (NavAgent* a : _agents) {
        if (a->_index < 0) continue;
        const dtCrowdAgent* ag = _crowd->getAgent(a->_index);
        // A resting agent whose floor was rebuilt is stepped again: the crowd puts it back
        // on the mesh.
        if (a->_parked && !mesh->isValidPolyRef(ag->corridor.getFirstPoly())) Park(*a, false);
        if (!a->_hasDestination) continue;
        bool stale = a->_targetRef && !mesh->isValidPolyRef(a->_targetRef);
        const dtPolyRef* path = ag->corridor.getPath();
        for (int i = 0; !stale && i < ag->corridor.getPathCount(); ++i) stale = !mesh->isValidPolyRef(path[i]);
        if (stale && (a->_hasPath || a->_pending)) {
            a->_searchRequested = true;
            a->_arrived = false;
            a->_pending = false;
        }
    }
}

void NavigationSystem::Refresh() {
    if (_dirty) {
        Bake();
        return;
    }
    PollObstacles();
    if (_dirtyAreas.empty()) return;
    if (_mesh)
        UpdateTiles();
    else
        Bake();  // nothing was walkable: perhaps now
}

const NavMesh* NavigationSystem::navMesh() {
    Refresh();
    return _mesh.get();
}

NavPoint NavigationSystem::Nearest(const Vector3& position, float maxDistance) {
    const NavMesh* m = navMesh();
    return m ? m->Nearest(position, maxDistance) : NavPoint{};
}

NavPath NavigationSystem::FindPath(const Vector3& from, const Vector3& to) {
    const NavMesh* m = navMesh();
    return m ? m->FindPath(from, to) : NavPath{};
}

// ---- crowd ----

void NavigationSystem::MakeCrowd() {
    if (!_mesh) return;
    int needed = std::max<int>(64, static_cast<int>(_agents.size()) * 2);
    _crowdCapacity = needed;
    _crowd = dtAllocCrowd();
    float maxRadius = settings.agentRadius * 2;
    for (NavAgent* a : _agents) maxRadius = std::max(maxRadius, a->radius);
    if (!_crowd->init(_crowdCapacity, maxRadius, _mesh->detour())) {
        dtFreeCrowd(_crowd);
        _crowd = nullptr;
        return;
    }
    dtObstacleAvoidanceParams avoid = *_crowd->getObstacleAvoidanceParams(0);
    avoid.velBias = 0.5f;
    avoid.adaptiveDivs = 5;
    avoid.adaptiveRings = 2;
    avoid.adaptiveDepth = 1;
    _crowd->setObstacleAvoidanceParams(0, &avoid);
}

void NavigationSystem::ApplyParams(NavAgent& a) {
    float speed = a.canMove ? a.maxSpeed : 0.0f;
    bool ghost = _runtime.time().time < a._ghostUntil;
    // The look for a shortcut past the next corner (a ray along the mesh) is taken every
    // few frames, each agent on its own frame, rather than by everyone every frame.
    bool shortcuts = (_runtime.time().frameCount + static_cast<std::uint64_t>(a._index)) % kShortcutEvery == 0;
    if (a._index < 0 || (speed == a._appliedSpeed && ghost == a._appliedGhost && shortcuts == a._appliedShortcuts)) return;
    dtCrowdAgentParams p{};
    p.radius = a.radius;
    p.height = a.height;
    p.maxAcceleration = a.maxAcceleration;
    p.maxSpeed = speed;
    // A stuck agent sees no neighbours for a moment, so it slips out of the knot.
    p.collisionQueryRange = ghost ? a.radius * 0.01f : a.radius * 12.0f;
    p.pathOptimizationRange = a.radius * 30.0f;
    p.separationWeight = 0;
    p.updateFlags = DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_OPTIMIZE_TOPO | DT_CROWD_OBSTACLE_AVOIDANCE;
    if (shortcuts) p.updateFlags |= DT_CROWD_OPTIMIZE_VIS;
    p.obstacleAvoidanceType = 0;
    p.queryFilterType = 0;
    p.userData = &a;
    _crowd->updateAgentParameters(a._index, &p);
    a._appliedSpeed = speed;
    a._appliedGhost = ghost;
    a._appliedShortcuts = shortcuts;
}

// Agents that walk and walk but get nowhere (knotted with others in an aisle or a door)
// are let through the others for a moment.
void NavigationSystem::WatchProgress(NavAgent& a, double now) {
    bool walking = a._hasPath && !a._arrived && !a._pending && !a._searchRequested && a.canMove;
    Vector3 p = a.transform().position();
    if (!walking) {
        a._windowTime = -1;
        return;
    }
    if (a._windowTime < 0) {
        a._windowTime = now;
        a._windowStart = p;
        return;
    }
    if (now - a._windowTime < kStuckWindow) return;
    if (std::hypot(p.x - a._windowStart.x, p.z - a._windowStart.z) < kStuckDistance) a._ghostUntil = now + kGhostTime;
    a._windowTime = now;
    a._windowStart = p;
}

void NavigationSystem::AddToCrowd(NavAgent& a) {
    if (!_crowd || a._index >= 0) return;
    if (static_cast<int>(_agents.size()) > _crowdCapacity) {
        // Grow: a new crowd, everyone re-added where they stand.
        for (NavAgent* other : _agents) {
            if (other->_index >= 0) Requeue(*other);
            RemoveFromCrowd(*other);
        }
        dtFreeCrowd(_crowd);
        _crowd = nullptr;
        MakeCrowd();
        if (!_crowd) return;
    }
    Vector3 pos = a.transform().position();
    NavPoint on = _mesh->Nearest(pos, std::max(a.radius * 2, 1.0f));
    if (!on.walkable) return;
    dtCrowdAgentParams p{};
    p.radius = a.radius;
    p.height = a.height;
    p.maxAcceleration = a.maxAcceleration;
    p.maxSpeed = a.maxSpeed;
    p.collisionQueryRange = a.radius * 12.0f;
    p.pathOptimizationRange = a.radius * 30.0f;
    p.userData = &a;
    const float at[3] = {on.position.x, on.position.y, on.position.z};
    a._index = _crowd->addAgent(at, &p);
    a._appliedSpeed = -1;
    if (a._index >= 0) ApplyParams(a);
}

void NavigationSystem::RemoveFromCrowd(NavAgent& a) {
    if (_crowd && a._index >= 0) _crowd->removeAgent(a._index);
    a._index = -1;
    a._parked = false;
}

// An agent at rest (arrived, or held with nothing to ask) keeps its slot so the walkers see
// it and go around, but the crowd does no path or avoidance work for it: the crowd skips
// agents that are not in its walking state.
void NavigationSystem::Park(NavAgent& a, bool atRest) {
    if (a._parked == atRest || a._index < 0) return;
    if (atRest) WalkAlone(a, false);
    dtCrowdAgent* ag = _crowd->getEditableAgent(a._index);
    a._parked = atRest;
    if (!atRest) {
        ag->state = DT_CROWDAGENT_STATE_WALKING;
        return;
    }
    ag->state = DT_CROWDAGENT_STATE_INVALID;
    dtVset(ag->vel, 0, 0, 0);
    dtVset(ag->nvel, 0, 0, 0);
    dtVset(ag->dvel, 0, 0, 0);
    a._velocity = Vector3(0);
}

// Who could meet someone soon: those walk in the crowd's step (its avoidance looks ahead
// about as far), the others may walk alone. Two agents are near when they are close, or
// when at their present velocities they would come close within kMeetHorizon, and within
// the range the crowd looks for neighbours in.
void NavigationSystem::MarkCrowded() {
    std::vector<Walker>& w = _walkers;  // reused: a steady frame allocates nothing
    w.clear();
    float widest = 0;
    for (NavAgent* a : _agents) {
        a->_crowded = false;
        if (a->_index < 0) continue;
        const float* p = _crowd->getAgent(a->_index)->npos;
        w.push_back({p[0], p[1], p[2], a});
        widest = std::max(widest, a->radius * 12.0f + kAloneMargin);
    }
    // Along x, so each agent is held against those within reach on that axis only.
    std::sort(w.begin(), w.end(), [](const Walker& l, const Walker& r) { return l.x < r.x; });
    for (std::size_t i = 0; i < w.size(); ++i) {
        NavAgent* a = w[i].agent;
        for (std::size_t j = i + 1; j < w.size() && w[j].x - w[i].x <= widest; ++j) {
            NavAgent* b = w[j].agent;
            if (a->_crowded && b->_crowded) continue;
            if (std::fabs(w[i].y - w[j].y) >= (a->height + b->height) * 0.5f) continue;
            float clear = a->radius + b->radius + (a->_alone && b->_alone ? kRejoinMargin : kAloneMargin);
            float dx = w[j].x - w[i].x, dz = w[j].z - w[i].z;
            float vx = b->_velocity.x - a->_velocity.x, vz = b->_velocity.z - a->_velocity.z;
            float v2 = vx * vx + vz * vz, d2 = dx * dx + dz * dz;
            // Beyond its query range the crowd does not see the other either.
            float range = std::max(a->radius, b->radius) * 12.0f + (clear - a->radius - b->radius);
            float reach = std::min(range, clear + std::sqrt(v2) * kMeetHorizon);
            if (d2 > reach * reach) continue;
            // The nearest they come within the horizon, going on as they go now.
            float t = v2 > 1e-8f ? std::clamp(-(dx * vx + dz * vz) / v2, 0.0f, kMeetHorizon) : 0.0f;
            float cx = dx + vx * t, cz = dz + vz * t;
            if (cx * cx + cz * cz > clear * clear) continue;
            a->_crowded = true;
            b->_crowded = true;
        }
    }
}

// Walking alone needs the whole way known (a path that stops short is planned again by the
// crowd as the agent nears its end) and nobody to avoid.
bool NavigationSystem::CanWalkAlone(const NavAgent& a) const {
    if (a._crowded || !a.canMove || !a._hasPath || a._pending || a._searchRequested || a._arrived || a._parked) return false;
    if (_runtime.time().time < a._ghostUntil) return false;
    const dtCrowdAgent* ag = _crowd->getAgent(a._index);
    if (!a._alone && ag->state != DT_CROWDAGENT_STATE_WALKING) return false;  // off the mesh
    return ag->targetState == DT_CROWDAGENT_TARGET_VALID && ag->corridor.getLastPoly() == a._targetRef;
}

// Alone, an agent walks the corners of its path straight from one to the next; the crowd
// skips it (as it does resting ones) but still sees it, so whoever comes near avoids it.
void NavigationSystem::WalkAlone(NavAgent& a, bool alone) {
    if (a._alone == alone || a._index < 0) return;
    dtCrowdAgent* ag = _crowd->getEditableAgent(a._index);
    a._alone = alone;
    if (!alone) {
        // Back in the crowd's step with the speed it had; the crowd finds its corners again.
        ag->state = DT_CROWDAGENT_STATE_WALKING;
        dtVcopy(ag->vel, &a._velocity.x);
        dtVcopy(ag->dvel, &a._velocity.x);
        dtVcopy(ag->nvel, &a._velocity.x);
        return;
    }
    float corners[kMaxStraight * 3];
    unsigned char flags[kMaxStraight];
    int n = 0;
    const dtPathCorridor& c = ag->corridor;
    _mesh->query()->findStraightPath(ag->npos, c.getTarget(), c.getPath(), c.getPathCount(), corners, flags, nullptr, &n,
                                     kMaxStraight);
    a._route.clear();
    for (int k = 0; k < n; ++k)
        if (!(flags[k] & DT_STRAIGHTPATH_START)) a._route.emplace_back(corners[k * 3], corners[k * 3 + 1], corners[k * 3 + 2]);
    if (a._route.empty()) a._route.push_back(Vector3(c.getTarget()[0], c.getTarget()[1], c.getTarget()[2]));
    a._leg = 0;
    a._speed = std::hypot(ag->vel[0], ag->vel[2]);
    ag->state = DT_CROWDAGENT_STATE_INVALID;
}

// One frame of walking alone: along the corners at up to its speed (gained at its
// acceleration), kept on the mesh by its corridor. Answers the way left to the end.
float NavigationSystem::StepAlone(NavAgent& a, float dt) {
    dtCrowdAgent* ag = _crowd->getEditableAgent(a._index);
    Vector3 from(ag->npos[0], ag->npos[1], ag->npos[2]);
    a._speed = std::min(a.maxSpeed, a._speed + a.maxAcceleration * dt);
    float budget = a._speed * dt;
    Vector3 at = from;
    while (budget > 0 && a._leg < a._route.size()) {
        const Vector3& corner = a._route[a._leg];
        float d = std::hypot(corner.x - at.x, corner.z - at.z);
        if (d <= budget) {
            at = corner;
            budget -= d;
            ++a._leg;
        } else {
            at += (corner - at) * (budget / d);
            budget = 0;
        }
    }
    if (at != from) {
        ag->corridor.movePosition(&at.x, _mesh->query(), _crowd->getFilter(0));
        dtVcopy(ag->npos, ag->corridor.getPos());
    }
    Vector3 moved = Vector3(ag->npos[0], ag->npos[1], ag->npos[2]) - from;
    a._velocity = dt > 0 ? Vector3(moved.x / dt, 0, moved.z / dt) : Vector3(0);
    dtVcopy(ag->vel, &a._velocity.x);
    float left = 0;
    Vector3 prev(ag->npos[0], ag->npos[1], ag->npos[2]);
    for (std::size_t k = a._leg; k < a._route.size(); ++k) {
        left += std::hypot(a._route[k].x - prev.x, a._route[k].z - prev.z);
        prev = a._route[k];
    }
    // Held back by the mesh (an edge the corner did not foresee): the crowd takes it over.
    if (std::hypot(ag->npos[0] - at.x, ag->npos[2] - at.z) > 0.01f) WalkAlone(a, false);
    return left;
}

void NavigationSystem::StopAgent(NavAgent& a) {
    if (!_crowd || a._index < 0) return;
    _crowd->resetMoveTarget(a._index);
    dtCrowdAgent* ag = _crowd->getEditableAgent(a._index);
    dtVset(ag->vel, 0, 0, 0);
    dtVset(ag->nvel, 0, 0, 0);
    dtVset(ag->dvel, 0, 0, 0);
}

void NavigationSystem::StartRequest(NavAgent& a) {
    a._searchRequested = false;
    a._arrived = false;
    a._unreachable = false;
    a._noWay = false;
    if (!_crowd || a._index < 0) {
        MarkUnreachable(a);
        return;
    }
    const float extents[3] = {2.0f, std::max(2.0f, a.height), 2.0f};
    const float target[3] = {a._destination.x, a._destination.y, a._destination.z};
    dtPolyRef ref = 0;
    float nearest[3];
    _mesh->query()->findNearestPoly(target, extents, _crowd->getFilter(0), &ref, nearest);
    if (!ref) {
        MarkUnreachable(a);
        return;
    }
    a._targetRef = ref;
    a._pending = _crowd->requestMoveTarget(a._index, ref, nearest);
    if (!a._pending) MarkUnreachable(a);
}

// No path can be made: the agent stands, and the end of its (empty) path is where it is,
// so callers see a path that ended short of the destination and stop waiting.
void NavigationSystem::MarkUnreachable(NavAgent& a) {
    StopAgent(a);
    a._searchRequested = false;
    a._pending = false;
    a._hasPath = true;
    a._arrived = true;
    a._unreachable = true;
    a._noWay = true;
    a._waitingSince = -1;
    a._pathEnd = a.transform().position();
}

float NavigationSystem::RemainingDistanceOf(const NavAgent& a) const {
    if (!_crowd || a._index < 0) return std::numeric_limits<float>::infinity();
    const dtCrowdAgent* ag = _crowd->getAgent(a._index);
    const dtPathCorridor& c = ag->corridor;
    if (c.getPathCount() == 0) return std::numeric_limits<float>::infinity();
    float corners[kMaxStraight * 3];
    int n = 0;
    _mesh->query()->findStraightPath(ag->npos, c.getTarget(), c.getPath(), c.getPathCount(), corners, nullptr, nullptr, &n,
                                     kMaxStraight);
    float length = 0;
    const float* prev = ag->npos;
    for (int i = 0; i < n; ++i) {
        length += dtVdist2D(prev, &corners[i * 3]);
        prev = &corners[i * 3];
    }
    return length;
}

// An arrived agent that is no longer at its spot (moved by other code, or its tile was
// rebuilt under it) walks back.
void NavigationSystem::FollowArrival(NavAgent& a) {
    if (!a._arrived || a._noWay || a._searchRequested) return;
    Vector3 p = a.transform().position();
    if (std::hypot(p.x - a._pathEnd.x, p.z - a._pathEnd.z) > a.endReachedDistance + 1e-3f) a.SearchPath();
}

void NavigationSystem::Update(float dt) {
    Refresh();
    _crowdStepped = 0;
    if (!_crowd) {
        // Agents with nowhere to walk still get their answer.
        for (NavAgent* a : _agents)
            if (a->_searchRequested) MarkUnreachable(*a);
        return;
    }
    const double now = _runtime.time().time;

    // Where each agent stood before the crowd moved it.
    std::vector<Vector3>& before = _before;  // reused: a steady frame allocates nothing
    before.assign(_agents.size(), Vector3(0));
    int stepped = 0;
    MarkCrowded();
    for (std::size_t i = 0; i < _agents.size(); ++i) {
        NavAgent* a = _agents[i];
        Vector3 pos = a->transform().position();
        if (a->_index >= 0 && a->_written && glm::distance(pos, a->_lastWritten) > kTeleportTolerance) {
            // Moved by other code: the agent starts again from there.
            RemoveFromCrowd(*a);
            Requeue(*a);
        }
        if (a->_index < 0) AddToCrowd(*a);
        if (a->_index < 0) {
            // Off the mesh: it cannot walk anywhere; say so once it has waited long enough.
            if (a->_searchRequested) {
                if (a->_waitingSince < 0) a->_waitingSince = now;
                if (now - a->_waitingSince >= kOffMeshPatience - 1e-6) MarkUnreachable(*a);
            }
            continue;
        }
        a->_waitingSince = -1;
        FollowArrival(*a);
        WatchProgress(*a, now);
        if (a->_searchRequested) {
            Park(*a, false);
            WalkAlone(*a, false);
            StartRequest(*a);
        }
        Park(*a, !a->_pending && !a->_searchRequested && (a->_arrived || !a->canMove));
        WalkAlone(*a, CanWalkAlone(*a));
        if (a->_parked || a->_alone) continue;
        ApplyParams(*a);
        ++stepped;
        const float* np = _crowd->getAgent(a->_index)->npos;
        before[i] = Vector3(np[0], np[1], np[2]);
    }

    // With everyone at rest or alone, the crowd has nothing to do.
    _crowdStepped = stepped;
    if (stepped > 0) _crowd->update(dt, nullptr);

    for (std::size_t i = 0; i < _agents.size(); ++i) {
        NavAgent* a = _agents[i];
        if (a->_index < 0 || a->_parked) continue;
        float left = a->_alone ? StepAlone(*a, dt) : FollowCrowd(*a, before[i], dt);
        Settle(*a, left, dt);
    }
}

// After the crowd's step: a path that came in, the last stretch walked straight, and the
// way left to the end of the path.
float NavigationSystem::FollowCrowd(NavAgent& a, const Vector3& before, float dt) {
    dtCrowdAgent* ag = _crowd->getEditableAgent(a._index);
    // Held agents stay put, and arrived ones keep their spots: the crowd's push-apart
    // would otherwise shove them off as others pass.
    if (!a.canMove || (a._arrived && !a._searchRequested)) {
        dtVcopy(ag->npos, &before.x);
        dtVset(ag->vel, 0, 0, 0);
    }
    if (a._pending) {
        switch (ag->targetState) {
        case DT_CROWDAGENT_TARGET_VALID: {
            a._pending = false;
            a._hasPath = true;
            dtVcopy(&a._pathEnd.x, ag->corridor.getTarget());
            // A path that stops short of the destination: it cannot be reached.
            float shortBy = std::hypot(a._pathEnd.x - a._destination.x, a._pathEnd.z - a._destination.z);
            a._unreachable = shortBy > a.endReachedDistance + 1e-3f || std::fabs(a._pathEnd.y - a._destination.y) > a.height;
            break;
        }
        case DT_CROWDAGENT_TARGET_FAILED:
        case DT_CROWDAGENT_TARGET_NONE:
            MarkUnreachable(a);
            break;
        default:
            break;
        }
    }
    bool moving = a.canMove && !a._arrived && ag->targetState == DT_CROWDAGENT_TARGET_VALID;
    bool endInSight = ag->ncorners > 0 && (ag->cornerFlags[ag->ncorners - 1] & DT_STRAIGHTPATH_END);
    float left = std::numeric_limits<float>::infinity();
    auto measure = [&] {
        left = 0;
        const float* prev = ag->npos;
        for (int k = 0; k < ag->ncorners; ++k) {
            left += dtVdist2D(prev, &ag->cornerVerts[k * 3]);
            prev = &ag->cornerVerts[k * 3];
        }
    };
    if (moving && endInSight) {
        measure();
        // The last stretch is walked straight: the crowd keeps agents a radius away
        // from mesh edges, and the mesh edge is where an end point often lies.
        if (left <= a.radius * 2 && dt > 0) {
            const float* end = &ag->cornerVerts[(ag->ncorners - 1) * 3];
            Vector3 from = before;
            Vector3 to(end[0], end[1], end[2]);
            float d = glm::distance(Vector2(from.x, from.z), Vector2(to.x, to.z));
            float step = std::min(d, a.maxSpeed * dt);
            Vector3 want = d > 1e-5f ? from + (to - from) * (step / d) : to;
            dtVcopy(ag->npos, &from.x);
            ag->corridor.movePosition(&want.x, _mesh->query(), _crowd->getFilter(0));
            dtVcopy(ag->npos, ag->corridor.getPos());
            Vector3 moved = Vector3(ag->npos[0], ag->npos[1], ag->npos[2]) - from;
            dtVset(ag->vel, moved.x / dt, 0, moved.z / dt);
            measure();
        }
    } else if (moving && ag->ncorners == 0) {
        left = dtVdist2D(ag->npos, &a._pathEnd.x);
    }
    return left;
}

// Arrival, and the transform put where the agent is now, turned toward where it walks.
void NavigationSystem::Settle(NavAgent& a, float left, float dt) {
    const dtCrowdAgent* ag = _crowd->getAgent(a._index);
    // Arrival is judged where the agent really is, against the end of its path.
    if (a._hasPath && !a._pending && !a._arrived && left <= a.endReachedDistance &&
        dtVdist2D(ag->npos, &a._pathEnd.x) <= a.endReachedDistance + 1e-3f) {
        a._arrived = true;
        StopAgent(a);
    }
    Transform& t = a.transform();
    Vector3 pos(ag->npos[0], ag->npos[1], ag->npos[2]);
    a._velocity = Vector3(ag->vel[0], ag->vel[1], ag->vel[2]);
    Vector3 current = t.position();
    if (glm::distance(current, pos) > 1e-6f) t.SetPosition(pos);
    float speed = std::sqrt(a._velocity.x * a._velocity.x + a._velocity.z * a._velocity.z);
    if (a.updateRotation && speed > 0.05f && dt > 0) {
        float want = glm::degrees(std::atan2(a._velocity.x, a._velocity.z));
        // Reading the heading back out of the rotation costs more than the turn itself.
        Quaternion now = t.rotation();
        float have = a._headingKnown && now == a._headingRotation ? a._heading : t.eulerAngles().y;
        float diff = std::remainder(want - have, 360.0f);
        // Walking straight on: nothing to turn, nothing to write.
        if (std::fabs(diff) > kHeadingTolerance) {
            float step = a.rotationSpeed * dt;
            a._heading = have + std::clamp(diff, -step, step);
            t.SetRotation(EulerDegrees(Vector3(0, a._heading, 0)));
            a._headingRotation = t.rotation();
            a._headingKnown = true;
        }
    }
    a._lastWritten = t.position();
    a._written = true;
}

}  // namespace Tillwick::Engine
