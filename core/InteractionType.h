// What kind of thing the player can aim at; core's aim notification carries it.
#pragma once

namespace Tillwick::Quillfen {

enum class InteractionType : int {
    Empty = 0,
    Box = 1,
    Rack = 2,
    Shelf = 3,
    PriceTag = 4,
    CashCounter = 5,
    ShopGate = 6,
    TrashBin = 7,
    Store = 8,
    Cashier = 9,
};

}  // namespace Tillwick::Quillfen
