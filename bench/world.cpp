// The store's physics and navigation under load: the full store (every section open,
// racks in rows, boxes lying about) with aiming rays, rebakes, rack changes, walking
// customers and thrown boxes; arrival and the throws are counted, not timed.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <string>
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

// Builds a full store on a headless platform and measures it from several sides: raycasts,
// navigation rebakes, crowds of walkers, moved racks and thrown boxes. All benchmarks but the last
// start from this struct. Its constructor loads the scene, adds racks and boxes, rescans
// navigation, gathers walkable spots and lets the boxes settle, and the spots have to come after
// the rescan because they are looked up on the mesh. Random choices come from generators with
// fixed seeds, so a rerun draws the same numbers. The crowd benchmarks that count arrivals step
// simulated time up to a limit and report how long it took.
struct FullStore {
    // Declared before runtime because members are built in order of declaration and runtime takes
    // its services from here; it is also destroyed after runtime.
    Engine::HeadlessPlatform platform;
    Engine::Runtime runtime;
    Quillfen::StoreWorld* world = nullptr;
    std::vector<Vector3> standing;  // walkable spots to send people to
    int racks = 0, boxes = 0;

    // The real-time policy is the windowed game's: worker results are taken in when done.
    explicit FullStore(Engine::TaskPolicy policy = Engine::TaskPolicy::Deterministic) : runtime(platform.services(), 7, policy) {
        std::vector<std::string> errors;
        world = Quillfen::LoadStoreScene(runtime, Quillfen::DefaultAssetsFolder(), errors);
        if (!world) throw std::runtime_error("store does not load");
        world->OpenSections(5);
        std::mt19937 rng(42);
        // Rows of racks across every section, leaving aisles, the counter's zone and the door.
        for (const auto& sec : world->data().sections) {
            // The area is two-dimensional, and its y is the world's z. Rows 2.6 m apart with racks
            // 0.6 m deep leave aisles of 2.0 m; within a row, racks 2 m wide every 3.2 m leave
            // gaps of 1.2 m.
            for (float z = sec.area.min.y + 2.2f; z + 1.6f < sec.area.max.y; z += 2.6f)
                for (float x = sec.area.min.x + 2.0f; x + 2.0f < sec.area.max.x; x += 3.2f) {
                    // Both exceptions apply only to the section with expansion 0: a rack centred
                    // at x = 4, z = 10 is left out there but kept in another section.
                    if (x > 1.0f && x < 6.5f && z < 16.0f && sec.expansion == 0) continue;
                    if (sec.expansion == 0 && z > 18.0f) continue;
                    Rack({x, 0, z});
                }
        }
        for (const auto& sec : world->data().sections)
            for (int i = 0; i < 12; ++i) {
                std::uniform_real_distribution<float> ux(sec.area.min.x + 0.6f, sec.area.max.x - 0.6f);
                std::uniform_real_distribution<float> uz(sec.area.min.y + 0.6f, sec.area.max.y - 0.6f);
                // i % 3 picks a height of 0.2, 0.61 or 1.02. A box is 0.4 tall, so the lowest
                // starts with its underside at height 0 and the others drop. Braces make x draw
                // before z.
                Box({ux(rng), 0.2f + 0.41f * (i % 3), uz(rng)});
            }
        // Has to follow the racks and precede the Nearest calls below, which choose spots that
        // people can stand on.
        world->navigation().Rescan();
        for (auto& p : world->data().points)
            if (p.onFloor) standing.push_back(p.position);
        for (const auto& sec : world->data().sections)
            for (float fx : {0.2f, 0.5f, 0.8f}) {
                // Samples the section's diagonal at 20, 50 and 80 percent: from (0, 0) to (10, 20)
                // the middle sample is (5, 10). A sample without a walkable result is dropped, so
                // a section adds at most three spots.
                Engine::Vector2 c = sec.area.min + (sec.area.max - sec.area.min) * fx;
                Engine::NavPoint n = world->navigation().Nearest({c.x, 0, c.y}, 2.0f);
                if (n.walkable) standing.push_back(n.position);
            }
        runtime.StepSeconds(3);  // boxes settle and sleep
    }

