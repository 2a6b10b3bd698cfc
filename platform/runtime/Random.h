// The game session's one seeded random source (xoshiro256**): the same seed gives the
// same game on every machine.
#pragma once

#include <cstdint>
#include <vector>

namespace Tillwick::Engine {

class Random {
public:
    explicit Random(std::uint64_t seed = 1) { Seed(seed); }
    void Seed(std::uint64_t seed);

    std::uint64_t NextU64();
    // [min, maxExclusive); returns min when the range is empty.
    int Range(int min, int maxExclusive);
    // [min, max]
    float Range(float min, float max);
    float Value01();  // [0, 1)
    bool Chance(int percent);  // a draw 0..99 below percent

    std::uint64_t StateChecksum() const;

private:
    std::uint64_t _s[4]{};
};

}  // namespace Tillwick::Engine
