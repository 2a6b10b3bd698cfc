/*
 * Computes prices, positions and licence states straight from the records it is given, keeping and
 * changing nothing. Searches run from the front and stop at the first match, so list order decides
 * between duplicates. ItemManager passes in its own lists and uses the returned positions on those
 * same lists.
 */
#include "catalogue/CatalogueRules.h"

namespace Tillwick::Quillfen {

float BoxCost(const Item& item) { return item.unitPrice * static_cast<float>(item.unitCount); }

float EffectiveSalePrice(const Item& item) { return item.salePrice != 0 ? item.salePrice : item.unitPrice; }

int FindFurnitureIndex(std::span<const Furniture> furnitures, RackType rackType, VariationType variationType) {
    for (std::size_t i = 0; i < furnitures.size(); ++i) {
        const auto& f = furnitures[i];
        if (f.rackType != rackType) continue;
        if (rackType == RackType::Freezer || f.variationType == variationType) return static_cast<int>(i);
    }
    return -1;
}

int FurnitureIndexOf(std::span<const Furniture> furnitures, const Furniture& furniture) {
    for (std::size_t i = 0; i < furnitures.size(); ++i)
        if (furnitures[i] == furniture) return static_cast<int>(i);
    return -1;
}

// Relies on levels in ascending order. With bounds 0-100 and 100-250, 100 XP fails 100 > 100 and
// lands in level 2, so an upper bound already belongs to the next level.
LevelBounds LevelForXp(std::span<const Level> levels, int xp) {
    for (std::size_t i = 0; i < levels.size(); ++i)
        if (levels[i].xps.y > static_cast<float>(xp))
            return {static_cast<int>(i) + 1, static_cast<int>(levels[i].xps.x), static_cast<int>(levels[i].xps.y)};
    return {static_cast<int>(levels.size()) + 1, 0, 0};
}

bool AnyUnlocksAtLevel(std::span<const License> licenses, int level) {
    for (const auto& l : licenses)
        if (l.level == level) return true;
    return false;
}

LicenseStatus StatusOf(const License& license, int playerLevel) {
    // Tested before the level, so a licence already bought stays Purchased even for a player below
    // its level.
    if (license.purchased) return LicenseStatus::Purchased;
    return playerLevel < license.level ? LicenseStatus::Locked : LicenseStatus::ToBePurchased;
}

int CountPurchased(std::span<const License> licenses) {
    int n = 0;
    for (const auto& l : licenses) n += l.purchased ? 1 : 0;
    return n;
}

// Flags true, true, false, true give 2 here but 3 from CountPurchased.
int LeadingPurchasedCount(std::span<const License> licenses) {
    int n = 0;
    while (static_cast<std::size_t>(n) < licenses.size() && licenses[static_cast<std::size_t>(n)].purchased) ++n;
    return n;
}

}  // namespace Tillwick::Quillfen