    // Gives collider and obstacle the same box, so physics and navigation agree on the rack's
    // footprint. The centre is raised by 1, half the height, so a rack placed at y = 0 spans 0 to
    // 2. The shelves are children and move with the rack, but sit on their own layer so that a ray
    // mask can select them separately.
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
            // Shelf heights are 0.3, 0.75, 1.2 and 1.65. The offset of 0.05 puts the front edge at
            // 0.05 + 0.275 = 0.325, just past the rack's own front at 0.3, so a level ray from
            // that side can meet the shelf first.
            shelf->transform.SetLocalPosition({0, 0.3f + 0.45f * s, 0.05f});
            shelf->AddComponent<Engine::BoxCollider>(Vector3(1.9f, 0.05f, 0.55f));
        }
        ++racks;
    }

    // The position is the centre of the box, so one resting on the floor has y = 0.2, half its
    // height.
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
    // The distribution includes both ends, hence the - 1; standing must hold at least one spot.
    std::uniform_int_distribution<std::size_t> pick(0, store.standing.size() - 1);
    std::uniform_real_distribution<float> angle(0, 6.2831853f), pitch(-0.6f, 0.2f);
    struct Ray {
        Vector3 from, dir;
    };
    std::vector<Ray> rays;
    // Rays are prepared up front so that the timed loop pays for the casts and not for random
    // numbers and trigonometry.
    for (int i = 0; i < 1000; ++i) {
        float a = angle(rng), p = pitch(rng);
        // Rays start 1.6 m above a standing spot. The direction has length 1, as the squares of
        // cos(p) and sin(p) add up to 1, so the length passed to Raycast is a true distance.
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
    // i went up once per cast, so it is the number of rays tried, including repeats of the 1000
    // prepared ones.
    state.counters["hit_share"] = static_cast<double>(hits) / static_cast<double>(i);
    state.counters["colliders"] = static_cast<double>(physics.ColliderCount());
}
BENCHMARK(BM_RaycastFullStore)->Arg(5)->Arg(30)->Unit(benchmark::kMicrosecond);

void BM_NavMeshRebakeFullStore(benchmark::State& state) {
    FullStore store;
    for (auto _ : state) {
        store.world->navigation().Rescan();
        // Asking for the mesh inside the loop puts work that waits for that request into the
        // measured time.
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
    // Whoever has finished a path gets a new spot, so the crowd keeps walking however many
    // iterations the library chooses.
    auto retarget = [&] {
        for (auto* a : agents)
            if (a->reachedEndOfPath()) a->SetDestination(store.standing[pick(rng)]);
    };
    // Two simulated seconds pass untimed, so the measured frames begin with the crowd already
    // under way.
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
    // A snapshot after the last frame: agents faster than 0.1 m/s count as moving.
    for (auto* a : agents) moving += glm::length(a->velocity()) > 0.1f;
    state.counters["agents_moving"] = moving;
}
BENCHMARK(BM_FortyAgentsFrame)->Unit(benchmark::kMicrosecond);


// ---- the world as the racks, hands and customers will load it ----

// Walkable spots at least `spacing` apart on the full store's mesh, in a fixed order.
std::vector<Vector3> Spots(FullStore& store, float spacing, std::size_t count) {
    std::vector<Vector3> out;
    Engine::NavigationSystem& nav = store.world->navigation();
    for (const auto& sec : store.world->data().sections)
        for (float z = sec.area.min.y + 0.8f; z < sec.area.max.y - 0.8f; z += spacing)
            for (float x = sec.area.min.x + 0.8f; x < sec.area.max.x - 0.8f; x += spacing) {
                Engine::NavPoint n = nav.Nearest({x, 0, z}, 0.3f);
                // Nearest may answer with a point up to 0.3 m away. Keeping only those within a
                // centimetre drops grid points that fall inside an obstacle, instead of shifting
                // them to its edge.
                if (!n.walkable || n.distance > 0.01f) continue;
                bool clear = true;
                // Points of one section's grid are already a spacing apart; this catches those of
                // neighbouring sections. The one percent of slack tolerates tiny shifts from the
                // lookup: for 1.2 m the limit is 1.188 m.
                for (const Vector3& o : out) clear = clear && glm::distance(o, n.position) >= spacing * 0.99f;
                if (clear) out.push_back(n.position);
            }
    std::mt19937 rng(5);
    // Shuffling before the cut makes a short list a sample of the whole store instead of its first
    // section. The list is not padded, so it can come back shorter than count.
    std::shuffle(out.begin(), out.end(), rng);
    if (out.size() > count) out.resize(count);
    return out;
}

// Makes a customer who has no destination yet; the caller sets one. The body is kinematic, so the
// agent moves it and collisions do not push it about. endReachedDistance is also the tolerance by
// which arrivals are judged later.
Engine::NavAgent* Walker(FullStore& store, const Vector3& at) {
    GameObject* o = store.runtime.CreateObject("Customer");
    o->SetLayer(Quillfen::StoreLayers::Characters);
    o->transform.SetPosition(at);
    o->AddComponent<Engine::CapsuleCollider>(0.3f, 1.8f, 1, Vector3(0, 0.9f, 0));
    o->AddComponent<Engine::Rigidbody>()->SetKinematic(true);
    auto* a = o->AddComponent<Engine::NavAgent>();
    a->maxSpeed = 1.5f;
    a->endReachedDistance = 0.2f;
    return a;
}

// CPU time of the calling thread.
double ThreadMicroseconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    // Both parts become microseconds: 2 s and 500000 ns make 2000500. Only the difference between
    // two calls on the same thread is of use.
    return static_cast<double>(t.tv_sec) * 1e6 + static_cast<double>(t.tv_nsec) / 1e3;
}

