// Whole-file reads and crash-safe whole-file replacement for save files.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Tillwick::Engine {

// Writes to a temporary file in the same folder, flushes it to disk, renames it over
// `path` and flushes the folder, so a crash leaves either the old file or the new one.
// Returns false (with a reason in `error`) and keeps the old file on any failure.
bool WriteFileAtomically(const std::filesystem::path& path, std::string_view bytes, std::string* error = nullptr);
bool WriteFileAtomically(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes, std::string* error = nullptr);

// The whole file, or nothing when it is missing or unreadable.
std::optional<std::vector<std::uint8_t>> ReadFileBytes(const std::filesystem::path& path, std::string* error = nullptr);
std::optional<std::string> ReadFileText(const std::filesystem::path& path, std::string* error = nullptr);

}  // namespace Tillwick::Engine
