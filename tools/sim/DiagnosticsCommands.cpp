// Console commands of the developer tools: the overlays, the low-memory warning, the tuning
// panel, and the cheats the cheat panel's buttons also call; and their part of `state`.
#include <cmath>

#include "core/Prefs.h"
#include "diagnostics/CheatPanel.h"
#include "diagnostics/Cheats.h"
#include "diagnostics/DevPanelManager.h"
#include "diagnostics/FPSDisplay.h"
#include "diagnostics/MemoryDiagnostics.h"
#include "platform/runtime/GameObject.h"
#include "platform/runtime/Runtime.h"
#include "platform/services/SystemMemory.h"
#include "platform/widgets/Widgets.h"
#include "tools/sim/Console.h"
#include "ui/UIManager.h"

namespace Tillwick::Sim {

namespace {

using Quillfen::CheatPanel;
using Quillfen::DevPanelManager;
using Quillfen::OperationResult;

// A failed operation is still an Ok answer, with its description as the text, and success prints
// nothing. Errors are left for commands that could not be carried out at all, through wrong
// arguments or a missing panel.
CommandResult Answer(const OperationResult& r) { return CommandResult::Ok(r.ok ? std::string() : r.Describe()); }

// Shared first step of the commands that need the panel. The error text is written only when null
// is returned, so callers test the pointer and not the string.
CheatPanel* Cheats(std::string& error) {
    CheatPanel* panel = CheatPanel::Instance();
    if (!panel) error = "there are no developer tools in this scene";
    return panel;
}

// `dev fps on|off` and `dev memory on|off`.
CommandResult Overlay(const CommandArgs& args, OperationResult (CheatPanel::*show)(bool)) {
    // After this test the single argument is either "on" or "off", which is why the call below can
    // compare with "on" alone and treat the rest as off.
    if (args.size() != 1 || (args[0] != "on" && args[0] != "off")) return CommandResult::Error("expects on or off");
    std::string error;
    CheatPanel* panel = Cheats(error);
    if (!panel) return CommandResult::Error(error);
    // The member pointer lets `dev fps` and `dev memory` share the argument checks and differ just
    // in the panel method they call.
    return Answer((panel->*show)(args[0] == "on"));
}

// Goes straight to the platform's memory service and not through the cheat panel, so it does not
// need the developer tools in the scene. The service pointer may be null, which is answered as an
// error.
CommandResult LowMemory(SimGame& game, const CommandArgs& args) {
    if (!args.empty()) return CommandResult::Error("takes no arguments");
    Engine::SystemMemory* memory = game.runtime().services().memory;
    if (!memory) return CommandResult::Error("this platform has no memory service");
    memory->RaiseLowMemory();
    return CommandResult::Ok();
}

CommandResult Panel(SimGame&, const CommandArgs& args) {
    if (args.size() > 1 || (args.size() == 1 && args[0] != "close")) return CommandResult::Error("expects nothing (open) or close");
    std::string error;
    CheatPanel* panel = Cheats(error);
    if (!panel) return CommandResult::Error(error);
    // An empty argument list means open, so it passes true; the only other form let through above
    // is "close", which passes false.
    return Answer(panel->ShowDevPanel(args.empty()));
}

// Two things can be missing, and each has its own message. If there is no panel, Cheats has
// already filled in the error, so the second text is set only when the panel exists but no tuning
// component is found under it; otherwise it would hide the first reason.
DevPanelManager* Tuning(std::string& error) {
    CheatPanel* panel = Cheats(error);
    DevPanelManager* tuning = panel && panel->devPanel ? panel->devPanel->GetComponentInChildren<DevPanelManager>(true) : nullptr;
    if (panel && !tuning) error = "there is no tuning panel";
    return tuning;
}

// As its slider: the value is kept in the slider's range, applied and stored.
CommandResult Tune(SimGame&, const CommandArgs& args) {
    if (args.size() != 2) return CommandResult::Error("expects a tuning key and a value");
    std::string error;
    DevPanelManager* tuning = Tuning(error);
    if (!tuning) return CommandResult::Error(error);
    DevPanelManager::Tuning which{};
    if (!DevPanelManager::Find(args[0], which)) return CommandResult::Error("no tuning key '" + args[0] + "'");
    double value = 0;
    // The limit is tested on the double, before narrowing to float: 1000000 and -1000000 still
    // pass, 1000001 does not.
    if (!ParseDouble(args[1], value) || std::fabs(value) > 1e6) return CommandResult::Error("the value must be a number");
    // The tuning's enum value is used directly as the index, so the sliders must stay in the same
    // order as DevPanelManager::Tuning.
    Engine::Slider* slider = tuning->sliders[static_cast<std::size_t>(which)];
    float v = static_cast<float>(value);
    // The slider is set first and read back, so its range decides the value: on a slider from 0 to
    // 10, a typed 25 comes back as 10. Setting it without notification leaves the single Apply
    // below to do the work. If there is no slider, the typed value is applied unchanged.
    if (slider) {
        slider->SetValueWithoutNotify(v);
        v = slider->value();
    }
    tuning->Apply(which, v);
    return CommandResult::Ok();
}

// Serves both `dev restart` and `dev clearprefs`; the flag is bound by the lambdas at
// registration. Both need the tuning panel, since the work is done by its methods.
CommandResult Reload(SimGame&, const CommandArgs& args, bool clear) {
    if (!args.empty()) return CommandResult::Error("takes no arguments");
    std::string error;
    DevPanelManager* tuning = Tuning(error);
    if (!tuning) return CommandResult::Error(error);
    return Answer(clear ? tuning->ClearAllPrefs() : tuning->Restart());
}

// A cheat button pressed from the console.
CommandResult Press(const CommandArgs& args, OperationResult (CheatPanel::*operation)()) {
    // Cheat buttons take no arguments, so any word after the verb is an error and the operation is
    // not run.
    if (!args.empty()) return CommandResult::Error("takes no arguments");
    std::string error;
    CheatPanel* panel = Cheats(error);
    if (!panel) return CommandResult::Error(error);
    return Answer((panel->*operation)());
}

// A null object and an object without a Text component both give an empty string, so callers need
// not test for either.
std::string TextOf(const Engine::GameObject* o) {
    auto* text = o ? o->GetComponent<Engine::Text>() : nullptr;
    return text ? text->text : std::string();
}

// If there is no cheat panel, the whole "developer" key is absent from the state, not filled with
// defaults.
void DeveloperState(SimGame& game, nlohmann::ordered_json& s) {
    CheatPanel* panel = CheatPanel::Instance();
    if (!panel) return;
    nlohmann::ordered_json j;
    // The test is on the hierarchy, so an overlay whose parent is hidden counts as not shown. The
    // text of a hidden overlay is reported as empty, so that an old reading is not taken for a
    // current one.
    bool fpsShown = panel->fpsCounter && panel->fpsCounter->activeInHierarchy();
    j["fps"] = {{"shown", fpsShown}, {"text", fpsShown ? TextOf(panel->fpsCounter) : ""}};
    // This must follow the assignment of j["fps"], which replaces the whole object and would drop
    // "playTime" if it came later. The key is present only while the overlay is shown and has the
    // FPSDisplay component.
    if (auto* fps = panel->fpsCounter ? panel->fpsCounter->GetComponent<Quillfen::FPSDisplay>() : nullptr; fps && fpsShown)
        j["fps"]["playTime"] = fps->PlayTimeText ? fps->PlayTimeText->text : "";
    bool memoryShown = panel->memoryDisplay && panel->memoryDisplay->activeInHierarchy();
    j["memory"] = {{"shown", memoryShown}, {"text", memoryShown ? TextOf(panel->memoryDisplay) : ""}};
    // The alert is looked up on the panel's own object; if it has none, the count is given as 0.
    auto* alert = panel->gameObject()->GetComponent<Quillfen::MemoryAlert>();
    j["lowMemoryWarnings"] = alert ? alert->_count : 0;
    j["panel"] = panel->DevPanelShown();
    j["languageChooser"] = panel->languages && panel->languages->activeInHierarchy();
    j["ads"] = panel->adsStatus;
    int stepsDone = 0;
    // Each flag adds 1 when set and 0 when not, so with three steps stored as done the sum is 3.
    for (const char* step : Quillfen::Cheats::kTutorialSteps) stepsDone += Prefs::GetFlag(step);
    j["tutorialStepsDone"] = stepsDone;
    j["timeScale"] = game.runtime().time().timeScale;
    nlohmann::ordered_json tuning;
    // Only tunings with a stored value are listed; one that was never stored is left out and not
    // shown with its default.
    for (auto& key : DevPanelManager::kKeys)
        if (Prefs::HasKey(key.key)) tuning[key.key] = StoredFloat(Prefs::GetFloat(key.key, key.defaultValue));
    // The variable is still JSON null if no key was stored; it is turned into an empty object so
    // that "tuning" has the same type in both cases.
    j["tuning"] = tuning.is_null() ? nlohmann::ordered_json::object() : tuning;
    s["developer"] = j;
}

void RegisterDiagnosticsCommands(Console& console) {
    console.Register({"dev", "fps", "on|off", "shows or hides the frame-rate and play-time overlay (the cheat panel's FPS button)",
                      [](SimGame&, const CommandArgs& a) { return Overlay(a, &CheatPanel::ShowFPS); }});
    console.Register({"dev", "memory", "on|off", "shows or hides the memory overlay",
                      [](SimGame&, const CommandArgs& a) { return Overlay(a, &CheatPanel::ShowMemory); }});
    console.Register({"dev", "lowmemory", "", "the system warns of low memory", LowMemory});
    console.Register({"dev", "panel", "[close]", "opens (or closes) the developer tuning and cheat panels", Panel});
    console.Register({"dev", "tune", "KEY VALUE", "moves a tuning slider (MoveSpeed, LookSpeed, ..., InteractioRayDistance): applied and stored", Tune});
    console.Register({"dev", "restart", "", "the tuning panel's restart: the scene reloads in the next frame",
                      [](SimGame& g, const CommandArgs& a) { return Reload(g, a, false); }});
    console.Register({"dev", "clearprefs", "", "deletes every stored key, then reloads the scene",
                      [](SimGame& g, const CommandArgs& a) { return Reload(g, a, true); }});
    struct Button {
        const char* verb;
        const char* description;
        OperationResult (CheatPanel::*operation)();
    };
    // To add a cheat without arguments, add a row here. The loop variable ends with each pass, so
    // the handler copies the member pointer into `op` and does not refer to `b`.
    for (Button b : {Button{"levelup", "the XP to the top of the current level: the next level", &CheatPanel::LevelUp},
                     Button{"level50", "the XP to 116151", &CheatPanel::Level50},
                     Button{"boxes", "100 product boxes in the store", &CheatPanel::BulkBoxes},
                     Button{"clearboxes", "every loose box destroyed", &CheatPanel::ClearBoxes},
                     Button{"ads", "ads off, or on again", &CheatPanel::ToggleAds},
                     Button{"speed", "the game at 3 times its speed, or back to normal", &CheatPanel::ToggleSpeed},
                     Button{"languages", "shows or hides the language chooser", &CheatPanel::ToggleLanguages}})
        console.Register({"cheat", b.verb, "", std::string("developer cheat: ") + b.description,
                          [op = b.operation](SimGame&, const CommandArgs& a) { return Press(a, op); }});
    // Goes through Press like the cheats above, but is registered under its own noun, "tutorial",
    // and so stands outside the table.
    console.Register({"tutorial", "skip", "", "every tutorial step done (the cheat panel's skip)",
                      [](SimGame&, const CommandArgs& a) { return Press(a, &CheatPanel::SkipTut); }});
    console.AddStatePart(DeveloperState);
}

// Hands the registration function over as a pointer; no other line here uses it, so the commands
// depend on this object.
const ConsoleSection diagnosticsSection{70, "diagnostics", RegisterDiagnosticsCommands};

}  // namespace

}  // namespace Tillwick::Sim
