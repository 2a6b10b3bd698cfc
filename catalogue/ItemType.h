// The products the store can sell, in catalogue order, with their names.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace Tillwick::Quillfen {

// A product's identity: its position in the product list plus 1. Saves and box files store
// the number, so values never move.
enum class ItemType : std::int32_t {
    None = 0,
    Apple = 1,
    Orange = 2,
    Cereal_Fruit_Loops = 3,
    Coffee_Medium = 4,
    Sugar = 5,
    Bottled_Water = 6,
    Tea_Black = 7,
    Flour = 8,
    Oil = 9,
    Pasta_Penne = 10,
    Bread = 11,
    Peanut_Butter = 12,
    Jelly = 13,
    Nutella = 14,
    Milk = 15,
    Orange_Juice = 16,
    Cereal_Cocoa_Puffs = 17,
    Eggs_8_Pack = 18,
    Butter = 19,
    Yoghurt_Strawberry = 20,
    Avocados = 21,
    Milk_6_Pack = 22,
    Marshmallows = 23,
    Chocolate_Kitkat = 24,
    Chocolate_Hersheys = 25,
    Chips_BBQ = 26,
    Coke_Bottle = 27,
    Sprite_Bottle = 28,
    Salmon = 29,
    Cheese_Mozarella = 30,
    Beef = 31,
    Frozen_Pizza = 32,
    Frozen_French_Fries = 33,
    Ice_cream_Chocolate = 34,
    Peach = 35,
    Kiwi = 36,
    Sushi = 37,
    Pepsi_Bottle = 38,
    Coke_Can = 39,
    Sprite_Can = 40,
    Chocolate_Cake = 41,
    Fruit_Cake = 42,
    Milk_Chocolate = 43,
    White_Chocolate = 44,
    Salted_Chips = 45,
    Apple_Juice = 46,
    Mango = 47,
    Pomegranate = 48,
    Tomato = 49,
    Bell_Pepper = 50,
    Cabbage = 51,
    Broccoli = 52,
};

// Number of products (every value but None).
inline constexpr int kItemTypeCount = 52;

// The enumeration name ("Cereal_Fruit_Loops"); empty for a value outside the enumeration.
std::string_view ToString(ItemType type);
// Exact, case-sensitive match of an enumeration name.
std::optional<ItemType> ParseItemType(std::string_view name);
// The product at catalogue position `index` (0-based), i.e. ItemType index + 1.
constexpr ItemType ItemTypeAt(int index) { return static_cast<ItemType>(index + 1); }
constexpr int ItemIndex(ItemType type) { return static_cast<int>(type) - 1; }

}  // namespace Tillwick::Quillfen
