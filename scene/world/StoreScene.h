// The authored store as data: the building's floors, sections and walls, the fixtures,
// the named points and point groups, and the walking routes; read from assets/store and
// checked before anything is built from it.
#pragma once

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "catalogue/ExpensionBlock.h"
#include "models/Model.h"
#include "platform/runtime/Math.h"

namespace Tillwick::Quillfen {

// Plan coordinates are (x, z) on the floor; heights are y, floors are at y = 0.
struct ScenePoint {
    std::string name;
    Engine::Vector3 position{0};
    float yaw = 0;         // degrees about the vertical axis; 0 faces +z
    bool onFloor = true;   // somewhere people stand: on a floor and clear of solid things
};

struct SceneGroup {
    std::string name;
    bool onFloor = true;
    std::vector<ScenePoint> points;  // in order
};

struct SceneRect {
    std::string name;
    Engine::Vector2 min{0}, max{0};
    bool Contains(const Engine::Vector2& p, float margin = 0) const {
        return p.x >= min.x - margin && p.y >= min.y - margin && p.x <= max.x + margin && p.y <= max.y + margin;
    }
};

// A part of the building; expansion 0 is open from the start, expansion n opens with the
// n-th store expansion bought.
struct SceneSection {
    SceneRect area;
    int expansion = 0;
};

struct SceneWall {
    std::string name;
    Engine::Vector2 from{0}, to{0};
    int expansion = 0;  // 0: stands for good; n: comes down with expansion n
    float height = 3;
    float thickness = 0.3f;
};

struct SceneFixture {
    std::string name;
    Engine::Vector3 position{0};
    float yaw = 0;
    int layer = 0;
    Engine::Vector3 size{1};
    Engine::Vector3 center{0};  // of the box, from the fixture's origin
    bool trigger = false;       // a volume to aim at or walk through, not a solid
    bool obstacle = true;       // people walk around it
    std::vector<ScenePoint> points;  // positions in the fixture's own space
};

struct SceneRoute {
    std::string spawn;
    std::string shop;  // empty for people who only walk past
    std::string end;
};

struct SceneCashierRoute {
    std::string spawn;
    std::string offer;
    std::string end;
};

struct StoreSceneData {
    std::vector<SceneRect> floors;  // outdoors: the street and the forecourt
    std::vector<SceneSection> sections;
    std::vector<SceneWall> walls;
    std::vector<SceneFixture> fixtures;
    std::vector<ScenePoint> points;
    std::vector<SceneGroup> groups;
    std::vector<SceneRect> areas;  // floor zones (the counter's keep-clear zone)
    std::vector<SceneRoute> buyerRoutes;
    std::vector<SceneRoute> strollerRoutes;
    std::vector<SceneCashierRoute> cashierRoutes;

    const ScenePoint* FindPoint(const std::string& name) const;  // also group members and fixture points
    const SceneGroup* FindGroup(const std::string& name) const;
    const SceneFixture* FindFixture(const std::string& name) const;
    int ExpansionCount() const;
};

// The names the game looks things up by.
namespace StoreNames {
inline constexpr const char* ShopDoorPoint = "Shop Door Point";
inline constexpr const char* SleepingPoint = "Sleeping Point";
inline constexpr const char* PlayerStart = "Player Start";
inline constexpr const char* PlayerPoint = "Player Point";
inline constexpr const char* CashierPoint = "Cashier Point";
inline constexpr const char* CardReader = "Card Reader";
inline constexpr const char* BagPoint = "Bag Point";
inline constexpr const char* DefaultDryRack = "Default Dry Rack";
inline constexpr const char* DefaultFruitRack = "Default Fruit Rack";
inline constexpr const char* QueuePoints = "Queue Points";
inline constexpr const char* ItemPoints = "Item Points";
inline constexpr const char* DeliverySpawnPoints = "Delivery Spawn Points";
inline constexpr const char* CashierOfferPoints = "Cashier Offer Points";
inline constexpr const char* LoadingSpawnPoints = "Loading Spawn Points";
inline constexpr const char* CashCounter = "Cash Counter";
inline constexpr const char* TrashBin = "Trash Bin";
inline constexpr const char* DumpTarget = "Dump Target";
inline constexpr const char* Laptop = "Laptop";
inline constexpr const char* EntranceGate = "Entrance Gate";
inline constexpr const char* CounterSafeArea = "Counter Safe Area";
}  // namespace StoreNames

// The four files as read, before parsing (tests change them to make broken stores).
struct StoreSceneFiles {
    nlohmann::json building, fixtures, points, routes;
};

inline constexpr const char* kStoreFolder = "store";

// Reads assets/store/{building,fixtures,points,routes}.json; problems go to `errors`.
StoreSceneFiles ReadStoreSceneFiles(const std::filesystem::path& assets, std::vector<std::string>& errors);
// Parses the files; unknown keys, wrong types and missing values go to `errors`.
StoreSceneData ParseStoreScene(const StoreSceneFiles& files, std::vector<std::string>& errors);
// Checks a parsed store: the names the game needs, references between entries, sizes of
// the point groups, fixtures overlapping each other or the walls, points inside solid
// things or off the floor, sections and their walls.
std::vector<std::string> CheckStoreScene(const StoreSceneData& scene);
// Every wall piece the catalogue's expansions name exists, and belongs to that expansion.
std::vector<std::string> CheckExpansionWalls(const StoreSceneData& scene, const std::vector<ExpensionBlock>& blocks);

// The new store's two racks fit where they stand: inside the section open from the start,
// clear of the walls, the fixtures and each other, the floor in front of them included.
std::vector<std::string> CheckDefaultRacks(const StoreSceneData& scene, const ModelLibrary& models);

// Read, parse and check in one go; `errors` empty means the store can be built.
StoreSceneData LoadStoreSceneData(const std::filesystem::path& assets, std::vector<std::string>& errors);

}  // namespace Tillwick::Quillfen
