// The order queue as old versions kept it in "/order.dat": a TillwickData object with a
// List<OrderItemAsync>, written by BinaryFormatter. Only ever read, to carry old saves over.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "logistics/OrderType.h"
#include "platform/serialization/NrbfDocument.h"
#include "platform/serialization/NrbfResult.h"
#include "platform/storage/FileResult.h"

namespace Tillwick::Quillfen {

struct OrderItemAsync {
    std::int32_t index = 0;  // ItemType value, or furniture index
    std::int32_t quantity = 0;
    OrderType type = OrderType::Product;
    bool delivered = false;
    std::int32_t timer = 0;  // seconds

    bool operator==(const OrderItemAsync&) const = default;
};

struct TillwickData {
    std::optional<std::string> currentDateTime;  // "yyyy-MM-dd HH:mm:ss"; null in the file stays absent
    std::optional<std::vector<OrderItemAsync>> orderedItems;

    bool operator==(const TillwickData&) const = default;
};

inline constexpr std::string_view kLegacyOrderFileName = "order.dat";
inline constexpr std::string_view kTillwickDataClass = "Tillwick.Quillfen.TillwickData";
inline constexpr std::string_view kOrderItemAsyncClass = "Tillwick.Quillfen.OrderItemAsync";

Engine::Nrbf::Result<TillwickData> DecodeLegacyOrderFile(std::span<const std::uint8_t> bytes);
Engine::Nrbf::Result<TillwickData> LegacyOrdersFromDocument(const Engine::Nrbf::Document& doc);
bool IsLegacyOrderDocument(const Engine::Nrbf::Document& doc);
Engine::FileResult<TillwickData> ReadLegacyOrderFile(const std::filesystem::path& path);

}  // namespace Tillwick::Quillfen
