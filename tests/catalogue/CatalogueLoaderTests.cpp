// The loader refuses broken catalogue files with a message naming file, entry and fault.
#include <fstream>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "catalogue/CatalogueLoader.h"
#include "tests/catalogue/ShippedCatalogue.h"
#include "tests/support/TestGame.h"

namespace Tillwick::Quillfen {
namespace {

using nlohmann::json;
using Testing::ShippedSources;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

// Feeds damaged copies of the shipped catalogue files to the loader and checks the exact
// complaints that come back. Most faults are rows in a table: a JSON Patch is applied to one
// file's text, all six texts go to ParseCatalogue, and the list of errors must match in full. The
// remaining tests cover text that is not JSON, several faults at once, reading from a folder with
// LoadCatalogue, and the mapping of JSON fields to records. A row depends on the shipped data, so
// editing that data can change the message it expects.
enum class File { Items, Furniture, Licenses, Levels, Expansions, Cashier };

// Returns a reference into the caller's sources, so a change to the text through it is what the
// loader later parses.
CatalogueSource& Pick(CatalogueSources& s, File f) {
    switch (f) {
        case File::Items: return s.items;
        case File::Furniture: return s.furniture;
        case File::Licenses: return s.licenses;
        case File::Levels: return s.levels;
        case File::Expansions: return s.expansions;
        case File::Cashier: return s.cashier;
    }
    // Reached by no named File value; it gives the function a result on the path after the switch.
    // A new File value needs its own case, or it would land here and patch the items file.
    return s.items;
}

// One fault and the complaints it must cause. Patch paths count entries from 0 while messages
// count from 1, so /items/14 is reported as item 15.
struct BrokenCase {
    const char* what;
    // The file that gets patched, which need not be the one blamed. Moving the product at
    // /items/36 to licence 15 changes items.json, but the complaint is that licence 16 in
    // licenses.json unlocks nothing.
    File file;
    const char* patch;  // JSON Patch applied to the shipped file
    const char* error;                // the complaint expected
    // Left null, it means the fault must give exactly one complaint. The misspelt unitPrice uses
    // both: first the missing key, then the unknown one.
    const char* nextError = nullptr;  // and a second one, for faults that show twice
};

// GoogleTest prints a parameter through this operator, so a failing case shows its description
// instead of raw bytes.
std::ostream& operator<<(std::ostream& out, const BrokenCase& c) { return out << c.what; }

// Holds no state of its own; it exists to pass a BrokenCase to the test body through GetParam.
class BrokenCatalogue : public ::testing::TestWithParam<BrokenCase> {};

TEST_P(BrokenCatalogue, IsRefusedWithAClearMessage) {
    const BrokenCase& c = GetParam();
    // A copy, so the patch below does not carry over into other cases.
    CatalogueSources sources = ShippedSources();
    CatalogueSource& target = Pick(sources, c.file);
    // The patch works on the parsed document, which is then written back as text because the
    // loader takes text. A path that no longer exists in the shipped file makes patch throw, so an
    // outdated case fails instead of testing an unbroken file.
    target.text = json::parse(target.text).patch(json::parse(c.patch)).dump();

    const CatalogueLoadResult result = ParseCatalogue(sources);

    // One fault is enough to withhold the whole catalogue.
    EXPECT_FALSE(result.catalogue.has_value());
    std::vector<std::string> expected{c.error};
    if (c.nextError) expected.push_back(c.nextError);
    // Comparing the full list pins the wording, the order and the number of complaints, so a
    // follow-on error from the same fault fails the case too.
    EXPECT_EQ(result.errors, expected);
}

// Milk is item 15, the Sushi Counter licence 16; the shipped files are the base of every case.
INSTANTIATE_TEST_SUITE_P(
    Loader, BrokenCatalogue,
    ::testing::Values(
        BrokenCase{"storage type from another rack family", File::Items,
                   R"([{"op":"replace","path":"/items/14/storageType","value":"SH_4x3x1_B1_4x3x1"}])",
                   "items.json: item 15 (Milk): storage type SH_4x3x1_B1_4x3x1 is not a fridge storage type"},
        BrokenCase{"units per box differ from the box grid", File::Items,
                   R"([{"op":"replace","path":"/items/0/unitCount","value":10}])",
                   "items.json: item 1 (Apple): unitCount 10 does not match the 12 items of a FR_4x3x1_B1_4x3x1 box"},
        BrokenCase{"market price at or below cost", File::Items,
                   R"([{"op":"replace","path":"/items/2/marketPrice","value":2.2}])",
                   "items.json: item 3 (Fruit Rings Cereal): marketPrice 2.2 must be above the unitPrice 2.2, "
                   "or selling at market loses money"},
        BrokenCase{"free product", File::Items, R"([{"op":"replace","path":"/items/0/unitPrice","value":0}])",
                   "items.json: item 1 (Apple): unitPrice 0 must be above 0"},
        BrokenCase{"fraction of a cent", File::Items,
                   R"([{"op":"replace","path":"/items/0/unitPrice","value":0.555}])",
                   "items.json: item 1 (Apple): unitPrice 0.555 has more than two decimals"},
        BrokenCase{"products out of order", File::Items,
                   R"([{"op":"replace","path":"/items/1/itemType","value":"Apple"}])",
                   "items.json: item 2 (Orange): itemType is Apple, expected Orange at this position"},
        BrokenCase{"a product missing", File::Items, R"([{"op":"remove","path":"/items/51"}])",
                   "items.json: 51 items, expected 52 (one per ItemType but None, in order)"},
        BrokenCase{"product on the storage rack", File::Items,
                   R"([{"op":"replace","path":"/items/4/rackType","value":"Storage"}])",
                   "items.json: item 5 (Sugar): rack type Storage sells nothing; a product needs a sales rack"},
        BrokenCase{"furniture crate as a product's storage", File::Items,
                   R"([{"op":"replace","path":"/items/4/storageType","value":"Furniture"}])",
                   "items.json: item 5 (Sugar): storage type Furniture is not a product storage type"},
        BrokenCase{"misspelt rack type", File::Items,
                   R"([{"op":"replace","path":"/items/0/rackType","value":"Fridgee"}])",
                   "items.json: item 1 (Apple): unknown rack type 'Fridgee'"},
        BrokenCase{"licence beyond the list", File::Items,
                   R"([{"op":"replace","path":"/items/0/license","value":17}])",
                   "items.json: item 1 (Apple): license 17 is beyond the 16 product licences"},
        BrokenCase{"misspelt field", File::Items,
                   R"([{"op":"move","from":"/items/0/unitPrice","path":"/items/0/unitPrise"}])",
                   "items.json: item 1 (Apple): missing 'unitPrice'",
                   "items.json: item 1 (Apple): unknown key 'unitPrise'"},
        BrokenCase{"unknown field", File::Items, R"([{"op":"add","path":"/items/0/colour","value":"red"}])",
                   "items.json: item 1 (Apple): unknown key 'colour'"},
        BrokenCase{"units per box not a whole number", File::Items,
                   R"([{"op":"replace","path":"/items/0/unitCount","value":"12"}])",
                   "items.json: item 1 (Apple): 'unitCount' must be a whole number from 1 to 255"},
        BrokenCase{"licence that unlocks nothing", File::Items,
                   R"([{"op":"replace","path":"/items/36/license","value":15}])",
                   "licenses.json: licence 16 (Sushi Counter): unlocks no product"},
        BrokenCase{"licence below level 1", File::Licenses,
                   R"([{"op":"replace","path":"/licenses/3/level","value":0}])",
                   "licenses.json: licence 4 (Orchard Fruit): 'level' must be a whole number from 1 to 1000"},
        BrokenCase{"two entries for one rack and variation", File::Furniture,
                   R"([{"op":"replace","path":"/furnitures/1/variationType","value":"Single"}])",
                   "furniture.json: furniture 2 (Double Fruit Rack): same rack type and variation as furniture 1, "
                   "which is always found first"},
        BrokenCase{"a second freezer", File::Furniture,
                   R"([{"op":"add","path":"/furnitures/-","value":{"name":"Big Freezer","icon":"i","model":"m",
                       "rackType":"Freezer","variationType":"Double","unitPrice":400}}])",
                   "furniture.json: furniture 9 (Big Freezer): furniture 7 is already a freezer; freezers match on "
                   "rack type alone, so this one is never found"},
        BrokenCase{"double storage rack", File::Furniture,
                   R"([{"op":"replace","path":"/furnitures/7/variationType","value":"Double"}])",
                   "furniture.json: furniture 8 (Storage Rack): a storage rack comes only as Single"},
        BrokenCase{"gap between levels", File::Levels,
                   R"([{"op":"replace","path":"/levels/1/xps","value":[500,1300]}])",
                   "levels.json: level 2 (Level 2): begins at 500 XP but level 1 ends at 600"},
        BrokenCase{"empty level", File::Levels,
                   R"([{"op":"replace","path":"/levels/19/xps","value":[36100,36100]}])",
                   "levels.json: level 20 (Level 20): ends at 36100 XP, not above its start 36100"},
        BrokenCase{"first level not at zero", File::Levels,
                   R"([{"op":"replace","path":"/levels/0/xps/0","value":10}])",
                   "levels.json: level 1 (Level 1): the first level must begin at 0 XP, not 10"},
        BrokenCase{"expansion owned out of order", File::Expansions,
                   R"([{"op":"add","path":"/expansions/1/purchased","value":true}])",
                   "expansions.json: expansion 2 (Back Hall): authored as purchased although expansion 1 before it "
                   "is not; expansions are bought in order"},
        BrokenCase{"wall that is not a name", File::Expansions,
                   R"([{"op":"replace","path":"/expansions/0/walls/0","value":3}])",
                   "expansions.json: expansion 1 (Side Room): 'walls' must hold non-empty strings only"},
        BrokenCase{"cashier licence without price", File::Cashier, R"([{"op":"remove","path":"/cashierHire/price"}])",
                   "cashier.json: cashier licence: missing 'price'"},
        BrokenCase{"wrong top level", File::Levels, R"([{"op":"move","from":"/levels","path":"/level"}])",
                   "levels.json: expected an object whose 'levels' is an array"}));