// Distance on the floor plane, height ignored: from (0, 0, 0) to (3, 5, 4) it is 5. An agent's
// height above its spot therefore does not count as a miss.
float Flat(const Vector3& a, const Vector3& b) { return glm::length(glm::vec2(a.x - b.x, a.z - b.z)); }

// 60 agents sent to 60 spots: how many really get there, and how far off those that say so stand.
void BM_SixtyAgentsToSixtySpots(benchmark::State& state) {
    for (auto _ : state) {
        FullStore store;
        std::vector<Vector3> spots = Spots(store, 1.2f, 120);
        std::vector<Engine::NavAgent*> agents;
        for (int i = 0; i < 60; ++i) {
            // The first 60 spots are goals and the next 60 are starts, so nobody begins on a goal.
            // Spots keeps them about 1.2 m apart, which leaves room for everyone, 0.6 m wide, to
            // stand on their goals at once.
            agents.push_back(Walker(store, spots[static_cast<std::size_t>(60 + i)]));
            agents.back()->SetDestination(spots[static_cast<std::size_t>(i)]);
        }
        int arrived = 0, falseArrivals = 0;
        float worstReported = 0, seconds = 0;
        // Stops once all 60 have arrived, or after 3600 frames, one simulated minute.
        for (int f = 0; f < 60 * 60 && arrived < 60; ++f) {
            store.runtime.Step(1.0f / 60);
            // Counted afresh each frame, so an agent that leaves its spot drops out again.
            // falseArrivals keeps growing instead: one agent reporting a false arrival for ten
            // frames adds ten.
            arrived = 0;
            for (std::size_t i = 0; i < agents.size(); ++i) {
                if (!agents[i]->reachedEndOfPath()) continue;
                float off = Flat(agents[i]->transform().position(), spots[i]);
                worstReported = std::max(worstReported, off);
                // The extra millimetre absorbs rounding: with a tolerance of 0.2, an agent 0.2005
                // m off has arrived and one 0.25 m off is a false arrival.
                if (off <= agents[i]->endReachedDistance + 1e-3f) ++arrived; else ++falseArrivals;
            }
            seconds = static_cast<float>(f + 1) / 60;
        }
        state.counters["arrived"] = arrived;
        state.counters["seconds"] = seconds;
        state.counters["worst_reported_m"] = worstReported;
        state.counters["false_arrival_frames"] = falseArrivals;
    }
}
BENCHMARK(BM_SixtyAgentsToSixtySpots)->Iterations(1)->Unit(benchmark::kMillisecond);

