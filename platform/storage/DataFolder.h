// Where the player's data lives on a desktop machine, and making it ready at start-up.
#pragma once

#include <filesystem>

#include "platform/storage/FileResult.h"

namespace Tillwick::Engine {

class Log;

// $XDG_DATA_HOME/quillfen, else ~/.local/share/quillfen, else ./quillfen-data.
std::filesystem::path DefaultDataFolder();

// Creates the folder when it is missing and checks that files can be made in it.
FileResult<> EnsureWritableFolder(const std::filesystem::path& folder);

// At start-up, before anything reads: the folder made ready and the temporary files of
// saves cut short by a crash removed.
FileResult<> PrepareDataFolder(const std::filesystem::path& folder, Log* log);

}  // namespace Tillwick::Engine