TEST(CatalogueLoader, ReportsTextThatIsNotJson) {
    CatalogueSources sources = ShippedSources();
    sources.furniture.text = R"({"furnitures": [ {"name": "Single Fruit Rack", } ]})";

    const auto result = ParseCatalogue(sources);

    // Must hold before errors[0] is read. It also shows that an unreadable furniture file sets off
    // no further complaints about the other files.
    ASSERT_EQ(result.errors.size(), 1u);
    // Matched in part because the rest of the message is the JSON parser's own wording.
    EXPECT_THAT(result.errors[0], HasSubstr("furniture.json: not valid JSON: "));
    EXPECT_THAT(result.errors[0], HasSubstr("line 1"));
}

TEST(CatalogueLoader, CollectsEveryFaultNotJustTheFirst) {
    CatalogueSources sources = ShippedSources();
    json items = json::parse(sources.items.text);
    // One unit short of the 12 that the Apple's box holds.
    items["items"][0]["unitCount"] = 11;
    // Index 40 is item 41 in the message; its market price drops to or below its cost.
    items["items"][40]["marketPrice"] = 1;
    sources.items.text = items.dump();
    // A complete cashier record whose negative price is the sole fault, so it adds exactly one
    // complaint.
    sources.cashier.text = R"({"cashierHire": {"name": "Cashier Licence", "icon": "c", "level": 5, "price": -1}})";

    const auto result = ParseCatalogue(sources);

    // ElementsAre fixes both number and order: item faults in list order, then the cashier's. The
    // last entry is a plain string, so that message must match in full.
    EXPECT_THAT(result.errors,
                ElementsAre(HasSubstr("item 1 (Apple): unitCount 11"), HasSubstr("item 41 (Chocolate Cake): marketPrice 1"),
                            "cashier.json: cashier licence: price -1 must not be negative"));
}

