// Which save file a file is, decided by its content and, failing that, by its name.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string_view>

#include "platform/serialization/NrbfDocument.h"

namespace Tillwick::SaveTool {

enum class SaveKind { Unknown, Shop, Box, LegacyOrder, Rack };

std::string_view Describe(SaveKind kind);  // "shop file", ...
SaveKind KindFromName(const std::filesystem::path& path);
SaveKind KindFromContent(const Engine::Nrbf::Document& doc);
// The rack layout is JSON, not a BinaryFormatter stream.
bool LooksLikeJson(std::span<const std::uint8_t> bytes);

}  // namespace Tillwick::SaveTool
