// The shipped catalogue files, read once, labelled by their bare file names.
#pragma once

#include "catalogue/CatalogueLoader.h"

namespace Tillwick::Testing {

const Quillfen::CatalogueSources& ShippedSources();
// The shipped catalogue, loaded; fails the calling test when it does not load.
const Quillfen::Catalogue& ShippedCatalogue();

}  // namespace Tillwick::Testing
