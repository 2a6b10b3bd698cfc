// What an order, a box or a cart row holds: products or a piece of furniture.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace Tillwick::Quillfen {

// Stored as its number in save files; readers accept only these two.
enum class OrderType : std::int32_t {
    Product = 0,
    Furniture = 1,
};

inline constexpr std::string_view kOrderTypeClass = "Tillwick.Quillfen.OrderType";
inline constexpr std::int32_t kLastOrderType = 1;

constexpr std::string_view ToString(OrderType type) {
    switch (type) {
        case OrderType::Product: return "Product";
        case OrderType::Furniture: return "Furniture";
    }
    return {};
}

constexpr std::optional<OrderType> ParseOrderType(std::string_view name) {
    if (name == "Product") return OrderType::Product;
    if (name == "Furniture") return OrderType::Furniture;
    return std::nullopt;
}

}  // namespace Tillwick::Quillfen
