// The order queue's costs on the main thread: a purchase's save into the player's SQLite
// store (queue text, stamp, payment in one batch), and reading a large stored queue.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "logistics/OrderQueue.h"
#include "platform/storage/KeyValueStore.h"

using namespace Tillwick::Quillfen;

namespace {

TillwickDataNEW Queue(int orders) {
    TillwickDataNEW data;
    for (int i = 0; i < orders; ++i)
        data.orderedItems.push_back({i % 52 + 1, i % 10 + 1, i % 7 == 0 ? OrderType::Furniture : OrderType::Product, i < orders / 2, 55 + i % 800});
    return data;
}

// What a purchase writes: the queue, its stamp and the payment, committed together.
void BM_PurchaseSave(benchmark::State& state) {
    const auto folder = std::filesystem::temp_directory_path() / "qf-bench-orders";
    std::filesystem::remove_all(folder);
    auto store = Tillwick::Engine::SqliteKeyValueStore::Open(folder / "prefs.db");
    const std::string text = EncodeOrderQueue(Queue(static_cast<int>(state.range(0))));
    float cash = 1e6f;
    for (auto _ : state) {
        Tillwick::Engine::KeyValueStore::Batch batch(*store);
        store->SetFloat("UserCash", cash -= 1);
        store->SetString("ORDERED_DATA_KEY", text);
        store->SetString("ORDER_TIME", "2026-03-01 10:00:00");
    }
    state.counters["queue_bytes"] = static_cast<double>(text.size());
    store.reset();
    std::filesystem::remove_all(folder);
}
BENCHMARK(BM_PurchaseSave)->Arg(3)->Arg(50)->Unit(benchmark::kMicrosecond);

void BM_EncodeQueue(benchmark::State& state) {
    const TillwickDataNEW data = Queue(static_cast<int>(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(EncodeOrderQueue(data));
}
BENCHMARK(BM_EncodeQueue)->Arg(3)->Arg(50)->Unit(benchmark::kMicrosecond);

// The reader at its limit of orders: parsed on a worker at start, never on the frame.
void BM_ParseQueue(benchmark::State& state) {
    const std::string text = EncodeOrderQueue(Queue(static_cast<int>(state.range(0))));
    for (auto _ : state) benchmark::DoNotOptimize(ParseOrderQueue(text));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_ParseQueue)->Arg(50)->Arg(static_cast<int>(kMaxStoredOrders))->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
