// The developer tools: the frame-rate overlay's figures, the low-memory reporter, the tuning
// panel's stored values, and every cheat button doing what its console twin does.
#include <gtest/gtest.h>

#include <map>
#include <nlohmann/json.hpp>

#include "catalogue/ShopManager.h"
#include "core/Prefs.h"
#include "diagnostics/CheatPanel.h"
#include "diagnostics/DevPanelManager.h"
#include "diagnostics/FPSDisplay.h"
#include "diagnostics/MemoryDiagnostics.h"
#include "monetization/AdsManagement/AdsManager.h"
#include "monetization/EventsTracking/EventsTracker.h"
#include "platform/physics/FirstPersonController.h"
#include "platform/runtime/Render.h"
#include "tests/support/GameFixture.h"
#include "tests/support/SimScript.h"
#include "tests/support/TestGame.h"
#include "ui/UIManager.h"

using namespace Tillwick::Quillfen;
using Tillwick::Testing::GameFixture;
using Tillwick::Testing::TempFolder;

namespace {

// The minimum starts at 1000 and the maximum at 0, so both still hold those values at 1.2 s,
// before the 1.5 s settling time; by 3.2 s frames have been collected.
TEST(FPSDisplayTest, MeasuresIntervalsAndCollectsTheRangeOnlyOnceSettled) {
    GameFixture g;
    CheatPanel* cheats = CheatPanel::Instance();
    ASSERT_TRUE(cheats && cheats->ShowFPS(true));
    auto* fps = cheats->fpsCounter->GetComponent<FPSDisplay>();
    g.Seconds(1.2);
    EXPECT_NEAR(fps->CurrentFPS(), 60, 0.01);
    EXPECT_EQ(fps->MinFPS, 1000) << "nothing collected in the first 1.5 s";
    EXPECT_EQ(fps->MaxFPS, 0);
    g.Seconds(2);
    EXPECT_GE(fps->MaxFPS, 59);
    EXPECT_LE(fps->MinFPS, 60);
    // Searching backwards from position 0 tests only the start of the text, which leaves the
    // average after it free. A frame at 60 a second lasts 16.67 ms, shown as 17.
    EXPECT_EQ(fps->uguiText->text.rfind("FPS: 60 (17 ms)\nAvg FPS: ", 0), 0u) << fps->uguiText->text;
    EXPECT_EQ(fps->PlayTimeText->text, "Play Time: 00:03");
    // A paused game counts no frames and divides by nothing.
    g.runtime.SetTimeScale(0);
    // At time scale 0 scaled time stands still, so a rate taken from it would divide by zero and
    // stop being finite.
    g.Frames(60);
    EXPECT_TRUE(std::isfinite(fps->CurrentFPS()));
}

TEST(FPSDisplayTest, PlayTimeReadsMinutesAndSeconds) {
    struct Case { float seconds; const char* text; };
    // Fractions are dropped and minutes don't roll into hours: 545.9 s is 9 minutes and 5.9 s,
    // shown as 09:05, and an hour reads 60:00. A negative time counts as zero.
    for (Case c : {Case{0, "Play Time: 00:00"}, {545.9f, "Play Time: 09:05"}, {3600, "Play Time: 60:00"}, {-3, "Play Time: 00:00"}})
        EXPECT_EQ(FPSDisplay::PlayTimeLabel(c.seconds), c.text) << c.seconds;
}

// Events stop at 20 while the freeing of memory goes on, so 21 warnings give 20 events and 21
// releases. The count in the last event sent is 20, the number of its warning.
TEST(MemoryAlertTest, TheTwentyFirstWarningFreesMemoryButSendsNoEvent) {
    GameFixture g;
    g.platform.memory.figures = {70.5, 140.25};
    for (int i = 0; i < 21; ++i) g.platform.memory.RaiseLowMemory();
    int events = 0, last = 0;
    for (auto& e : QuillfenMonetization::EventsTracking::EventsTracker::Instance()->Log())
        if (e.name == "LowMemoryDetected") {
            ++events;
            last = std::get<int>(*e.Find("count"));
            EXPECT_FLOAT_EQ(std::get<float>(*e.Find("reservedRam")), 140.25f);
        }
    EXPECT_EQ(events, 20);
    EXPECT_EQ(last, 20);
    EXPECT_EQ(g.platform.memory.releases, 21);
}

TEST(MemoryOverlayTest, ShowsTheFiguresAndTheRuntimesCounts) {
    GameFixture g;
    // Both figures end in a half, and halves go to the even neighbour: 63.5 shows as 64 but 128.5
    // as 128.
    g.platform.memory.figures = {63.5, 128.5};
    CheatPanel::Instance()->ShowMemory(true);
    auto* text = CheatPanel::Instance()->memoryDisplay->GetComponent<Tillwick::Engine::Text>();
    std::string expected = "Allocated: 64MBs \nReserved: 128MBs\nObjects: " + std::to_string(g.runtime.ObjectCount());
    // No frame has run since the overlay was switched on, so showing it must fill the text at
    // once. The object count was taken after that, so it covers whatever showing it added.
    EXPECT_EQ(text->text.rfind(expected, 0), 0u) << text->text;
    g.platform.memory.figures = {80, 200};
    g.Seconds(1);
    EXPECT_NE(text->text.find("Allocated: 64MBs"), std::string::npos) << "refreshed every 2 seconds, not every frame";
    g.Seconds(1.1);
    EXPECT_NE(text->text.find("Allocated: 80MBs"), std::string::npos) << text->text;
}

// Reads the speed the player's controller is using now, not the stored setting, so a test can tell
// when one reaches the other.
float PlayerMoveSpeed(GameFixture& g) { return g.scene.player->GetComponent<Tillwick::Engine::FirstPersonController>()->MoveSpeed; }

// Writing the keys alone leaves the running game as it was; the panel's start is what carries them
// to the controller and both cameras.
TEST(DevPanelTest, StoredTuningTakesEffectOnlyOnceThePanelHasStarted) {
    GameFixture g;
    Prefs::SetFloat("MoveSpeed", 9);
    Prefs::SetFloat("FOV", 70);
    float before = PlayerMoveSpeed(g);
    g.Seconds(1);
    EXPECT_FLOAT_EQ(PlayerMoveSpeed(g), before);
    ASSERT_TRUE(CheatPanel::Instance()->ShowDevPanel(true));
    EXPECT_TRUE(UIManager::Instance()->fullScreenUIVisible);
    g.Frames(1);
    EXPECT_FLOAT_EQ(PlayerMoveSpeed(g), 9);
    EXPECT_FLOAT_EQ(ShopManager::Instance()->virtualCam->fieldOfView, 70);
    EXPECT_FLOAT_EQ(ShopManager::Instance()->HoldingCam->fieldOfView, 70);
    auto* tuning = CheatPanel::Instance()->devPanel->GetComponentInChildren<DevPanelManager>(true);
    EXPECT_EQ(tuning->texts[DevPanelManager::MoveSpeed]->text, "9");
    EXPECT_EQ(tuning->texts[DevPanelManager::JumpForce]->text, "1.2");
    // Moving a slider acts in two places at once: the key is stored and the controller changed
    // with no frame in between.
    tuning->sliders[DevPanelManager::GravityPull]->SetValue(-30);
    EXPECT_FLOAT_EQ(Prefs::GetFloat("GravityPull"), -30);
    EXPECT_FLOAT_EQ(g.scene.player->GetComponent<Tillwick::Engine::FirstPersonController>()->Gravity, -30);
}

// Clearing deletes every key once the old scene is gone: what it saves on its way out (the
// settings' levels) does not come back, and the new scene starts as a first launch.
TEST(DevPanelTest, ClearAllPrefsStartsAFreshPlayerInANewScene) {
    TempFolder dir;
    Tillwick::Quillfen::SimOptions options;
    options.dataDir = dir.path();
    // Cash and music are first moved off their starting values, so that 40 and 0.5 at the end mean
    // the store was cleared. The three frames give the new scene time to start before the state is
    // read.
    auto out = Tillwick::Testing::RunSimScript(options, "clock advance 8; cheat cash 100; settings open; settings set music 0.1; settings close; "
                                                        "dev clearprefs; clock frames 3; state UserCash settings");
    auto state = nlohmann::json::parse(out.back());
    EXPECT_EQ(state["UserCash"], 40.0);
    EXPECT_EQ(state["settings"]["stored"]["MusicVolLevel"], 0.5);
    EXPECT_EQ(state["settings"]["music"], 0.5);
}

TEST(CheatPanelTest, ToggleSpeedTwiceReturnsToNormalSpeed) {
    GameFixture g;
    CheatPanel::Instance()->ToggleSpeed();
    EXPECT_FLOAT_EQ(g.runtime.time().timeScale, 3);
    CheatPanel::Instance()->ToggleSpeed();
    EXPECT_FLOAT_EQ(g.runtime.time().timeScale, 1);
}

TEST(CheatPanelTest, AdsOffBlocksTheBannerAndInterstitialsAndOnShowsTheBannerAgain) {
    namespace Ads = QuillfenMonetization::AdsManagement;
    GameFixture g;
    g.PassSplash();
    Ads::AdsManager* ads = Ads::AdsManager::Instance();
    g.Seconds(4);
    ads->ShowBanner(Ads::AdCallLocation::Banner);
    ASSERT_TRUE(Ads::AdsManager::BannerIsVisible);
    CheatPanel::Instance()->ToggleAds();
    EXPECT_FALSE(Ads::AdsManager::BannerIsVisible);
    ads->ShowBanner(Ads::AdCallLocation::Banner);
    EXPECT_FALSE(Ads::AdsManager::BannerIsVisible) << "blocked";
    // The minimum gap between ads is waited out first; otherwise the interstitial could be refused
    // for coming too soon and not because of the cheat.
    g.Seconds(ads->AdsGapTime() + 1);
    ads->PlayInterstitialAd(Ads::AdCallLocation::Auto);
    EXPECT_FALSE(ads->FullScreenAdShowing()) << "interstitials blocked";
    CheatPanel::Instance()->ToggleAds();
    EXPECT_TRUE(Ads::AdsManager::BannerIsVisible);
    // The same call now succeeds with no further wait, so the blocked attempt did not start the
    // gap again.
    ads->PlayInterstitialAd(Ads::AdCallLocation::Auto);
    EXPECT_TRUE(ads->FullScreenAdShowing());
}

// Pressing a cheat button and typing its console twin leave the same game behind, and both
// change it.
struct Twin { const char* button; const char* command; const char* before; };

// Plays one script from a new data folder and returns its last output, the full state. Every run
// opens the developer panel, so the panel itself makes no difference between them, and the 30
// frames let the action take effect.
std::string StateAfter(const std::string& before, const std::string& action) {
    TempFolder dir;
    Tillwick::Quillfen::SimOptions options;
    options.dataDir = dir.path();
    auto out = Tillwick::Testing::RunSimScript(options, "clock advance 8; dev panel; " + before + "; " + action + "; clock frames 30; state");
    return out.back();
}

TEST(CheatPanelTest, EveryButtonDoesWhatItsConsoleTwinDoes) {
    // The starting point gives an action something to work on: clearing boxes gets a box, and
    // adding an hour gets an open gate. For the others, clock frames 0 stands in as a step that
    // passes no time.
    const Twin twins[] = {{"CheatAddCashButton", "cheat cash 10000", "clock frames 0"},
                          {"CheatAddEnergyButton", "cheat energy 1000", "clock frames 0"},
                          {"CheatAddXPButton", "cheat xp 10", "clock frames 0"},
                          {"CheatLevelUpButton", "cheat levelup", "clock frames 0"},
                          {"CheatLevel50Button", "cheat level50", "clock frames 0"},
                          {"CheatBulkBoxesButton", "cheat boxes", "clock frames 0"},
                          {"CheatClearBoxesButton", "cheat clearboxes", "box create Apple"},
                          {"CheatFPSButton", "dev fps on", "clock frames 0"},
                          {"CheatAdsButton", "cheat ads", "clock frames 0"},
                          {"CheatSkipTutButton", "tutorial skip", "clock frames 0"},
                          {"CheatAddHourButton", "clock addhour", "gate open"},
                          {"CheatSpeedButton", "cheat speed", "clock frames 0"},
                          {"CheatLanguagesButton", "cheat languages", "clock frames 0"},
                          {"CheatMemoryButton", "dev memory on", "clock frames 0"}};
    std::map<std::string, std::string> untouched;  // the game left alone, per starting point
    for (const Twin& t : twins) {
        SCOPED_TRACE(t.button);
        std::string pressed = StateAfter(t.before, std::string("ui press ") + t.button);
        std::string typed = StateAfter(t.before, t.command);
        // Played once per starting point and kept, so fourteen twins need only three of these
        // runs.
        if (!untouched.count(t.before)) untouched[t.before] = StateAfter(t.before, "clock frames 0");
        EXPECT_TRUE(nlohmann::json::parse(pressed) == nlohmann::json::parse(typed)) << t.button << " and " << t.command << " differ";
        // Guards against a pair that agrees because neither did anything.
        EXPECT_TRUE(pressed != untouched[t.before]) << t.button << " changed nothing";
    }
}

}  // namespace
