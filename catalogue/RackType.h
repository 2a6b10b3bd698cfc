// Kinds of rack and their size variants, shared by the catalogue and the fixtures.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace Tillwick::Quillfen {

enum class RackType : std::int32_t {
    VegetableRack = 0,
    DryRack = 1,
    Fridge = 2,
    Freezer = 3,
    Storage = 4,
};

enum class VariationType : std::int32_t {
    Single = 0,
    Double = 1,
};

inline constexpr int kRackTypeCount = 5;

std::string_view ToString(RackType type);
std::string_view ToString(VariationType type);
std::optional<RackType> ParseRackType(std::string_view name);
std::optional<VariationType> ParseVariationType(std::string_view name);

// Sales racks hold single units that customers take; the storage rack holds whole boxes.
constexpr bool IsSalesRack(RackType type) { return type != RackType::Storage; }

}  // namespace Tillwick::Quillfen
