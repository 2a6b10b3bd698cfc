// Bidirectional reordering and Arabic joining with FriBiDi.
#include "app/TextShaping.h"

#include <fribidi.h>

#include <vector>

namespace Tillwick::App {

bool TextShaper::NeedsShaping(const std::string& utf8) {
    // Arabic (U+0600..U+06FF) and Hebrew (U+0590..U+05FF) start with lead bytes D6..DB in UTF-8.
    for (unsigned char c : utf8)
        if (c >= 0xD6 && c <= 0xDB) return true;
    return false;
}

const std::string& TextShaper::Shape(const std::string& logical, bool rightToLeft) {
    if (!rightToLeft && !NeedsShaping(logical)) return logical;
    if (auto it = _cache.find(logical); it != _cache.end()) return it->second;
    if (_cache.size() > 4096) _cache.clear();  // the HUD's texts are few; a stream of new ones is not kept

    std::vector<FriBidiChar> in(logical.size() + 1), out(logical.size() + 1);
    FriBidiStrIndex length = fribidi_charset_to_unicode(FRIBIDI_CHAR_SET_UTF8, logical.c_str(), static_cast<FriBidiStrIndex>(logical.size()), in.data());
    FriBidiParType direction = rightToLeft ? FRIBIDI_PAR_RTL : FRIBIDI_PAR_ON;
    std::string visual;
    if (fribidi_log2vis(in.data(), length, &direction, out.data(), nullptr, nullptr, nullptr)) {
        std::vector<char> bytes(static_cast<std::size_t>(length) * 4 + 1);
        FriBidiStrIndex n = fribidi_unicode_to_charset(FRIBIDI_CHAR_SET_UTF8, out.data(), length, bytes.data());
        visual.assign(bytes.data(), static_cast<std::size_t>(n));
    } else {
        visual = logical;
    }
    return _cache.emplace(logical, std::move(visual)).first->second;
}

}  // namespace Tillwick::App
