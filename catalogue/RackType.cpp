/*
 * Converts rack types and variations to names and back. Two templates do the work for both
 * enumerations, each public function passing in its own name table, whose order must follow the
 * enumeration values.
 */
#include "catalogue/RackType.h"

#include <array>

namespace Tillwick::Quillfen {
namespace {

constexpr std::array<std::string_view, kRackTypeCount> kRackNames{"VegetableRack", "DryRack", "Fridge", "Freezer",
                                                                  "Storage"};
constexpr std::array<std::string_view, 2> kVariationNames{"Single", "Double"};

template <class Enum, std::size_t N>
std::string_view NameOf(const std::array<std::string_view, N>& names, Enum value) {
    const auto i = static_cast<std::int32_t>(value);
    // The sign is tested before the cast, since -1 would otherwise become a huge index. RackType 3
    // gives "Freezer"; 5 gives an empty view.
    return i >= 0 && static_cast<std::size_t>(i) < N ? names[static_cast<std::size_t>(i)] : std::string_view{};
}

// Enum appears only in the return type, so callers must spell it out, while N follows from the
// table.
template <class Enum, std::size_t N>
std::optional<Enum> Parse(const std::array<std::string_view, N>& names, std::string_view name) {
    for (std::size_t i = 0; i < N; ++i)
        if (names[i] == name) return static_cast<Enum>(i);
    return std::nullopt;
}

}  // namespace

std::string_view ToString(RackType type) { return NameOf(kRackNames, type); }
std::string_view ToString(VariationType type) { return NameOf(kVariationNames, type); }
std::optional<RackType> ParseRackType(std::string_view name) { return Parse<RackType>(kRackNames, name); }
std::optional<VariationType> ParseVariationType(std::string_view name) {
    return Parse<VariationType>(kVariationNames, name);
}

}  // namespace Tillwick::Quillfen
