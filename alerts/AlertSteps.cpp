// Reading the authored step list.
#include "alerts/AlertSteps.h"

#include "platform/storage/AtomicFile.h"
#include "platform/storage/JsonEntry.h"

namespace Tillwick::Quillfen {

namespace {

// Turns the authored JSON list into steps and gathers problems as it goes instead of stopping at
// the first. LoadAlertSteps reads the file and passes its text to ParseAlertSteps, which hands
// each entry with its position, counted from 0, to ParseStep. A step comes back even for a bad
// entry, with defaults in the fields that failed, so indexes in the result still match the file.
// For that reason a filled list does not mean a good one: callers have to look at the errors.
AuthoredAlertStep ParseStep(const nlohmann::json& j, int position, std::vector<std::string>& errors) {
    AuthoredAlertStep step;
    Engine::JsonEntry e(j, "alert step " + std::to_string(position), errors, {"alertName", "alertType", "stepMsg", "localization", "world", "ui"});
    if (!e.ok()) return step;
    const std::string name = e.Text("alertName");
    if (auto parsed = AlertNameFrom(name)) {
        step.alertName = *parsed;
        // From here on the step's messages carry its name as well as its position.
        e.Rename("alert step " + std::to_string(position) + " (" + name + ")");
        // The gates compare positions with names: the list must keep the names' order.
        if (static_cast<int>(*parsed) != position) e.Error("stands at position " + std::to_string(position) + ", its name's place is " + std::to_string(static_cast<int>(*parsed)));
    } else if (!name.empty()) {
        e.Error("unknown step '" + name + "'");
    }
    if (auto type = AlertTypeFrom(e.Text("alertType"))) step.alertType = *type;
    else e.Error("'alertType' must be Tutorial, Objective or Urgent");
    // The sentence is optional. Without it the text stays empty, and the term is then not asked
    // for below.
    if (e.Has("stepMsg")) {
        if (!j.at("stepMsg").is_string()) e.Error("'stepMsg' must be text");
        else step.stepMsg = j.at("stepMsg").get<std::string>();
    }
    if (!step.stepMsg.empty()) {
        const std::string term = e.Text("localization");
        auto parsed = TermFromName(term);
        // None is refused along with unknown names, because a step with text needs a sentence to
        // look up.
        if (!parsed || *parsed == LocalizationType::None) e.Error("'localization' must name a sentence's term");
        else step.localization = *parsed;
    }
    if (const nlohmann::json* world = e.List("world", false)) {
        int i = 0;
        for (auto& m : *world) {
            // The number goes up for skipped markers too, so a message points at the marker's
            // place in the list, counted from 0.
            Engine::JsonEntry me(m, e.label() + " marker " + std::to_string(i++), errors, {"at", "offset"});
            if (!me.ok()) continue;
            AuthoredMarker marker;
            marker.at = me.Text("at");
            marker.offset = me.Vector<3>("offset", marker.offset, false);
            step.world.push_back(marker);
        }
    }
    if (const nlohmann::json* ui = e.List("ui", false)) {
        for (auto& u : *ui) {
            // The type is tested before get, which would throw on anything but text. A bad entry
            // is reported and left out while the rest are kept.
            if (!u.is_string() || u.get<std::string>().empty()) e.Error("'ui' must list widget names");
            else step.ui.push_back(u.get<std::string>());
        }
    }
    return step;
}

}  // namespace

std::vector<AuthoredAlertStep> ParseAlertSteps(const std::string& json, std::vector<std::string>& errors) {
    std::vector<AuthoredAlertStep> steps;
    nlohmann::json root = nlohmann::json::parse(json, nullptr, false);
    if (root.is_discarded()) {
        errors.push_back("alert steps: not JSON");
        return steps;
    }
    Engine::JsonEntry e(root, "alert steps", errors, {"steps"});
    const nlohmann::json* list = e.List("steps");
    if (!list) return steps;
    int position = 0;
    // The position must equal the number behind the step's name: the entry at index 3 has to be
    // the name whose value is 3.
    for (auto& j : *list) steps.push_back(ParseStep(j, position++, errors));
    // Together with the position check in ParseStep this proves that each name is there once: a
    // short list could otherwise have its entries all in place and still pass.
    if (static_cast<int>(steps.size()) != kAlertCount)
        errors.push_back("alert steps: " + std::to_string(steps.size()) + " steps, the tutorial has " + std::to_string(kAlertCount));
    return steps;
}

std::vector<AuthoredAlertStep> LoadAlertSteps(const std::filesystem::path& assets, std::vector<std::string>& errors) {
    const std::filesystem::path file = assets / "alerts" / "steps.json";
    auto text = Engine::ReadFileText(file);
    if (!text) {
        // An unreadable file gives an empty list along with the error.
        errors.push_back("alert steps: cannot read " + file.string());
        return {};
    }
    return ParseAlertSteps(*text, errors);
}

}  // namespace Tillwick::Quillfen
