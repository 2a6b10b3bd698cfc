/*
 * Translates between product values and their names through one table indexed by the enumeration
 * value. ToString reads an entry after a range check and ParseItemType searches the same table, so
 * the two directions cannot disagree.
 */
#include "catalogue/ItemType.h"

#include <array>

namespace Tillwick::Quillfen {
namespace {

// Order must match ItemType, with None at 0 and Orange at 2. A surplus name fails to compile, but
// a forgotten one only leaves an empty entry at the end.
constexpr std::array<std::string_view, kItemTypeCount + 1> kNames{
    "None",
    "Apple",
    "Orange",
    "Cereal_Fruit_Loops",
    "Coffee_Medium",
    "Sugar",
    "Bottled_Water",
    "Tea_Black",
    "Flour",
    "Oil",
    "Pasta_Penne",
    "Bread",
    "Peanut_Butter",
    "Jelly",
    "Nutella",
    "Milk",
    "Orange_Juice",
    "Cereal_Cocoa_Puffs",
    "Eggs_8_Pack",
    "Butter",
    "Yoghurt_Strawberry",
    "Avocados",
    "Milk_6_Pack",
    "Marshmallows",
    "Chocolate_Kitkat",
    "Chocolate_Hersheys",
    "Chips_BBQ",
    "Coke_Bottle",
    "Sprite_Bottle",
    "Salmon",
    "Cheese_Mozarella",
    "Beef",
    "Frozen_Pizza",
    "Frozen_French_Fries",
    "Ice_cream_Chocolate",
    "Peach",
    "Kiwi",
    "Sushi",
    "Pepsi_Bottle",
    "Coke_Can",
    "Sprite_Can",
    "Chocolate_Cake",
    "Fruit_Cake",
    "Milk_Chocolate",
    "White_Chocolate",
    "Salted_Chips",
    "Apple_Juice",
    "Mango",
    "Pomegranate",
    "Tomato",
    "Bell_Pepper",
    "Cabbage",
    "Broccoli",
};

}  // namespace

std::string_view ToString(ItemType type) {
    const auto value = static_cast<std::int32_t>(type);
    // Uses > because None takes slot 0: 52 is still valid and gives "Broccoli".
    if (value < 0 || value > kItemTypeCount) return {};
    return kNames[static_cast<std::size_t>(value)];
}

std::optional<ItemType> ParseItemType(std::string_view name) {
    // The search includes slot 0, so "None" yields ItemType::None and not an empty result.
    for (std::size_t i = 0; i < kNames.size(); ++i)
        if (kNames[i] == name) return static_cast<ItemType>(i);
    return std::nullopt;
}

}  // namespace Tillwick::Quillfen