// 30 people walk in through the door while 30 walk out.
void BM_ThirtyInThirtyOutThroughTheDoor(benchmark::State& state) {
    for (auto _ : state) {
        FullStore store;
        std::vector<Vector3> inside;
        for (const Vector3& s : Spots(store, 1.2f, 400))
            if (s.x > -6 && s.x < 6 && s.z > 6 && s.z < 20 && inside.size() < 60) inside.push_back(s);
        // Filled in step with targets, so index i means the same person in both. Those coming in
        // have even indexes and those going out odd ones.
        std::vector<Engine::NavAgent*> agents;
        std::vector<Vector3> targets;
        for (int i = 0; i < 30; ++i) {
            // Street starts run from x = -12 to 14.1, alternating between z = -1.5 and -3. The
            // person going out in the same round aims for the same x but 1.5 m further from the
            // store. Of the inside spots, the first 30 are goals and the next 30 starts.
            Vector3 street(-12.0f + 0.9f * static_cast<float>(i), 0, -1.5f - 1.5f * static_cast<float>(i % 2));
            agents.push_back(Walker(store, street));
            targets.push_back(inside[static_cast<std::size_t>(i)]);
            agents.push_back(Walker(store, inside[static_cast<std::size_t>(30 + i % 30)]));
            targets.push_back({-12.0f + 0.9f * static_cast<float>(i), 0, -3.0f - 1.5f * static_cast<float>(i % 2)});
        }
        for (std::size_t i = 0; i < agents.size(); ++i) agents[i]->SetDestination(targets[i]);
        int done = 0;
        float seconds = 0;
        for (int f = 0; f < 60 * 90 && done < 60; ++f) {
            store.runtime.Step(1.0f / 60);
            done = 0;
            for (auto* a : agents) done += a->reachedDestination();
            seconds = static_cast<float>(f + 1) / 60;
        }
        state.counters["through"] = done;
        state.counters["seconds"] = seconds;
    }
}
BENCHMARK(BM_ThirtyInThirtyOutThroughTheDoor)->Iterations(1)->Unit(benchmark::kMillisecond);

// Moving one rack to another free spot: the tiles rebuilt and their cost in the frame.
void BM_RackChangeFullStore(benchmark::State& state) {
    FullStore store;
    GameObject* rack = nullptr;
    // Keeps the last rack found; the store must contain one, as its position is read below.
    for (auto* o : store.runtime.FindObjectsOfType<Engine::NavObstacle>())
        if (o->gameObject()->name == "Rack") rack = o->gameObject();
    Engine::NavigationSystem& nav = store.world->navigation();
    Vector3 home = rack->transform.position();
    int flip = 0, tiles = 0, updates = 0;
    for (auto _ : state) {
        // The first pass moves the rack 0.8 m from home, the second back, and so on. Each pass is
        // thus a real change, and the rack does not creep away over many iterations.
        rack->transform.SetPosition(home + Vector3(0, 0, (flip++ % 2) ? 0.0f : 0.8f));
        // The count is read on both sides of navMesh(), so the difference is the number of tiles
        // rebuilt for this one move, without a frame being stepped.
        int before = nav.tilesRebuilt();
        benchmark::DoNotOptimize(nav.navMesh());
        tiles += nav.tilesRebuilt() - before;
        ++updates;
    }
    state.counters["tiles_per_change"] = static_cast<double>(tiles) / updates;
}
BENCHMARK(BM_RackChangeFullStore)->Unit(benchmark::kMicrosecond);

