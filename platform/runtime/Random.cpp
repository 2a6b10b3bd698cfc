// xoshiro256** seeded through splitmix64.
#include "platform/runtime/Random.h"

namespace Tillwick::Engine {
namespace {
// Spreads one seed over the state words, which NextU64 then advances for every integer, float and
// percent draw. The same seed and order of calls repeat the same sequence, so an added draw shifts
// the later ones.
std::uint64_t SplitMix(std::uint64_t& x) {
    std::uint64_t z = (x += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}
std::uint64_t Rotl(std::uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }
}  // namespace

void Random::Seed(std::uint64_t seed) {
    // SplitMix advances seed by reference, so each word differs.
    for (auto& s : _s) s = SplitMix(seed);
}

std::uint64_t Random::NextU64() {
    const std::uint64_t result = Rotl(_s[1] * 5, 7) * 9;
    const std::uint64_t t = _s[1] << 17;
    _s[2] ^= _s[0];
    _s[3] ^= _s[1];
    _s[1] ^= _s[2];
    _s[0] ^= _s[3];
    _s[2] ^= t;
    _s[3] = Rotl(_s[3], 45);
    return result;
}

int Random::Range(int min, int maxExclusive) {
    // An empty range returns min without using up a draw.
    if (maxExclusive <= min) return min;
    // Widened first, because the span of two ints can overflow an int.
    std::uint64_t span = static_cast<std::uint64_t>(static_cast<std::int64_t>(maxExclusive) - min);
    // Rejection sampling keeps every value equally likely.
    std::uint64_t limit = UINT64_MAX - UINT64_MAX % span;
    std::uint64_t v;
    do v = NextU64(); while (v >= limit);
    return static_cast<int>(min + static_cast<std::int64_t>(v % span));
}

float Random::Value01() { return static_cast<float>(NextU64() >> 40) / static_cast<float>(1ull << 24); }

float Random::Range(float min, float max) {
    // Dividing by 2^24 - 1 lets t reach 1, so max can come up; Value01 divides by 2^24 and stays
    // below 1.
    float t = static_cast<float>(NextU64() >> 40) / static_cast<float>((1ull << 24) - 1);
    return min + (max - min) * t;
}

// Draws 0 to 99, so 0 never succeeds and 100 always does.
bool Random::Chance(int percent) { return Range(0, 100) < percent; }

std::uint64_t Random::StateChecksum() const { return _s[0] ^ Rotl(_s[1], 13) ^ Rotl(_s[2], 29) ^ Rotl(_s[3], 47); }

}  // namespace Tillwick::Engine
