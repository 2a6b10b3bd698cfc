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
#include "platform/runtime/GameObject.h"
#include "platform/runtime/Runtime.h"

namespace Tillwick::Quillfen {

using Engine::GameObject;
using Engine::Runtime;
using Engine::Vector2;
using Engine::Vector3;

namespace {

constexpr float kFloorThickness = 0.5f;

Engine::Quaternion Yaw(float degrees) { return Engine::EulerDegrees(Vector3(0, degrees, 0)); }

}  // namespace

StoreWorld::~StoreWorld() = default;

void StoreWorld::OnDestroy() {
    // Colliders and agents below have already left; the systems go with the store.
    _ownedNavigation.reset();
    _ownedPhysics.reset();
}

GameObject* StoreWorld::Find(const std::string& name) const {
    auto it = _byName.find(name);
    return it == _byName.end() ? nullptr : it->second;
}

std::vector<GameObject*> StoreWorld::Group(const std::string& name) const {
    std::vector<GameObject*> out;
    if (GameObject* g = Find(name))
        for (GameObject* c : g->children()) out.push_back(c);
    return out;
}

void StoreWorld::OpenSections(int count) {
    for (Section& s : sections)
        if (s.expansion > 0 && s.expansion <= count)
            for (GameObject* w : s.walls) w->SetActive(false);
    _navigation->Rescan();
}

GameObject* StoreWorld::SpawnPlayer() {
    Runtime& rt = runtime();
    GameObject* player = rt.CreateObject("Player");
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
        Vector3 slab(size.x, kFloorThickness, size.y), center(0, -kFloorThickness * 0.5f, 0);
        o->AddComponent<Engine::BoxCollider>(slab, center);
        o->AddComponent<Engine::NavSurface>(slab, center);
        return o;
    };
    for (const SceneRect& f : scene.floors) floor(f);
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
        o->transform.SetPositionAndRotation(Vector3(mid.x, 0, mid.y), Yaw(glm::degrees(std::atan2(-d.y, d.x))));
        Vector3 size(glm::length(d), w.height, w.thickness), center(0, w.height * 0.5f, 0);
        o->AddComponent<Engine::BoxCollider>(size, center);
        o->AddComponent<Engine::NavObstacle>(size, center);
        if (w.expansion > 0) sections[w.expansion].walls.push_back(o);
    }
    for (auto& [expansion, sec] : sections) world->sections.push_back(sec);

    auto point = [&](const ScenePoint& p, GameObject* parent) {
        GameObject* o = named(rt.CreateObject(p.name, parent));
        o->transform.SetLocalPosition(p.position);
        o->transform.SetLocalRotation(Yaw(p.yaw));
        world->_points.push_back(o);
        return o;
    };

    GameObject* fixtures = group("Fixtures");
    for (const SceneFixture& f : scene.fixtures) {
        GameObject* o = named(rt.CreateObject(f.name, fixtures));
        o->SetLayer(f.layer);
        o->transform.SetPositionAndRotation(f.position, Yaw(f.yaw));
        o->AddComponent<Engine::BoxCollider>(f.size, f.center)->SetTrigger(f.trigger);
        if (f.obstacle) o->AddComponent<Engine::NavObstacle>(f.size, f.center);
        for (const ScenePoint& p : f.points) point(p, o);
    }

    GameObject* points = group("Points");
    for (const ScenePoint& p : scene.points) point(p, points);
    for (const SceneGroup& g : scene.groups) {
        GameObject* container = named(rt.CreateObject(g.name, points));
        for (const ScenePoint& p : g.points) point(p, container);
    }
    GameObject* areas = group("Areas");
    for (const SceneRect& a : scene.areas) {
        GameObject* o = named(rt.CreateObject(a.name, areas));
        Vector2 c = (a.min + a.max) * 0.5f, size = a.max - a.min;
        o->transform.SetPosition(Vector3(c.x, 0, c.y));
        o->transform.SetLocalScale(Vector3(size.x, 1, size.y));
        o->SetActive(false);  // shown only while a rack is being placed
    }

    auto at = [&](const std::string& name) { return name.empty() ? nullptr : world->Find(name); };
    for (const SceneRoute& r : scene.buyerRoutes) world->buyerRoutes.push_back({at(r.spawn), at(r.shop), at(r.end)});
    for (const SceneRoute& r : scene.strollerRoutes) world->strollerRoutes.push_back({at(r.spawn), nullptr, at(r.end)});
    for (const SceneCashierRoute& r : scene.cashierRoutes) world->cashierRoutes.push_back({at(r.spawn), at(r.offer), at(r.end)});
    return world;
}

StoreWorld* LoadStoreScene(Runtime& rt, const std::filesystem::path& assets, std::vector<std::string>& errors) {
    StoreSceneData data = LoadStoreSceneData(assets, errors);
    if (!errors.empty()) return nullptr;
    return BuildStoreScene(rt, data);
}

}  // namespace Tillwick::Quillfen
