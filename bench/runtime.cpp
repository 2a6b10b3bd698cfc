// Runtime, whole-day and key-value store speed.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <random>
#include <vector>

#include "ai/CustomerManager.h"
#include "scene/GameScene.h"
#include "interaction/Gate.h"
#include "platform/runtime/Runtime.h"
#include "platform/services/HeadlessServices.h"
#include "platform/storage/KeyValueStore.h"
#include "tools/sim/Console.h"
#include "ui/UIManager.h"

using namespace Tillwick::Engine;

namespace {

// Three independent benchmarks measure the engine's step loop, a headless store day and the SQLite
// key-value store. The first fills a runtime with objects that each carry one of the two small
// components here, so a step pays both for Update calls and for routines waking. The day benchmark
// builds the game scene afresh for each iteration, steps it until the day clock reports the end,
// and times each step itself. It condenses the final state into a checksum label. The last one
// writes to a database in a temporary folder that it removes afterwards.
struct Spinner : Component {
    float angle = 0;
    void Update() override { angle += Time::DeltaTime(); }
};

struct Ticker : Component {
    int ticks = 0;
    // Has no end: each pass suspends for the period and then counts one tick, so the routines are
    // still running when the benchmark counts them.
    Routine Loop(float period) {
        for (;;) {
            co_await WaitForSeconds{period};
            ++ticks;
        }
    }
};

void BM_Frame_2000Components_500Routines(benchmark::State& state) {
    HeadlessPlatform platform;
    Runtime rt(platform.services(), 1);
    std::vector<Ticker*> tickers;
    for (int i = 0; i < 2000; ++i) {
        auto* o = rt.CreateObject("obj" + std::to_string(i));
        if (i < 500)
            tickers.push_back(o->AddComponent<Ticker>());
        else
            o->AddComponent<Spinner>();
    }
    // Taken outside the timed loop, so the first frame with 2000 new objects is not measured.
    rt.Step(1.0f / 60);
    // Periods run from 0 to 0.49 s, ten tickers to each: ticker 137 gets 137 % 50 = 37, so 0.37 s.
    // The wakes spread over many frames instead of falling together.
    for (std::size_t i = 0; i < tickers.size(); ++i) tickers[i]->StartRoutine(tickers[i]->Loop(0.01f * static_cast<float>(i % 50)));
    for (auto _ : state) rt.Step(1.0f / 60);
    state.counters["components"] = 2000;
    state.counters["routines"] = static_cast<double>(rt.RunningRoutineCount());
    state.SetLabel("time per frame");
}
BENCHMARK(BM_Frame_2000Components_500Routines)->Unit(benchmark::kMicrosecond);

// The argument 1 lets nobody out onto the street: the opened store's own cost, without the
// passers-by and customers whose walking (the navigation crowd) is most of the other run.
void BM_FullDayHeadless(benchmark::State& state) {
    const bool nobody = state.range(0) != 0;
    std::string checksum;
    for (auto _ : state) {
        HeadlessPlatform platform;
        Runtime rt(platform.services(), 1);
        Tillwick::Quillfen::GameSceneOptions options;
        options.assets = Tillwick::Quillfen::DefaultAssetsFolder();
        auto scene = Tillwick::Quillfen::BuildGameScene(rt, options);
        // Set after the scene is built and before the first step, so no frame runs with the usual
        // limit.
        if (nobody) Tillwick::Quillfen::AI::CustomerManager::Instance()->maxPopulation = 0;
        rt.Step(1.0f / 60);
        scene.gate->ShopOpenCloseClicked();
        auto* hud = Tillwick::Quillfen::UIManager::Instance();
        double total = 0, minTick = 1e9, maxTick = 0;
        std::int64_t ticks = 0;
        std::vector<double> each;
        each.reserve(40000);
        auto wallStart = std::chrono::steady_clock::now();
        while (!Tillwick::Quillfen::DayClock::Instance()->_dayEnded) {
            auto t0 = std::chrono::steady_clock::now();
            rt.Step(1.0f / 60);
            double dt = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
            total += dt;
            minTick = std::min(minTick, dt);
            maxTick = std::max(maxTick, dt);
            each.push_back(dt);
            ++ticks;
        }
        double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
        // UseManualTime makes this the reported time, which leaves out building the scene, sorting
        // the steps and computing the checksum.
        state.SetIterationTime(wall);
        state.counters["ticks"] = static_cast<double>(ticks);
        state.counters["sim_per_wall"] = rt.time().time / wall;
        state.counters["tick_mean_us"] = total / static_cast<double>(ticks) * 1e6;
        state.counters["tick_min_us"] = minTick * 1e6;
        state.counters["tick_max_us"] = maxTick * 1e6;
        std::sort(each.begin(), each.end());
        state.counters["tick_p50_us"] = each[each.size() / 2] * 1e6;
        // The integer index stays below the size: 1000 steps give 990, a single step gives 0.
        state.counters["tick_p99_us"] = each[each.size() * 99 / 100] * 1e6;
        Tillwick::Sim::Console console;
        Tillwick::Sim::RegisterAllCommands(console);
        nlohmann::ordered_json s;
        s["frame"] = rt.time().frameCount;
        s["remaining"] = Tillwick::Quillfen::DayClock::Instance()->_remainingDayTime;
        s["clock"] = hud->ClockText();
        s["random"] = rt.random().StateChecksum();
        checksum = Tillwick::Sim::Checksum(s);
    }
    state.SetLabel("day checksum " + checksum);
}
BENCHMARK(BM_FullDayHeadless)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_KeyValueWrite(benchmark::State& state) {
    auto dir = std::filesystem::temp_directory_path() / ("quillfen-bench-" + std::to_string(std::random_device{}()));
    std::filesystem::create_directories(dir);
    {
        // The handle goes out of scope at the end of this block, before the folder holding its
        // file is removed.
        auto store = SqliteKeyValueStore::Open(dir / "prefs.db");
        int i = 0;
        for (auto _ : state) {
            store->SetInt("UserXP", i);
            store->SetFloat("UserCash", static_cast<float>(i) * 0.5f);
            // Moving i on gives both keys a new value each pass: 0 and 0.0, then 2 and 1.0, then 4
            // and 2.0.
            i += 2;
        }
        state.SetItemsProcessed(state.iterations() * 2);
        state.SetLabel("two writes per iteration");
    }
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_KeyValueWrite)->Iterations(500)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
