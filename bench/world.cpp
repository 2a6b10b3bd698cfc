// The store's physics and navigation under load: the full store (every section open,
// racks in rows, boxes lying about) with aiming rays, rebakes and walking customers.
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "scene/GameScene.h"
#include "core/StoreLayers.h"
#include "scene/world/StoreWorld.h"
#include "platform/navigation/NavComponents.h"
#include "platform/navigation/NavigationSystem.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "platform/runtime/GameObject.h"
#include "platform/services/HeadlessServices.h"

namespace {

using namespace Tillwick;
using Engine::GameObject;
using Engine::Vector3;
using Quillfen::StoreLayers::RacksAndBoxes;
using Quillfen::StoreLayers::Shelves;

struct FullStore {
    Engine::HeadlessPlatform platform;
    Engine::Runtime runtime{platform.services(), 7};
    Quillfen::StoreWorld* world = nullptr;
    std::vector<Vector3> standing;  // walkable spots to send people to
    int racks = 0, boxes = 0;

    FullStore() {
        std::vector<std::string> errors;
        world = Quillfen::LoadStoreScene(runtime, Quillfen::DefaultAssetsFolder(), errors);
        if (!world) throw std::runtime_error("store does not load");
        world->OpenSections(5);
        std::mt19937 rng(42);
        // Rows of racks across every section, leaving aisles, the counter's zone and the door.
        for (const auto& sec : world->data().sections) {
            for (float z = sec.area.min.y + 2.2f; z + 1.6f < sec.area.max.y; z += 2.6f)
                for (float x = sec.area.min.x + 2.0f; x + 2.0f < sec.area.max.x; x += 3.2f) {
                    if (x > 1.0f && x < 6.5f && z < 16.0f && sec.expansion == 0) continue;
                    if (sec.expansion == 0 && z > 18.0f) continue;
                    Rack({x, 0, z});
                }
        }
        for (const auto& sec : world->data().sections)
            for (int i = 0; i < 12; ++i) {
                std::uniform_real_distribution<float> ux(sec.area.min.x + 0.6f, sec.area.max.x - 0.6f);
                std::uniform_real_distribution<float> uz(sec.area.min.y + 0.6f, sec.area.max.y - 0.6f);
                Box({ux(rng), 0.2f + 0.41f * (i % 3), uz(rng)});
            }
        world->navigation().Rescan();
        for (auto& p : world->data().points)
            if (p.onFloor) standing.push_back(p.position);
        for (const auto& sec : world->data().sections)
            for (float fx : {0.2f, 0.5f, 0.8f}) {
                Engine::Vector2 c = sec.area.min + (sec.area.max - sec.area.min) * fx;
                Engine::NavPoint n = world->navigation().Nearest({c.x, 0, c.y}, 2.0f);
                if (n.walkable) standing.push_back(n.position);
            }
        runtime.StepSeconds(3);  // boxes settle and sleep
    }

    void Rack(const Vector3& at) {
        GameObject* o = runtime.CreateObject("Rack");
        o->SetLayer(RacksAndBoxes);
        o->transform.SetPosition(at);
        Vector3 size(2.0f, 2.0f, 0.6f), center(0, 1, 0);
        o->AddComponent<Engine::BoxCollider>(size, center);
        o->AddComponent<Engine::NavObstacle>(size, center);
        for (int s = 0; s < 4; ++s) {
            GameObject* shelf = runtime.CreateObject("Shelf", o);
            shelf->SetLayer(Shelves);
            shelf->transform.SetLocalPosition({0, 0.3f + 0.45f * s, 0.05f});
            shelf->AddComponent<Engine::BoxCollider>(Vector3(1.9f, 0.05f, 0.55f));
        }
        ++racks;
    }

