// Reads the authored catalogue (products, furniture, licences, levels, expansions, cashier
// licence) from the JSON files of assets/catalogue and checks it, naming file and entry in
// every complaint.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "catalogue/ExpensionBlock.h"
#include "catalogue/Item.h"
#include "catalogue/ShopData.h"

namespace Tillwick::Quillfen {

struct Catalogue {
    ItemSO product;
    ShopDataSO shop;
    std::vector<ExpensionBlock> expansionBlocks;  // one per expansion, in the same order
};

// One file's text; `label` is how messages name it (normally its path).
struct CatalogueSource {
    std::string label;
    std::string text;
};

struct CatalogueSources {
    CatalogueSource items, furniture, licenses, levels, expansions, cashier;
};

struct CatalogueLoadResult {
    std::optional<Catalogue> catalogue;  // set exactly when there are no errors
    std::vector<std::string> errors;
};

// File names inside the catalogue folder.
inline constexpr const char* kItemsFile = "items.json";
inline constexpr const char* kFurnitureFile = "furniture.json";
inline constexpr const char* kLicensesFile = "licenses.json";
inline constexpr const char* kLevelsFile = "levels.json";
inline constexpr const char* kExpansionsFile = "expansions.json";
inline constexpr const char* kCashierFile = "cashier.json";

// `folder` is the catalogue folder itself (…/assets/catalogue). Never throws for bad data.
CatalogueLoadResult LoadCatalogue(const std::filesystem::path& folder);
CatalogueLoadResult ParseCatalogue(const CatalogueSources& sources);
// Reads the six files without checking them; a missing file becomes an error.
std::optional<CatalogueSources> ReadCatalogueSources(const std::filesystem::path& folder,
                                                     std::vector<std::string>& errors);

}  // namespace Tillwick::Quillfen
