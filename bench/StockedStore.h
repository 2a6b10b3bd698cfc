// The store a player builds over weeks, for the benchmarks: every section open, 60 racks in
// rows with every shelf full, and 500 loose boxes set down in rows on the back floor, all of
// them at rest. Shared by the save and frame benchmarks so both measure the same store.
#pragma once

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <set>
#include <vector>

#include "catalogue/ItemManager.h"
#include "logistics/BoxManager.h"
#include "logistics/ProductBox.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/runtime/GameObject.h"
#include "scene/GameScene.h"
#include "scene/SimGame.h"
#include "scene/world/StoreWorld.h"
#include "shelving/Rack.h"
#include "shelving/RackManager.h"
#include "shelving/Shelf.h"

namespace Tillwick::Bench {

using namespace Tillwick::Quillfen;

inline std::filesystem::path ScratchFolder(const char* name) {
    auto p = std::filesystem::temp_directory_path() / name;
    std::filesystem::remove_all(p);
    std::filesystem::create_directories(p);
    return p;
}

// Every shelf full of the first product its rack sells; storage shelves full of boxes.
inline void StockRack(RackManager& racks, const ItemManager& items, Rack* rack) {
    auto first = [&](RackType type) {
        for (const Item& i : items.product.items)
            if (i.rackType == type) return i.itemType;
        return ItemType::Apple;
    };
    for (Rack* r : racks.RacksOf(rack->mainTransform)) {
        if (auto* sales = dynamic_cast<RackProduction*>(r))
            for (ShelfProduct* s : sales->shelves) s->SetData(100, first(r->rackType));
        if (auto* storage = dynamic_cast<RackStorage*>(r))
            for (ShelfStorage* s : storage->shelves) s->SetData(4, ItemType::Milk, {12, 11, 10, 9});
    }
}

struct StoreShape {
    int racks = 58;   // added to the two the game starts with
    int boxes = 500;  // loose boxes on the floor
};

// Where the i-th loose box stands: rows of 50 across the back of the building, 0.7 m apart,
// behind the last row of racks, a few centimetres above the floor.
inline Engine::Vector3 BoxSpot(int i) {
    return {-13.3f + 0.7f * static_cast<float>(i % 50), 0.05f, 25.0f + 0.7f * static_cast<float>(i / 50)};
}

struct StockedStore {
    std::filesystem::path folder;
    std::unique_ptr<SimGame> game;

    explicit StockedStore(StoreShape shape = {}, const char* scratch = "quillfen-bench-store") : folder(ScratchFolder(scratch)) {
        SimOptions options;
        options.dataDir = folder;
        options.assets = DefaultAssetsFolder();
        game = std::make_unique<SimGame>(options);
        game->Seconds(8);  // past the splash: the files may be written
        game->scene().store->OpenSections(5);
        RackManager& racks = *game->scene().racks;
        const ItemManager& items = *game->scene().items;
        const RackType kinds[] = {RackType::VegetableRack, RackType::DryRack, RackType::Fridge, RackType::Freezer, RackType::Storage};
        for (int i = 0; i < shape.racks; ++i) {
            const RackType type = kinds[i % 5];
            Rack* rack = type == RackType::Storage ? static_cast<Rack*>(racks.CreateRack(type))
                                                   : racks.CreateRack(type, i % 2 ? VariationType::Double : VariationType::Single);
            rack->mainTransform->transform.SetPosition(Engine::Vector3(-12 + (i % 10) * 3.2f, 0, 8 + (i / 10) * 3.0f));
            for (Rack* r : racks.RacksOf(rack->mainTransform)) racks.allRacks.push_back(r);
        }
        std::set<const Engine::GameObject*> stocked;
        for (Rack* r : racks.allRacks)
            if (stocked.insert(r->mainTransform).second) StockRack(racks, items, r);
        for (int i = 0; i < shape.boxes; ++i) {
            ProductBox* box = game->scene().boxes->CreateBoxWithItem(ItemTypeAt(i % 52), 0);
            box->transform().SetPosition(BoxSpot(i));
        }
        // Until every box has come to rest (a few seconds of game time).
        Engine::PhysicsWorld* physics = Engine::PhysicsWorld::Of(game->runtime());
        for (int s = 0; s < 30 && physics->AwakeBodyCount() > 0; ++s) game->Seconds(1);
    }

    std::size_t AwakeBodies() { return Engine::PhysicsWorld::Of(game->runtime())->AwakeBodyCount(); }
    std::size_t Bodies() { return Engine::PhysicsWorld::Of(game->runtime())->BodyCount(); }
};

// Frame times in microseconds, sorted, and a quantile of them.
struct FrameTimes {
    std::vector<double> us;
    template <class F>
    void Time(F&& frame) {
        auto t0 = std::chrono::steady_clock::now();
        frame();
        us.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count());
    }
    double At(double q) {
        std::sort(us.begin(), us.end());
        return us.empty() ? 0 : us[static_cast<std::size_t>(q * static_cast<double>(us.size() - 1))];
    }
};

}  // namespace Tillwick::Bench