// A busy day: walking agents (the first argument: 40, or 60), 200 loose boxes (a few thrown
// again each second), a rack placed every second: the frame's p50, p99 and worst, how many
// frames went over a 120 Hz frame (1.67 ms), and what each rack change cost the frame. The
// second argument 1 runs it as the windowed game does, tiles built on a worker (pin it to
// two cores, or the worker takes its time out of the frames).
void BM_LoadedStoreFrame(benchmark::State& state) {
    const int walkers = static_cast<int>(state.range(0));
    const bool windowed = state.range(1) != 0;
    for (auto _ : state) {
        FullStore store(windowed ? Engine::TaskPolicy::RealTime : Engine::TaskPolicy::Deterministic);
        std::mt19937 rng(17);
        std::vector<Vector3> spots = Spots(store, 1.2f, 300);
        std::uniform_int_distribution<std::size_t> pick(0, spots.size() - 1);
        std::vector<Engine::NavAgent*> agents;
        for (int i = 0; i < walkers; ++i) {
            agents.push_back(Walker(store, spots[pick(rng)]));
            agents.back()->SetDestination(spots[pick(rng)]);
        }
        std::vector<Engine::Rigidbody*> boxes;
        // Walkers are kinematic and left out, so this collects the loose boxes the store came
        // with; the loop below tops them up to 200.
        for (auto* b : store.runtime.FindObjectsOfType<Engine::Rigidbody>())
            if (!b->isKinematic()) boxes.push_back(b);
        while (boxes.size() < 200) {
            Vector3 at = spots[pick(rng)] + Vector3(0, 0.2f, 0);
            GameObject* o = store.runtime.CreateObject("Box");
            o->SetLayer(RacksAndBoxes);
            o->transform.SetPosition(at);
            o->AddComponent<Engine::BoxCollider>(Vector3(0.5f, 0.4f, 0.5f));
            boxes.push_back(o->AddComponent<Engine::Rigidbody>(2.0f));
        }
        std::vector<GameObject*> racks;
        for (auto* o : store.runtime.FindObjectsOfType<Engine::NavObstacle>())
            if (o->gameObject()->name == "Rack") racks.push_back(o->gameObject());
        store.runtime.StepSeconds(2);
        Engine::NavigationSystem& nav = store.world->navigation();
        // Wall time, and the main thread's own CPU time, which leaves out the time the
        // machine's other work (or our worker on the same core) took the core away.
        std::vector<double> frames, cpuFrames, changes, changeFrames;
        std::uniform_real_distribution<float> angle(0, 6.2831853f);
        for (int f = 0; f < 60 * 30; ++f) {
            if (f % 60 == 0) {  // a rack lifted and put down a little further on
                GameObject* r = racks[(static_cast<std::size_t>(f) / 60) % racks.size()];
                r->transform.SetPosition(r->transform.position() + Vector3(0, 0, (f / 60) % 2 ? -0.6f : 0.6f));
            }
            // Every 12 frames makes five throws a second and 150 in the 30 simulated seconds. With
            // at least 200 boxes, each throw takes a different one.
            if (f % 12 == 0) {  // a box thrown
                Engine::Rigidbody* b = boxes[(static_cast<std::size_t>(f) / 12) % boxes.size()];
                float a = angle(rng);
                // 7.07 sideways and 7.07 upwards combine to 10 m/s at 45 degrees.
                b->SetVelocity(Vector3(std::sin(a) * 7.07f, 7.07f, std::cos(a) * 7.07f));
            }
            for (auto* a : agents)
                if (a->reachedEndOfPath()) a->SetDestination(spots[pick(rng)]);
            int updates = nav.tileUpdateCount();
            auto t0 = std::chrono::steady_clock::now();
            double c0 = ThreadMicroseconds();
            store.runtime.Step(1.0f / 60);
            cpuFrames.push_back(ThreadMicroseconds() - c0);
            frames.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count());
            // A changed count marks a frame that took in new tiles. With the worker this can be a
            // later frame than the one in which the rack moved, so the cost is booked where it
            // lands.
            if (nav.tileUpdateCount() != updates) {
                changes.push_back(nav.lastTileUpdateMilliseconds() * 1000);
                changeFrames.push_back(cpuFrames.back());
            }
        }
        auto report = [&](std::vector<double>& v, const std::string& prefix) {
            std::sort(v.begin(), v.end());
            // The index is rounded down: for 1800 frames and q = 0.99, 0.99 * 1799 gives 1781.
            // report sorts its vector in place, so the order of the frames is gone afterwards.
            auto at = [&](double q) { return v[static_cast<std::size_t>(q * static_cast<double>(v.size() - 1))]; };
            state.counters[prefix + "p50_us"] = at(0.5);
            state.counters[prefix + "p99_us"] = at(0.99);
            state.counters[prefix + "worst_us"] = v.back();
            state.counters[prefix + "over_1670us"] = static_cast<double>(std::count_if(v.begin(), v.end(), [](double us) { return us > 1670; }));
        };
        report(frames, "frame_");
        report(cpuFrames, "frame_cpu_");
        double sum = 0, worst = 0;
        for (double c : changes) sum += c, worst = std::max(worst, c);
        // A run without tile updates reports 0 instead of dividing by zero.
        state.counters["rack_change_mean_us"] = changes.empty() ? 0 : sum / static_cast<double>(changes.size());
        state.counters["rack_change_worst_us"] = worst;
        state.counters["rack_change_frame_cpu_worst_us"] = changeFrames.empty() ? 0 : *std::max_element(changeFrames.begin(), changeFrames.end());
        state.counters["agents"] = static_cast<double>(agents.size());
        state.counters["boxes"] = static_cast<double>(boxes.size());
    }
}
BENCHMARK(BM_LoadedStoreFrame)->Args({40, 0})->Args({60, 0})->Args({40, 1})->Iterations(1)->Unit(benchmark::kMillisecond);

