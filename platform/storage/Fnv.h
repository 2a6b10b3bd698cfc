// 64-bit FNV-1a: the simulator's state checksum and the digests of stored files.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

namespace Tillwick::Engine {

// The offset basis every checksum the simulator has printed was made with.
inline constexpr std::uint64_t kFnvBasis = 1469598103934665603ull;

inline std::uint64_t Fnv1a64(std::string_view bytes) {
    std::uint64_t h = kFnvBasis;
    for (unsigned char c : bytes) {
        h ^= c;
        h *= 1099511628211ull;
    }
    return h;
}

// 16 lower-case hex digits.
inline std::string Hex16(std::uint64_t value) {
    char buffer[17];
    std::snprintf(buffer, sizeof buffer, "%016llx", static_cast<unsigned long long>(value));
    return buffer;
}

// A stored file's digest as the save handshakes write it: "<hash>:<size>".
inline std::string ContentDigest(std::string_view bytes) { return Hex16(Fnv1a64(bytes)) + ":" + std::to_string(bytes.size()); }

}  // namespace Tillwick::Engine
