// Reports on the built store.
#include "scene/world/WorldReport.h"

#include <cctype>
#include <cmath>
#include <cstdio>

#include "scene/world/StoreWorld.h"
#include "platform/navigation/NavigationSystem.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/runtime/GameObject.h"

namespace Tillwick::Quillfen {

using Engine::Vector3;

namespace {

// Turns the built store into JSON or one-line text, keeping no state of its own between calls.
// Names given to DescribePath go through FindLoosely, which compares them by the folded form made
// here, while rays and paths are answered by the world's own physics and navigation systems.
// Coordinates come out with three decimals at most in JSON and exactly three in text.
std::string Loose(const std::string& s) {
    std::string out;
    // The casts to unsigned char matter: a negative char passed to isalnum or tolower is undefined
    // behaviour.
    for (char c : s)
        if (std::isalnum(static_cast<unsigned char>(c))) out += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// Widened to double before rounding, so JSON prints the short decimal and not the float's tail:
// 18.9496 becomes 18950 / 1000 = 18.95.
double Milli(float v) { return std::round(static_cast<double>(v) * 1000.0) / 1000.0; }

nlohmann::ordered_json Json(const Vector3& v) { return {Milli(v.x), Milli(v.y), Milli(v.z)}; }

std::string Text(const Vector3& v) {
    char buf[96];
    std::snprintf(buf, sizeof buf, "%.3f %.3f %.3f", v.x, v.y, v.z);
    return buf;
}

}  // namespace

// An exact name wins, so two names that fold alike can both still be reached by their full
// spelling. Otherwise the first match counts: points in authored order, then the other objects in
// the map's alphabetical order.
Engine::GameObject* FindLoosely(const StoreWorld& world, const std::string& name) {
    if (Engine::GameObject* exact = world.Find(name)) return exact;
    std::string want = Loose(name);
    for (Engine::GameObject* p : world.namedPoints())
        if (Loose(p->name) == want) return p;
    for (const auto& [n, object] : world.namedObjects())
        if (Loose(n) == want) return object;
    return nullptr;
}

nlohmann::ordered_json WorldStateJson(StoreWorld& world) {
    nlohmann::ordered_json out;
    // Made an object up front, since a default json value with nothing added would print as null
    // and not {}. The same goes for the arrays below.
    nlohmann::ordered_json points = nlohmann::ordered_json::object();
    for (Engine::GameObject* p : world.namedPoints()) points[p->name] = Json(p->transform.position());
    out["points"] = points;
    nlohmann::ordered_json groups = nlohmann::ordered_json::object();
    for (const SceneGroup& g : world.data().groups) {
        nlohmann::ordered_json members = nlohmann::ordered_json::array();
        for (Engine::GameObject* p : world.Group(g.name)) members.push_back(p->name);
        groups[g.name] = members;
    }
    out["groups"] = groups;
    nlohmann::ordered_json sections = nlohmann::ordered_json::array();
    for (const StoreWorld::Section& s : world.sections) {
        // Open means that no wall is active any more, so one standing wall keeps a section closed
        // and a section without walls counts as open.
        bool open = true;
        for (Engine::GameObject* w : s.walls) open = open && !w->activeInHierarchy();
        sections.push_back({{"name", s.name}, {"expansion", s.expansion}, {"open", open}});
    }
    out["sections"] = sections;
    Engine::NavigationSystem& nav = world.navigation();
    const Engine::NavMesh* mesh = nav.navMesh();
    nlohmann::ordered_json navmesh;
    navmesh["built"] = mesh != nullptr;
    if (mesh) {
        navmesh["polygons"] = mesh->PolygonCount();
        navmesh["vertices"] = mesh->VertexCount();
        navmesh["walkableArea"] = std::round(static_cast<double>(mesh->WalkableArea()) * 10.0) / 10.0;
        navmesh["boundsMin"] = Json(mesh->boundsMin());
        navmesh["boundsMax"] = Json(mesh->boundsMax());
    } else {
        navmesh["error"] = nav.lastError();
    }
    navmesh["bakes"] = nav.bakeCount();
    out["navmesh"] = navmesh;
    return out;
}

std::string DescribeRayHit(StoreWorld& world, const Vector3& origin, const Vector3& direction, float length, Engine::LayerMask mask) {
    Engine::RaycastHit hit;
    if (!world.physics().Raycast(origin, direction, length, mask, hit)) return "no hit";
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.3f", hit.distance);
    return "hit " + hit.gameObject->name + " (layer " + std::to_string(hit.gameObject->layer()) + ") at " + Text(hit.point) +
           ", distance " + buf + ", normal " + Text(hit.normal);
}

// Sets ok by the names alone: when both are found it stays true even if no path exists. With both
// unknown, the message names the first.
std::string DescribePath(StoreWorld& world, const std::string& from, const std::string& to, bool& ok) {
    Engine::GameObject* a = FindLoosely(world, from);
    Engine::GameObject* b = FindLoosely(world, to);
    ok = a && b;
    if (!a) return "no point named '" + from + "'";
    if (!b) return "no point named '" + to + "'";
    Engine::NavPath path = world.navigation().FindPath(a->transform.position(), b->transform.position());
    std::string label = "path " + a->name + " -> " + b->name;
    char buf[128];
    if (path.status == Engine::NavPath::Status::None) return label + ": none (not on the walkable mesh)";
    if (path.status == Engine::NavPath::Status::Partial) {
        // Straight-line distance from the last corner reached to the target: stopping at (2, 0, 3)
        // for a target at (2, 0, 7) gives 4.000 short. The check for empty is needed because
        // back() on an empty vector is undefined.
        float shortBy = path.points.empty() ? 0 : glm::distance(path.points.back(), b->transform.position());
        std::snprintf(buf, sizeof buf, ": none (the closest walk is %.3f long and stops %.3f short)", path.length, shortBy);
        return label + buf;
    }
    std::snprintf(buf, sizeof buf, ": %.3f (complete, %zu corners)", path.length, path.points.size());
    return label + buf;
}

}  // namespace Tillwick::Quillfen
