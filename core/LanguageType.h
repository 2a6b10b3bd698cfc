// The game's languages; each value's name is the language's name in the localisation files.
#pragma once

#include <array>
#include <string>
#include <string_view>

namespace Tillwick::Quillfen {

enum class LanguageType : int {
    English = 0, French, Dutch, Portuguese, Spanish, Turkish, Chinese, Japanese, Korean, Thai, Indonesian, Russian, Arabic
};
inline constexpr int kLanguageCount = 13;

inline constexpr std::array<std::string_view, kLanguageCount> kLanguageNames = {
    "English", "French", "Dutch", "Portuguese", "Spanish", "Turkish", "Chinese", "Japanese", "Korean", "Thai", "Indonesian", "Russian", "Arabic"};

constexpr std::string_view ToString(LanguageType type) {
    int i = static_cast<int>(type);
    return i >= 0 && i < kLanguageCount ? kLanguageNames[static_cast<std::size_t>(i)] : std::string_view{};
}

// Case-insensitive name match; an empty or unknown name gives English (an unknown one is
// logged by the caller).
LanguageType ConvertStringToEnum(std::string_view name, bool* recognised = nullptr);

// A stored value outside the enumeration reads as English.
LanguageType LanguageFromIndex(int index);

}  // namespace Tillwick::Quillfen
