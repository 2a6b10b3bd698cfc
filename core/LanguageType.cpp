// Language names.
#include "core/LanguageType.h"

#include <cctype>

namespace Tillwick::Quillfen {

// Maps a name or a number to a LanguageType, with English for whatever does not match; the name
// search relies on kLanguageNames having the same order as the enum.
LanguageType ConvertStringToEnum(std::string_view name, bool* recognised) {
    auto same = [](std::string_view a, std::string_view b) {
        if (a.size() != b.size()) return false;
        // The casts matter because tolower is undefined for the negative values a signed char can
        // hold.
        for (std::size_t i = 0; i < a.size(); ++i)
            if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
        return true;
    };
    for (int i = 0; i < kLanguageCount; ++i)
        if (same(name, kLanguageNames[static_cast<std::size_t>(i)])) {
            if (recognised) *recognised = true;
            return static_cast<LanguageType>(i);
        }
    if (recognised) *recognised = false;
    return LanguageType::English;
}

LanguageType LanguageFromIndex(int index) {
    return index >= 0 && index < kLanguageCount ? static_cast<LanguageType>(index) : LanguageType::English;
}

}  // namespace Tillwick::Quillfen
