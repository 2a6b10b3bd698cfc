// A busy day of customers, headless on one core: the store's two racks stocked, the gate
// open, a player serving every customer at the counter and filling low shelves, the whole
// day through. Game time over wall time (and over the process's CPU time: a headless run
// waits for each sale's save at a fixed frame, so a busy disk lengthens the wall time), the
// tick's p50, p99 and worst, and what a walking customer costs a tick: the median tick less
// that of the same open store with nobody coming, over the customers out walking.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <random>

#include "ai/Customer.h"
#include "ai/CustomerManager.h"
#include "scene/SimGame.h"
#include "tools/sim/Console.h"
#include "tools/sim/ServingPlayer.h"

namespace {

using Tillwick::Quillfen::SimGame;
using Tillwick::Quillfen::SimOptions;
namespace AI = Tillwick::Quillfen::AI;

void Stock(SimGame& game) {
    Tillwick::Sim::Console console;
    Tillwick::Sim::RegisterAllCommands(console);
    const char* products[] = {"Apple", "Orange", "Cereal_Fruit_Loops", "Tea_Black", "Pasta_Penne", "Cereal_Cocoa_Puffs"};
    const char* shelves[] = {"rack#1/shelf0", "rack#1/shelf1", "rack#2/shelf0", "rack#2/shelf1", "rack#2/shelf2", "rack#2/shelf3"};
    (void)console.Execute(game, "clock advance 8");
    for (int i = 0; i < 6; ++i) {
        const std::string box = console.Execute(game, std::string("box create ") + products[i]).output;
        (void)console.Execute(game, "box open " + box);
        (void)console.Execute(game, std::string("shelf stock ") + shelves[i] + " " + box + " 12");
    }
    (void)console.Execute(game, "gate open");
}

int Walking() {
    const AI::CustomerManager* m = AI::CustomerManager::Instance();
    int n = 0;
    if (m)
        for (const AI::Customer* c : m->AllCustomers()) n += c->initialized ? 1 : 0;
    return n;
}

struct Day {
    std::vector<double> ticks;  // microseconds
    double walkingSum = 0;
    int walkingMax = 0;
    double gameSeconds = 0, wallSeconds = 0, cpuSeconds = 0;
    int served = 0, spawned = 0, longestQueue = 0;
    double MeanTick() const {
        double sum = 0;
        for (double t : ticks) sum += t;
        return ticks.empty() ? 0 : sum / static_cast<double>(ticks.size());
    }
    double Tick(double quantile) const {
        std::vector<double> sorted = ticks;
        std::sort(sorted.begin(), sorted.end());
        return sorted.empty() ? 0 : sorted[static_cast<std::size_t>(quantile * static_cast<double>(sorted.size() - 1))];
    }
};

// `seconds` of an open store, the player serving and restocking; with `customers` off
// nobody is let out onto the street.
Day Play(double seconds, bool customers) {
    const auto dir = std::filesystem::temp_directory_path() / ("quillfen-bench-day-" + std::to_string(std::random_device{}()));
    Day day;
    {
        SimOptions options;
        options.dataDir = dir;
        options.assets = Tillwick::Quillfen::DefaultAssetsFolder();
        SimGame game(options);
        if (!customers) AI::CustomerManager::Instance()->maxPopulation = 0;
        Stock(game);
        Tillwick::Sim::ServingPlayer player;
        player.restocking = Tillwick::Sim::ServingPlayer::Restocking::BringBoxes;
        const double start = game.runtime().time().time;
        const auto wallStart = std::chrono::steady_clock::now();
        const std::clock_t cpuStart = std::clock();
        while (game.runtime().time().time < start + seconds) {
            const auto t0 = std::chrono::steady_clock::now();
            player.Step(game);
            game.Frames(1);
            day.ticks.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count());
            const int walking = Walking();
            day.walkingSum += walking;
            day.walkingMax = std::max(day.walkingMax, walking);
        }
        day.wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
        day.cpuSeconds = static_cast<double>(std::clock() - cpuStart) / CLOCKS_PER_SEC;
        day.gameSeconds = game.runtime().time().time - start;
        day.served = player.served;
        day.spawned = AI::CustomerManager::Instance()->totalSpawnedCount;
        day.longestQueue = player.peakQueue;
    }
    std::filesystem::remove_all(dir);
    return day;
}

void BM_BusyDayOfCustomers(benchmark::State& state) {
    for (auto _ : state) {
        const Day quiet = Play(60, false);
        const Day busy = Play(7 * 60, true);
        const double walkingMean = busy.walkingSum / static_cast<double>(busy.ticks.size());
        state.counters["sim_per_wall"] = busy.gameSeconds / busy.wallSeconds;
        state.counters["sim_per_cpu"] = busy.cpuSeconds > 0 ? busy.gameSeconds / busy.cpuSeconds : 0;
        state.counters["tick_p50_us"] = busy.Tick(0.5);
        state.counters["tick_p99_us"] = busy.Tick(0.99);
        state.counters["tick_worst_us"] = busy.Tick(1);
        state.counters["tick_mean_us"] = busy.MeanTick();
        state.counters["quiet_tick_p50_us"] = quiet.Tick(0.5);
        state.counters["us_per_walking_customer"] = walkingMean > 0 ? (busy.Tick(0.5) - quiet.Tick(0.5)) / walkingMean : 0;
        state.counters["walking_mean"] = walkingMean;
        state.counters["walking_max"] = busy.walkingMax;
        state.counters["customers_served"] = busy.served;
        state.counters["customers_spawned"] = busy.spawned;
        state.counters["longest_queue"] = busy.longestQueue;
    }
}
BENCHMARK(BM_BusyDayOfCustomers)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