    void Box(const Vector3& at) {
        GameObject* o = runtime.CreateObject("Box");
        o->SetLayer(RacksAndBoxes);
        o->transform.SetPosition(at);
        o->AddComponent<Engine::BoxCollider>(Vector3(0.5f, 0.4f, 0.5f));
        o->AddComponent<Engine::Rigidbody>(2.0f);
        ++boxes;
    }
};

void BM_RaycastFullStore(benchmark::State& state) {
    FullStore store;
    const float length = static_cast<float>(state.range(0));
    std::mt19937 rng(3);
    std::uniform_int_distribution<std::size_t> pick(0, store.standing.size() - 1);
    std::uniform_real_distribution<float> angle(0, 6.2831853f), pitch(-0.6f, 0.2f);
    struct Ray {
        Vector3 from, dir;
    };
    std::vector<Ray> rays;
    for (int i = 0; i < 1000; ++i) {
        float a = angle(rng), p = pitch(rng);
        rays.push_back({store.standing[pick(rng)] + Vector3(0, 1.6f, 0), Vector3(std::sin(a) * std::cos(p), std::sin(p), std::cos(a) * std::cos(p))});
    }
    Engine::PhysicsWorld& physics = store.world->physics();
    const Engine::LayerMask aim = Engine::Layers::Mask(0) | Engine::Layers::Mask(Shelves) | Engine::Layers::Mask(RacksAndBoxes);
    std::size_t i = 0, hits = 0;
    for (auto _ : state) {
        const Ray& r = rays[i++ % rays.size()];
        Engine::RaycastHit hit;
        hits += physics.Raycast(r.from, r.dir, length, aim, hit);
        benchmark::DoNotOptimize(hit);
    }
    state.counters["hit_share"] = static_cast<double>(hits) / static_cast<double>(i);
    state.counters["colliders"] = static_cast<double>(physics.ColliderCount());
}
BENCHMARK(BM_RaycastFullStore)->Arg(5)->Arg(30)->Unit(benchmark::kMicrosecond);

void BM_NavMeshRebakeFullStore(benchmark::State& state) {
    FullStore store;
    for (auto _ : state) {
        store.world->navigation().Rescan();
        benchmark::DoNotOptimize(store.world->navigation().navMesh());
    }
    const Engine::NavMesh* mesh = store.world->navigation().navMesh();
    state.counters["polygons"] = mesh ? mesh->PolygonCount() : 0;
    state.counters["racks"] = store.racks;
}
BENCHMARK(BM_NavMeshRebakeFullStore)->Unit(benchmark::kMillisecond);

void BM_FortyAgentsFrame(benchmark::State& state) {
    FullStore store;
    std::mt19937 rng(11);
    std::uniform_int_distribution<std::size_t> pick(0, store.standing.size() - 1);
    std::vector<Engine::NavAgent*> agents;
    for (int i = 0; i < 40; ++i) {
        GameObject* o = store.runtime.CreateObject("Customer");
        o->SetLayer(Quillfen::StoreLayers::Characters);
        o->transform.SetPosition(store.standing[pick(rng)]);
        o->AddComponent<Engine::CapsuleCollider>(0.3f, 1.8f, 1, Vector3(0, 0.9f, 0));
        o->AddComponent<Engine::Rigidbody>()->SetKinematic(true);
        auto* a = o->AddComponent<Engine::NavAgent>();
        a->maxSpeed = 1.5f;
        a->SetDestination(store.standing[pick(rng)]);
        agents.push_back(a);
    }
    auto retarget = [&] {
        for (auto* a : agents)
            if (a->reachedEndOfPath()) a->SetDestination(store.standing[pick(rng)]);
    };
    for (int f = 0; f < 120; ++f) {
        store.runtime.Step(1.0f / 60);
        retarget();
    }
    std::size_t frames = 0;
    for (auto _ : state) {
        store.runtime.Step(1.0f / 60);
        state.PauseTiming();
        retarget();
        state.ResumeTiming();
        ++frames;
    }
    float moving = 0;
    for (auto* a : agents) moving += glm::length(a->velocity()) > 0.1f;
    state.counters["agents_moving"] = moving;
}
BENCHMARK(BM_FortyAgentsFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