TEST(CatalogueLoader, NamesTheFilesItCouldNotRead) {
    // Nothing is written to this folder, so all six files are absent.
    Testing::TempFolder folder;
    const auto result = LoadCatalogue(folder.path());

    EXPECT_FALSE(result.catalogue.has_value());
    // One error per file, not a stop at the first. It must hold before errors[5] is read.
    ASSERT_EQ(result.errors.size(), 6u);
    // Paths are compared with forward slashes on every platform. Errors follow a fixed file order,
    // items first and cashier last.
    EXPECT_THAT(result.errors[0], HasSubstr((folder.path() / "items.json").generic_string() + ": cannot read the file"));
    EXPECT_THAT(result.errors[5], HasSubstr("cashier.json: cannot read the file"));
}

TEST(CatalogueLoader, MessagesCarryThePathItWasGiven) {
    Testing::TempFolder folder;
    const CatalogueSources& shipped = ShippedSources();
    // A source's label serves as its file name here. The temporary stream closes at the end of its
    // statement, so the text is on disk before LoadCatalogue reads it.
    for (const CatalogueSource* s : {&shipped.items, &shipped.furniture, &shipped.licenses, &shipped.levels,
                                     &shipped.expansions, &shipped.cashier})
        std::ofstream(folder.path() / s->label) << s->text;
    json levels = json::parse(shipped.levels.text);
    // With a number as its name, the level can be identified only by position, so the message says
    // "level 1" without a name in brackets.
    levels["levels"][0]["name"] = 7;
    // Overwrites the good copy, so it has to come after the loop.
    std::ofstream(folder.path() / "levels.json") << levels.dump();

    const auto result = LoadCatalogue(folder.path());

    // Exactly one complaint, starting with the full path. ParseCatalogue, given the shipped
    // labels, reports the bare file name instead.
    EXPECT_THAT(result.errors, ElementsAre((folder.path() / "levels.json").generic_string() +
                                           ": level 1: 'name' must be a non-empty string"));
}

