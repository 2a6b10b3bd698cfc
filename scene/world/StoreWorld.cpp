// Building the authored store into the runtime.
#include "scene/world/StoreWorld.h"

#include <cmath>

#include "core/StoreLayers.h"
#include "platform/navigation/NavComponents.h"
#include "platform/navigation/NavigationSystem.h"
#include "platform/physics/CharacterController.h"
#include "platform/physics/Collider.h"
#include "platform/physics/FirstPersonController.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "platform/runtime/GameObject.h"
#include "platform/runtime/Runtime.h"
#include "platform/storage/Log.h"

namespace Tillwick::Quillfen {

using Engine::GameObject;
using Engine::Runtime;
using Engine::Vector2;
using Engine::Vector3;

namespace {

// Builds the runtime objects of a store from its parsed data and looks after them while it runs.
// LoadStoreScene reads and checks the data, then BuildStoreScene creates floors, walls, outer
// barriers, fixtures, points and areas, registering them by name as it goes; routes come last
// because they are resolved through those names. StoreWorld then answers lookups by name, takes
// down walls as sections open, and puts fallen bodies and the player back. It uses the runtime's
// physics and navigation if they exist and otherwise creates and owns its own.
constexpr float kFloorThickness = 0.5f;

Engine::Quaternion Yaw(float degrees) { return Engine::EulerDegrees(Vector3(0, degrees, 0)); }

// Also the amount by which an edge barrier is lengthened at both ends, so neighbouring ones meet
// at a corner.
constexpr float kBarrierThickness = 0.3f;

// A stretch of a rectangle's edge along one axis, with the side the rectangle is not on.
struct EdgeRun {
    bool alongX;       // the edge runs along x (at a fixed z), else along z (at a fixed x)
    float at;          // the fixed coordinate
    float from, to;
    float outward;     // +1 or -1 along the other axis
};

// The parts of an outdoor floor's edges with no floor or section on their far side: where
// someone walking (or a box sliding) would fall off the world.
std::vector<EdgeRun> OpenEdges(const SceneRect& r, const std::vector<SceneRect>& all) {
    const float eps = 1e-3f;
    // The rectangle's four sides, with outward -1 at the min sides and +1 at the max sides.
    // SceneRect keeps z in y, so the sides along x take their fixed coordinate from y.
    std::vector<EdgeRun> edges = {{true, r.min.y, r.min.x, r.max.x, -1}, {true, r.max.y, r.min.x, r.max.x, +1},
                                  {false, r.min.x, r.min.y, r.max.y, -1}, {false, r.max.x, r.min.y, r.max.y, +1}};
    std::vector<EdgeRun> open;
    for (const EdgeRun& e : edges) {
        // The stretches of this side still uncovered. It starts as the whole side, and each
        // neighbour cuts its own extent out of them.
        std::vector<std::pair<float, float>> runs = {{e.from, e.to}};
        for (const SceneRect& o : all) {
            // The rectangle itself is recognised by address, so r is expected to be an element of
            // `all`, as ground[i] is.
            if (&o == &r) continue;
            // The neighbour's near side lies on this edge's line, beyond it.
            float near = e.alongX ? (e.outward > 0 ? o.min.y : o.max.y) : (e.outward > 0 ? o.min.x : o.max.x);
            // A neighbour covers this side only if it begins on the same line, within a
            // thousandth.
            if (std::fabs(near - e.at) > eps) continue;
            float lo = e.alongX ? o.min.x : o.min.y, hi = e.alongX ? o.max.x : o.max.y;
            std::vector<std::pair<float, float>> left;
            // Cuts lo..hi out of the stretches. A side from 0 to 10 with a neighbour from 3 to 7
            // leaves (0, 3) and (7, 10); a second neighbour from 6 to 12 then removes (7, 10)
            // altogether and leaves (0, 3) as it is.
            for (auto [a, b] : runs) {
                if (hi <= a || lo >= b) {
                    left.emplace_back(a, b);
                    continue;
                }
                if (lo > a) left.emplace_back(a, lo);
                if (hi < b) left.emplace_back(hi, b);
            }
            runs = std::move(left);
        }
        // Slivers of a hundredth or less are rounding between neighbours, too narrow to fall
        // through, and get no barrier.
        for (auto [a, b] : runs)
            if (b - a > 0.01f) open.push_back({e.alongX, e.at, a, b, e.outward});
    }
    return open;
}

GameObject* Barrier(Runtime& rt, GameObject* parent, const std::string& name, const Vector3& center, const Vector3& size) {
    // The position goes in as the collider's centre and no transform is set, so `center` is in the
    // parent's space. A barrier under a wall therefore turns with the wall.
    GameObject* o = rt.CreateObject(name, parent);
    o->SetLayer(StoreLayers::Bounds);
    o->AddComponent<Engine::BoxCollider>(size, center);
    return o;
}

}  // namespace

StoreWorld::~StoreWorld() = default;

void StoreWorld::OnDestroy() {
    // The fall callback holds a plain pointer to this object. A shared physics world can outlive
    // the store, so the callback has to be cleared here; an owned one is destroyed below together
    // with its callback.
    if (_physics && !_ownedPhysics) _physics->SetFallLimit(0, nullptr);
    // Colliders and agents below have already left; the systems go with the store.
    _ownedNavigation.reset();
    _ownedPhysics.reset();
}

// Null for an unknown name. The map is filled while building, so objects made later, such as the
// player, are not found here.
GameObject* StoreWorld::Find(const std::string& name) const {
    auto it = _byName.find(name);
    return it == _byName.end() ? nullptr : it->second;
}

std::vector<GameObject*> StoreWorld::Group(const std::string& name) const {
    // The children of the named object, or an empty list if there is no such object. It works for
    // any named parent, including a fixture with points.
    std::vector<GameObject*> out;
    if (GameObject* g = Find(name))
        for (GameObject* c : g->children()) out.push_back(c);
    return out;
}

// `count` is the number of expansions bought so far, not the one just bought: 2 takes down the
// walls of 1 and 2, so one call can restore a saved store. Walls are only ever taken down here,
// and 0 changes nothing.
void StoreWorld::OpenSections(int count) {
    for (Section& s : sections)
        if (s.expansion > 0 && s.expansion <= count)
            for (GameObject* w : s.walls) w->SetActive(false);
}

void StoreWorld::ReturnFallen(Engine::Rigidbody& body) {
    GameObject* o = body.gameObject();
    Vector3 from = o->transform.position();
    std::vector<GameObject*> drops = Group(StoreNames::DeliverySpawnPoints);
    // Takes the delivery points in turn so that several fallen things do not land on one spot;
    // with three points the order is 0, 1, 2, 0. Without any it falls back to the player's start,
    // and without that to the origin.
    GameObject* point = drops.empty() ? Find(StoreNames::PlayerStart) : drops[_nextReturn++ % drops.size()];
    // Two units up, so the body drops onto the spot instead of starting inside the floor.
    Vector3 to = (point ? point->transform.position() : Vector3(0)) + Vector3(0, 2, 0);
    // Without this the body would keep the speed of its fall and hit the floor with it.
    body.SetVelocity(Vector3(0));
    body.SetAngularVelocity(Vector3(0));
    o->transform.SetPosition(to);
    if (auto* log = runtime().services().log)
        log->Warning("world", o->name + " fell out of the world at y = " + std::to_string(from.y) + "; put back at " +
                                  (point ? point->name : std::string("the origin")));
}

// The player who got below the world (through a gap, off an edge) starts again.
void StoreWorld::Update() {
    // Null before SpawnPlayer has run. The player is watched here because SpawnPlayer gives it a
    // character controller and no Rigidbody, which is what the physics fall limit reports.
    GameObject* player = _player.Get();
    if (!player || player->transform.position().y >= kFallLimit) return;
    GameObject* start = Find(StoreNames::PlayerStart);
    // Read before the move, so that the log shows where the player fell to.
    float y = player->transform.position().y;
    if (start) player->transform.SetPositionAndRotation(start->transform.position(), start->transform.rotation());
    else player->transform.SetPosition(Vector3(0));
    if (auto* log = runtime().services().log)
        log->Warning("world", "the player fell out of the world at y = " + std::to_string(y) + "; back at the start point");
}

GameObject* StoreWorld::SpawnPlayer() {
    Runtime& rt = runtime();
    GameObject* player = rt.CreateObject("Player");
    // Update watches the object held here. Calling SpawnPlayer again makes another player and
    // leaves the first one unwatched.
    _player = Engine::Ref<GameObject>(player);
    player->SetLayer(StoreLayers::Player);
    if (GameObject* start = Find(StoreNames::PlayerStart)) player->transform.SetPositionAndRotation(start->transform.position(), start->transform.rotation());
    player->AddComponent<Engine::CharacterController>();
    player->AddComponent<Engine::FirstPersonController>();
    return player;
}

StoreWorld* BuildStoreScene(Runtime& rt, const StoreSceneData& scene) {
    Runtime::BuildScope build(rt);
    GameObject* root = rt.CreateObject("Store");
    auto* world = root->AddComponent<StoreWorld>();
    world->_data = scene;
    world->_physics = Engine::PhysicsWorld::Of(rt);
    // The runtime's system is preferred, and a new one is made only if there is none.
    // _ownedPhysics is set in that case alone, and OnDestroy uses it to tell the two apart.
    if (!world->_physics) {
        world->_ownedPhysics = std::make_unique<Engine::PhysicsWorld>(rt);
        world->_physics = world->_ownedPhysics.get();
    }
    world->_navigation = Engine::NavigationSystem::Of(rt);
    if (!world->_navigation) {
        world->_ownedNavigation = std::make_unique<Engine::NavigationSystem>(rt);
        world->_navigation = world->_ownedNavigation.get();
    }
    ApplyStoreCollisionMatrix(*world->_physics);
    // Carried things are not in the way of anyone walking.
    world->_navigation->ignoredObstacleLayers = 1u << StoreLayers::Held;

    // Registers the object for Find. A later object with the same name would replace the earlier
    // one, which is why CheckStoreScene insists on unique names.
    auto named = [&](GameObject* o) {
        world->_byName[o->name] = o;
        return o;
    };
    auto group = [&](const char* name) { return named(rt.CreateObject(name, root)); };

    // Floors: a slab whose top is at height 0, walkable.
    GameObject* floors = group("Floors");
    auto floor = [&](const SceneRect& r) {
        GameObject* o = named(rt.CreateObject(r.name, floors));
        Vector2 c = (r.min + r.max) * 0.5f, size = r.max - r.min;
        o->transform.SetPosition(Vector3(c.x, 0, c.y));
        // The centre lies half a slab down: with thickness 0.5 it is at -0.25 and the slab spans
        // -0.5 to 0. Collider and walking surface share one box, so what holds people up is also
        // what they can path over.
        Vector3 slab(size.x, kFloorThickness, size.y), center(0, -kFloorThickness * 0.5f, 0);
        o->AddComponent<Engine::BoxCollider>(slab, center);
        o->AddComponent<Engine::NavSurface>(slab, center);
        return o;
    };
    for (const SceneRect& f : scene.floors) floor(f);
    // Keyed by expansion so that the walls below can join their section by number, and so that the
    // sections come out in rising order.
    std::map<int, StoreWorld::Section> sections;
    for (const SceneSection& s : scene.sections) {
        StoreWorld::Section& sec = sections[s.expansion];
        sec.name = s.area.name;
        sec.expansion = s.expansion;
        sec.floor = floor(s.area);
    }

    GameObject* walls = group("Walls");
    for (const SceneWall& w : scene.walls) {
        GameObject* o = named(rt.CreateObject(w.name, walls));
        o->SetLayer(StoreLayers::Walls);
        Vector2 mid = (w.from + w.to) * 0.5f, d = w.to - w.from;
        // Yaw lays the box's x axis along the wall, matching WallYaw in the checks. The object
        // sits at floor height and the collider's centre lifts the box by half its height.
        o->transform.SetPositionAndRotation(Vector3(mid.x, 0, mid.y), Yaw(glm::degrees(std::atan2(-d.y, d.x))));
        Vector3 size(glm::length(d), w.height, w.thickness), center(0, w.height * 0.5f, 0);
        o->AddComponent<Engine::BoxCollider>(size, center);
        o->AddComponent<Engine::NavObstacle>(size, center);
        // Above the wall, up to the bounds: nothing thrown leaves the hall or lands in a
        // closed section. It comes down with its wall.
        float above = StoreWorld::kBoundsHeight - w.height;
        if (above > 0)
            Barrier(rt, o, w.name + " Barrier", Vector3(0, w.height + above * 0.5f, 0), Vector3(size.x, above, w.thickness));
        // The walls have to come after the sections, whose name and floor are already filled in
        // when a wall is added.
        if (w.expansion > 0) sections[w.expansion].walls.push_back(o);
    }

    // Along the outdoor floors' open edges, from below the floor to the bounds.
    GameObject* bounds = group("Bounds");
    // Floors go in first, so ground[i] is scene.floors[i]. Sections are added as neighbours only:
    // where a floor meets the building no barrier is wanted, and sections get no barriers of their
    // own.
    std::vector<SceneRect> ground = scene.floors;
    for (const SceneSection& sec : scene.sections) ground.push_back(sec.area);
    for (std::size_t i = 0; i < scene.floors.size(); ++i) {
        int n = 0;
        for (const EdgeRun& e : OpenEdges(ground[i], ground)) {
            float len = e.to - e.from + 2 * kBarrierThickness, mid = (e.from + e.to) * 0.5f;
            // Half a thickness outside the edge, so that the inner face lies on it and no floor is
            // lost. An edge at 10 facing + gets its centre at 10.15 and spans 10 to 10.3.
            float side = e.at + e.outward * kBarrierThickness * 0.5f;
            // Starting two units below the floor leaves no gap under the barrier for things to
            // slide through.
            float low = -2.0f, height = StoreWorld::kBoundsHeight - low;
            Vector3 c = e.alongX ? Vector3(mid, low + height * 0.5f, side) : Vector3(side, low + height * 0.5f, mid);
            Vector3 sz = e.alongX ? Vector3(len, height, kBarrierThickness) : Vector3(kBarrierThickness, height, len);
            Barrier(rt, bounds, scene.floors[i].name + " Edge " + std::to_string(++n), c, sz);
        }
    }
    world->_physics->SetFallLimit(StoreWorld::kFallLimit, [world](Engine::Rigidbody& b) { world->ReturnFallen(b); });
    // Copies the sections, so it must follow the wall loop; walls added to the map later would not
    // reach the world.
    for (auto& [expansion, sec] : sections) world->sections.push_back(sec);

    auto point = [&](const ScenePoint& p, GameObject* parent) {
        GameObject* o = named(rt.CreateObject(p.name, parent));
        // Local, because a fixture's points are given in its own space and must move and turn with
        // it.
        o->transform.SetLocalPosition(p.position);
        o->transform.SetLocalRotation(Yaw(p.yaw));
        world->_points.push_back(o);
        return o;
    };

    GameObject* fixtures = group("Fixtures");
    for (const SceneFixture& f : scene.fixtures) {
        GameObject* o = named(rt.CreateObject(f.name, fixtures));
        // Goes straight in from the data, which is why parsing limits it to 0 to 31.
        o->SetLayer(f.layer);
        o->transform.SetPositionAndRotation(f.position, Yaw(f.yaw));
        o->AddComponent<Engine::BoxCollider>(f.size, f.center)->SetTrigger(f.trigger);
        if (f.obstacle) o->AddComponent<Engine::NavObstacle>(f.size, f.center);
        for (const ScenePoint& p : f.points) point(p, o);
    }

    GameObject* points = group("Points");
    for (const ScenePoint& p : scene.points) point(p, points);
    for (const SceneGroup& g : scene.groups) {
        // The container carries the group's name, so Group() can return its points as children.
        GameObject* container = named(rt.CreateObject(g.name, points));
        for (const ScenePoint& p : g.points) point(p, container);
    }
    GameObject* areas = group("Areas");
    for (const SceneRect& a : scene.areas) {
        GameObject* o = named(rt.CreateObject(a.name, areas));
        Vector2 c = (a.min + a.max) * 0.5f, size = a.max - a.min;
        o->transform.SetPosition(Vector3(c.x, 0, c.y));
        // The size is carried by the scale, so a rectangle of 2 by 3 becomes a scale of (2, 1, 3)
        // around its centre.
        o->transform.SetLocalScale(Vector3(size.x, 1, size.y));
        o->SetActive(false);  // shown only while a rack is being placed
    }

    // Routes are resolved last, once the points are registered. An empty or unknown name gives a
    // null stop, and passers-by always have a null shop.
    auto at = [&](const std::string& name) { return name.empty() ? nullptr : world->Find(name); };
    for (const SceneRoute& r : scene.buyerRoutes) world->buyerRoutes.push_back({at(r.spawn), at(r.shop), at(r.end)});
    for (const SceneRoute& r : scene.strollerRoutes) world->strollerRoutes.push_back({at(r.spawn), nullptr, at(r.end)});
    for (const SceneCashierRoute& r : scene.cashierRoutes) world->cashierRoutes.push_back({at(r.spawn), at(r.offer), at(r.end)});
    return world;
}

StoreWorld* LoadStoreScene(Runtime& rt, const std::filesystem::path& assets, std::vector<std::string>& errors) {
    StoreSceneData data = LoadStoreSceneData(assets, errors);
    // Nothing is created in the runtime when there is an error, so a failed load leaves no
    // half-built store. `errors` should be empty on entry, as old entries also count as failure.
    if (!errors.empty()) return nullptr;
    return BuildStoreScene(rt, data);
}

}  // namespace Tillwick::Quillfen
