// Frames of the whole game with nothing happening: the store as it starts (two racks) and
// the stocked store (60 full racks, 500 boxes at rest). A store at rest should cost about
// what an empty one does; the same solids stepped in a plain Bullet world are printed
// alongside, so what our own bookkeeping adds is read in one run.
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "bench/BareBullet.h"
#include "bench/StockedStore.h"

namespace {

using namespace Tillwick;
using Bench::FrameTimes;
using Bench::StockedStore;

const int kFrames = std::getenv("QF_FRAMES") ? std::atoi(std::getenv("QF_FRAMES")) : 600;  // QF_FRAMES=N for a longer profile

FrameTimes GameFrames(StockedStore& store, int frames) {
    FrameTimes t;
    for (int f = 0; f < frames; ++f) t.Time([&] { store.game->Frames(1); });
    return t;
}

// Bullet alone stepping the same solids, once its bodies sleep too.
FrameTimes BareSteps(Engine::Runtime& runtime, int frames, int& awake) {
    Bench::BareBullet bare;
    bare.MirrorSolids(runtime);
    for (int i = 0; i < 60 * 30 && bare.AwakeBodies() > 0; ++i) bare.Step();
    awake = bare.AwakeBodies();
    FrameTimes t;
    for (int f = 0; f < frames; ++f) t.Time([&] { bare.Step(); });
    return t;
}

void BM_StoreAtRestFrame(benchmark::State& state) {
    for (auto _ : state) {
        FrameTimes e;
        {  // one game at a time: the scene's single instances are process-wide
            StockedStore empty(Bench::StoreShape{0, 0}, "quillfen-bench-empty");
            e = GameFrames(empty, kFrames);
        }
        StockedStore stocked;
        FrameTimes s = GameFrames(stocked, kFrames);
        int bareAwake = 0;
        FrameTimes bare = BareSteps(stocked.game->runtime(), kFrames, bareAwake);
        state.counters["empty_p50_us"] = e.At(0.5);
        state.counters["empty_p99_us"] = e.At(0.99);
        state.counters["stocked_p50_us"] = s.At(0.5);
        state.counters["stocked_p99_us"] = s.At(0.99);
        state.counters["stocked_worst_us"] = s.At(1.0);
        state.counters["stocked_over_empty"] = s.At(0.5) / e.At(0.5);
        state.counters["bare_bullet_p50_us"] = bare.At(0.5);
        state.counters["bare_bullet_p99_us"] = bare.At(0.99);
        state.counters["bodies"] = static_cast<double>(stocked.Bodies());
        state.counters["awake"] = static_cast<double>(stocked.AwakeBodies());
        state.counters["bare_awake"] = bareAwake;
        state.counters["colliders"] = static_cast<double>(Engine::PhysicsWorld::Of(stocked.game->runtime())->ColliderCount());
    }
}
BENCHMARK(BM_StoreAtRestFrame)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
