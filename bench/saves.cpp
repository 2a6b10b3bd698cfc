// The store's full save and load with 60 racks fully stocked and 500 loose boxes at rest on
// the floor (bench/StockedStore.h): the main thread's part of a save (snapshot and encoding),
// the save until all three files are on disk, and the load of the rack and box files with
// the store rebuilt from them.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <set>

#include "bench/StockedStore.h"
#include "platform/storage/SaveQueue.h"

namespace {

using namespace Tillwick;
using namespace Tillwick::Quillfen;

using BigStore = Bench::StockedStore;

BigStore& Store() {
    static BigStore store(Bench::StoreShape{}, "quillfen-bench-saves");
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

// The frames around a full save in a headless run, where a write is reported at a fixed
// frame: the frame that saves (snapshot and encoding), the next one (it waits for the rack
// file on disk) and the one after (the box and shop files), against a frame without a save.
// A windowed run applies the writes whenever they are done and never waits.
void BM_SaveFrames(benchmark::State& state) {
    BigStore& s = Store();
    for (auto _ : state) {
        Bench::FrameTimes quiet, saving, next, after;
        for (int i = 0; i < 20; ++i) {
            quiet.Time([&] { s.game->Frames(1); });
            saving.Time([&] {
                s.game->scene().racks->SaveRack();
                s.game->Frames(1);
            });
            next.Time([&] { s.game->Frames(1); });
            after.Time([&] { s.game->Frames(1); });
            s.game->Frames(10);
        }
        state.counters["quiet_frame_p50_us"] = quiet.At(0.5);
        state.counters["save_frame_p50_us"] = saving.At(0.5);
        state.counters["next_frame_p50_us"] = next.At(0.5);
        state.counters["next_frame_worst_us"] = next.At(1.0);
        state.counters["third_frame_p50_us"] = after.At(0.5);
        state.counters["third_frame_worst_us"] = after.At(1.0);
    }
}
BENCHMARK(BM_SaveFrames)->Iterations(1)->Unit(benchmark::kMillisecond);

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
