// The binary reader's memory: at most 16 bytes held per input byte and 1 MiB, whatever a
// stream claims. Measured by counting every allocation of this test program (not under
// the sanitizers, which bring their own allocator).
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "platform/serialization/NrbfReader.h"
#include "tests/serialization/StreamBytes.h"

#if defined(__SANITIZE_ADDRESS__)
#define QF_COUNT_ALLOCATIONS 0
#else
#define QF_COUNT_ALLOCATIONS 1
#endif

namespace {

std::atomic<std::size_t> g_inUse{0}, g_peak{0};

#if QF_COUNT_ALLOCATIONS
void* Allocate(std::size_t size) {
    // The size sits before the block, so delete knows what it frees.
    void* raw = std::malloc(size + 16);
    if (!raw) throw std::bad_alloc();
    *static_cast<std::size_t*>(raw) = size;
    std::size_t now = g_inUse += size;
    for (std::size_t peak = g_peak; now > peak && !g_peak.compare_exchange_weak(peak, now);) {
    }
    return static_cast<char*>(raw) + 16;
}

void Release(void* p) {
    if (!p) return;
    void* raw = static_cast<char*>(p) - 16;
    g_inUse -= *static_cast<std::size_t*>(raw);
    std::free(raw);
}
#endif

// The most the reader held at once while reading `bytes`.
std::size_t PeakWhileReading(const std::vector<std::uint8_t>& bytes, bool& ok) {
    g_peak = g_inUse.load();
    const std::size_t before = g_inUse;
    ok = Tillwick::Engine::Nrbf::Read(bytes).ok();
    return g_peak - before;
}

using Tillwick::Testing::StreamBytes;

}  // namespace

#if QF_COUNT_ALLOCATIONS
void* operator new(std::size_t size) { return Allocate(size); }
void* operator new[](std::size_t size) { return Allocate(size); }
void operator delete(void* p) noexcept { Release(p); }
void operator delete[](void* p) noexcept { Release(p); }
void operator delete(void* p, std::size_t) noexcept { Release(p); }
void operator delete[](void* p, std::size_t) noexcept { Release(p); }
#endif

struct HostileStream {
    const char* name;
    std::vector<std::uint8_t> bytes;
};

std::vector<HostileStream> HostileStreams() {
    // One array claiming 67 million elements, all of them a single run of nulls.
    StreamBytes claim = StreamBytes().Header();
    claim.U8(16).I32(1).I32(67'108'864).U8(14).I32(67'108'864).U8(11);
    // 16 MB of small arrays, each claiming a thousand elements behind one run of nulls.
    StreamBytes many = StreamBytes().Header();
    for (int i = 0; many.bytes.size() < (16u << 20); ++i) many.U8(16).I32(i + 1).I32(1000).U8(14).I32(1000);
    many.U8(11);
    // 4 MB of references, each a pending entry and an object slot.
    StreamBytes refs = StreamBytes().Header();
    refs.U8(16).I32(1).I32(800'000);
    for (int i = 0; i < 800'000; ++i) refs.U8(9).I32(1);
    refs.U8(11);
    // 4 MB of empty strings with ids scattered far apart.
    StreamBytes ids = StreamBytes().Header();
    for (int i = 0; ids.bytes.size() < (4u << 20); ++i) ids.U8(6).I32(1 + i * 977).Str("");
    ids.U8(11);
    // 1 MB of strings just too long to sit inside std::string, then the longest run of nulls
    // the reader still accepts: the strings' heap blocks must be counted as they are.
    auto stringsThenNulls = [](std::int32_t claimed) {
        StreamBytes s = StreamBytes().Header();
        for (int i = 0; s.bytes.size() < (1u << 20); ++i) s.U8(6).I32(i + 1).Str("sixteen-chars-16");
        s.U8(16).I32(0x7000000).I32(claimed).U8(14).I32(claimed).U8(11);
        return s.bytes;
    };
    std::int32_t accepted = 0;
    for (std::int32_t lo = 0, hi = 4 << 20; lo <= hi;) {
        const std::int32_t mid = lo + (hi - lo) / 2;
        if (Tillwick::Engine::Nrbf::Read(stringsThenNulls(mid)).ok()) accepted = mid, lo = mid + 1;
        else hi = mid - 1;
    }
    std::vector<std::uint8_t> shortStrings = stringsThenNulls(accepted);
    return {{"claimed_elements", claim.bytes},
            {"many_claiming_arrays", many.bytes},
            {"references", refs.bytes},
            {"scattered_ids", ids.bytes},
            {"short_strings_then_the_longest_run", shortStrings}};
}

class ReaderMemory : public ::testing::TestWithParam<HostileStream> {};

TEST_P(ReaderMemory, StaysWithinSixteenBytesPerInputByteAndOneMebibyte) {
    if (!QF_COUNT_ALLOCATIONS) GTEST_SKIP() << "allocations are not counted under the sanitizers";
    const auto& bytes = GetParam().bytes;
    bool ok = false;
    const std::size_t peak = PeakWhileReading(bytes, ok);
    EXPECT_LE(peak, 16 * bytes.size() + (1u << 20)) << (ok ? "read" : "refused") << " a stream of " << bytes.size() << " bytes";
}

INSTANTIATE_TEST_SUITE_P(Cases, ReaderMemory, ::testing::ValuesIn(HostileStreams()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ReaderMemoryRefusal, AClaimTheInputCannotBackIsRefusedWithWhy) {
    StreamBytes claim = StreamBytes().Header();
    claim.U8(16).I32(1).I32(67'108'864).U8(14).I32(67'108'864).U8(11);
    auto doc = Tillwick::Engine::Nrbf::Read(claim.bytes);
    ASSERT_FALSE(doc.ok());
    EXPECT_EQ(doc.error().offset, 17u);
    EXPECT_NE(doc.error().message.find("too many members and elements"), std::string::npos) << doc.error().ToString();
}
