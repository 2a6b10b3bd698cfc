// The shop save file "/shop.dat": sale prices and what the player has bought, as the
// boxed value BinaryFormatter writes for Tillwick.Quillfen.ShopSaveData.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/serialization/NrbfDocument.h"
#include "platform/serialization/NrbfResult.h"
#include "platform/storage/FileResult.h"

namespace Tillwick::Quillfen {

struct ShopSaveData {
    std::optional<std::vector<float>> salePrices;  // product-list order; 0 = never set
    std::optional<std::vector<bool>> licenses;     // product licences bought
    std::optional<std::vector<bool>> expends;      // store expansions bought
    bool cashierHire = false;

    bool operator==(const ShopSaveData&) const = default;
};

inline constexpr std::string_view kShopSaveFileName = "shop.dat";
inline constexpr std::string_view kShopSaveDataClass = "Tillwick.Quillfen.ShopSaveData";

std::vector<std::uint8_t> EncodeShopSaveData(const ShopSaveData& data);
Engine::Nrbf::Result<ShopSaveData> DecodeShopSaveData(std::span<const std::uint8_t> bytes);
Engine::Nrbf::Result<ShopSaveData> ShopSaveDataFromDocument(const Engine::Nrbf::Document& doc);
bool IsShopSaveDocument(const Engine::Nrbf::Document& doc);

// Replaces the file atomically; the old file stays when it cannot.
Engine::FileResult<> WriteShopSaveFile(const std::filesystem::path& path, const ShopSaveData& data);
// The caller decides what a missing or damaged file falls back to.
Engine::FileResult<ShopSaveData> ReadShopSaveFile(const std::filesystem::path& path);

}  // namespace Tillwick::Quillfen