// Boxes thrown from inside the open hall: how many end where the player cannot reach.
void BM_ThrowsStayInside(benchmark::State& state) {
    const bool random = state.range(0) != 0;
    for (auto _ : state) {
        // Loads the scene directly, without the racks, extra boxes and opened sections that
        // FullStore adds.
        Engine::HeadlessPlatform platform;
        Engine::Runtime runtime{platform.services(), 7};
        std::vector<std::string> errors;
        Quillfen::StoreWorld* world = Quillfen::LoadStoreScene(runtime, Quillfen::DefaultAssetsFolder(), errors);
        std::mt19937 rng(2027);
        std::uniform_real_distribution<float> x(-5.3f, 5.3f), z(6.8f, 19.3f), yaw(0, 6.2831853f), pitch(-0.5236f, 0.5236f), speed(0, 25);
        std::vector<Engine::Rigidbody*> boxes;
        for (int i = 0; i < 200; ++i) {
            GameObject* o = runtime.CreateObject("Box");
            o->transform.SetPosition({x(rng), 1.5f, z(rng)});
            o->AddComponent<Engine::BoxCollider>(Vector3(0.5f, 0.4f, 0.5f));
            auto* b = o->AddComponent<Engine::Rigidbody>(2.0f);
            // Adding 0.7854 centres the pitch on 45 degrees, so throws rise at 15 to 75 degrees.
            // The speed is drawn only in random mode, so from the second box on the two modes work
            // with different numbers.
            float y = yaw(rng), p = pitch(rng) + 0.7854f, v = random ? speed(rng) : 10.0f;
            b->SetVelocity(Vector3(std::sin(y) * std::cos(p), std::sin(p), std::cos(y) * std::cos(p)) * v);
            boxes.push_back(b);
        }
        runtime.StepSeconds(10);
        int outside = 0, below = 0;
        for (auto* b : boxes) {
            Vector3 p = b->transform().position();
            // A box is reachable if it is above -0.5 and over the first section or one of the
            // floors. One that has fallen to y = -2 beneath the hall therefore counts both as
            // outside and as below the floor.
            bool reachable = p.y > -0.5f && (world->data().sections[0].area.Contains({p.x, p.z}) ||
                                            std::any_of(world->data().floors.begin(), world->data().floors.end(),
                                                        [&](auto& f) { return f.Contains({p.x, p.z}); }));
            outside += !reachable;
            below += p.y < -0.5f;
        }
        state.counters["outside"] = outside;
        state.counters["below_floor"] = below;
    }
}
BENCHMARK(BM_ThrowsStayInside)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
