// A full store for the benchmark and for pictures: every section open, rows of racks from
// the authored models with every shelf stocked, and figures walking the aisles. Built for the
// front-end's pictures and benchmark; none of it is saved.
#pragma once

namespace Tillwick::Quillfen {

struct GameScene;

struct ShowcaseSize {
    int racks = 32;
    int characters = 30;
};

// Returns the number of products put on the shelves.
int BuildShowcase(const GameScene& scene, const ShowcaseSize& size);

}  // namespace Tillwick::Quillfen
