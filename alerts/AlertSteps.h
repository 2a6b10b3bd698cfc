// The twenty steps of the first days as authored data ("alerts/steps.json"): each step's
// title, whether Nolly speaks it and the sentence's term, the markers it turns on in the
// world (by the store object they stand over) and the HUD hints it shows (by widget name).
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "core/AlertName.h"
#include "core/LocalizationType.h"
#include "platform/runtime/Math.h"

namespace Tillwick::Quillfen {

// A world marker: over the named store object (or one of the tutorial's own points) at an
// offset; it points the screen arrow and the tutorial camera at that place.
struct AuthoredMarker {
    std::string at;
    Engine::Vector3 offset{0, 1.2f, 0};
};

struct AuthoredAlertStep {
    AlertName alertName = AlertName::Welcome3;
    AlertType alertType = AlertType::Tutorial;
    std::string stepMsg;  // empty: a silent step (markers only)
    LocalizationType localization = LocalizationType::None;
    std::vector<AuthoredMarker> world;
    std::vector<std::string> ui;
};

// Reads the list; every step in the order of AlertName, each once. Problems go to `errors`
// with the step's position; the list is usable only when none were found.
std::vector<AuthoredAlertStep> ParseAlertSteps(const std::string& json, std::vector<std::string>& errors);
std::vector<AuthoredAlertStep> LoadAlertSteps(const std::filesystem::path& assets, std::vector<std::string>& errors);

}  // namespace Tillwick::Quillfen
