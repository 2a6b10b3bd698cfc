// Whole-file reads and crash-safe whole-file replacement for save files.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "platform/storage/FileResult.h"

namespace Tillwick::Engine {

// Larger than any file the game writes by far; a bigger one is refused, not read.
inline constexpr std::size_t kMaxStoredFileBytes = std::size_t{256} << 20;

// Writes to a temporary file in the same folder, flushes it to disk, renames it over
// `path` and flushes the folder, so a crash leaves either the old file or the new one.
// Creates missing folders. On any failure the old file is kept and no temporary is left.
FileResult<> WriteFileAtomically(const std::filesystem::path& path, std::string_view bytes);
FileResult<> WriteFileAtomically(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes);

// The whole file. Only regular files are read (a folder, a pipe or a device at the path
// is an error, and opening never blocks); nothing larger than `maxBytes`.
FileResult<std::vector<std::uint8_t>> ReadFileBytes(const std::filesystem::path& path, std::size_t maxBytes = kMaxStoredFileBytes);
FileResult<std::string> ReadFileText(const std::filesystem::path& path, std::size_t maxBytes = kMaxStoredFileBytes);

// The temporary file name a replacement of `path` uses starts with this.
std::string TemporaryPrefixFor(const std::filesystem::path& path);

}  // namespace Tillwick::Engine
