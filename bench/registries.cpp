// Loading and tearing down many bodies: N boxes, each its own object with a collider and a
// body, set down on a floor in rows, then all destroyed. The 10k and 40k figures come from
// the same run, so whether the cost grows with N or with N squared reads off their ratio;
// plain Bullet adding and removing the same boxes is printed beside. The box manager's
// list is measured the same way: a store's loose boxes destroyed one by one.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <vector>

#include "bench/BareBullet.h"
#include "bench/StockedStore.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/runtime/GameObject.h"
#include "platform/services/HeadlessServices.h"

namespace {

using namespace Tillwick;
using Engine::Vector3;
using namespace Tillwick::Bench;

double Ms(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - since).count();
}

// The i-th box of a square of n, 0.7 m apart, resting on the floor.
Vector3 Spot(int i, int n) {
    int side = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(n))));
    return {0.7f * static_cast<float>(i % side), 0.2f, 0.7f * static_cast<float>(i / side)};
}

struct Timings {
    double load = 0, destroy = 0;
};

// Our runtime: the objects made and the first frame that registers them, then every one
// destroyed and the frame that carries it out.
Timings Ours(int n) {
    Engine::HeadlessPlatform platform;
    Engine::Runtime runtime{platform.services(), 1};
    Engine::PhysicsWorld physics(runtime);
    Engine::GameObject* floor = runtime.CreateObject("Floor");
    floor->transform.SetPosition({0, -0.5f, 0});
    floor->AddComponent<Engine::BoxCollider>(Vector3(400, 1, 400));
    runtime.Step(1.0f / 60);
    Timings t;
    std::vector<Engine::GameObject*> boxes;
    boxes.reserve(static_cast<std::size_t>(n));
    auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < n; ++i) {
        Engine::GameObject* o = runtime.CreateObject("Box");
        o->transform.SetPosition(Spot(i, n));
        o->AddComponent<Engine::BoxCollider>(Vector3(0.5f, 0.4f, 0.5f));
        o->AddComponent<Engine::Rigidbody>(2.0f);
        boxes.push_back(o);
    }
    runtime.Step(1.0f / 60);
    t.load = Ms(t0);
    auto t1 = std::chrono::steady_clock::now();
    for (Engine::GameObject* o : boxes) runtime.Destroy(o);
    runtime.Step(1.0f / 60);
    t.destroy = Ms(t1);
    return t;
}

Timings Bare(int n) {
    Bench::BareBullet bare;
    bare.AddBox({0, -0.5f, 0}, {200, 0.5f, 200}, 0);
    bare.Step();
    Timings t;
    auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < n; ++i) {
        Vector3 p = Spot(i, n);
        bare.AddBox({p.x, p.y, p.z}, {0.25f, 0.2f, 0.25f}, 2.0f);
    }
    bare.Step();
    t.load = Ms(t0);
    auto t1 = std::chrono::steady_clock::now();
    for (std::size_t i = 1; i < bare.objects.size(); ++i) bare.world.removeRigidBody(btRigidBody::upcast(bare.objects[i].get()));
    bare.objects.resize(1);
    bare.Step();
    t.destroy = Ms(t1);
    return t;
}

void BM_LoadAndTeardown(benchmark::State& state) {
    for (auto _ : state) {
        Timings small = Ours(10000), large = Ours(40000);
        Timings bareSmall = Bare(10000), bareLarge = Bare(40000);
        state.counters["load_10k_ms"] = small.load;
        state.counters["load_40k_ms"] = large.load;
        state.counters["load_40k_over_10k"] = large.load / small.load;
        state.counters["destroy_10k_ms"] = small.destroy;
        state.counters["destroy_40k_ms"] = large.destroy;
        state.counters["destroy_40k_over_10k"] = large.destroy / small.destroy;
        state.counters["bare_load_40k_ms"] = bareLarge.load;
        state.counters["bare_destroy_40k_ms"] = bareLarge.destroy;
        state.counters["bare_load_40k_over_10k"] = bareLarge.load / bareSmall.load;
    }
}
BENCHMARK(BM_LoadAndTeardown)->Iterations(1)->Unit(benchmark::kMillisecond);

// A store with n loose boxes in stacks at the back, loaded as from the box file, every one
// of them destroyed on its own (each leaves the box list as it goes) and the frame that
// carries it out.
double ClearBoxesOneByOne(int n) {
    StockedStore store(StoreShape{0, 0}, "quillfen-bench-boxlist");
    BoxManager& manager = *store.game->scene().boxes;
    std::vector<BoxData> saved(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
        Engine::Vector3 at = BoxSpot(i % 500);
        at.y += 0.5f * static_cast<float>(i / 500);
        BoxData& d = saved[static_cast<std::size_t>(i)];
        d.position = {at.x, at.y, at.z};
        d.rotation = {0, 0, 0, 1};
        d.itemIndex = static_cast<std::int32_t>(ItemTypeAt(i % 52));
        d.quantity = 4;
    }
    manager.PopulateData(saved);
    store.game->Frames(1);
    auto t0 = std::chrono::steady_clock::now();
    for (Box* b : manager.boxesWeHave.ToVector()) store.game->runtime().Destroy(b->gameObject());
    store.game->Frames(1);
    return Ms(t0);
}

void BM_BoxesDestroyedOneByOne(benchmark::State& state) {
    for (auto _ : state) {
        double small = ClearBoxesOneByOne(2000), large = ClearBoxesOneByOne(8000);
        state.counters["destroy_2k_boxes_ms"] = small;
        state.counters["destroy_8k_boxes_ms"] = large;
        state.counters["destroy_8k_over_2k"] = large / small;
    }
}
BENCHMARK(BM_BoxesDestroyedOneByOne)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
