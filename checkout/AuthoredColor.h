// Colours written in the checkout's authored files: "#rrggbb" or "#rrggbbaa".
#pragma once

#include <string>

#include "platform/runtime/Math.h"

namespace Tillwick::Quillfen {

// Turns a "#" hex string into a colour with channels from 0 to 1, reading digit pairs through
// HexDigit, whose -1 marks any other character.
inline int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

inline bool ParseAuthoredColor(const std::string& text, Engine::Color& out) {
    if ((text.size() != 7 && text.size() != 9) || text[0] != '#') return false;
    // Alpha starts at 1, so the six-digit form is opaque.
    float channel[4] = {0, 0, 0, 1};
    for (std::size_t i = 0; 1 + 2 * i < text.size(); ++i) {
        int high = HexDigit(text[1 + 2 * i]), low = HexDigit(text[2 + 2 * i]);
        if (high < 0 || low < 0) return false;
        // "80" gives 8 * 16 + 0 = 128, about 0.502.
        channel[i] = static_cast<float>(high * 16 + low) / 255.0f;
    }
    out = {channel[0], channel[1], channel[2], channel[3]};
    return true;
}

}  // namespace Tillwick::Quillfen
