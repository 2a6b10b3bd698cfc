// Saves what has been drawn into the back buffer as a PNG.
#pragma once

#include <filesystem>

namespace Tillwick::App {

// Reads the back buffer before the swap; false when the file could not be written.
bool SaveBackBufferPng(const std::filesystem::path& file, int width, int height);

}  // namespace Tillwick::App
