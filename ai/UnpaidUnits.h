// Where a save puts the units customers hold unpaid (chosen at a rack, in the basket, laid
// on the counter): customers are not saved, so their units are counted back on the shelf
// they came from, else on another shelf of the product with room, else in boxes at the
// first delivery point. The rack file and the box file ask the same question of the same
// moment, so each unit is written exactly once.
#pragma once

#include <map>
#include <vector>

#include "catalogue/ItemType.h"

namespace Tillwick::Quillfen {

class ShelfProduct;

struct UnpaidUnitsPlacement {
    std::map<const ShelfProduct*, int> onShelves;  // units added to each shelf's count
    // The product each shelf that was empty takes for them.
    std::map<const ShelfProduct*, ItemType> shelfProducts;
    struct Box {
        ItemType type = ItemType::None;
        int quantity = 0;
    };
    std::vector<Box> boxes;
    int Units() const;
};

// For the store as it stands now.
UnpaidUnitsPlacement PlaceUnpaidUnits();

}  // namespace Tillwick::Quillfen
