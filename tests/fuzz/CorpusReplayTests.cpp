// Every fuzz target's seeds, and cut and flipped copies of them, read in the ordinary builds:
// under the sanitizers a reader that reads past its input or leaks fails here, not only
// when someone runs the fuzzers.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "fuzz/Targets.h"

namespace {

using Tillwick::Fuzz::Target;

}  // namespace

namespace Tillwick::Fuzz {
void PrintTo(const Target& t, std::ostream* os) { *os << t.name; }
}  // namespace Tillwick::Fuzz

namespace {

std::vector<std::uint8_t> ReadBytes(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void Read(const Target& t, const std::vector<std::uint8_t>& bytes) {
    // Its own copy of exactly the given length, so reading one byte past it is caught.
    std::vector<std::uint8_t> exact(bytes);
    exact.shrink_to_fit();
    t.run(exact.data(), exact.size());
}

class CorpusReplay : public ::testing::TestWithParam<Target> {};

TEST_P(CorpusReplay, SeedsAndTheirDamagedCopiesAreReadSafely) {
    const Target& t = GetParam();
    const std::filesystem::path folder = std::filesystem::path(QF_FUZZ_CORPUS_DIR) / t.name;
    ASSERT_TRUE(std::filesystem::is_directory(folder)) << folder;
    int seeds = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        const std::vector<std::uint8_t> seed = ReadBytes(entry.path());
        ++seeds;
        Read(t, seed);
        // Cut short at a dozen places, and with single bytes changed through the file.
        for (std::size_t i = 1; i <= 12; ++i) Read(t, std::vector<std::uint8_t>(seed.begin(), seed.begin() + static_cast<std::ptrdiff_t>(seed.size() * i / 13)));
        for (std::size_t i = 0; i < 24 && !seed.empty(); ++i) {
            std::vector<std::uint8_t> flipped = seed;
            std::uint8_t& b = flipped[(i * 7919) % flipped.size()];
            b = static_cast<std::uint8_t>(i % 2 ? 0xFF : b ^ 0x80);
            Read(t, flipped);
        }
    }
    EXPECT_GT(seeds, 0) << "every target keeps at least one seed in " << folder;
    Read(t, {});
}

INSTANTIATE_TEST_SUITE_P(Targets, CorpusReplay, ::testing::ValuesIn(Tillwick::Fuzz::Targets().begin(), Tillwick::Fuzz::Targets().end()),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
