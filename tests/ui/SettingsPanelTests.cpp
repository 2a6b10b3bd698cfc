// The settings panel: the saved values applied after start, each control applied at once,
// the levels stored only after the start-up guard, the report on closing, the links.
#include <gtest/gtest.h>

#include "core/Prefs.h"
#include "core/SoundManager.h"
#include "monetization/AdsManagement/AdsCaller.h"
#include "monetization/EventsTracking/EventsTracker.h"
#include "platform/physics/FirstPersonController.h"
#include "platform/storage/KeyValueStore.h"
#include "platform/widgets/Widgets.h"
#include "tests/support/GameFixture.h"
#include "tests/support/TestGame.h"
#include "ui/SettingsPanel.h"
#include "ui/UIManager.h"

using namespace Tillwick::Quillfen;
using Tillwick::Engine::Button;
using Tillwick::Engine::LightShadows;
using Tillwick::Engine::Slider;
using Tillwick::Testing::GameFixture;
using Tillwick::Testing::TempFolder;
namespace ET = QuillfenMonetization::EventsTracking;

namespace {

// Gives null when there is no HUD or it has no canvas yet. The tests that dereference the result
// directly count on a built scene and a correct widget name.
template <class T>
T* Widget(const std::string& name) {
    auto* hud = UIManager::Instance();
    return hud && hud->canvas ? hud->canvas->Get<T>(name) : nullptr;
}

// False covers both a missing button and one that refuses the press, so asserting on it checks for
// the two together.
bool Press(const std::string& name) {
    auto* button = Widget<Button>(name);
    return button && button->Press();
}

float LookSpeed(GameFixture& g) { return g.scene.player->GetComponent<Tillwick::Engine::FirstPersonController>()->RotationSpeed; }

// The volume that reaches the speaker side, which is the authored music volume times the level set
// in the panel.
float MusicChannel() { return SoundManager::Instance()->bgMusicAudioSource->volume(); }

// Counts over the tracker's whole log, adding 1 for each event whose name matches. A test in which
// earlier steps may have logged the same event has to compare with a count taken before.
int Reports(const char* name) {
    int n = 0;
    for (auto& e : ET::EventsTracker::Instance()->Log()) n += e.name == name;
    return n;
}

// A missing parameter or one that is not a string becomes "?", so a wrong report shows up as a
// plain mismatch and not as an exception or a null dereference. Because this function takes the
// name Text, the engine's class of that name is written out in full in this file.
std::string Text(const ET::EventValue* v) { return v && std::holds_alternative<std::string>(*v) ? std::get<std::string>(*v) : "?"; }

// Start-up moves the sliders and switches to their values just as a player would. The test makes
// sure that this neither marks the settings as changed nor writes the default levels to the store.
TEST(SettingsPanelTest, AFreshInstallAppliesTheDefaultsWithoutMarkingAChange) {
    GameFixture g;
    SettingsPanel* panel = SettingsPanel::Instance();
    ASSERT_TRUE(panel);
    // Read before the settings are applied, as the base that the expected channel volume is worked
    // out from.
    float authoredMusic = SoundManager::Instance()->_bgMusicVol;
    g.Seconds(0.3);
    EXPECT_FLOAT_EQ(panel->SoundVolume(), 0.75f);
    EXPECT_FLOAT_EQ(panel->MusicVolume(), 0.5f);
    EXPECT_FLOAT_EQ(MusicChannel(), authoredMusic * 0.5f);
    // The default sensitivity is a quarter of the way from the lowest to the highest look speed.
    EXPECT_FLOAT_EQ(LookSpeed(g), panel->camSensitivityMinMax.x + (panel->camSensitivityMinMax.y - panel->camSensitivityMinMax.x) * 0.25f);
    EXPECT_FLOAT_EQ(g.runtime.services().display.renderScale, 1.0f);
    EXPECT_EQ(g.runtime.services().display.targetFrameRate, 60);
    EXPECT_FLOAT_EQ(Widget<Slider>("ResolutionSlider")->value(), 2);
    EXPECT_FLOAT_EQ(Widget<Slider>("FpsSlider")->value(), 1);
    EXPECT_FLOAT_EQ(Widget<Slider>("SoundSlider")->value(), 0.75f);
    EXPECT_TRUE(panel->hapticsEnabled);
    EXPECT_TRUE(panel->shadowsEnabled);
    EXPECT_FALSE(panel->_anySettingsChanged);
    EXPECT_FALSE(panel->_settingInitialSliderValues);
    // Only the two switches write their values back.
    auto& store = *g.platform.store;
    // The fallback of -1 tells a stored 1 from a key that is not there, which Prefs would hide
    // behind its default.
    EXPECT_EQ(store.GetInt("HapticsEnabled", -1), 1);
    EXPECT_EQ(store.GetInt("ShadowsEnabled", -1), 1);
    for (const char* untouched : {"SoundVolLevel", "MusicVolLevel", "CamSensitivityLevel", "ResolutionLevel", "FPS_LimitLevel"})
        EXPECT_FALSE(store.HasKey(untouched)) << untouched;
}

TEST(SettingsPanelTest, SavedValuesAreAppliedAFifthOfASecondAfterStart) {
    TempFolder dir;
    {
        // Writes the preferences from a bare runtime and closes it before the game opens the same
        // folder, so the game finds them as if left by an earlier run.
        Tillwick::Testing::HeadlessRuntime h(dir.path());
        Prefs::SetSoundVolLevel(0.3f);
        Prefs::SetMusicVolLevel(0.25f);
        Prefs::SetCamSensitivityLevel(1);
        Prefs::SetResolutionLevel(0);
        Prefs::SetFPS_LimitLevel(2);
        Prefs::SetHapticsEnabled(false);
        Prefs::SetShadowsEnabled(false);
    }
    GameFixture g(dir.path());
    SettingsPanel* panel = SettingsPanel::Instance();
    float authoredMusic = SoundManager::Instance()->_bgMusicVol;
    g.Seconds(0.1);
    // At a tenth of a second the scale is still the untouched 1.0; the saved step 0 would have
    // made it 0.6. The next wait brings the total to 0.3 seconds, past the delay.
    EXPECT_FLOAT_EQ(g.runtime.services().display.renderScale, 1.0f);  // not yet
    g.Seconds(0.2);
    EXPECT_FLOAT_EQ(panel->SoundVolume(), 0.3f);
    EXPECT_FLOAT_EQ(SoundManager::Instance()->SoundLevel(), 0.3f);
    EXPECT_FLOAT_EQ(MusicChannel(), authoredMusic * 0.25f);
    // A stored level of 1 is the top of the range, so the look speed equals its upper end.
    EXPECT_FLOAT_EQ(LookSpeed(g), panel->camSensitivityMinMax.y);
    EXPECT_FLOAT_EQ(g.runtime.services().display.renderScale, 0.6f);
    EXPECT_EQ(g.runtime.services().display.targetFrameRate, 120);
    EXPECT_EQ(Widget<Tillwick::Engine::Text>("ResolutionValueText")->text, "60%");
    EXPECT_FALSE(panel->hapticsEnabled);
    EXPECT_EQ(panel->_light->shadows, LightShadows::None);
    EXPECT_TRUE(g.platform.vibrator.vibrations.empty()) << "haptics are off: the switches' taps do not vibrate";
    EXPECT_FALSE(panel->_anySettingsChanged);
}

// Two kinds of control behave differently here. Sound, music and sensitivity take effect at once
// but reach the preferences only when the panel closes, whereas resolution, frame rate and the
// switches are stored as they change.
TEST(SettingsPanelTest, EachControlAppliesAtOnceAndTheStepsAreStoredAtOnce) {
    GameFixture g;
    g.PassSplash();
    SettingsPanel* panel = SettingsPanel::Instance();
    ASSERT_TRUE(Press("SettingsButton"));
    g.Seconds(0.5);
    EXPECT_TRUE(UIManager::Instance()->fullScreenUIVisible);
    float authoredMusic = SoundManager::Instance()->_bgMusicVol;
    Widget<Slider>("MusicSlider")->SetValue(0.25f);
    EXPECT_FLOAT_EQ(MusicChannel(), authoredMusic * 0.25f);
    Widget<Slider>("SoundSlider")->SetValue(0.4f);
    EXPECT_FLOAT_EQ(SoundManager::Instance()->SoundLevel(), 0.4f);
    EXPECT_FLOAT_EQ(Prefs::SoundVolLevel(), 0.75f) << "the levels wait for the panel to save";
    Widget<Slider>("CamSensitivitySlider")->SetValue(0);
    EXPECT_FLOAT_EQ(LookSpeed(g), panel->camSensitivityMinMax.x);
    // 1.3 is rounded to step 1, which stands for a render scale of 0.85, and the whole step is
    // what gets stored.
    Widget<Slider>("ResolutionSlider")->SetValue(1.3f);  // a drag lands on a step
    EXPECT_FLOAT_EQ(g.runtime.services().display.renderScale, 0.85f);
    EXPECT_EQ(Prefs::ResolutionLevel(), 1);
    Widget<Slider>("FpsSlider")->SetValue(0);
    EXPECT_EQ(g.runtime.services().display.targetFrameRate, 30);
    EXPECT_EQ(Prefs::FPS_LimitLevel(), 0);
    ASSERT_TRUE(Press("HapticsToggleButton"));
    EXPECT_FALSE(Prefs::HapticsEnabled());
    EXPECT_EQ(Widget<Tillwick::Engine::Image>("HapticsToggleButton")->sprite, panel->toggleOffSprite);
    ASSERT_TRUE(Press("SettingsCloseButton"));
    // The full-screen flag drops as soon as closing starts, before the content has finished
    // sliding out.
    EXPECT_FALSE(UIManager::Instance()->fullScreenUIVisible);
    EXPECT_FLOAT_EQ(Prefs::SoundVolLevel(), 0.4f);
    EXPECT_FLOAT_EQ(Prefs::MusicVolLevel(), 0.25f);
    EXPECT_FLOAT_EQ(Prefs::CamSensitivityLevel(), 0);
    g.Seconds(0.5);
    EXPECT_FALSE(Widget<Button>("SettingsCloseButton")->gameObject()->activeInHierarchy()) << "the content hides once it has slid away";
}

// Whatever is moved in the first seconds after start is not stored then: start-up's own.
TEST(SettingsPanelTest, TheLevelsAreNotStoredInTheFirstFourSeconds) {
    // Pausing is what makes the panel save. At one second the pause stores nothing; after 3.5 more
    // seconds the guard is over, and the next pause stores the same 0.2. The early change is held
    // back, not lost.
    GameFixture g;
    g.Seconds(1);
    SettingsPanel::Instance()->SoundSliderChanged(0.2f);
    g.runtime.SetPaused(true);
    // Asks the store itself, because Prefs would answer with a default and could not show that
    // nothing was written.
    EXPECT_FALSE(g.platform.store->HasKey("SoundVolLevel"));
    g.runtime.SetPaused(false);
    g.Seconds(3.5);
    g.runtime.SetPaused(true);
    EXPECT_FLOAT_EQ(Prefs::SoundVolLevel(), 0.2f);
}

// The first round opens and closes with nothing touched: no report, but the interstitial request
// is still made. The second changes three settings and must give a single report, not one per
// change.
TEST(SettingsPanelTest, ClosingAfterAChangeReportsOnceAndWithoutOneNothing) {
    GameFixture g;
    g.PassSplash();
    SettingsPanel* panel = SettingsPanel::Instance();
    // Kept as a starting count, so requests made earlier in the game do not disturb the
    // comparison.
    int interstitials = QuillfenMonetization::AdsManagement::AdsCaller::Instance()->autoInterstitialRequests;
    ASSERT_TRUE(panel->TogglePanel(true));
    EXPECT_FALSE(panel->TogglePanel(true)) << "already open";
    ASSERT_TRUE(panel->TogglePanel(false));
    EXPECT_EQ(Reports("settingsChanged"), 0);
    EXPECT_EQ(QuillfenMonetization::AdsManagement::AdsCaller::Instance()->autoInterstitialRequests, interstitials + 1);

    panel->TogglePanel(true);
    Widget<Slider>("SoundSlider")->SetValue(0.1f);
    Widget<Slider>("MusicSlider")->SetValue(0);
    ASSERT_TRUE(Press("ShadowsToggleButton"));
    panel->TogglePanel(false);
    ASSERT_EQ(Reports("settingsChanged"), 1);
    EXPECT_EQ(Reports("languageSelected"), 0);
    const ET::TrackedEvent* e = ET::EventsTracker::Instance()->LastEvent("settingsChanged");
    std::vector<std::string> keys;
    for (auto& [key, value] : e->parameters) keys.push_back(key);
    // Comparing vectors checks the order of the parameters as well as their names, so a new
    // parameter has to be entered here at its place.
    EXPECT_EQ(keys, (std::vector<std::string>{"level", "currencyBalanceCash", "currencyBalanceEnergy", "playtime", "music", "sounds", "haptics",
                                              "shadows", "resolution", "fps", "camSensitivity", "language"}));
    EXPECT_EQ(Text(e->Find("music")), "Off");
    EXPECT_EQ(Text(e->Find("sounds")), "Low");
    EXPECT_EQ(Text(e->Find("shadows")), "Off");
    EXPECT_EQ(Text(e->Find("haptics")), "On");
    // Steps are named by their number, 2 as High and 1 as Mid, while sensitivity is named by its
    // fraction, and 0.25 is Low.
    EXPECT_EQ(Text(e->Find("resolution")), "High");
    EXPECT_EQ(Text(e->Find("fps")), "Mid");
    EXPECT_EQ(Text(e->Find("camSensitivity")), "Low");
    EXPECT_EQ(Text(e->Find("language")), "English");
    EXPECT_EQ(std::get<int>(*e->Find("currencyBalanceCash")), 40);
}

TEST(SettingsPanelTest, ALanguageStepIsShownAtOnceAndReportedAsAChoice) {
    GameFixture g;
    g.PassSplash();
    // Closes the first-launch panel beforehand, so its own language report is already in the log
    // when the count is taken below.
    UIManager::Instance()->CloseLanguagePanel(true);
    SettingsPanel::Instance()->TogglePanel(true);
    ASSERT_TRUE(Press("SettingsLanguageNextButton"));
    EXPECT_EQ(Prefs::SelectedLanguage(), 1);
    EXPECT_EQ(Widget<Tillwick::Engine::Text>("SettingsTitle")->text, "Paramètres");
    // Taken after the step and before closing, which shows that the report comes from closing the
    // panel and not from the step.
    int before = Reports("languageSelected");
    SettingsPanel::Instance()->TogglePanel(false);
    EXPECT_EQ(Reports("languageSelected"), before + 1);
    EXPECT_EQ(Text(ET::EventsTracker::Instance()->LastEvent("settingsChanged")->Find("language")), "French");
}

TEST(SettingsPanelTest, TurningShadowsOffAndOnRestoresTheAuthoredMode) {
    GameFixture g;
    SettingsPanel* panel = SettingsPanel::Instance();
    // A scene whose sun casts hard shadows: the panel remembers that at creation.
    panel->_defaultLightShadows = LightShadows::Hard;
    // The remembered mode is replaced before the delayed start-up applies the settings, so
    // start-up already has to use Hard.
    g.Seconds(0.3);
    EXPECT_EQ(panel->_light->shadows, LightShadows::Hard);
    // The second toggle button is the shadow switch. Off gives None, and on returns to the
    // remembered mode, so a fixed soft or hard default would fail one way or another.
    panel->ShadowsToggle(panel->toggleButtons[1]);
    EXPECT_EQ(panel->_light->shadows, LightShadows::None);
    panel->ShadowsToggle(panel->toggleButtons[1]);
    EXPECT_EQ(panel->_light->shadows, LightShadows::Hard);
}

// The borders belong to the upper name: 0.33 is already Mid and 0.66 already High. Only an exact 0
// is Off, and only in the version with four names; the other calls it Low.
TEST(SettingsPanelTest, TheLevelNames) {
    struct Case { float value; const char* offLowMidHigh; const char* lowMidHigh; };
    for (Case c : {Case{0, "Off", "Low"}, {0.1f, "Low", "Low"}, {0.33f, "Mid", "Mid"}, {0.5f, "Mid", "Mid"}, {0.66f, "High", "High"}, {0.7f, "High", "High"}, {1, "High", "High"}}) {
        EXPECT_EQ(SettingsPanel::ConvertToOffLowMidHigh(c.value), c.offLowMidHigh) << c.value;
        EXPECT_EQ(SettingsPanel::ConvertToLowMidHigh(c.value), c.lowMidHigh) << c.value;
    }
    // These arguments are integers and so are read as steps, not as fractions: the integer 1 is
    // Mid, while the 1.0 in the table above is High.
    EXPECT_EQ(SettingsPanel::ConvertToLowMidHigh(0), "Low");
    EXPECT_EQ(SettingsPanel::ConvertToLowMidHigh(1), "Mid");
    EXPECT_EQ(SettingsPanel::ConvertToLowMidHigh(2), "High");
}

TEST(SettingsPanelTest, TheLinksOpenTheirPagesInTheBrowser) {
    GameFixture g;
    g.PassSplash();
    SettingsPanel::Instance()->TogglePanel(true);
    ASSERT_TRUE(Press("InstagramButton"));
    ASSERT_TRUE(Press("SupportButton"));
    // The list is compared whole, so the pages must open in the order of the presses and each
    // exactly once.
    EXPECT_EQ(g.platform.browser.opened, (std::vector<std::string>{Prefs::SocialMediaLink(SocialMediaType::Instagram), SettingsPanel::Instance()->supportFormUrl}));
    EXPECT_EQ(Text(ET::EventsTracker::Instance()->LastEvent("socialMediaClicked")->Find("platform")), "instagram");
    EXPECT_EQ(Reports("socialMediaClicked"), 1) << "the support form is not a social page";
}

// Covers both ways of storing: the resolution step is written when it is moved, and the music
// level when the game is paused, with the panel not closed at all.
TEST(SettingsPanelTest, ChangedSettingsSurviveARestart) {
    TempFolder dir;
    {
        GameFixture g(dir.path());
        g.PassSplash();
        SettingsPanel::Instance()->TogglePanel(true);
        Widget<Slider>("MusicSlider")->SetValue(0.25f);
        Widget<Slider>("ResolutionSlider")->SetValue(0);
        g.runtime.SetPaused(true);  // sent away with the panel open
        g.runtime.FlushTasks();
    }
    GameFixture g(dir.path());
    // Waits past the delay of a fifth of a second after which the saved values are applied.
    g.Seconds(0.3);
    EXPECT_FLOAT_EQ(SettingsPanel::Instance()->MusicVolume(), 0.25f);
    EXPECT_FLOAT_EQ(MusicChannel(), SoundManager::Instance()->_bgMusicVol * 0.25f);
    EXPECT_FLOAT_EQ(g.runtime.services().display.renderScale, 0.6f);
}

}  // namespace
