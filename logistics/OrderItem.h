// One cart entry: what the cart hands to the order system on purchase.
#pragma once

#include <cstdint>

#include "logistics/OrderType.h"

namespace Tillwick::Quillfen {

struct OrderItem {
    int index = 0;               // product ItemType value, or 0-based furniture index
    std::uint8_t quantity = 1;   // boxes or pieces, 1 to the cart's maxItemCount
    bool delivered = false;      // not used by the cart
    OrderType orderType = OrderType::Product;

    bool operator==(const OrderItem&) const = default;
};

}  // namespace Tillwick::Quillfen
