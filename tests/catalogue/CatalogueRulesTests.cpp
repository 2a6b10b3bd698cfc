// Lookups over catalogue records: prices, furniture matching, levels from XP, licence states.
#include <gtest/gtest.h>

#include "catalogue/CatalogueRules.h"

namespace Tillwick::Quillfen {
namespace {

// Pins down the catalogue's lookup rules on small hand-made records, independent of the shipped
// data. The tests cover price fallback, furniture search, levels from XP, licence states and the
// conversion between enumeration values and names. Small helpers build records with filler text so
// that only the fields under test vary. The edge cases matter most: no match, duplicates, totals
// past the last level and values outside an enumeration.
TEST(CatalogueRules, UnsetSalePriceSellsAtCost) {
    Item item;
    item.unitPrice = 1.25f;
    item.unitCount = 12;
    EXPECT_FLOAT_EQ(EffectiveSalePrice(item), 1.25f);
    item.salePrice = 2.5f;
    EXPECT_FLOAT_EQ(EffectiveSalePrice(item), 2.5f);
    // 12 units at 1.25; the sale price of 2.5 would have given 30.
    EXPECT_FLOAT_EQ(BoxCost(item), 15.0f);  // cost, not sale price
}

// Text fields are the same in all racks and the refund is 0, so two racks differ only by the
// arguments.
Furniture Rack(RackType type, VariationType variation, float price) {
    return {"icon", "name", "model", type, variation, price, 0};
}

TEST(CatalogueRules, FurnitureMatchesRackAndVariationExceptFreezers) {
    const std::vector<Furniture> list{
        Rack(RackType::DryRack, VariationType::Double, 110),
        Rack(RackType::Freezer, VariationType::Single, 250),
        Rack(RackType::DryRack, VariationType::Single, 60),
        Rack(RackType::DryRack, VariationType::Single, 99),
    };
    struct Case {
        RackType rack;
        VariationType variation;
        int index;
    } cases[] = {
        {RackType::DryRack, VariationType::Single, 2},  // first match wins
        {RackType::DryRack, VariationType::Double, 0},
        {RackType::Freezer, VariationType::Double, 1},  // freezers ignore the variation
        {RackType::Fridge, VariationType::Single, -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FindFurnitureIndex(list, c.rack, c.variation), c.index)
            << ToString(c.rack) << " " << ToString(c.variation);

    // This lookup compares whole records. Entries 2 and 3 differ only in price, 60 against 99, yet
    // 3 is found; a price of 61 matches none.
    EXPECT_EQ(FurnitureIndexOf(list, list[3]), 3);
    EXPECT_EQ(FurnitureIndexOf(list, Rack(RackType::DryRack, VariationType::Single, 61)), -1);
}

TEST(CatalogueRules, LevelOfAnXpTotal) {
    // A level includes its start but not its end: 99 XP is level 1 and 100 is level 2.
    const std::vector<Level> levels{{"1", {0, 100}}, {"2", {100, 250}}, {"3", {250, 450}}};
    struct Case {
        int xp, number, min, max;
    } cases[] = {
        {0, 1, 0, 100},   {99, 1, 0, 100},   {100, 2, 100, 250},  // at a level's end the next has begun
        {449, 3, 250, 450}, {450, 4, 0, 0}, {10000, 4, 0, 0},     // past the table: one more, no bar
    };
    for (const auto& c : cases) {
        const LevelBounds b = LevelForXp(levels, c.xp);
        EXPECT_EQ(b.number, c.number) << c.xp;
        EXPECT_EQ(b.min, c.min) << c.xp;
        EXPECT_EQ(b.max, c.max) << c.xp;
    }
}

License Licence(int level, bool purchased) { return {"", "", level, purchased, 10}; }

TEST(CatalogueRules, LicenceStatesAndCounts) {
    // Being bought outranks the level check: a level 5 licence already owned is Purchased even at
    // level 1.
    EXPECT_EQ(StatusOf(Licence(5, false), 4), LicenseStatus::Locked);
    EXPECT_EQ(StatusOf(Licence(5, false), 5), LicenseStatus::ToBePurchased);
    EXPECT_EQ(StatusOf(Licence(5, true), 1), LicenseStatus::Purchased);

    const std::vector<License> expansions{Licence(2, true), Licence(4, false), Licence(6, true)};
    EXPECT_EQ(CountPurchased(expansions), 2);
    // Counts from the front and stops at the first unbought entry, so the third, though bought, is
    // left out.
    EXPECT_EQ(LeadingPurchasedCount(expansions), 1);
    EXPECT_TRUE(AnyUnlocksAtLevel(expansions, 4));
    // The level must match exactly; having one at 4 and one at 6 does not count for 5.
    EXPECT_FALSE(AnyUnlocksAtLevel(expansions, 5));
}

TEST(CatalogueNames, EnumerationNamesMatchTheirValues) {
    EXPECT_EQ(ToString(ItemType::None), "None");
    EXPECT_EQ(ToString(ItemType::Cereal_Fruit_Loops), "Cereal_Fruit_Loops");
    EXPECT_EQ(ToString(ItemType::Sushi), "Sushi");
    EXPECT_EQ(ToString(ItemType::Broccoli), "Broccoli");
    // One past the last product, which gives an empty name.
    EXPECT_EQ(ToString(static_cast<ItemType>(53)), "");
    EXPECT_EQ(ParseItemType("Ice_cream_Chocolate"), ItemType::Ice_cream_Chocolate);
    // Parsing is case-sensitive, and an unknown name gives no value.
    EXPECT_EQ(ParseItemType("ice_cream_chocolate"), std::nullopt);
    // The bound is inclusive because None has a value too but is not counted in kItemTypeCount.
    for (int i = 0; i <= kItemTypeCount; ++i) {
        const auto type = static_cast<ItemType>(i);
        EXPECT_EQ(ParseItemType(ToString(type)), type) << i;
    }
    EXPECT_EQ(ParseRackType("Freezer"), RackType::Freezer);
    EXPECT_EQ(ToString(RackType::Storage), "Storage");
    EXPECT_EQ(ParseVariationType("Double"), VariationType::Double);
    EXPECT_EQ(ParseLicenseStatus("ToBePurchased"), LicenseStatus::ToBePurchased);
    EXPECT_EQ(ToString(LicenseStatus::Purchased), "Purchased");
}

}  // namespace
}  // namespace Tillwick::Quillfen
