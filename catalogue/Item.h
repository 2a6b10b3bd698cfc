// The product record and the product list.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "catalogue/ItemType.h"
#include "catalogue/RackType.h"
#include "catalogue/StorageType.h"

namespace Tillwick::Quillfen {

struct Item {
    std::string icon;   // sprite id for the shop list, the price panel and the box hint
    std::string name;   // display name, also the localisation term of the product's name
    std::string model;  // template id of the single unit placed on shelves and carried in boxes
    ItemType itemType = ItemType::None;
    RackType rackType = RackType::VegetableRack;
    StorageType storageType = StorageType::None;
    float unitPrice = 0;    // what one unit costs the store
    float salePrice = 0;    // what the player charges; 0 = never set, sell at unitPrice
    float marketPrice = 0;  // reference for the price panel
    std::uint8_t unitCount = 0;  // units per delivered box
    std::uint8_t license = 0;    // 1-based position of the unlocking product licence

    bool operator==(const Item&) const = default;
};

// Entry i is the product whose itemType is i + 1.
struct ItemSO {
    std::vector<Item> items;
};

}  // namespace Tillwick::Quillfen
