// Desktop settings.
#include "app/DesktopSettings.h"

#include <algorithm>
#include <cmath>

#include "platform/storage/AtomicFile.h"
#include "platform/storage/Log.h"
#include "platform/storage/StoredFile.h"

namespace Tillwick::App {

namespace {

// One table serves both directions, so names written to the file are the ones read back.
struct ActionName {
    Action action;
    const char* name;
};
// The order here is the order in the written file. An action left out could be neither written nor
// rebound there.
constexpr ActionName kActions[] = {
    {Action::MoveForward, "MoveForward"}, {Action::MoveBack, "MoveBack"},   {Action::MoveLeft, "MoveLeft"},
    {Action::MoveRight, "MoveRight"},     {Action::Jump, "Jump"},           {Action::Act, "Act"},
    {Action::ThrowDrop, "ThrowDrop"},     {Action::OpenClose, "OpenClose"}, {Action::FreeCursor, "FreeCursor"},
    {Action::TurnRackLeft, "TurnRackLeft"}, {Action::TurnRackRight, "TurnRackRight"}, {Action::PlaceRack, "PlaceRack"},
    {Action::CancelRack, "CancelRack"},     {Action::SellRack, "SellRack"},           {Action::TakeBack, "TakeBack"},
};

struct ButtonEntry {
    std::uint8_t button;
    const char* name;
};
// These names are compared exactly, including case.
constexpr ButtonEntry kButtons[] = {{SDL_BUTTON_LEFT, "Mouse Left"}, {SDL_BUTTON_RIGHT, "Mouse Right"}, {SDL_BUTTON_MIDDLE, "Mouse Middle"}};

// False means that out was left alone, whether the key is absent or its value is bad; only a bad
// value adds a problem. lo, hi and out must have the same type, since T is deduced from all three.
template <class T>
bool Number(const nlohmann::json& j, const char* key, T lo, T hi, T& out, std::vector<std::string>& problems, const std::string& where) {
    if (!j.contains(key)) return false;
    const auto& v = j[key];
    // The type is tested first because reading a non-number as a double would throw. Both limits
    // are allowed values.
    if (!v.is_number() || !std::isfinite(v.get<double>()) || v.get<double>() < static_cast<double>(lo) ||
        v.get<double>() > static_cast<double>(hi)) {
        // A uiScale of 5 gives "uiScale: needs a number from 0.500000 to 3.000000".
        problems.push_back(where + key + ": needs a number from " + std::to_string(lo) + " to " + std::to_string(hi));
        return false;
    }
    // For whole-number settings the cast drops the fraction: 1280.7 becomes 1280.
    out = static_cast<T>(v.get<double>());
    return true;
}

void ParseWindow(const nlohmann::json& w, DesktopSettings& s, std::vector<std::string>& problems) {
    if (!w.is_object()) {
        problems.push_back("window: needs an object");
        return;
    }
    if (w.contains("mode")) {
        // Comparing a JSON value of another type with a string is simply unequal and does not
        // throw, so a number here ends in the problem branch.
        const auto& mode = w["mode"];
        if (mode == "fullscreen") s.fullscreen = true;
        else if (mode == "windowed") s.fullscreen = false;
        else problems.push_back("window.mode: needs \"fullscreen\" or \"windowed\"");
    }
    // The settings window clamps to these same limits, so keep the two in step.
    Number(w, "width", 640, 16384, s.windowWidth, problems, "window.");
    Number(w, "height", 360, 16384, s.windowHeight, problems, "window.");
}

// One action's list: every name must be a key or a mouse button, or the action keeps its default.
void ParseKeys(const std::string& action, const nlohmann::json& names, Action a, Bindings& b, std::vector<std::string>& problems) {
    if (!names.is_array() || names.empty()) {
        problems.push_back("keys." + action + ": needs a list of key names");
        return;
    }
    // Names are gathered aside and stored only once the whole list is good. With ["W", "Nokey"]
    // the function returns at the second name and the action keeps both its default keys and
    // buttons.
    std::vector<SDL_Scancode> keys;
    std::vector<std::uint8_t> buttons;
    for (const auto& n : names) {
        // An entry that is not a string becomes an empty name, which matches neither a button nor
        // a key and so is reported like a wrong one.
        std::string name = n.is_string() ? n.get<std::string>() : std::string();
        auto button = std::find_if(std::begin(kButtons), std::end(kButtons), [&](const ButtonEntry& e) { return name == e.name; });
        SDL_Scancode key = name.empty() ? SDL_SCANCODE_UNKNOWN : SDL_GetScancodeFromName(name.c_str());
        if (button != std::end(kButtons)) buttons.push_back(button->button);
        else if (key != SDL_SCANCODE_UNKNOWN) keys.push_back(key);
        else {
            problems.push_back("keys." + action + ": \"" + name + "\" is not a key");
            return;
        }
    }
    // Empty lists are left out, as in the defaults.
    b.keys.erase(a);
    // Both maps are cleared, so the list replaces the defaults instead of adding to them: an
    // action given only "Mouse Left" no longer answers to its default key.
    b.mouseButtons.erase(a);
    if (!keys.empty()) b.keys[a] = keys;
    if (!buttons.empty()) b.mouseButtons[a] = buttons;
}

}  // namespace

// SDL answers an empty string for a key it has no name for, not null. ParseKeys looks names up
// with SDL's matching function, so named keys read back.
std::string BindingName(SDL_Scancode key) { return SDL_GetScancodeName(key); }

std::string ButtonName(std::uint8_t button) {
    for (const auto& e : kButtons)
        if (e.button == button) return e.name;
    return "Mouse " + std::to_string(button);
}

DesktopSettings ParseDesktopSettings(const nlohmann::json& file, std::vector<std::string>& problems) {
    // Starting from the defaults and overwriting only what passes its check is what lets one bad
    // entry leave the rest working.
    DesktopSettings s;
    if (!file.is_object()) {
        problems.push_back("needs a JSON object");
        return s;
    }
    // The loop runs over what the file contains, not over the known settings, so a misspelt name
    // is reported and a missing one is silently left at its default.
    for (const auto& [key, value] : file.items()) {
        if (key == "window") ParseWindow(value, s, problems);
        else if (key == "uiScale") Number(file, "uiScale", 0.5f, 3.0f, s.uiScale, problems, "");
        else if (key == "mouseDegreesPerPixel") Number(file, "mouseDegreesPerPixel", 0.01f, 2.0f, s.bindings.mouseDegreesPerPixel, problems, "");
        else if (key == "adCards") {
            if (value.is_boolean()) s.adCards = value.get<bool>();
            else problems.push_back("adCards: needs true or false");
        } else if (key == "keys") {
            if (!value.is_object()) {
                problems.push_back("keys: needs an object of actions");
                // A wrong "keys" value skips only this entry; the remaining settings are still
                // read.
                continue;
            }
            for (const auto& entry : value.items()) {
                const std::string& action = entry.key();
                const auto& names = entry.value();
                auto a = std::find_if(std::begin(kActions), std::end(kActions), [&](const ActionName& e) { return action == e.name; });
                if (a == std::end(kActions)) problems.push_back("keys." + action + ": no such action");
                else ParseKeys(action, names, a->action, s.bindings, problems);
            }
        } else {
            problems.push_back(key + ": not a setting");
        }
    }
    return s;
}

// The ordered type keeps the order of insertion, where plain nlohmann::json would sort the names.
nlohmann::ordered_json DesktopSettingsJson(const DesktopSettings& s) {
    nlohmann::ordered_json j;
    j["window"] = {{"mode", s.fullscreen ? "fullscreen" : "windowed"}, {"width", s.windowWidth}, {"height", s.windowHeight}};
    j["uiScale"] = s.uiScale;
    j["mouseDegreesPerPixel"] = s.bindings.mouseDegreesPerPixel;
    j["adCards"] = s.adCards;
    nlohmann::ordered_json keys = nlohmann::ordered_json::object();
    for (const auto& [action, name] : kActions) {
        // Keys are listed before mouse buttons, whatever order the file had them in, because the
        // two kinds are kept in separate maps.
        nlohmann::ordered_json list = nlohmann::ordered_json::array();
        if (auto it = s.bindings.keys.find(action); it != s.bindings.keys.end())
            for (SDL_Scancode k : it->second) list.push_back(BindingName(k));
        if (auto it = s.bindings.mouseButtons.find(action); it != s.bindings.mouseButtons.end())
            for (std::uint8_t b : it->second) list.push_back(ButtonName(b));
        keys[name] = list;
    }
    j["keys"] = keys;
    return j;
}

bool SaveDesktopSettings(const std::filesystem::path& folder, const DesktopSettings& settings, Engine::Log* log) {
    // The text is indented by two spaces so that it can be edited by hand.
    auto written = Engine::WriteFileAtomically(folder / kDesktopSettingsFile, DesktopSettingsJson(settings).dump(2) + "\n");
    if (!written && log) log->Warning("settings", written.error().ToString());
    return static_cast<bool>(written);
}

DesktopSettings LoadDesktopSettings(const std::filesystem::path& folder, Engine::Log* log) {
    const std::filesystem::path file = folder / kDesktopSettingsFile;
    auto parsed = Engine::LoadStoredFile<nlohmann::json>(
        file,
        [](std::string_view text) -> Engine::FileResult<nlohmann::json> {
            // With exceptions turned off the parser returns a discarded value for bad text, which
            // the next line turns into the error that LoadStoredFile expects.
            nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
            if (j.is_discarded()) return Engine::FileError(Engine::FileErrorKind::Undecodable, {}, "not JSON");
            return j;
        },
        log, 64 * 1024);
    if (!parsed) {
        DesktopSettings defaults;
        // A first start (or a file kept aside): write one to edit.
        auto written = Engine::WriteFileAtomically(file, DesktopSettingsJson(defaults).dump(2) + "\n");
        // A failed write is only logged. The defaults are returned either way, so the game can
        // start without a writable folder.
        if (!written && log) log->Warning("settings", written.error().ToString());
        return defaults;
    }
    std::vector<std::string> problems;
    // The file is not rewritten on this path, so a wrong entry stays as the player typed it and is
    // reported again at the next load.
    DesktopSettings s = ParseDesktopSettings(*parsed, problems);
    for (const auto& p : problems)
        if (log) log->Warning("settings", file.string() + ": " + p + " (the default is used)");
    return s;
}

}  // namespace Tillwick::App
