// Small helpers for writing BinaryFormatter streams by hand in tests.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace Tillwick::Testing {

// Builds byte sequences for stream tests, either from a string of hex digits or record by record
// through StreamBytes, whose calls chain and append to one public vector. FromHex takes two digits
// per byte without separators and ignores an odd last digit.
inline std::vector<std::uint8_t> FromHex(std::string_view hex) {
    std::vector<std::uint8_t> out;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2) out.push_back(static_cast<std::uint8_t>(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16)));
    return out;
}

// Appends records field by field; offset() is where the next byte goes.
class StreamBytes {
public:
    StreamBytes& Header(std::int32_t root = 1) { return U8(0).I32(root).I32(-1).I32(1).I32(0); }
    StreamBytes& U8(int v) {
        bytes.push_back(static_cast<std::uint8_t>(v));
        return *this;
    }
    // Least significant byte first, whatever the machine's own order; the cast to unsigned keeps
    // the shifts well defined for negative values.
    StreamBytes& I32(std::int32_t v) {
        for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<std::uint8_t>(static_cast<std::uint32_t>(v) >> (8 * i)));
        return *this;
    }
    // The length goes first, seven bits at a time from the low end, with the high bit set while
    // more follow: 300 becomes AC 02. The loop runs at least once, so an empty string still writes
    // its zero length.
    StreamBytes& Str(std::string_view s) {
        auto n = static_cast<std::uint32_t>(s.size());
        do {
            U8((n & 0x7F) | (n > 0x7F ? 0x80 : 0));
            n >>= 7;
        } while (n);
        bytes.insert(bytes.end(), s.begin(), s.end());
        return *this;
    }
    StreamBytes& Raw(std::initializer_list<int> values) {
        for (int v : values) U8(v);
        return *this;
    }
    std::size_t offset() const { return bytes.size(); }

    std::vector<std::uint8_t> bytes;
};

}  // namespace Tillwick::Testing
