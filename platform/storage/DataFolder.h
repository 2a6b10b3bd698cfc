// Where the player's data lives on a desktop machine.
#pragma once

#include <filesystem>

namespace Tillwick::Engine {

// $XDG_DATA_HOME/quillfen, else ~/.local/share/quillfen, else ./quillfen-data.
std::filesystem::path DefaultDataFolder();

}  // namespace Tillwick::Engine
