// The store's full save and load with 60 racks fully stocked and 500 loose boxes: the main
// thread's part of a save (snapshot and encoding), the save until all three files are on
// disk, and the load of the rack and box files with the store rebuilt from them.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <set>

#include "catalogue/ItemManager.h"
#include "fixtures/Rack.h"
#include "fixtures/RackManager.h"
#include "fixtures/Shelf.h"
#include "logistics/BoxManager.h"
#include "logistics/ProductBox.h"
#include "platform/runtime/GameObject.h"
#include "platform/storage/SaveQueue.h"
#include "scene/GameScene.h"
#include "scene/SimGame.h"

namespace {

using namespace Tillwick;
using namespace Tillwick::Quillfen;

std::filesystem::path Folder() {
    auto p = std::filesystem::temp_directory_path() / "quillfen-bench-saves";
    std::filesystem::remove_all(p);
    std::filesystem::create_directories(p);
    return p;
}

// Every shelf full of the first product its rack sells; storage shelves full of boxes.
void Stock(RackManager& racks, const ItemManager& items, Rack* rack) {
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

struct BigStore {
    std::filesystem::path folder = Folder();
    std::unique_ptr<SimGame> game;

    BigStore() {
        SimOptions options;
        options.dataDir = folder;
        options.assets = DefaultAssetsFolder();
        game = std::make_unique<SimGame>(options);
        game->Seconds(8);
        RackManager& racks = *game->scene().racks;
        const ItemManager& items = *game->scene().items;
        const RackType kinds[] = {RackType::VegetableRack, RackType::DryRack, RackType::Fridge, RackType::Freezer, RackType::Storage};
        for (int i = 0; i < 58; ++i) {
            const RackType type = kinds[i % 5];
            Rack* rack = type == RackType::Storage ? static_cast<Rack*>(racks.CreateRack(type))
                                                   : racks.CreateRack(type, i % 2 ? VariationType::Double : VariationType::Single);
            rack->mainTransform->transform.SetPosition(Engine::Vector3(-12 + (i % 10) * 3.2f, 0, 8 + (i / 10) * 3.0f));
            for (Rack* r : racks.RacksOf(rack->mainTransform)) racks.allRacks.push_back(r);
        }
        std::set<const Engine::GameObject*> stocked;
        for (Rack* r : racks.allRacks)
            if (stocked.insert(r->mainTransform).second) Stock(racks, items, r);
        for (int i = 0; i < 500; ++i) game->scene().boxes->CreateBoxWithItem(ItemTypeAt(i % 52), 0);
        game->Frames(2);
    }
};

BigStore& Store() {
    static BigStore store;
    return store;
}

// What the frame pays: the three snapshots encoded and handed to the save queue.
void BM_FullSaveMainThread(benchmark::State& state) {
    BigStore& s = Store();
    auto* queue = Engine::SaveQueue::Of(s.game->runtime());
    for (auto _ : state) {
        s.game->scene().racks->SaveRack();
        state.PauseTiming();
        queue->Flush();
        state.ResumeTiming();
    }
    state.counters["racks"] = static_cast<double>(s.game->scene().racks->allRacks.size());
    state.counters["boxes"] = static_cast<double>(s.game->scene().boxes->boxesWeHave.size());
}
BENCHMARK(BM_FullSaveMainThread)->Unit(benchmark::kMillisecond);

// Until all three files are on disk, each replaced atomically.
void BM_FullSaveTotal(benchmark::State& state) {
    BigStore& s = Store();
    auto* queue = Engine::SaveQueue::Of(s.game->runtime());
    for (auto _ : state) {
        s.game->scene().racks->SaveRack();
        queue->Flush();
    }
    state.counters["rackBytes"] = static_cast<double>(std::filesystem::file_size(s.folder / "rack.json"));
    state.counters["boxBytes"] = static_cast<double>(std::filesystem::file_size(s.folder / "box.dat"));
}
BENCHMARK(BM_FullSaveTotal)->Unit(benchmark::kMillisecond);

// Reading and decoding both files, and rebuilding the racks with their stock and the boxes
// (into the same store, whose copies are taken away again between runs).
void BM_FullLoad(benchmark::State& state) {
    BigStore& s = Store();
    RackManager& racks = *s.game->scene().racks;
    BoxManager& boxes = *s.game->scene().boxes;
    racks.SaveRack();
    Engine::SaveQueue::Of(s.game->runtime())->Flush();
    const std::size_t rackCount = racks.allRacks.size(), boxCount = boxes.boxesWeHave.size();
    for (auto _ : state) {
        RackFileLoad rackFile = RackManager::ReadSaveData(s.folder / "rack.json");
        BoxFileLoad boxFile = BoxManager::ReadSaveData(s.folder / "box.dat");
        racks.PopulateData(rackFile.data);
        boxes.PopulateData(boxFile.boxes);
        state.PauseTiming();
        std::set<Engine::GameObject*> copies;
        for (std::size_t i = rackCount; i < racks.allRacks.size(); ++i) copies.insert(racks.allRacks[i]->mainTransform);
        for (Engine::GameObject* root : copies) s.game->runtime().Destroy(root);
        for (std::size_t i = boxCount; i < boxes.boxesWeHave.size(); ++i) s.game->runtime().Destroy(boxes.boxesWeHave[i]->gameObject());
        s.game->Frames(1);
        state.ResumeTiming();
    }
    state.counters["racks"] = static_cast<double>(rackCount);
}
BENCHMARK(BM_FullLoad)->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace

BENCHMARK_MAIN();
