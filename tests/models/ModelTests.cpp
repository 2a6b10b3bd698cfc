// The authored models: the shipped ones pass their checks against the catalogue, broken
// ones are reported by file, model and part, slot grids come out in the order the shelves
// fill, and a built model carries its colliders and roles.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>

#include "catalogue/CatalogueLoader.h"
#include "core/StoreLayers.h"
#include "models/ModelChecks.h"
#include "models/ModelObject.h"
#include "platform/physics/Collider.h"
#include "platform/runtime/GameObject.h"
#include "tests/support/TestGame.h"

namespace Tillwick::Quillfen {
namespace {

using Engine::Vector3;
using nlohmann::json;

// Loaded on the first call and kept for the rest of the run, so the returned reference stays valid
// and the many broken-model cases share one load.
const Catalogue& ShippedCatalogue() {
    static const CatalogueLoadResult loaded = LoadCatalogue(Testing::AssetsFolder() / "catalogue");
    return *loaded.catalogue;
}

// A file that is absent or is not valid JSON makes the parse throw, which fails the test that
// asked for it.
json ReadModelFile(const char* name) {
    std::ifstream in(Testing::AssetsFolder() / kModelsFolder / name);
    return json::parse(in);
}

// Each instance reads the shipped files anew, so a case can edit its copy without touching the
// next case or the files on disk.
struct ModelFiles {
    json materials = ReadModelFile("materials.json");
    json racks = ReadModelFile("racks.json");
    json boxes = ReadModelFile("boxes.json");
    json items = ReadModelFile("items.json");
    json checkout = ReadModelFile("checkout.json");
};

// Builds a library from documents in memory, so that edited ones can be checked. The names passed
// along are the ones the error messages begin with, which the expected texts below rely on. Errors
// from the five documents gather in one list and parsing goes on after the first of them.
ModelLibrary Parse(const ModelFiles& f, std::vector<std::string>& errors) {
    ModelLibrary lib;
    lib.materials = ParseMaterials(f.materials, "models/materials.json", errors);
    for (auto [j, name] : {std::pair{&f.racks, "models/racks.json"}, {&f.boxes, "models/boxes.json"}, {&f.items, "models/items.json"},
                              {&f.checkout, "models/checkout.json"}})
        for (Model& m : ParseModels(*j, name, errors)) lib.models.push_back(std::move(m));
    return lib;
}

TEST(ModelFiles, ShippedModelsPassTheirChecks) {
    std::vector<std::string> errors;
    ModelLibrary lib = LoadModelLibrary(Testing::AssetsFolder(), errors);
    // Comparing with an empty list instead of asking empty() makes a failure print the messages
    // themselves.
    ASSERT_EQ(errors, std::vector<std::string>{});
    EXPECT_EQ(CheckModels(lib, ShippedCatalogue().product, ShippedCatalogue().shop.shop), std::vector<std::string>{});
    EXPECT_TRUE(lib.Find("Single Dry Rack"));
    EXPECT_TRUE(lib.Find("Single Fruit Rack"));
    // Storage types are single bits, so shifting 1 by 0, 1, 2 and so on visits one type after
    // another, and each needs its own box model.
    for (int bit = 0; bit < kBoxModelCount; ++bit) EXPECT_TRUE(lib.BoxFor(static_cast<StorageType>(1 << bit))) << bit;
}

// ---- broken models ----

json* Named(json& list, const std::string& name) {
    // An entry without a name counts as having an empty one, so it is passed over rather than
    // throwing. The pointer leads into the list itself and is good until entries are added or
    // removed.
    for (json& e : list)
        if (e.value("name", "") == name) return &e;
    return nullptr;
}

// Gives a reference into the document, so an edit through it changes what is parsed later. The
// result of the search is dereferenced unchecked: the name has to be in the file, and renaming a
// shipped model means renaming it in the table below too.
json& Model(json& file, const std::string& name) { return *Named(file["models"], name); }
// Searches depth first, the model itself before its children, and takes the first match. Like
// Model, it needs the name to be there and returns a reference into the document, so assignments
// and erase() act on the real part.
json& Part(json& model, const std::string& name) {
    // A std::function rather than a plain lambda, because the search calls itself by name.
    std::function<json*(json&)> find = [&](json& node) -> json* {
        if (node.value("name", "") == name) return &node;
        if (node.contains("children"))
            for (json& c : node["children"])
                if (json* f = find(c)) return f;
        return nullptr;
    };
    return *find(model);
}

// One way to spoil the shipped models: the change is applied to a fresh ModelFiles, and the
// expected text has to turn up inside one of the messages.
struct Breakage {
    const char* what;
    std::function<void(ModelFiles&)> change;
    const char* expected;  // part of one of the messages
};

// GoogleTest finds this by argument-dependent lookup and prints the description of a case; without
// it a failing parameter would be shown as raw bytes.
void PrintTo(const Breakage& b, std::ostream* os) { *os << b.what; }

class BrokenModels : public ::testing::TestWithParam<Breakage> {};

TEST_P(BrokenModels, AreReportedClearly) {
    ModelFiles files;
    GetParam().change(files);
    std::vector<std::string> errors;
    ModelLibrary lib = Parse(files, errors);
    // The catalogue checks run only on files that parsed without errors. A case may therefore
    // expect a message from either stage, but a parser message hides whatever the later checks
    // would have said.
    if (errors.empty()) errors = CheckModels(lib, ShippedCatalogue().product, ShippedCatalogue().shop.shop);
    // One matching message is enough, as a single change may well upset several checks at once. If
    // none matches, the whole list is printed.
    bool found = false;
    for (const std::string& e : errors) found = found || e.find(GetParam().expected) != std::string::npos;
    EXPECT_TRUE(found) << ::testing::PrintToString(errors);
}

// Each case makes one kind of fault in files that otherwise pass, so the message can be traced to
// it. Where an entry is erased by number, as in the children of 'Shelf 1' or the box models, the
// case depends on the order in the shipped file.
const Breakage kBreakages[] = {
    {"unknown key", [](ModelFiles& f) { Part(Model(f.items, "products/apple"), "Body")["colour"] = "#ff0000"; },
     "models/items.json: model 'products/apple'/Body: unknown key 'colour'"},
    {"unknown shape", [](ModelFiles& f) { Part(Model(f.items, "products/apple"), "Body")["shape"] = "cone"; }, "unknown shape 'cone'"},
    {"drawn part without size", [](ModelFiles& f) { Part(Model(f.items, "products/apple"), "Leaf").erase("size"); }, "/Leaf: missing 'size'"},
    {"bad colour", [](ModelFiles& f) { Part(Model(f.items, "products/apple"), "Body")["color"] = "red"; }, "'color' must be #rrggbb"},
    {"unknown material", [](ModelFiles& f) { Part(Model(f.items, "products/apple"), "Body")["material"] = "jelly"; },
     "part 'Body': unknown material 'jelly'"},
    {"rounded box corner too big", [](ModelFiles& f) { Part(Model(f.items, "products/bread"), "Loaf")["radius"] = 0.5; }, "'radius' must be above 0"},
    {"two parts of one name", [](ModelFiles& f) { Part(Model(f.items, "products/apple"), "Leaf")["name"] = "Body"; }, "a second part named 'Body'"},
    {"unknown storage type", [](ModelFiles& f) { Part(Model(f.racks, "Single Fruit Rack"), "Shelf 0 Arrangement 0")["slots"]["accepts"] = {"FR_9x9"}; },
     "unknown storage type \"FR_9x9\""},
    {"grid of types that differ", [](ModelFiles& f) {
         // Both types are known ones, but one is laid out 3x2x1 and the other 4x3x1, and a single
         // arrangement has a single grid.
         Part(Model(f.racks, "Single Fruit Rack"), "Shelf 0 Arrangement 0")["slots"]["accepts"] = {"FR_3x2x1_B2_3x2x1", "FR_4x3x1_B1_4x3x1"};
     }, "the accepted storage types have different grids"},
    {"shelf missing a storage type", [](ModelFiles& f) { Part(Model(f.racks, "Single Fruit Rack"), "Shelf 1")["children"].erase(1); },
     "part 'Shelf 1': no arrangement for FR_3x2x1_B2_3x2x1"},
    {"arrangement of another family", [](ModelFiles& f) {
         // A valid storage type, so it gets past the parser; what is wrong is that a fruit rack is
         // offered a type of the SH family.
         Part(Model(f.racks, "Single Fruit Rack"), "Shelf 0 Arrangement 0")["slots"]["accepts"] = {"SH_4x3x1_B1_4x3x1"};
     }, "accepts storage types this rack does not take"},
    {"slots outside the shelf", [](ModelFiles& f) { Part(Model(f.racks, "Single Dry Rack"), "Shelf 2 Arrangement 1")["position"] = {0.5, 0.015, 0}; },
     "Slot 3 is outside its shelf"},
    {"products that do not fit their slots", [](ModelFiles& f) { Part(Model(f.items, "products/apple"), "Body")["size"] = {0.4, 0.08, 0.08}; },
     "Apple (0.4 x "},
    {"a shelf too low for its slot grid", [](ModelFiles& f) { Part(Model(f.racks, "Storage Rack"), "Shelf 0")["clearance"] = 0.2; },
     "part 'Shelf 0 Arrangement 0': the slot grid does not fit its shelf"},
    {"a box too tall for a storage shelf", [](ModelFiles& f) { Part(Model(f.boxes, "Box IC_2x2x6_B1_2x2x6"), "Front")["size"] = {0.56, 0.9, 0.008}; },
     "the IC_2x2x6_B1_2x2x6 box (0.56 x 0.9 x"},
    {"two products alike", [](ModelFiles& f) { Model(f.items, "products/orange")["children"] = Model(f.items, "products/apple")["children"]; },
     "looks exactly like Apple"},
    {"an item of two parts", [](ModelFiles& f) { Model(f.items, "products/kiwi")["children"].erase(2); }, "an item has at least three parts"},
    {"product without a model", [](ModelFiles& f) { Model(f.items, "products/kiwi")["name"] = "products/kiwi2"; },
     "'Kiwi': no item model named 'products/kiwi'"},
    {"storage type without a box", [](ModelFiles& f) { f.boxes["models"].erase(3); }, "no box model for SH_5x2x2_B3_5x2x2"},
    {"box with too few slots", [](ModelFiles& f) { Part(Model(f.boxes, "Box SH_4x1x1_B3_4x1x1"), "Slots")["slots"]["grid"] = {3, 1, 1}; },
     "has 3 slots, the box holds 4"},
    {"vegetable crate with a lid", [](ModelFiles& f) {
         // The crate is both marked closable and given a lid part. The lid is a copy, so the box
         // it was taken from keeps its own.
         json& m = Model(f.boxes, "Box FR_4x3x1_B1_4x3x1");
         m["closable"] = true;
         json lid = Part(Model(f.boxes, "Box SH_4x1x1_B3_4x1x1"), "Lid Left");
         m["children"].push_back(lid);
     }, "vegetable crates have no lid"},
    {"double rack without a left half", [](ModelFiles& f) { Part(Model(f.racks, "Double Dry Rack"), "Left Half")["name"] = "Back Half"; },
     "one with 'Left' in its name"},
    {"rack without a trigger", [](ModelFiles& f) { Part(Model(f.racks, "Single Fridge"), "Trigger")["collider"]["trigger"] = false; },
     "needs one trigger part with a trigger collider"},
    {"sales shelf without a price tag", [](ModelFiles& f) { Part(Model(f.racks, "Freezer"), "Price Tag 1")["role"] = "itemTag"; }, "needs one priceTag"},
    {"a coin without its face", [](ModelFiles& f) { Part(Model(f.checkout, "props/coin"), "Face").erase("role"); },
     "model 'props/coin': money shows its face on exactly one drawn part with the role face"},
    {"no bag", [](ModelFiles& f) { Model(f.checkout, "props/bag")["name"] = "props/sack"; }, "no prop model named 'props/bag'"},
    {"a bag sunk into the counter", [](ModelFiles& f) { Part(Model(f.checkout, "props/bag"), "Body")["position"] = {0, 0, 0}; },
     "model 'props/bag': a prop lies on its origin"},
    {"furniture of the wrong model", [](ModelFiles& f) { Model(f.racks, "Double Fridge")["variationType"] = "Single"; },
     "'Double Fridge': model 'Double Fridge' is a Fridge Single"},
};

// Makes a separate test of each table entry, so a new case needs nothing but a new entry.
INSTANTIATE_TEST_SUITE_P(Models, BrokenModels, ::testing::ValuesIn(kBreakages));

// ---- slot grids ----

TEST(SlotGrid, FillsAcrossThenBackwardsThenUpwardsInsideItsArea) {
    // The grid is given as "shelf", so its counts come from the accepted storage type: 5 across, 2
    // up and 2 deep. The area of 1.0 x 0.4 x 0.6 then splits into cells 0.2 wide, 0.2 high and 0.3
    // deep.
    json file = {{"models",
                  {{{"name", "Test Box"},
                    {"kind", "item"},
                    {"children",
                     {{{"name", "Grid"}, {"role", "arrangement"}, {"slots", {{"accepts", {"SH_5x2x2_B3_5x2x2"}}, {"grid", "shelf"}, {"area", {1.0, 0.4, 0.6}}}}}}}}}}};
    std::vector<std::string> errors;
    auto models = ParseModels(file, "test", errors);
    ASSERT_EQ(errors, std::vector<std::string>{});
    const ModelPart& grid = models.at(0).root.children.at(0);
    ASSERT_EQ(grid.children.size(), 20u);  // 5 x 2 x 2
    auto at = [&](int i) { return grid.children[static_cast<std::size_t>(i)].position; };
    // Slots are named by their place in the fill order, counted from 0.
    EXPECT_EQ(grid.children[7].name, "Slot 7");
    // Slots sit in the middle of their cells across and in depth: x = -0.5 + 0.2 / 2 = -0.4 and z
    // = 0.3 - 0.3 / 2 = 0.15. In height they sit on the floor of the cell, so y is 0 and not 0.1.
    EXPECT_NEAR(at(0).x, -0.4f, 1e-5f);  // front left, on the floor of the area
    EXPECT_NEAR(at(0).z, 0.15f, 1e-5f);
    EXPECT_NEAR(at(0).y, 0.0f, 1e-5f);
    // Slot 4 ends the first row of five: -0.4 + 4 x 0.2 = 0.4.
    EXPECT_NEAR(at(4).x, 0.4f, 1e-5f);   // the row runs across first
    // Slot 5 begins the second row, one cell depth further back: 0.15 - 0.3 = -0.15.
    EXPECT_NEAR(at(5).z, -0.15f, 1e-5f); // then the next row back
    // Two rows of five make a layer, so slot 10 begins the next one, a cell height of 0.2 up and
    // back at the left end.
    EXPECT_NEAR(at(10).y, 0.2f, 1e-5f);  // then the layer above
    EXPECT_NEAR(at(10).x, -0.4f, 1e-5f);
}

// ---- building ----

TEST(BuiltModel, CarriesCollidersOnTheirLayersAndFindsPartsByRole) {
    std::vector<std::string> errors;
    ModelLibrary lib = LoadModelLibrary(Testing::AssetsFolder(), errors);
    ASSERT_TRUE(errors.empty());
    Testing::HeadlessRuntime h;
    Engine::GameObject* rack = BuildModel(h.runtime, *lib.Find("Double Dry Rack"));
    EXPECT_EQ(rack->name, "Double Dry Rack");
    auto halves = FindByRole(rack, PartRole::Rack);
    // Has to hold before halves[0] is read; the left half is expected first.
    ASSERT_EQ(halves.size(), 2u);
    EXPECT_EQ(halves[0]->name, "Left Half");
    // The search starts at one half, so the four shelves are those of that half and not of the
    // whole fixture.
    auto shelves = FindByRole(halves[0], PartRole::Shelf);
    ASSERT_EQ(shelves.size(), 4u);
    EXPECT_EQ(shelves[0]->layer(), StoreLayers::Shelves);
    EXPECT_TRUE(shelves[0]->GetComponent<Engine::BoxCollider>());
    Engine::GameObject* arrangement = FirstByRole(shelves[0], PartRole::Arrangement);
    ASSERT_TRUE(arrangement);
    // The accepted types are flags joined with |, and both are laid out 4x2x1, which is why one
    // arrangement can serve them with 4 x 2 x 1 = 8 slots.
    EXPECT_EQ(arrangement->GetComponent<ModelPiece>()->accepts, StorageType::SH_4x2x1_B2_4x2x1 | StorageType::SH_4x2x1_B4_4x2x1);
    EXPECT_EQ(FindByRole(arrangement, PartRole::Slot).size(), 8u);
    Engine::GameObject* trigger = FirstByRole(rack, PartRole::Trigger);
    ASSERT_TRUE(trigger);
    EXPECT_TRUE(trigger->GetComponent<Engine::BoxCollider>()->isTrigger());
    // The left half faces the other way: its stand points are behind the fixture's centre.
    Engine::GameObject* stand = FirstByRole(halves[0], PartRole::StandPoint);
    // The world position is read, not the local one, so the turn of the half is included.
    EXPECT_LT(stand->transform.position().z, -0.5f);
}

}  // namespace
}  // namespace Tillwick::Quillfen
