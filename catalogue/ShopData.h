// Furniture, licences, levels and the shop record that gathers them.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "catalogue/RackType.h"
#include "platform/runtime/Math.h"

namespace Tillwick::Quillfen {

struct Furniture {
    std::string icon;
    std::string name;
    std::string model;  // template id of the rack
    RackType rackType = RackType::VegetableRack;
    VariationType variationType = VariationType::Single;
    float unitPrice = 0;    // purchase price
    float refundPrice = 0;  // authored, unused by the game

    bool operator==(const Furniture&) const = default;
};

// Used alike for product licences, store expansions and the cashier licence.
struct License {
    std::string icon;
    std::string name;
    std::int32_t level = 0;  // player level from which it can be bought
    bool purchased = false;
    float price = 0;  // dollars; energy for the cashier licence

    bool operator==(const License&) const = default;
};

enum class LicenseStatus : std::int32_t {
    Locked = 0,
    ToBePurchased = 1,
    Purchased = 2,
};

std::string_view ToString(LicenseStatus status);
std::optional<LicenseStatus> ParseLicenseStatus(std::string_view name);

struct Level {
    std::string name;
    Engine::Vector2 xps{0, 0};  // x: XP total where the level begins; y: where the next begins

    bool operator==(const Level&) const = default;
};

struct ShopData {
    std::vector<Furniture> furnitures;
    std::vector<License> licenses;    // product licences
    std::vector<Level> levels;
    std::vector<License> expansions;  // in buying order
    License cashierHire;
};

struct ShopDataSO {
    ShopData shop;
};

}  // namespace Tillwick::Quillfen