TEST(CatalogueLoader, ReadsEveryFieldIntoTheRecords) {
    CatalogueSources sources = ShippedSources();
    // The lambda runs at once and finishes reading the old text before the result replaces it.
    sources.items.text = [&] {
        json items = json::parse(sources.items.text);
        // Milk stays at index 14 because products must keep their order, and 16 units fit the
        // 4x2x2 box. The three prices differ so that mixed-up fields would show.
        items["items"][14] = json::parse(R"({"itemType": "Milk", "name": "Whole Milk", "icon": "ic", "model": "mo",
            "rackType": "Fridge", "storageType": "FG_4x2x2_B2_4x2x2", "unitPrice": 1.25, "marketPrice": 2.5,
            "salePrice": 2.75, "unitCount": 16, "license": 5})");
        return items.dump();
    }();
    // A single fridge entry is enough to load. The loader does not ask that each product's rack be
    // on sale; the shipped catalogue's own tests do.
    sources.furniture.text = R"({"furnitures": [{"name": "Cold Case", "icon": "fi", "model": "fm",
        "rackType": "Fridge", "variationType": "Double", "unitPrice": 270, "refundPrice": 108.5}]})";

    const auto result = ParseCatalogue(sources);
    // Stops before the catalogue is dereferenced, and shows the first error, if there is one, as
    // the reason.
    ASSERT_TRUE(result.catalogue) << (result.errors.empty() ? "" : result.errors[0]);

    const Item& milk = result.catalogue->product.items[14];
    // The values follow the record's field order, not the JSON's: icon comes before name, and sale
    // price 2.75 before market price 2.5. Exact comparison works because these prices have exact
    // binary values.
    EXPECT_EQ(milk, (Item{"ic", "Whole Milk", "mo", ItemType::Milk, RackType::Fridge, StorageType::FG_4x2x2_B2_4x2x2,
                          1.25f, 2.75f, 2.5f, 16, 5}));
    // Here too the order is icon, name, model. The list must hold this one entry and nothing from
    // the shipped furniture.
    EXPECT_EQ(result.catalogue->shop.shop.furnitures,
              (std::vector<Furniture>{{"fi", "Cold Case", "fm", RackType::Fridge, VariationType::Double, 270, 108.5f}}));
    // The licences file was left as shipped, so this checks that an authored purchased flag is
    // read as true.
    const License& starter = result.catalogue->shop.shop.licenses[0];
    EXPECT_TRUE(starter.purchased);
    EXPECT_FALSE(result.catalogue->shop.shop.licenses[1].purchased);  // absent means not bought
}

}  // namespace
}  // namespace Tillwick::Quillfen
