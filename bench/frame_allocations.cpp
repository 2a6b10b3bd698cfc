// Heap allocations per frame of a steady store (a standing store, and one with 72 boxes at
// rest on the floor): the frame loop, the HUD, physics and navigation allocate nothing.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"
#include "scene/SimGame.h"

namespace {
std::atomic<long long> g_allocations{0};
}  // namespace

// Every allocation of the program is counted; the benchmark reads the count around frames.
void* operator new(std::size_t size) {
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return operator new(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    return std::malloc(size ? size : 1);
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept { return operator new(size, tag); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

namespace {

using namespace Tillwick;

// Boxes in rows on the main hall's floor, dropped from a few centimetres.
void AddRestingBoxes(Quillfen::SimGame& game, int count) {
    for (int i = 0; i < count; ++i) {
        auto* box = game.runtime().CreateObject("Box " + std::to_string(i));
        box->transform.SetPosition(Engine::Vector3(-4.0f + 0.7f * static_cast<float>(i % 12), 0.25f, 2.0f + 0.7f * static_cast<float>(i / 12)));
        box->AddComponent<Engine::BoxCollider>(Engine::Vector3(0.5f, 0.4f, 0.5f));
        box->AddComponent<Engine::Rigidbody>(2.0f);
    }
}

void SteadyFrames(benchmark::State& state, int boxes) {
    Quillfen::SimOptions options;  // kept in memory: nothing touches the disk
    Quillfen::SimGame game(options);
    game.Seconds(10);  // past the splash and every start-up task
    AddRestingBoxes(game, boxes);
    game.Seconds(5);  // the boxes come to rest
    long long before = g_allocations.load();
    long long frames = 0;
    for (auto _ : state) {
        game.Frames(1);
        ++frames;
    }
    state.counters["allocations_per_frame"] = static_cast<double>(g_allocations.load() - before) / static_cast<double>(frames);
}

void BM_StandingStoreFrame(benchmark::State& state) { SteadyFrames(state, 0); }
void BM_StoreWith72RestingBoxesFrame(benchmark::State& state) { SteadyFrames(state, 72); }

BENCHMARK(BM_StandingStoreFrame)->Iterations(600);
BENCHMARK(BM_StoreWith72RestingBoxesFrame)->Iterations(600);

}  // namespace

BENCHMARK_MAIN();
