// Save-file encoding and decoding: a box file of 1,000 boxes and a full shop file, against
// Mono's BinaryFormatter on the same bytes (counters mono_ns and x_faster, when Mono is here).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <random>
#include <sstream>
#include <string>

#include "catalogue/ShopSaveFile.h"
#include "logistics/BoxFile.h"
#include "platform/storage/AtomicFile.h"

using namespace Tillwick::Quillfen;

namespace {

// Times our encoder and decoder for both files on fixed data and sets BinaryFormatter's time
// beside each. The sample data and its encoded bytes are constants built before main in order of
// declaration, which matters because the bytes are encoded from the data above them. main runs the
// Mono measurement before the benchmarks, and each benchmark looks up its own name in the map that
// leaves behind. When Mono yields no timings the map stays empty and our own numbers are still
// reported.
std::vector<BoxData> Boxes() {
    std::mt19937 random(1);
    std::uniform_real_distribution<float> any(-20, 20);
    std::vector<BoxData> boxes(1000);
    // Braced lists evaluate left to right, so the draws happen in a set order. The item number
    // comes out as 1 to 52: a draw of 104 gives 104 % 52 + 1 = 1.
    for (BoxData& b : boxes)
        b = {{any(random), any(random), any(random)}, {0, any(random) / 20, 0, 0.9f}, static_cast<std::int32_t>(random() % 52 + 1),
             static_cast<OrderType>(random() % 2), static_cast<std::int32_t>(random() % 24), random() % 2 == 0};
    return boxes;
}

ShopSaveData Shop() {
    ShopSaveData shop{std::vector<float>(52), std::vector<bool>(12), std::vector<bool>(5), true};
    // Prices climb by 0.25 from 0.5, so the last one, i = 51, is 13.25.
    for (int i = 0; i < 52; ++i) (*shop.salePrices)[i] = 0.5f + 0.25f * static_cast<float>(i);
    for (int i = 0; i < 12; i += 2) (*shop.licenses)[i] = true;
    return shop;
}

const std::vector<BoxData> kBoxes = Boxes();
const ShopSaveData kShop = Shop();
const std::vector<std::uint8_t> kBoxBytes = EncodeBoxFile(kBoxes);
const std::vector<std::uint8_t> kShopBytes = EncodeShopSaveData(kShop);

// Nanoseconds per call that BinaryFormatter took, by benchmark name; empty without Mono.
std::map<std::string, double> gMono;

// Single quotes let a path with spaces reach the shell as one word.
std::string Quote(const std::string& s) { return "'" + s + "'"; }

// Compiles the interop peer and has it time Serialize and Deserialize of the same files.
void MeasureMono() {
    if (std::system("command -v mcs >/dev/null 2>&1 && command -v mono >/dev/null 2>&1") != 0) {
        std::fprintf(stderr, "Mono not installed: no BinaryFormatter comparison\n");
        return;
    }
    namespace fs = std::filesystem;
    fs::path folder = QF_INTEROP_BUILD_DIR, exe = folder / "Assembly-CSharp.exe", scratch = folder / "bench-build";
    // With ec passed in, create_directories and rename report a failure there instead of throwing
    // out of the benchmark.
    std::error_code ec;
    fs::create_directories(scratch, ec);
    std::string compile = "mcs -nologo -warn:0 -out:" + Quote((scratch / "Assembly-CSharp.exe").string()) + " " +
                          Quote((fs::path(QF_INTEROP_SOURCE_DIR) / "NrbfPeer.cs").string()) + " >/dev/null";
    if (std::system(compile.c_str()) != 0) {
        std::fprintf(stderr, "the interop peer does not compile: no BinaryFormatter comparison\n");
        return;
    }
    // Compiling into a scratch folder and renaming afterwards means a failed compile, which has
    // already returned above, leaves an earlier executable in place.
    fs::rename(scratch / "Assembly-CSharp.exe", exe, ec);
    fs::path shop = folder / "bench-shop.dat", box = folder / "bench-box.dat";
    if (!Tillwick::Engine::WriteFileAtomically(shop, kShopBytes) || !Tillwick::Engine::WriteFileAtomically(box, kBoxBytes)) {
        std::fprintf(stderr, "cannot write the benchmark's save files: no BinaryFormatter comparison\n");
        return;
    }
    std::string run = "mono " + Quote(exe.string()) + " bench 20000 " + Quote(shop.string()) + " " + Quote(box.string());
    FILE* pipe = popen(run.c_str(), "r");
    if (!pipe) return;
    char line[256] = {};
    bool got = std::fgets(line, sizeof line, pipe) != nullptr;
    pclose(pipe);
    double shopEncode, shopDecode, boxEncode, boxDecode;
    // The peer's line holds shop encode, shop decode, box encode and box decode, in that order.
    // The map is filled only when all four were parsed, so no benchmark sees a partial set.
    if (!got || std::sscanf(line, "%lf %lf %lf %lf", &shopEncode, &shopDecode, &boxEncode, &boxDecode) != 4) {
        std::fprintf(stderr, "the interop peer gave no timings: no BinaryFormatter comparison\n");
        return;
    }
    // These keys must match the names passed to Compare; one that differs drops its Mono counters
    // without a message.
    gMono = {{"EncodeShopFile", shopEncode}, {"DecodeShopFile", shopDecode}, {"EncodeBoxFile1000", boxEncode}, {"DecodeBoxFile1000", boxDecode}};
}

// Runs `body` as the benchmark loop and reports BinaryFormatter's time for the same work.
template <class Body>
void Compare(benchmark::State& state, const std::string& name, Body body) {
    // A clock of our own supplies the time per call that the ratio needs: 5000 ns for Mono against
    // 1000 ns here gives x_faster = 5.
    auto start = std::chrono::steady_clock::now();
    for (auto _ : state) body();
    double ours = std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count() / static_cast<double>(state.iterations());
    auto mono = gMono.find(name);
    if (mono != gMono.end()) {
        state.counters["mono_ns"] = mono->second;
        state.counters["x_faster"] = mono->second / ours;
    }
}

void EncodeBoxFile1000(benchmark::State& state) {
    Compare(state, "EncodeBoxFile1000", [] { benchmark::DoNotOptimize(EncodeBoxFile(kBoxes)); });
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kBoxBytes.size()));
}

void DecodeBoxFile1000(benchmark::State& state) {
    Compare(state, "DecodeBoxFile1000", [] {
        auto boxes = DecodeBoxFile(kBoxBytes);
        benchmark::DoNotOptimize(boxes);
    });
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kBoxBytes.size()));
}

void EncodeShopFile(benchmark::State& state) {
    Compare(state, "EncodeShopFile", [] { benchmark::DoNotOptimize(EncodeShopSaveData(kShop)); });
}

void DecodeShopFile(benchmark::State& state) {
    Compare(state, "DecodeShopFile", [] {
        auto shop = DecodeShopSaveData(kShopBytes);
        benchmark::DoNotOptimize(shop);
    });
}

}  // namespace

BENCHMARK(EncodeBoxFile1000);
BENCHMARK(DecodeBoxFile1000);
BENCHMARK(EncodeShopFile);
BENCHMARK(DecodeShopFile);

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    // Runs after the argument check, so a mistyped flag exits before the compile starts, and
    // before the benchmarks, because Compare reads gMono.
    MeasureMono();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
