// Text made ready for a left-to-right glyph renderer: Arabic joined into its presentation
// forms and laid out right to left (FriBiDi). Other scripts pass through unchanged.
#pragma once

#include <string>
#include <unordered_map>

namespace Tillwick::App {

class TextShaper {
public:
    // The visual form of a logical string; cached, since the HUD's texts rarely change.
    const std::string& Shape(const std::string& logical, bool rightToLeft);
    static bool NeedsShaping(const std::string& utf8);

private:
    std::unordered_map<std::string, std::string> _cache;
};

}  // namespace Tillwick::App
