/*
 * Reads the shipped catalogue's sources once per test run and hands the same copy, and the
 * catalogue parsed from it, to each caller. Asking for the catalogue reads the sources first if no
 * test has done so yet. Failures are reported to the running test and an empty value is returned
 * in their place, so the reference can still be used.
 */
#include "tests/catalogue/ShippedCatalogue.h"

#include <gtest/gtest.h>

#include "tests/support/TestGame.h"

namespace Tillwick::Testing {

using namespace Quillfen;

const CatalogueSources& ShippedSources() {
    static const CatalogueSources sources = [] {
        std::vector<std::string> errors;
        auto read = ReadCatalogueSources(AssetsFolder() / "catalogue", errors);
        EXPECT_TRUE(read) << (errors.empty() ? "" : errors.front());
        CatalogueSources s = read.value_or(CatalogueSources{});
        // Cut to the bare file name, so that labels do not depend on where the assets folder lies.
        for (auto* source : {&s.items, &s.furniture, &s.licenses, &s.levels, &s.expansions, &s.cashier})
            source->label = std::filesystem::path(source->label).filename().string();
        return s;
    }();
    return sources;
}

const Catalogue& ShippedCatalogue() {
    static const CatalogueLoadResult result = ParseCatalogue(ShippedSources());
    static const Catalogue empty;
    // Stands outside the static initialiser, so the errors fail each test that asks for the
    // catalogue and not just the one that loaded it.
    for (const auto& e : result.errors) ADD_FAILURE() << e;
    return result.catalogue ? *result.catalogue : empty;
}

}  // namespace Tillwick::Testing
