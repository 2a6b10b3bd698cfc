// The desktop data folder.
#include "platform/storage/DataFolder.h"

#include <cstdlib>

namespace Tillwick::Engine {

std::filesystem::path DefaultDataFolder() {
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return std::filesystem::path(xdg) / "quillfen";
    if (const char* home = std::getenv("HOME"); home && *home) return std::filesystem::path(home) / ".local" / "share" / "quillfen";
    return std::filesystem::current_path() / "quillfen-data";
}

}  // namespace Tillwick::Engine
