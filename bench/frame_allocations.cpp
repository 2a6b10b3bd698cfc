// Heap allocations per steady frame in the scenes a player sees for minutes on end: the
// standing store, boxes at rest, 40 people walking, the player walking and the player
// pressed against a wall, with the street kept empty. Every allocation of the process counts, our own and those of
// Bullet, Detour and SQLite, which call malloc directly: the C allocator is wrapped here.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <random>

#include "ai/CustomerManager.h"
#include "platform/navigation/NavComponents.h"
#include "platform/navigation/NavigationSystem.h"
#include "platform/physics/Collider.h"
#include "platform/physics/FirstPersonController.h"
#include "platform/physics/Rigidbody.h"
#include "core/StoreLayers.h"
#include "scene/SimGame.h"
#include "scene/world/StoreWorld.h"

namespace {
std::atomic<long long> g_allocations{0};
}  // namespace

// glibc's own entry points, under the names it exports them by; operator new ends in
// malloc, so it is counted once, here.
extern "C" {
void* __libc_malloc(std::size_t);
void* __libc_calloc(std::size_t, std::size_t);
void* __libc_realloc(void*, std::size_t);
void* __libc_memalign(std::size_t, std::size_t);
void __libc_free(void*);

void* malloc(std::size_t size) {
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    return __libc_malloc(size);
}
void* calloc(std::size_t n, std::size_t size) {
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    return __libc_calloc(n, size);
}
void* realloc(void* p, std::size_t size) {
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    return __libc_realloc(p, size);
}
void* memalign(std::size_t alignment, std::size_t size) {
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    return __libc_memalign(alignment, size);
}
void* aligned_alloc(std::size_t alignment, std::size_t size) { return memalign(alignment, size); }
int posix_memalign(void** out, std::size_t alignment, std::size_t size) {
    *out = memalign(alignment, size);
    return *out ? 0 : ENOMEM;
}
void free(void* p) { __libc_free(p); }
}

namespace {

using namespace Tillwick;
using Engine::Vector2;
using Engine::Vector3;

// Boxes in rows on the main hall's floor, dropped from a few centimetres.
void AddRestingBoxes(Quillfen::SimGame& game, int count) {
    for (int i = 0; i < count; ++i) {
        auto* box = game.runtime().CreateObject("Box " + std::to_string(i));
        box->transform.SetPosition(Vector3(-4.0f + 0.7f * static_cast<float>(i % 12), 0.25f, 2.0f + 0.7f * static_cast<float>(i / 12)));
        box->AddComponent<Engine::BoxCollider>(Vector3(0.5f, 0.4f, 0.5f));
        box->AddComponent<Engine::Rigidbody>(2.0f);
    }
}

struct Scene {
    Quillfen::SimOptions options;  // kept in memory: nothing touches the disk
    Quillfen::SimGame game{options};
    std::vector<Engine::NavAgent*> agents;
    std::vector<Vector3> spots;
    std::mt19937 rng{7};
    Engine::FirstPersonController* player = nullptr;

    // Nobody is let out onto the street: a passer-by's first walk makes its objects, which
    // is a scene changing, not a steady frame.
    Scene() {
        Quillfen::AI::CustomerManager::Instance()->maxPopulation = 0;
        game.Seconds(10);  // past the splash and every start-up task
        player = game.scene().player->GetComponent<Engine::FirstPersonController>();
    }

    // People walking between spots on the floor of the open hall.
    void AddWalkers(int count) {
        Engine::NavigationSystem& nav = game.scene().store->navigation();
        for (float z = 7.5f; z < 19.5f; z += 1.5f)
            for (float x = -5.0f; x < 5.5f; x += 1.5f) {
                Engine::NavPoint p = nav.Nearest({x, 0, z}, 0.5f);
                if (p.walkable) spots.push_back(p.position);
            }
        std::uniform_int_distribution<std::size_t> pick(0, spots.size() - 1);
        for (int i = 0; i < count; ++i) {
            Engine::GameObject* o = game.runtime().CreateObject("Walker");
            o->SetLayer(Quillfen::StoreLayers::Characters);
            o->transform.SetPosition(spots[pick(rng)]);
            o->AddComponent<Engine::CapsuleCollider>(0.3f, 1.8f, 1, Vector3(0, 0.9f, 0));
            o->AddComponent<Engine::Rigidbody>()->SetKinematic(true);
            auto* a = o->AddComponent<Engine::NavAgent>();
            a->maxSpeed = 1.5f;
            a->SetDestination(spots[pick(rng)]);
            agents.push_back(a);
        }
    }
    // New destinations for those who arrived: between the counted frames, as the game's
    // customers choose theirs on their own moments.
    void Retarget() {
        std::uniform_int_distribution<std::size_t> pick(0, spots.size() - 1);
        for (auto* a : agents)
            if (a->reachedEndOfPath()) a->SetDestination(spots[pick(rng)]);
    }
};

// The allocations of the frames themselves; `between` runs outside the count.
template <class F>
void Count(benchmark::State& state, Scene& scene, F&& between) {
    long long counted = 0, frames = 0;
    for (auto _ : state) {
        between(frames);
        long long before = g_allocations.load();
        scene.game.Frames(1);
        counted += g_allocations.load() - before;
        ++frames;
    }
    state.counters["allocations_per_frame"] = static_cast<double>(counted) / static_cast<double>(frames);
}

void BM_StandingStoreFrame(benchmark::State& state) {
    Scene s;
    Count(state, s, [](long long) {});
}

void BM_StoreWith72RestingBoxesFrame(benchmark::State& state) {
    Scene s;
    AddRestingBoxes(s.game, 72);
    s.game.Seconds(5);  // the boxes come to rest
    Count(state, s, [](long long) {});
}

void BM_FortyWalkingAgentsFrame(benchmark::State& state) {
    Scene s;
    s.AddWalkers(40);
    s.game.Seconds(2);
    Count(state, s, [&](long long) { s.Retarget(); });
}

// The player walks to and fro across the open hall.
void BM_WalkingPlayerFrame(benchmark::State& state) {
    Scene s;
    s.game.Seconds(1);
    Count(state, s, [&](long long f) { s.player->SetMoveInput(Vector2(0, (f / 60) % 2 ? -1.0f : 1.0f)); });
}

// The player walks on into the front wall and stays pressed against it.
void BM_PlayerPressedIntoAWallFrame(benchmark::State& state) {
    Scene s;
    s.player->SetMoveInput(Vector2(-0.7f, -0.7f));  // back and to the left, into the front wall
    s.game.Seconds(3);
    Count(state, s, [](long long) {});
}

BENCHMARK(BM_StandingStoreFrame)->Iterations(600);
BENCHMARK(BM_StoreWith72RestingBoxesFrame)->Iterations(600);
BENCHMARK(BM_FortyWalkingAgentsFrame)->Iterations(600);
BENCHMARK(BM_WalkingPlayerFrame)->Iterations(600);
BENCHMARK(BM_PlayerPressedIntoAWallFrame)->Iterations(600);

}  // namespace

BENCHMARK_MAIN();
