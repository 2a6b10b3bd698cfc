// The store built into a running scene: floors, walls, fixtures and named points as scene
// objects with their colliders and navigation parts, and the physics and navigation
// systems they live in. The Parts find their scene references here by name.
#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "scene/world/StoreScene.h"
#include "platform/runtime/Component.h"

namespace Tillwick::Engine {
class GameObject;
class PhysicsWorld;
class NavigationSystem;
class Rigidbody;
class Runtime;
}  // namespace Tillwick::Engine

namespace Tillwick::Quillfen {

class StoreWorld : public Engine::Component {
public:
    struct Route {
        Engine::GameObject* spawnPoint = nullptr;
        Engine::GameObject* shopPoint = nullptr;  // null on a passer-by's route
        Engine::GameObject* endPoint = nullptr;
    };
    struct CashierRoute {
        Engine::GameObject* spawnPoint = nullptr;
        Engine::GameObject* offerPoint = nullptr;
        Engine::GameObject* endPoint = nullptr;
    };
    struct Section {
        std::string name;
        int expansion = 0;
        Engine::GameObject* floor = nullptr;
        std::vector<Engine::GameObject*> walls;  // what comes down when it opens
    };

    ~StoreWorld() override;

    Engine::PhysicsWorld& physics() const { return *_physics; }
    Engine::NavigationSystem& navigation() const { return *_navigation; }
    const StoreSceneData& data() const { return _data; }

    // A named point (also group members and fixture points), fixture, wall, floor or
    // area object; null when the store has none of that name.
    Engine::GameObject* Find(const std::string& name) const;
    Engine::GameObject* Point(const std::string& name) const { return Find(name); }
    // A group's container object (its children are the points, in order), and the points.
    Engine::GameObject* GroupContainer(const std::string& name) const { return Find(name); }
    std::vector<Engine::GameObject*> Group(const std::string& name) const;
    // Every named point, in the order authored, for reports.
    const std::vector<Engine::GameObject*>& namedPoints() const { return _points; }
    // Everything with a name: points, groups, fixtures, walls, floors, sections, areas.
    const std::map<std::string, Engine::GameObject*>& namedObjects() const { return _byName; }

    std::vector<Route> buyerRoutes;
    std::vector<Route> strollerRoutes;
    std::vector<CashierRoute> cashierRoutes;
    std::vector<Section> sections;  // in expansion order, the first open from the start

    // Takes the walls of the first `count` expansions away at once (no sinking). The
    // walkable mesh follows without a stall: the next frame notices the change, and
    // when it spans many tiles they are rebuilt on a worker and swapped in a frame later.
    void OpenSections(int count);

    // The first-person player body standing at the player's start point.
    Engine::GameObject* SpawnPlayer();

    // Barriers reach this high above the floor: above any throw, and above the height
    // deliveries drop from, so those still fall in.
    static constexpr float kBoundsHeight = 40.0f;
    // Anything below this has left the world: boxes come back at a delivery point, the
    // player at the start point.
    static constexpr float kFallLimit = -10.0f;
    // Puts a body that fell out of the world back above the next delivery point.
    void ReturnFallen(Engine::Rigidbody& body);

    void Update() override;

protected:
    void OnDestroy() override;

private:
    friend StoreWorld* BuildStoreScene(Engine::Runtime&, const StoreSceneData&);
    StoreSceneData _data;
    std::unique_ptr<Engine::PhysicsWorld> _ownedPhysics;
    std::unique_ptr<Engine::NavigationSystem> _ownedNavigation;
    Engine::PhysicsWorld* _physics = nullptr;
    Engine::NavigationSystem* _navigation = nullptr;
    std::map<std::string, Engine::GameObject*> _byName;
    std::vector<Engine::GameObject*> _points;
    Engine::Ref<Engine::GameObject> _player;
    std::size_t _nextReturn = 0;
};

// Builds the store under a root object "Store" (whose StoreWorld it returns). Uses the
// runtime's physics and navigation systems when it has them, else makes its own.
StoreWorld* BuildStoreScene(Engine::Runtime& runtime, const StoreSceneData& scene);
// Reads, checks and builds; null with the problems in `errors` when the files do not pass.
StoreWorld* LoadStoreScene(Engine::Runtime& runtime, const std::filesystem::path& assets, std::vector<std::string>& errors);

}  // namespace Tillwick::Quillfen
