// The shipped catalogue: it loads, obeys the shelf and box rules, and makes a game that pays
// and keeps unlocking things.
#include <algorithm>
#include <set>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "catalogue/CatalogueRules.h"
#include "tests/catalogue/ShippedCatalogue.h"

namespace Tillwick::Quillfen {
namespace {

using Testing::ShippedCatalogue;

// Checks the shipped catalogue's data against the game's balance and layout rules, so a change to
// the data files can fail here without any code change. The tests read one catalogue through Items
// and Shop and use the rule functions for lookups and costs. They cover products, furniture, the
// starter licence, the level table and the expansions. Several rules tie lists together: products
// name racks and licences, and unlock levels must fit the level table.
constexpr float kStartingCash = 40;
// A good early day: about 25 customers served at 10 XP each in a 7-minute day.
constexpr int kGoodDayXp = 250;

// Returns a reference into the catalogue from ShippedCatalogue, so tests must read it and not
// change it.
const std::vector<Item>& Items() { return ShippedCatalogue().product.items; }
const ShopData& Shop() { return ShippedCatalogue().shop.shop; }

TEST(ShippedCatalogue, HoldsEveryProductInOrder) {
    // Must stop the test on a wrong size, as the loop below indexes up to kItemTypeCount. The
    // order matters because products are looked up by position, as with ItemIndex further down.
    ASSERT_EQ(Items().size(), static_cast<std::size_t>(kItemTypeCount));
    for (int i = 0; i < kItemTypeCount; ++i) EXPECT_EQ(Items()[static_cast<std::size_t>(i)].itemType, ItemTypeAt(i));
}

TEST(ShippedCatalogue, ProductsFitTheirRacksAndBoxes) {
    for (const Item& item : Items()) {
        SCOPED_TRACE(item.name);
        EXPECT_TRUE(IsSalesRack(item.rackType));
        // The storage type implies a rack family, which must agree with the rack the product
        // names.
        EXPECT_EQ(RackFamilyOf(item.storageType), item.rackType);
        // The count follows from the box grid: a 4x3x1 box holds 12.
        EXPECT_EQ(item.unitCount, BoxItemCount(item.storageType));
        EXPECT_FALSE(item.icon.empty());
        EXPECT_FALSE(item.model.empty());
    }
}

TEST(ShippedCatalogue, SellingAtMarketPriceEarnsAProfit) {
    for (const Item& item : Items()) {
        SCOPED_TRACE(item.name);
        EXPECT_GT(item.unitPrice, 0);
        // A product costing 2.00 needs a market price above 2.40.
        EXPECT_GT(item.marketPrice, item.unitPrice * 1.2f) << "too thin a margin to be worth shelf space";
        EXPECT_LT(item.marketPrice, 20) << "a small store's price";
        // Zero means unset, and EffectiveSalePrice then falls back to the unit price.
        EXPECT_EQ(item.salePrice, 0) << "prices start unset so a new store sells at cost until the player chooses";
    }
}

TEST(ShippedCatalogue, EveryRackTypeOfAProductCanBeBought) {
    for (const Item& item : Items())
        EXPECT_GE(FindFurnitureIndex(Shop().furnitures, item.rackType, VariationType::Single), 0) << item.name;
}

TEST(ShippedCatalogue, FurnitureOffersSingleAndDoubleSalesRacksAFreezerAndStorage) {
    const auto& f = Shop().furnitures;
    for (RackType rack : {RackType::VegetableRack, RackType::DryRack, RackType::Fridge}) {
        for (VariationType variation : {VariationType::Single, VariationType::Double}) {
            const int i = FindFurnitureIndex(f, rack, variation);
            // Stops the test when nothing is found, so the -1 is never used as an index here or in
            // the price comparison below.
            ASSERT_GE(i, 0) << ToString(rack) << " " << ToString(variation);
            EXPECT_EQ(f[static_cast<std::size_t>(i)].variationType, variation);
        }
        // A double rack holds two racks' worth of shelves; it should not cost more than two singles.
        const auto& single = f[static_cast<std::size_t>(FindFurnitureIndex(f, rack, VariationType::Single))];
        const auto& twin = f[static_cast<std::size_t>(FindFurnitureIndex(f, rack, VariationType::Double))];
        EXPECT_GT(twin.unitPrice, single.unitPrice);
        // With a single at 60, the double must cost more than 60 and at most 120.
        EXPECT_LE(twin.unitPrice, 2 * single.unitPrice);
    }
    EXPECT_GE(FindFurnitureIndex(f, RackType::Freezer, VariationType::Single), 0);
    EXPECT_GE(FindFurnitureIndex(f, RackType::Storage, VariationType::Single), 0);
    // The fresh store is built from these two models.
    const auto hasModel = [&](const char* name) {
        return std::any_of(f.begin(), f.end(), [&](const Furniture& x) { return x.model == name; });
    };
    EXPECT_TRUE(hasModel("Single Dry Rack"));
    EXPECT_TRUE(hasModel("Single Fruit Rack"));
}

TEST(ShippedCatalogue, AFreshStoreCanStockAndSellOnItsTwoRacks) {
    // Products number their licences from 1, so licence 1 is entry 0 of this list.
    const License& starter = Shop().licenses.at(0);
    EXPECT_TRUE(starter.purchased);
    EXPECT_EQ(starter.level, 1);
    std::set<RackType> racks;
    for (const Item& item : Items()) {
        if (item.license != 1) continue;
        racks.insert(item.rackType);
        // The box is priced at cost: 12 units at 1.25 take 15 of the starting cash.
        EXPECT_LE(BoxCost(item), kStartingCash) << item.name << ": the first box must be affordable";
    }
    // Comparing whole sets also fails if a starter product needs a rack the fresh store lacks,
    // such as a fridge.
    EXPECT_EQ(racks, (std::set<RackType>{RackType::VegetableRack, RackType::DryRack}));
    EXPECT_EQ(Items().at(ItemIndex(ItemType::Apple)).license, 1) << "the tutorial's free box is apples";
    // Starts at 1 because the starter licence is the one that comes already bought.
    for (std::size_t i = 1; i < Shop().licenses.size(); ++i) EXPECT_FALSE(Shop().licenses[i].purchased);
}

TEST(ShippedCatalogue, ALicenceCanBeBoughtOnTheFirstDay) {
    // The tutorial asks for a licence purchase before the player can reach level 2.
    const auto& l = Shop().licenses;
    // The search skips the starter licence, which is level 1 but already owned.
    EXPECT_TRUE(std::any_of(l.begin() + 1, l.end(), [](const License& x) { return x.level == 1 && !x.purchased; }));
}

TEST(ShippedCatalogue, LevelTableTakesDaysAndGrows) {
    const auto& levels = Shop().levels;
    ASSERT_GE(levels.size(), 10u);
    EXPECT_EQ(levels.front().xps.x, 0);
    float previousSpan = 0;
    for (std::size_t i = 0; i < levels.size(); ++i) {
        SCOPED_TRACE(levels[i].name);
        if (i > 0) {
            // A level begins exactly where the one before ends, so no XP total falls in a gap or
            // in two levels.
            EXPECT_EQ(levels[i].xps.x, levels[i - 1].xps.y);
        }
        const float span = levels[i].xps.y - levels[i].xps.x;
        // Equal spans are allowed; a shorter one is not. After the loop previousSpan holds the
        // last level's span, which the final check uses.
        EXPECT_GE(span, previousSpan);
        previousSpan = span;
    }
    const float first = levels.front().xps.y - levels.front().xps.x;
    // The bounds come to 500 and 1000 XP. A first level of 600 XP passes, at about 2.4 good days,
    // and the last level must then span at least 2400.
    EXPECT_GE(first, 2 * kGoodDayXp) << "the first level-up should take a good player a couple of days";
    EXPECT_LE(first, 4 * kGoodDayXp);
    EXPECT_GE(previousSpan, 4 * first) << "later levels take much longer";
}

TEST(ShippedCatalogue, EveryLevelUpUnlocksSomething) {
    const int levelCount = static_cast<int>(Shop().levels.size());
    // Starts at 2 because level 1 is where the player begins, not a level-up.
    for (int level = 2; level <= levelCount; ++level)
        EXPECT_TRUE(AnyUnlocksAtLevel(Shop().licenses, level) || AnyUnlocksAtLevel(Shop().expansions, level))
            << "level " << level;
    for (const auto* list : {&Shop().licenses, &Shop().expansions}) {
        for (const License& l : *list) EXPECT_LE(l.level, levelCount) << l.name << " could never be announced";
    }
    // The cashier licence sits outside both lists, so it needs its own check.
    EXPECT_LE(Shop().cashierHire.level, levelCount);
}

// In list order levels never go down and later unlocks never cost less.
void ExpectRisingLevelsAndPrices(const std::vector<License>& list) {
    // Compares neighbours from the second entry on, so a list of one or none passes. Equal levels
    // and equal prices are accepted.
    for (std::size_t i = 1; i < list.size(); ++i) {
        SCOPED_TRACE(list[i].name);
        EXPECT_GE(list[i].level, list[i - 1].level);
        EXPECT_GE(list[i].price, list[i - 1].price);
    }
}

TEST(ShippedCatalogue, LicencesAndExpansionsGetDearerWithLevel) {
    ExpectRisingLevelsAndPrices(Shop().licenses);
    ExpectRisingLevelsAndPrices(Shop().expansions);
    for (const License& e : Shop().expansions) EXPECT_GT(e.price, 0) << e.name;
}

TEST(ShippedCatalogue, ExpansionsHaveWallsAndStartClosed) {
    const Catalogue& c = ShippedCatalogue();
    // An empty list would let the loop below pass without checking anything.
    ASSERT_FALSE(c.shop.shop.expansions.empty());
    // Blocks and expansions are matched by index, so their sizes must agree before the loop reads
    // both.
    ASSERT_EQ(c.expansionBlocks.size(), c.shop.shop.expansions.size());
    for (std::size_t i = 0; i < c.expansionBlocks.size(); ++i) {
        EXPECT_FALSE(c.expansionBlocks[i].walls.empty()) << c.shop.shop.expansions[i].name;
        EXPECT_FALSE(c.shop.shop.expansions[i].purchased);
    }
    EXPECT_FALSE(c.shop.shop.cashierHire.purchased);
    EXPECT_GT(c.shop.shop.cashierHire.price, 0);
}

}  // namespace
}  // namespace Tillwick::Quillfen
