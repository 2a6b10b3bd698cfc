// Sound effects, ambient loops and haptics.
#include <gtest/gtest.h>

#include "core/Prefs.h"
#include "core/SoundManager.h"
#include "platform/runtime/Debugger.h"
#include "tests/support/GameFixture.h"
#include "ui/SettingsPanel.h"
#include "ui/UIManager.h"

using Tillwick::Testing::GameFixture;

namespace {

// Drives the sound and haptics managers in a full game and checks what reaches the fake platform,
// which records played sources and vibration strengths. Effects stay silent until the splash has
// passed, so the tests that count or inspect them pass it first. Volume comes from the table entry
// and the settings panel together, while haptics go their own way with a time gap and a switch.
// The last test loads sound tables from disk, the shipped one and then broken ones.
int EffectPlays(GameFixture& g) {
    int n = 0;
    // The prefix picks out the pooled effect sources, so ambient loops and other sources do not
    // disturb the count. Each match adds 1.
    for (auto& p : g.platform.audio.plays) n += p.source.rfind("GeneralAudioSource_", 0) == 0;
    return n;
}

TEST(SoundTest, NoEffectDuringTheSplashNorAtLevelZeroButHapticsStillFire) {
    GameFixture g;
    SoundManager::Instance()->PlaySound(SoundType::ItemScan, hapticForce::Light);
    EXPECT_EQ(EffectPlays(g), 0);  // the splash is up
    // The light pulse of 30 arrives although the sound was held back: haptics do not depend on the
    // splash.
    EXPECT_EQ(g.platform.vibrator.vibrations, (std::vector<int>{30}));
    g.PassSplash();
    SoundManager::Instance()->PlaySound(SoundType::ItemScan);
    EXPECT_EQ(EffectPlays(g), 1);
    // The level the effects obey is the settings panel's, live as its slider moves.
    Tillwick::Quillfen::SettingsPanel::Instance()->SoundSliderChanged(0);
    g.Frames(30);
    SoundManager::Instance()->PlaySound(SoundType::LevelUp, hapticForce::Medium);
    // Still the one play from before: at level zero the effect takes no source, rather than
    // playing at volume 0.
    EXPECT_EQ(EffectPlays(g), 1);
    EXPECT_EQ(g.platform.vibrator.vibrations.back(), 50);
}

TEST(SoundTest, VolumeFollowsTheTableAndTheSettingAndAFullPoolDropsEffects) {
    GameFixture g;
    g.PassSplash();
    Tillwick::Quillfen::SettingsPanel::Instance()->SoundSliderChanged(0.5f);
    // Indexing by the enum value relies on the table being kept in enum order, one entry per sound
    // type.
    auto& entry = SoundManager::Instance()->soundsData[static_cast<int>(SoundType::Tap)];
    SoundManager::Instance()->PlaySound(SoundType::Tap);
    ASSERT_EQ(EffectPlays(g), 1);
    EXPECT_FLOAT_EQ(g.platform.audio.plays.back().volume, entry.volume * 0.5f);
    // No frame runs between the calls, so no source is freed. The tap heard earlier also holds
    // one, and the total stops at the pool size; further requests are dropped, not queued.
    for (int i = 0; i < 20; ++i) SoundManager::Instance()->PlaySound(SoundType::LevelUp);  // 1 s clips
    EXPECT_EQ(EffectPlays(g), SoundManager::Instance()->_maxParallelAudioSourceCount);
}

TEST(SoundTest, MissingTableEntriesAreAddedAndPlaySilence) {
    GameFixture g;
    g.PassSplash();
    auto& data = SoundManager::Instance()->soundsData;
    ASSERT_EQ(data.size(), static_cast<size_t>(kSoundTypeCount));
    // Entry i must describe sound type i, because other code finds entries by position.
    for (int i = 0; i < kSoundTypeCount; ++i) EXPECT_EQ(static_cast<int>(data[i].soundType), i);
    Debugger::SetEnabled(true);
    Debugger::ClearRecent();
    SoundManager::Instance()->PlaySound(SoundType::Nolly_Intro);  // authored without a clip
    // A type without a clip is logged and skipped, with no source started.
    EXPECT_EQ(EffectPlays(g), 0);
    EXPECT_TRUE(Debugger::Logged("No Audio Clip found for SoundType Nolly_Intro"));
}

TEST(SoundTest, BirdsSingUntilFivePm) {
    GameFixture g;
    auto* hud = Tillwick::Quillfen::UIManager::Instance();
    // The clock counts down the minutes left of a 720-minute day that starts at 9:00 (540). 4:59
    // PM is minute 1019, so 479 have passed and 241 remain; one fewer gives 5:00 PM.
    Tillwick::Quillfen::DayClock::Instance()->_remainingDayTime = 720 - (16 * 60 + 59 - 540);  // 4:59 PM
    // The field was set directly, so the clock text has to be refreshed before the bird check sees
    // the new time.
    hud->UpdateCurrentTimeText();
    EXPECT_TRUE(SoundManager::Instance()->IsBirdsChirpingTime());
    Tillwick::Quillfen::DayClock::Instance()->_remainingDayTime -= 1;  // 5:00 PM
    hud->UpdateCurrentTimeText();
    EXPECT_FALSE(SoundManager::Instance()->IsBirdsChirpingTime());
    // The loop's volume is read after a frame, not straight after the time change.
    g.Frames(1);
    EXPECT_FLOAT_EQ(SoundManager::Instance()->birdsChirpingAudioSource->volume(), 0);
}

TEST(SoundTest, ReactionSoundsFollowGenderAndMood) {
    using Tillwick::Quillfen::CustomerReactionType;
    using Tillwick::Quillfen::AI::GenderType;
    GameFixture g;
    g.PassSplash();
    struct Case { GenderType gender; CustomerReactionType reaction; const char* clip; };
    for (Case c : {Case{GenderType::Female, CustomerReactionType::Good, "Reaction_Female_Good.wav"},
                   Case{GenderType::Male, CustomerReactionType::Normal, "Reaction_Male_Normal.wav"},
                   Case{GenderType::Male, CustomerReactionType::Bad, "Reaction_Male_Bad.wav"}}) {
        SoundManager::Instance()->PlayCustomerReactionSound(c.gender, c.reaction);
        // The latest play is the one checked, since earlier cases remain in the list.
        EXPECT_EQ(g.platform.audio.plays.back().clip, c.clip);
    }
}

TEST(HapticsTest, RequestsWithinTheGapAreDroppedAndTheSwitchIsObeyed) {
    GameFixture g;
    auto* haptics = HapticsManager::Instance();
    g.Seconds(0.3);  // past the gate's own start-up click
    // The start-up click is removed so that the counts below start from nothing.
    g.platform.vibrator.vibrations.clear();
    haptics->PlayHaptics(hapticForce::Medium);
    g.Seconds(0.1);
    // 0.1 s after the first pulse, this one is dropped for good. After another 0.2 s the heavy one
    // passes, leaving 50 and 70 with no late second 50.
    haptics->PlayHaptics(hapticForce::Medium);
    EXPECT_EQ(g.platform.vibrator.vibrations.size(), 1u);
    g.Seconds(0.2);
    haptics->PlayHaptics(hapticForce::Heavy);
    EXPECT_EQ(g.platform.vibrator.vibrations, (std::vector<int>{50, 70}));
    // Waits out the gap first, so that the switch is the sole reason the next pulse is missing.
    g.Seconds(0.3);
    Prefs::SetHapticsEnabled(false);
    haptics->PlayHaptics(hapticForce::Light);
    EXPECT_EQ(g.platform.vibrator.vibrations.size(), 2u);
}

TEST(SoundTest, TheShippedTableLoadsAndBadTablesNameTheirFault) {
    SoundTable table;
    std::string error;
    ASSERT_TRUE(LoadSoundTable(Tillwick::Testing::AssetsFolder() / "sounds" / "sounds.json", table, error)) << error;
    EXPECT_GE(table.soundsData.size(), 30u);
    Tillwick::Testing::TempFolder dir;
    // Each message must point to the faulty part by name. A misspelled key such as 'colume' is an
    // error, not something to ignore, since the intended setting would otherwise be lost silently.
    struct Case { const char* json; const char* message; };
    for (Case c : {Case{"[]", "not a JSON object"}, Case{R"({"loops":{},"effects":{"Bang":{}}})", "\"Bang\" is not a sound type"},
                   Case{R"({"loops":{"radio":{}},"effects":{}})", "loop \"radio\""}, Case{R"({"loops":{}})", "effects"},
                   Case{R"({"loops":{},"effects":{"Tap":{"volume":"loud"}}})", "effect \"Tap\": 'volume' must be a number"},
                   Case{R"({"loops":{},"effects":{"Tap":{"colume":1}}})", "unknown key 'colume'"}}) {
        // The same file is overwritten for each case; the temporary stream closes it before the
        // load reads it.
        auto file = dir.path() / "sounds.json";
        std::ofstream(file) << c.json;
        // A new table for each case, so nothing from an earlier failed load carries over.
        SoundTable t;
        EXPECT_FALSE(LoadSoundTable(file, t, error)) << c.json;
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
    }
}

}  // namespace
