// The desktop's own settings, in "desktop.json" in the player data folder: window mode and
// size, UI scale, key bindings and whether ads show as house cards. The file is the player's to edit: every entry is
// checked, a bad entry keeps its default (and is reported), a file that is not JSON is
// moved aside, and a missing one is written with the defaults so there is one to edit.
#pragma once

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "app/Input.h"

namespace Tillwick::Engine {
class Log;
}

namespace Tillwick::App {

struct DesktopSettings {
    bool fullscreen = true;
    int windowWidth = 1280, windowHeight = 720;  // the window's size when not full screen
    float uiScale = 1;                           // on top of following the window's size
    Bindings bindings = Bindings::Defaults();
    // Off: no ad network at all, so no ad card is shown and the rewarded buttons stay hidden.
    // Read at start.
    bool adCards = true;
};

inline constexpr const char* kDesktopSettingsFile = "desktop.json";

// Entries that are missing keep their defaults; wrong ones too, each with one line in
// `problems`.
DesktopSettings ParseDesktopSettings(const nlohmann::json& file, std::vector<std::string>& problems);
nlohmann::ordered_json DesktopSettingsJson(const DesktopSettings& settings);
// Reads the folder's file (see above); problems go to the log.
DesktopSettings LoadDesktopSettings(const std::filesystem::path& folder, Engine::Log* log);

// Writes the settings back (atomically); a failure is logged and answered false.
bool SaveDesktopSettings(const std::filesystem::path& folder, const DesktopSettings& settings, Engine::Log* log);

// "W", "Left Shift", "Mouse Left": the names the file uses for keys and buttons.
std::string BindingName(SDL_Scancode key);
std::string ButtonName(std::uint8_t button);

}  // namespace Tillwick::App
