// How catalogue records are looked up and read: box cost, effective price, furniture matching,
// the level of an XP total, licence states. Pure functions over the records.
#pragma once

#include <span>

#include "catalogue/Item.h"
#include "catalogue/ShopData.h"

namespace Tillwick::Quillfen {

// One box: unitPrice x unitCount, unrounded.
float BoxCost(const Item& item);
// salePrice, or unitPrice while the price was never set.
float EffectiveSalePrice(const Item& item);

// First entry of that rack type and variation; freezers match on rack type alone. -1 if none.
int FindFurnitureIndex(std::span<const Furniture> furnitures, RackType rackType, VariationType variationType);
// Position of the first entry equal field by field; -1 if none.
int FurnitureIndexOf(std::span<const Furniture> furnitures, const Furniture& furniture);

struct LevelBounds {
    int number = 1;  // 1-based; levels + 1 past the end of the table
    int min = 0;     // XP where the level begins (truncated); 0 past the end
    int max = 0;     // XP where the next level begins (truncated); 0 past the end
};
// The first level whose upper bound is above `xp`.
LevelBounds LevelForXp(std::span<const Level> levels, int xp);

// Some licence becomes available exactly at `level`.
bool AnyUnlocksAtLevel(std::span<const License> licenses, int level);
LicenseStatus StatusOf(const License& license, int playerLevel);
int CountPurchased(std::span<const License> licenses);
// Length of the unbroken run of purchased entries from the start.
int LeadingPurchasedCount(std::span<const License> licenses);

}  // namespace Tillwick::Quillfen
