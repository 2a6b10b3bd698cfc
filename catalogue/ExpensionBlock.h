// The wall pieces that come down when a store expansion is bought.
#pragma once

#include <string>
#include <vector>

namespace Tillwick::Quillfen {

// Wall pieces are scene objects; the block names them and the scene resolves the names.
struct ExpensionBlock {
    std::vector<std::string> walls;

    bool operator==(const ExpensionBlock&) const = default;
};

}  // namespace Tillwick::Quillfen
