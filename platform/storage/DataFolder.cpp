// The desktop data folder.
#include "platform/storage/DataFolder.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

#include "platform/storage/Log.h"
#include "platform/storage/StoredFile.h"

namespace Tillwick::Engine {

// Picks the folder for the player's data from the environment and prepares it at start-up. A
// variable that is set but empty counts as unset, so the next choice applies. PrepareDataFolder
// runs the folder check first and cleans up only if it passes.
std::filesystem::path DefaultDataFolder() {
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return std::filesystem::path(xdg) / "quillfen";
    if (const char* home = std::getenv("HOME"); home && *home) return std::filesystem::path(home) / ".local" / "share" / "quillfen";
    return std::filesystem::current_path() / "quillfen-data";
}

FileResult<> EnsureWritableFolder(const std::filesystem::path& folder) {
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec) return FileError{FileErrorKind::Unwritable, folder, "cannot create the folder: " + ec.message()};
    if (!std::filesystem::is_directory(folder, ec)) return FileError{FileErrorKind::Unwritable, folder, "not a folder"};
    // Making a file in a folder takes both write and search permission on it.
    if (::access(folder.c_str(), W_OK | X_OK) != 0) return FileError{FileErrorKind::Unwritable, folder, std::string("cannot write in it: ") + std::strerror(errno)};
    return {};
}

FileResult<> PrepareDataFolder(const std::filesystem::path& folder, Log* log) {
    auto ready = EnsureWritableFolder(folder);
    if (!ready) {
        // The log may be null; the caller gets the error either way.
        if (log) log->Error("storage", ready.error().ToString() + "; progress will not be kept");
        return ready;
    }
    RemoveInterruptedSaves(folder, log);
    return {};
}

}  // namespace Tillwick::Engine
