// The settings panel.
#include "ui/SettingsPanel.h"

#include <algorithm>
#include <cmath>

#include "catalogue/ShopManager.h"
#include "core/AbstractSingleton.h"
#include "core/LanguageType.h"
#include "core/SoundManager.h"
#include "monetization/AdsManagement/AdsCaller.h"
#include "monetization/EventsTracking/EventsTracker.h"
#include "platform/physics/FirstPersonController.h"
#include "platform/runtime/GameObject.h"
#include "platform/runtime/Runtime.h"
#include "platform/runtime/Tween.h"
#include "platform/services/EventLog.h"
#include "ui/UIManager.h"

namespace Tillwick::Quillfen {

namespace ET = QuillfenMonetization::EventsTracking;

namespace {

// Applies the sound, look, display, haptics and shadow settings as their controls move, and keeps
// the levels to store and report later. Awake hides the panel and remembers the light's shadows;
// shortly after Start, SetSavedValues replays the stored values through the same handlers the
// controls call. During that replay _settingInitialSliderValues is up, so the slider handlers also
// move their sliders, no change is marked and SavePrefs writes nothing. TogglePanel clears the
// change flags on opening and, on closing, turns them into analytics events before saving the
// levels.
int PlayTime() {
    auto* tracker = ET::EventsTracker::Instance();
    return tracker ? tracker->totalPlayTime : 0;
}

// "facebook": the analytics spell the network in small letters.
std::string SmallName(SocialMediaType type) {
    std::string name = ToString(type);
    // The lambda takes unsigned char because std::tolower is undefined for negative values, which
    // a plain char can hold.
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return name;
}

// Looks the controller up on every call and keeps no pointer to it. The result is null without a
// shop manager, a player object or the component, so a caller has to check it.
Engine::FirstPersonController* PlayerController() {
    ShopManager* shop = ShopManager::Instance();
    return shop && shop->playerFPS ? shop->playerFPS->GetComponent<Engine::FirstPersonController>() : nullptr;
}

}  // namespace

// ---- levels ---------------------------------------------------------------------------

std::string SettingsPanel::ConvertToOffLowMidHigh(float v) {
    // Exact zero alone reads as Off: 0 gives "Off", while 0.01 falls through to "Low".
    if (v == 0) return "Off";
    return ConvertToLowMidHigh(v);
}

// This overload takes a slider step, not a 0..1 level. Anything but 0 and 1 reads as "High",
// negative steps included.
std::string SettingsPanel::ConvertToLowMidHigh(int level) {
    if (level == 0) return "Low";
    if (level == 1) return "Mid";
    return "High";
}

// For 0..1 levels, split into thirds: 0.25 gives "Low", 0.5 "Mid" and 0.75 "High". A value equal
// to a bound belongs to the band above it.
std::string SettingsPanel::ConvertToLowMidHigh(float v) {
    if (v < 0.33f) return "Low";
    if (v < 0.66f) return "Mid";
    return "High";
}

// Steps other than 0 and 1 fall through to full scale, so an unexpected step gives the sharpest
// picture.
float SettingsPanel::RenderScaleOfStep(int step) { return step == 0 ? 0.6f : step == 1 ? 0.85f : 1.0f; }
int SettingsPanel::FrameRateOfStep(int step) { return step == 0 ? 30 : step == 1 ? 60 : 120; }

// ---- live values ----------------------------------------------------------------------

void SettingsPanel::SetSoundVolume(float value) {
    // The field is set even without a sound manager, since SavePrefs and the change report read it
    // from here.
    _soundVolume = value;
    if (SoundManager::Instance()) SoundManager::Instance()->soundLevel = value;
}

void SettingsPanel::SetMusicVolume(float value) {
    _musicSliderValue = value;
    if (SoundManager::Instance()) SoundManager::Instance()->BGMusciVolume(value);
}

// Maps the slider level linearly onto the authored range. With 0.4 to 2.8 and the default level
// 0.25 this gives 0.4 + 2.4 * 0.25 = 1.0. The clamp keeps a stored level outside 0..1 from leaving
// the range.
float SettingsPanel::CameraSensitivity() const {
    auto [lo, hi] = std::pair{camSensitivityMinMax.x, camSensitivityMinMax.y};
    return lo + (hi - lo) * std::clamp(_camSenseSliderValue, 0.0f, 1.0f);
}

// Keeps the raw slider level for saving and hands the controller the mapped speed. With no player
// yet, the level is kept but nothing is applied.
void SettingsPanel::SetCameraSensitivity(float value) {
    _camSenseSliderValue = value;
    if (auto* controller = PlayerController()) controller->RotationSpeed = CameraSensitivity();
}

// ---- life ------------------------------------------------------------------------------

void SettingsPanel::Awake() {
    ClaimInstance(s_Instance, this, false);
    _isActive = false;
    // Up until SetSavedValues ends, so a panel that is disabled early can't store the built-in
    // default levels over the player's own.
    _settingInitialSliderValues = true;
    UIManager* hud = UIManager::Instance();
    _light = hud && hud->sunlight ? hud->sunlight : runtime().FindObjectOfType<Engine::Light>(true);
    // Has to be read before ShadowsToggle first runs: once the light is set to None, its authored
    // shadow kind can't be read back from it.
    if (_light) _defaultLightShadows = _light->shadows;
    if (moveableContentRt) {
        // The content starts at its closed position and inactive, so the first opening slides in
        // from there.
        moveableContentRt->anchoredPosition = closePanelPos;
        moveableContentRt->gameObject()->SetActive(false);
    }
}

// The stored values are replayed 0.2 seconds later, not here. Until then the fields hold their
// defaults and SavePrefs does nothing.
void SettingsPanel::Start() {
    if (versionText) versionText->text = "V" + runtime().services().app.version;
    // The screen stays landscape: the desktop's window is what it is.
    Invoke(0.2f, [this] { SetSavedValues(); });
}

void SettingsPanel::OnDisable() { SavePrefs(); }

void SettingsPanel::OnDestroy() {
    SavePrefs();
    // The sound level is dropped only while this panel is still the registered instance. A panel
    // that a newer one has replaced must not wipe the level the newer one set.
    if (SoundManager::Instance() && s_Instance.Get() == this) SoundManager::Instance()->soundLevel.reset();
}

void SettingsPanel::OnApplicationPause(bool paused) {
    if (paused) SavePrefs();
}

void SettingsPanel::SetSavedValues() {
    // Each switch starts from the opposite, so pressing it once lands on the saved value,
    // showing, applying and storing it on the way.
    hapticsEnabled = !Prefs::HapticsEnabled();
    shadowsEnabled = !Prefs::ShadowsEnabled();
    // A missing switch is passed as null: ShowSwitch then draws nothing, but the value is still
    // applied and stored.
    HapticsToggle(toggleButtons.size() > 0 ? toggleButtons[0] : nullptr);
    ShadowsToggle(toggleButtons.size() > 1 ? toggleButtons[1] : nullptr);
    SoundSliderChanged(Prefs::SoundVolLevel());
    MusicSliderChanged(Prefs::MusicVolLevel());
    CamSensitivitySliderChanged(Prefs::CamSensitivityLevel());
    // A stored step outside 0..2 is pulled to the nearest end, so 7 becomes 2, before it reaches
    // the slider and the display.
    ResolutionSliderChanged(static_cast<float>(std::clamp(Prefs::ResolutionLevel(), 0, 2)));
    FPS_SliderChanged(static_cast<float>(std::clamp(Prefs::FPS_LimitLevel(), 0, 2)));
    // Lowered last: from here on, handler calls count as the player's changes and SavePrefs may
    // write.
    _settingInitialSliderValues = false;
}

// Writes just the three continuous levels; the switches and the resolution and frame-rate steps
// are stored by their own handlers. It may run several times in a row, as on disable and then
// destroy, and simply writes the same values again.
void SettingsPanel::SavePrefs() {
    if (_settingInitialSliderValues) return;
    // The first seconds after start belong to start-up: nothing the player chose yet.
    if (Engine::Runtime* rt = Engine::Runtime::CurrentOrNull(); !rt || rt->time().realTime < 4.0) return;
    Prefs::SetSoundVolLevel(_soundVolume);
    Prefs::SetMusicVolLevel(_musicSliderValue);
    Prefs::SetCamSensitivityLevel(_camSenseSliderValue);
}

// ---- handlers -------------------------------------------------------------------------

void SettingsPanel::PlayTap() {
    if (SoundManager::Instance()) SoundManager::Instance()->PlaySound(SoundType::Tap, hapticForce::Light);
}

// The replay of stored values runs through the same handlers, so without this check each start
// would be reported as a settings change on the first close.
void SettingsPanel::MarkChanged() {
    if (!_settingInitialSliderValues) _anySettingsChanged = true;
}

namespace {
// Moves the handle without raising onValueChanged, which would call the handler that is already
// running.
void MoveTo(Engine::Slider* slider, float value) {
    if (slider) slider->SetValueWithoutNotify(value);
}
}  // namespace

// The slider is moved only in the replay; when the player drags it, it already stands at v. The
// level isn't stored here, so a drag doesn't write preferences at every move.
void SettingsPanel::SoundSliderChanged(float v) {
    SetSoundVolume(v);
    if (_settingInitialSliderValues) MoveTo(soundSlider, v);
    MarkChanged();
}

void SettingsPanel::MusicSliderChanged(float v) {
    SetMusicVolume(v);
    if (_settingInitialSliderValues) MoveTo(musicSlider, v);
    MarkChanged();
}

void SettingsPanel::CamSensitivitySliderChanged(float v) {
    SetCameraSensitivity(v);
    if (_settingInitialSliderValues) MoveTo(camSensitivitySlider, v);
    MarkChanged();
}

void SettingsPanel::ResolutionSliderChanged(float v) {
    // The cast cuts the fraction off, so 1.9 counts as step 1.
    int step = static_cast<int>(v);
    runtime().services().display.renderScale = RenderScaleOfStep(step);
    // Rounding to the nearest whole number keeps float error out of the label: scales 0.6, 0.85
    // and 1.0 show as 60%, 85% and 100%.
    if (resolutionValueText) resolutionValueText->text = std::to_string(static_cast<int>(std::lround(RenderScaleOfStep(step) * 100))) + "%";
    PlayTap();
    // In the replay the step came from the preferences, so writing it back is skipped.
    if (!_settingInitialSliderValues) Prefs::SetResolutionLevel(step);
    if (_settingInitialSliderValues) MoveTo(resolutionSlider, v);
    MarkChanged();
}

// Works as the resolution handler does, with the step turned into a frame rate: step 1 sets 60 and
// shows "60".
void SettingsPanel::FPS_SliderChanged(float v) {
    int step = static_cast<int>(v);
    runtime().services().display.targetFrameRate = FrameRateOfStep(step);
    if (fpsValueText) fpsValueText->text = std::to_string(FrameRateOfStep(step));
    PlayTap();
    if (!_settingInitialSliderValues) Prefs::SetFPS_LimitLevel(step);
    if (_settingInitialSliderValues) MoveTo(fpsSlider, v);
    MarkChanged();
}

void SettingsPanel::ShowSwitch(Engine::Image* image, bool on) {
    if (!image) return;
    image->sprite = on ? toggleOnSprite : toggleOffSprite;
    image->color = on ? toggleOnColor : toggleOffColor;
    // The knob sits at the end the switch points to.
    Engine::GameObject* o = image->gameObject();
    // The knob is taken to be the first child. A switch without children still gets its sprite and
    // colour.
    if (o->children().empty()) return;
    if (auto* knob = o->children().front()->GetComponent<Engine::RectTransform>()) {
        float end = on ? 1.0f : 0.0f;
        // Anchors and pivot move together, so the knob's own edge lines up with the switch's edge
        // whatever their widths. The offset of 4 then pulls it inward: leftward from the right end
        // when on, rightward from the left end when off.
        knob->anchorMin.x = knob->anchorMax.x = knob->pivot.x = end;
        knob->anchoredPosition.x = on ? -4.0f : 4.0f;
    }
}

void SettingsPanel::HapticsToggle(Engine::Image* image) {
    hapticsEnabled = !hapticsEnabled;
    ShowSwitch(image, hapticsEnabled);
    // Stored before the tap is played, so the tap already goes by the new choice.
    Prefs::SetHapticsEnabled(hapticsEnabled);
    PlayTap();  // its light vibration fires only when haptics are now on
    MarkChanged();
}

// Switching back on restores the shadow kind found in Awake instead of a fixed one, so a light
// authored without shadows stays without them.
void SettingsPanel::ApplyShadows() {
    if (_light) _light->shadows = shadowsEnabled ? _defaultLightShadows : Engine::LightShadows::None;
}

void SettingsPanel::ShadowsToggle(Engine::Image* image) {
    shadowsEnabled = !shadowsEnabled;
    Prefs::SetShadowsEnabled(shadowsEnabled);
    ShowSwitch(image, shadowsEnabled);
    ApplyShadows();
    PlayTap();
    MarkChanged();
}

// Sets both flags: one leads to the general report on closing, the other adds the separate
// language event to it. Unlike MarkChanged, it doesn't look at the replay flag.
void SettingsPanel::LanguageChanged() {
    _languageChanged = true;
    _anySettingsChanged = true;
}

void SettingsPanel::NextLanguage() {
    if (UIManager* hud = UIManager::Instance()) hud->NextLanguage(true);
    PlayTap();
    LanguageChanged();
}

void SettingsPanel::PrevLanguage() {
    if (UIManager* hud = UIManager::Instance()) hud->PrevLanguage(true);
    PlayTap();
    LanguageChanged();
}

void SettingsPanel::SocialMediaButton(SocialMediaType type) {
    PlayTap();
    std::string url = Prefs::SocialMediaLink(type);
    // The event is reported whether or not the platform offers a browser; without one, nothing
    // opens.
    Engine::ReportEvent(runtime(), "LinkOpened", {{"url", url}});
    if (auto* browser = runtime().services().browser) browser->OpenUrl(url);
    if (auto* tracker = ET::EventsTracker::Instance()) tracker->TrackEvent("socialMediaClicked", {{"platform", SmallName(type)}});
}

void SettingsPanel::SupportButton() {
    Engine::ReportEvent(runtime(), "LinkOpened", {{"url", supportFormUrl}});
    if (auto* browser = runtime().services().browser) browser->OpenUrl(supportFormUrl);
    PlayTap();
}

// ---- opening and closing --------------------------------------------------------------

OperationResult SettingsPanel::TogglePanel(bool enable) {
    // Refusing an unchanged state keeps a second close from sending reports, asking for an ad or
    // starting the slide again.
    if (enable == _isActive) return OperationResult::Silent(enable ? "the settings panel is open already" : "the settings panel is not open");
    UIManager* hud = UIManager::Instance();
    if (hud) hud->fullScreenUIVisible = enable;
    PlayTap();
    _isActive = enable;
    Engine::RectTransform* content = moveableContentRt;
    if (enable) {
        // Drawn last means drawn on top, so the panel covers its siblings; the fade is then moved
        // above it.
        gameObject()->transform.SetAsLastSibling();
        // The full-screen fade still covers everything.
        if (hud && hud->fade) hud->fade->gameObject()->transform.SetAsLastSibling();
        if (scrollContentRt) scrollContentRt->anchoredPosition.y = 0;
        // Each opening starts a fresh record, so the report on closing covers this visit alone.
        _languageChanged = false;
        _anySettingsChanged = false;
        if (!content) return OperationResult::Ok();
        content->gameObject()->SetActive(true);
        // A close may still be sliding when the panel is opened again. Its tween is dropped first,
        // or two tweens would write the same position.
        Engine::Tweens::Kill(content);
        Engine::Tweens::Vector2To(content, [content] { return content->anchoredPosition; }, [content](Engine::Vector2 p) { content->anchoredPosition = p; },
                                  Engine::Vector2(0, 0), openCloseTime);
        return OperationResult::Ok();
    }
    // The flag is cleared before sending, so one visit gives one report however many controls were
    // moved.
    if (_anySettingsChanged) {
        _anySettingsChanged = false;
        SendSettingChangedEvents();
    }
    if (auto* ads = QuillfenMonetization::AdsManagement::AdsCaller::Instance()) ads->ShowAutoInterstitial();
    // The levels are kept as the panel goes away, not only when the app does.
    SavePrefs();
    if (!content) return OperationResult::Ok();
    Engine::Tweens::Kill(content);
    Engine::Tweens::Vector2To(content, [content] { return content->anchoredPosition; }, [content](Engine::Vector2 p) { content->anchoredPosition = p; },
                              closePanelPos, openCloseTime)
        .OnComplete([this, content] {
            // The content is switched off only after the slide, so the slide can be seen, and only
            // if the panel is still closed by then.
            if (!_isActive) content->gameObject()->SetActive(false);
        });
    return OperationResult::Ok();
}

// Without a tracker it returns before touching _languageChanged; the next opening clears that
// flag.
void SettingsPanel::SendSettingChangedEvents() {
    auto* tracker = ET::EventsTracker::Instance();
    if (!tracker) return;
    // Read from the preferences at closing time, so cycling through several languages reports the
    // last one stored.
    std::string language(ToString(LanguageFromIndex(Prefs::SelectedLanguage())));
    tracker->TrackEvent("settingsChanged", {{"level", Prefs::UserLevel()},
                                            {"currencyBalanceCash", Prefs::UserCash_int()},
                                            {"currencyBalanceEnergy", Prefs::UserEnergy()},
                                            {"playtime", PlayTime()},
                                            {"music", ConvertToOffLowMidHigh(_musicSliderValue)},
                                            {"sounds", ConvertToOffLowMidHigh(_soundVolume)},
                                            {"haptics", std::string(hapticsEnabled ? "On" : "Off")},
                                            {"shadows", std::string(shadowsEnabled ? "On" : "Off")},
                                            {"resolution", ConvertToLowMidHigh(resolutionSlider ? static_cast<int>(resolutionSlider->value()) : Prefs::ResolutionLevel())},
                                            {"fps", ConvertToLowMidHigh(fpsSlider ? static_cast<int>(fpsSlider->value()) : Prefs::FPS_LimitLevel())},
                                            {"camSensitivity", ConvertToLowMidHigh(_camSenseSliderValue)},
                                            {"language", language}});
    if (_languageChanged) {
        _languageChanged = false;
        tracker->TrackEvent("languageSelected", {{"language", language}});
    }
}

// ---- widgets --------------------------------------------------------------------------

void SettingsPanel::BindWidgets(const Engine::UICanvas& canvas, std::vector<std::string>& errors) {
    // Records a missing widget and returns null instead of stopping, so one pass over the layout
    // gathers all the missing names.
    auto find = [&](const char* name) {
        Engine::GameObject* o = canvas.Find(name);
        if (!o) errors.push_back(std::string("settings layout: no widget named \"") + name + "\"");
        return o;
    };
    // The second argument is never read. It is a typed null that lets the compiler deduce T, as a
    // lambda's template argument is awkward to spell at the call.
    auto part = [&]<class T>(const char* name, T*) -> T* {
        Engine::GameObject* o = find(name);
        T* p = o ? o->GetComponent<T>() : nullptr;
        if (o && !p) errors.push_back(std::string("settings layout: widget \"") + name + "\" lacks a part it needs");
        return p;
    };
    // Binds the slider to a member function, so the handlers also run for the player's drags and
    // not just for the replay.
    auto slider = [&](const char* name, void (SettingsPanel::*handler)(float)) {
        auto* s = part(name, static_cast<Engine::Slider*>(nullptr));
        if (s) s->onValueChanged = [this, handler](float v) { (this->*handler)(v); };
        return s;
    };
    auto button = [&](const char* name, std::function<void()> onClick) {
        auto* b = part(name, static_cast<Engine::Button*>(nullptr));
        if (b) b->onClick = std::move(onClick);
        return b;
    };
    // A pointer set before binding is kept when the layout lacks this widget; the other widget
    // pointers are overwritten with null in that case.
    if (auto* content = part("SettingsContent", static_cast<Engine::RectTransform*>(nullptr))) moveableContentRt = content;
    scrollContentRt = part("SettingsRows", static_cast<Engine::RectTransform*>(nullptr));
    soundSlider = slider("SoundSlider", &SettingsPanel::SoundSliderChanged);
    musicSlider = slider("MusicSlider", &SettingsPanel::MusicSliderChanged);
    camSensitivitySlider = slider("CamSensitivitySlider", &SettingsPanel::CamSensitivitySliderChanged);
    resolutionSlider = slider("ResolutionSlider", &SettingsPanel::ResolutionSliderChanged);
    fpsSlider = slider("FpsSlider", &SettingsPanel::FPS_SliderChanged);
    resolutionValueText = part("ResolutionValueText", static_cast<Engine::Text*>(nullptr));
    fpsValueText = part("FpsValueText", static_cast<Engine::Text*>(nullptr));
    versionText = part("SettingsVersionText", static_cast<Engine::Text*>(nullptr));
    toggleButtons.clear();
    auto* haptics = part("HapticsToggleButton", static_cast<Engine::Image*>(nullptr));
    auto* shadows = part("ShadowsToggleButton", static_cast<Engine::Image*>(nullptr));
    // The order is fixed: SetSavedValues takes entry 0 as haptics and entry 1 as shadows. Missing
    // images stay in as null so that the positions hold.
    toggleButtons = {haptics, shadows};
    // The image is captured by value, so the click redraws the same switch the replay does.
    button("HapticsToggleButton", [this, haptics] { HapticsToggle(haptics); });
    button("ShadowsToggleButton", [this, shadows] { ShadowsToggle(shadows); });
    button("SettingsButton", [this] { TogglePanel(true); });
    button("SettingsCloseButton", [this] { TogglePanel(false); });
    button("SettingsLanguagePrevButton", [this] { PrevLanguage(); });
    button("SettingsLanguageNextButton", [this] { NextLanguage(); });
    button("FacebookButton", [this] { SocialMediaButton(SocialMediaType::Facebook); });
    button("InstagramButton", [this] { SocialMediaButton(SocialMediaType::Instagram); });
    button("DiscordButton", [this] { SocialMediaButton(SocialMediaType::Discord); });
    button("SupportButton", [this] { SupportButton(); });
}

}  // namespace Tillwick::Quillfen
