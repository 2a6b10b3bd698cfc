// Console commands of the settings panel: opening and closing it, setting each value as its
// control does, its links; and its part of `state`.
#include <array>
#include <cmath>

#include "core/LanguageType.h"
#include "core/Prefs.h"
#include "core/SoundManager.h"
#include "platform/runtime/Runtime.h"
#include "platform/widgets/Widgets.h"
#include "tools/sim/Console.h"
#include "ui/SettingsPanel.h"
#include "ui/UIManager.h"

namespace Tillwick::Sim {

namespace {

using Quillfen::SettingsPanel;

// As with the other commands, a refusal by the panel is printed as an Ok answer with its
// description, and success prints nothing.
CommandResult Describe(const Quillfen::OperationResult& r) { return CommandResult::Ok(r.ok ? std::string() : r.Describe()); }

// Shared by `settings open` and `settings close`, which differ only in the flag their lambdas
// pass.
CommandResult Toggle(bool open, const CommandArgs& args) {
    if (!args.empty()) return CommandResult::Error("takes no arguments");
    SettingsPanel* panel = SettingsPanel::Instance();
    if (!panel) return CommandResult::Error("there is no settings panel");
    return Describe(panel->TogglePanel(open));
}

// A slider moved to a value, as a drag does: its handler runs when the value changes.
CommandResult Slide(Engine::Slider* slider, const std::string& text, double lo, double hi, bool whole) {
    // The text is checked in full before the slider is touched, so a bad value never reaches the
    // handler. With `whole` set, 1.5 is refused because its floor is 1. The messages name fixed
    // ranges and are picked by `whole`, not built from `lo` and `hi`; a slider with another range
    // needs its own wording.
    double value = 0;
    if (!ParseDouble(text, value) || value < lo || value > hi || (whole && value != std::floor(value)))
        return CommandResult::Error(whole ? "expects a step 0, 1 or 2" : "expects a level from 0 to 1");
    if (!slider) return CommandResult::Error("the settings panel has no such slider");
    slider->SetValue(static_cast<float>(value));
    return CommandResult::Ok();
}

// The panel offers only handlers that flip a setting, so the wanted value is compared with the
// current one first. Asking for `on` when it is already on must return without a call, or the
// setting would be turned off.
CommandResult Switch(SettingsPanel& panel, bool current, std::size_t index, const std::string& text) {
    if (text != "on" && text != "off") return CommandResult::Error("expects on or off");
    bool wanted = text == "on";
    if (wanted == current) return CommandResult::Ok();
    // Index 0 stands for haptics and any other for shadows, both here and in the panel's list of
    // toggle images. If the list is too short, the handler gets a null image.
    Engine::Image* image = index < panel.toggleButtons.size() ? panel.toggleButtons[index] : nullptr;
    if (index == 0) panel.HapticsToggle(image);
    else panel.ShadowsToggle(image);
    return CommandResult::Ok();
}

// The language buttons step one language at a time; a named language is reached by stepping.
CommandResult Language(SettingsPanel& panel, const std::string& text) {
    // The comma operator runs the step first and then yields the empty Ok answer as the return
    // value.
    if (text == "next") return panel.NextLanguage(), CommandResult::Ok();
    if (text == "prev") return panel.PrevLanguage(), CommandResult::Ok();
    bool known = false;
    // The conversion returns a language even for a name it doesn't know, so `known` has to be
    // tested before `wanted` is used.
    Quillfen::LanguageType wanted = Quillfen::ConvertStringToEnum(text, &known);
    if (!known) return CommandResult::Error("expects next, prev or a language name");
    Quillfen::UIManager* hud = Quillfen::UIManager::Instance();
    // The HUD's language is read again after each step, so the loop stops as soon as the wanted
    // one is reached and takes no step if it is already set. The bound of kLanguageCount steps,
    // one full round, keeps the loop finite if it never matches.
    for (int i = 0; hud && hud->language != wanted && i < Quillfen::kLanguageCount; ++i) panel.NextLanguage();
    return CommandResult::Ok();
}

// Maps a key to the panel's own control. Nothing is written to the preferences from here; whatever
// follows from a change is left to the control's handler.
CommandResult Set(SimGame&, const CommandArgs& args) {
    if (args.size() != 2) return CommandResult::Error("expects a setting and a value");
    SettingsPanel* panel = SettingsPanel::Instance();
    if (!panel) return CommandResult::Error("there is no settings panel");
    const std::string& key = args[0];
    const std::string& value = args[1];
    if (key == "sound") return Slide(panel->soundSlider, value, 0, 1, false);
    if (key == "music") return Slide(panel->musicSlider, value, 0, 1, false);
    if (key == "sensitivity") return Slide(panel->camSensitivitySlider, value, 0, 1, false);
    // Resolution and frame rate are chosen in three whole steps, 0, 1 and 2, unlike the continuous
    // levels above.
    if (key == "resolution") return Slide(panel->resolutionSlider, value, 0, 2, true);
    if (key == "fps") return Slide(panel->fpsSlider, value, 0, 2, true);
    // The current value goes along because Switch must know whether a flip is needed at all.
    if (key == "haptics") return Switch(*panel, panel->hapticsEnabled, 0, value);
    if (key == "shadows") return Switch(*panel, panel->shadowsEnabled, 1, value);
    if (key == "language") return Language(*panel, value);
    return CommandResult::Error("no setting '" + key + "': sound, music, sensitivity, resolution, fps, haptics, shadows or language");
}

CommandResult Link(SimGame&, const CommandArgs& args) {
    SettingsPanel* panel = SettingsPanel::Instance();
    if (!panel) return CommandResult::Error("there is no settings panel");
    if (args.size() != 1) return CommandResult::Error("expects facebook, instagram, discord or support");
    const std::string& which = args[0];
    // Support has its own operation on the panel and no SocialMediaType, so it is dealt with
    // before the table of networks.
    if (which == "support") return panel->SupportButton(), CommandResult::Ok();
    constexpr std::array<std::pair<const char*, SocialMediaType>, 3> kNetworks{
        {{"facebook", SocialMediaType::Facebook}, {"instagram", SocialMediaType::Instagram}, {"discord", SocialMediaType::Discord}}};
    for (auto [name, type] : kNetworks)
        if (which == name) return panel->SocialMediaButton(type), CommandResult::Ok();
    return CommandResult::Error("expects facebook, instagram, discord or support");
}

// Rounds to three decimals, widening to double first. A float 0.7 is really about 0.69999999 and
// would print with that tail; here it becomes 700 and then 0.7.
double Rounded(float v) { return std::round(static_cast<double>(v) * 1000.0) / 1000.0; }

// The switch has no default, so a compiler can warn when an enumerator is added without a name.
// The "?" is reached only by a value outside the three listed.
const char* ShadowsName(Engine::LightShadows s) {
    switch (s) {
        case Engine::LightShadows::None: return "None";
        case Engine::LightShadows::Hard: return "Hard";
        case Engine::LightShadows::Soft: return "Soft";
    }
    return "?";
}

// Puts three views side by side: what the panel holds, what the engine is using (render scale,
// frame rate, music channel, sun shadows) and what is stored. A setting that was changed but not
// applied or not saved shows up as a difference between them.
void SettingsState(SimGame& game, nlohmann::ordered_json& s) {
    SettingsPanel* panel = SettingsPanel::Instance();
    if (!panel) return;
    const Engine::DisplayState& display = game.runtime().services().display;
    nlohmann::ordered_json j;
    j["open"] = panel->IsOpen();
    j["sound"] = Rounded(panel->SoundVolume());
    j["music"] = Rounded(panel->MusicVolume());
    SoundManager* sound = SoundManager::Instance();
    // This is the volume of the music source itself, next to the panel's level in "music"; 0 also
    // stands for a missing source.
    j["musicChannel"] = sound && sound->bgMusicAudioSource ? Rounded(sound->bgMusicAudioSource->volume()) : 0.0;
    j["sensitivity"] = Rounded(panel->CamSensitivityLevel());
    j["lookSpeed"] = Rounded(panel->CameraSensitivity());
    // -1 lies outside the steps 0 to 2 and so tells a missing slider from one set to 0. "fps"
    // below does the same.
    j["resolution"] = panel->resolutionSlider ? static_cast<int>(panel->resolutionSlider->value()) : -1;
    j["renderScale"] = Rounded(display.renderScale);
    j["fps"] = panel->fpsSlider ? static_cast<int>(panel->fpsSlider->value()) : -1;
    j["targetFrameRate"] = display.targetFrameRate;
    j["haptics"] = panel->hapticsEnabled;
    j["shadows"] = panel->shadowsEnabled;
    // An empty string means the panel has no light, while "None" means there is a light that casts
    // no shadows.
    j["sunShadows"] = panel->_light ? ShadowsName(panel->_light->shadows) : "";
    // Taken from the stored index, whereas the `language` command watches the HUD's own field
    // while it steps.
    j["language"] = std::string(Quillfen::ToString(Quillfen::LanguageFromIndex(Prefs::SelectedLanguage())));
    // Read from the preferences and not from the panel, under the names of their accessors, so
    // these values may differ from those above.
    j["stored"] = {{"SoundVolLevel", StoredFloat(Prefs::SoundVolLevel())},
                   {"MusicVolLevel", StoredFloat(Prefs::MusicVolLevel())},
                   {"CamSensitivityLevel", StoredFloat(Prefs::CamSensitivityLevel())},
                   {"HapticsEnabled", Prefs::HapticsEnabled()},
                   {"ShadowsEnabled", Prefs::ShadowsEnabled()},
                   {"ResolutionLevel", Prefs::ResolutionLevel()},
                   {"FPS_LimitLevel", Prefs::FPS_LimitLevel()}};
    s["settings"] = j;
}

void RegisterSettingsCommands(Console& console) {
    // Toggle needs a flag that the console doesn't pass, so small lambdas without captures supply
    // it and keep the signature the other commands have.
    console.Register({"settings", "open", "", "opens the settings panel, as the HUD's settings button does",
                      [](SimGame&, const CommandArgs& a) { return Toggle(true, a); }});
    console.Register({"settings", "close", "", "closes the settings panel (a change is reported and the levels stored)",
                      [](SimGame&, const CommandArgs& a) { return Toggle(false, a); }});
    console.Register({"settings", "set", "KEY VALUE",
                      "as the panel's control: sound|music|sensitivity 0..1, resolution|fps 0..2, haptics|shadows on|off, language next|prev|NAME",
                      Set});
    console.Register({"settings", "link", "facebook|instagram|discord|support", "presses a link button: the page opens in the browser", Link});
    console.AddStatePart(SettingsState);
}

// Gives the console its way to RegisterSettingsCommands, which can't be named outside this unnamed
// namespace. Removing it would take away the settings commands and their part of the state.
const ConsoleSection settingsSection{60, "settings", RegisterSettingsCommands};

}  // namespace

}  // namespace Tillwick::Sim
