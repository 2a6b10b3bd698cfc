// The box file "/box.dat": every loose box in the store, as the BoxData[] BinaryFormatter
// writes, each box's position and rotation in records of their own.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "logistics/OrderType.h"
#include "platform/serialization/NrbfDocument.h"
#include "platform/serialization/NrbfResult.h"
#include "platform/storage/FileResult.h"

namespace Tillwick::Quillfen {

struct SerializableVector3 {
    float x = 0, y = 0, z = 0;
    bool operator==(const SerializableVector3&) const = default;
};

struct SerializableQuaternion {
    float x = 0, y = 0, z = 0, w = 1;
    bool operator==(const SerializableQuaternion&) const = default;
};

struct BoxData {
    SerializableVector3 position;
    SerializableQuaternion rotation;
    std::int32_t itemIndex = 0;  // ItemType value of a product box; furniture index of a crate
    OrderType orderType = OrderType::Product;
    std::int32_t quantity = 0;   // items left; 0 for a crate
    bool isOpen = false;

    bool operator==(const BoxData&) const = default;
};

inline constexpr std::string_view kBoxFileName = "box.dat";
inline constexpr std::string_view kBoxDataClass = "Tillwick.Quillfen.BoxData";
inline constexpr std::string_view kSerializableVector3Class = "Tillwick.Quillfen.SerializableVector3";
inline constexpr std::string_view kSerializableQuaternionClass = "Tillwick.Quillfen.SerializableQuaternion";

std::vector<std::uint8_t> EncodeBoxFile(std::span<const BoxData> boxes);
Engine::Nrbf::Result<std::vector<BoxData>> DecodeBoxFile(std::span<const std::uint8_t> bytes);
Engine::Nrbf::Result<std::vector<BoxData>> BoxesFromDocument(const Engine::Nrbf::Document& doc);
// The stream is an array declared to hold BoxData, even an empty one.
bool IsBoxDocument(const Engine::Nrbf::Document& doc);

Engine::FileResult<> WriteBoxFile(const std::filesystem::path& path, std::span<const BoxData> boxes);
Engine::FileResult<std::vector<BoxData>> ReadBoxFile(const std::filesystem::path& path);

}  // namespace Tillwick::Quillfen
