/*
 * Converts licence states to names and back through one table ordered like LicenseStatus.
 */
#include "catalogue/ShopData.h"

#include <array>

namespace Tillwick::Quillfen {
namespace {
constexpr std::array<std::string_view, 3> kStatusNames{"Locked", "ToBePurchased", "Purchased"};
}

std::string_view ToString(LicenseStatus status) {
    const auto i = static_cast<std::int32_t>(status);
    // The 3 repeats the table's size, so a new status needs both changed; value 1 gives
    // "ToBePurchased".
    return i >= 0 && i < 3 ? kStatusNames[static_cast<std::size_t>(i)] : std::string_view{};
}

std::optional<LicenseStatus> ParseLicenseStatus(std::string_view name) {
    for (std::size_t i = 0; i < kStatusNames.size(); ++i)
        if (kStatusNames[i] == name) return static_cast<LicenseStatus>(i);
    return std::nullopt;
}

}  // namespace Tillwick::Quillfen
