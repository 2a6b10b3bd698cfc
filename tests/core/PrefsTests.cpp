// The player state store: defaults, guards, clamps and flags.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>

#include "core/Prefs.h"
#include "platform/runtime/Debugger.h"
#include "platform/storage/KeyValueStore.h"
#include "platform/storage/SaveSet.h"
#include "tests/support/GameFixture.h"
#include "ui/UIManager.h"

using Tillwick::Testing::HeadlessRuntime;

// Exercises the player state through its static accessors and, where it matters, looks at or
// writes the raw keys in the key-value store beneath them. Values pass through the accessors on
// the way in, where negatives and out-of-range levels are corrected, and again on the way out,
// where a missing or mistyped key gives a default. A headless runtime supplies the store for most
// tests; the XP event needs the full game fixture because the event belongs to the UI manager.
TEST(PrefsTest, FreshInstallReadsTheDefaults) {
    HeadlessRuntime game;
    EXPECT_FLOAT_EQ(Prefs::UserCash(), 40);
    EXPECT_EQ(Prefs::UserEnergy(), 100);
    EXPECT_EQ(Prefs::UserXp(), 0);
    EXPECT_EQ(Prefs::UserLevel(), 1);
    EXPECT_EQ(Prefs::DayCount(), 1);
    EXPECT_FLOAT_EQ(Prefs::SoundVolLevel(), 0.75f);
    EXPECT_FLOAT_EQ(Prefs::MusicVolLevel(), 0.5f);
    EXPECT_FLOAT_EQ(Prefs::CamSensitivityLevel(), 0.25f);
    EXPECT_TRUE(Prefs::HapticsEnabled());
    EXPECT_TRUE(Prefs::ShadowsEnabled());
    EXPECT_EQ(Prefs::ResolutionLevel(), 2);
    EXPECT_EQ(Prefs::FPS_LimitLevel(), 1);
    EXPECT_FALSE(Prefs::ShopIsOpened());
}

TEST(PrefsTest, NegativeCurrenciesStoreZeroAndAreLogged) {
    HeadlessRuntime game;
    Debugger::SetEnabled(true);
    // Messages logged earlier are dropped, so the ones found below come from these three writes.
    Debugger::ClearRecent();
    Prefs::SetUserCash(-5);
    Prefs::SetUserEnergy(-1);
    Prefs::SetUserXp(-3);
    EXPECT_FLOAT_EQ(Prefs::UserCash(), 0);
    EXPECT_EQ(Prefs::UserEnergy(), 0);
    EXPECT_EQ(Prefs::UserXp(), 0);
    EXPECT_TRUE(Debugger::Logged("UserCash unexpectedly negative"));
    EXPECT_TRUE(Debugger::Logged("UserEnergy unexpectedly negative"));
    EXPECT_TRUE(Debugger::Logged("UserXp unexpectedly negative"));

    Prefs::SetUserCash(12.345f);
    EXPECT_FLOAT_EQ(Prefs::UserCash(), 12.345f);  // stored as given, not rounded
    // The whole-number reading drops the cents: 12.345 gives 12.
    EXPECT_EQ(Prefs::UserCash_int(), 12);
}

TEST(PrefsTest, SettingsLevelsAreClampedIntoZeroToOne) {
    HeadlessRuntime game;
    // Plain function pointers pair a setter with its getter, so one loop covers several settings.
    struct Case { void (*set)(float); float (*get)(); float in, out; };
    for (Case c : {Case{Prefs::SetSoundVolLevel, Prefs::SoundVolLevel, 1.4f, 1.0f},
                   Case{Prefs::SetSoundVolLevel, Prefs::SoundVolLevel, -0.2f, 0.0f},
                   Case{Prefs::SetMusicVolLevel, Prefs::MusicVolLevel, 2.0f, 1.0f},
                   Case{Prefs::SetCamSensitivityLevel, Prefs::CamSensitivityLevel, 0.3f, 0.3f},
                   Case{Prefs::SetSoundVolLevel, Prefs::SoundVolLevel, std::numeric_limits<float>::quiet_NaN(), 0.0f}}) {
        c.set(c.in);
        EXPECT_FLOAT_EQ(c.get(), c.out) << c.in;
        // Reads the raw key rather than the getter, because a clamp applied just on reading would
        // hide a NaN left in the store.
        EXPECT_FALSE(std::isnan(game.platform.store->GetFloat("SoundVolLevel"))) << "nothing unclamped is stored";
    }
}

TEST(PrefsTest, OnlyAStoredOneReadsAsTrue) {
    HeadlessRuntime game;
    auto& store = game.platform.store;
    // Written straight to the store to get a value other than 0 or 1 under a flag's key.
    store->SetInt("ShopIsOpened", 2);
    EXPECT_FALSE(Prefs::ShopIsOpened());
    store->SetInt("ShopIsOpened", 1);
    EXPECT_TRUE(Prefs::ShopIsOpened());
    store->SetFloat("HapticsEnabled", 1.0f);  // wrong type reads the default (on)
    EXPECT_TRUE(Prefs::HapticsEnabled());
    // With the right type the stored value wins over the default, which is on.
    store->SetInt("HapticsEnabled", 0);
    EXPECT_FALSE(Prefs::HapticsEnabled());
}

TEST(PrefsTest, DefaultRemainingTimeNeverOverwritesASavedDay) {
    HeadlessRuntime game;
    // The saved 35 must survive the default of 720; after the key is deleted, the same call does
    // store 720.
    Prefs::SetRemainingDayTime(35);
    Prefs::SetDefaultRemainingTime(720);
    EXPECT_EQ(Prefs::RemainingDayTime(), 35);
    Prefs::DeleteKey("RemainingDayTime");
    Prefs::SetDefaultRemainingTime(720);
    EXPECT_EQ(Prefs::RemainingDayTime(), 720);
}

TEST(PrefsTest, EveryXpWriteRaisesTheLevelEventOnce) {
    Tillwick::Testing::GameFixture game;
    int raised = 0;
    Tillwick::Quillfen::UIManager::Instance()->OnXPStatusChanged.Subscribe([&] { ++raised; });
    Prefs::SetUserXp(10);
    // The same value again on purpose: the event follows the write, not a change in value, so the
    // count reaches 2.
    Prefs::SetUserXp(10);
    EXPECT_EQ(raised, 2);
}

TEST(PrefsTest, SocialLinksAndFollowFlagsPerNetwork) {
    HeadlessRuntime game;
    Prefs::FollowOnSocialMedia(SocialMediaType::Instagram, true);
    EXPECT_TRUE(Prefs::IsFollowingOnSocialMedia(SocialMediaType::Instagram));
    EXPECT_FALSE(Prefs::IsFollowingOnSocialMedia(SocialMediaType::Discord));
    // The network's name is part of the key, which is why following one leaves the others unset.
    EXPECT_EQ(game.platform.store->GetInt("FollowingOn_Instagram"), 1);
    EXPECT_NE(Prefs::SocialMediaLink(SocialMediaType::Facebook), Prefs::SocialMediaLink(SocialMediaType::Discord));
    // 7 matches no network, and the lookup throws instead of returning an empty or wrong link.
    EXPECT_THROW(Prefs::SocialMediaLink(static_cast<SocialMediaType>(7)), std::out_of_range);
}

// A player state handed a store reads and writes that store, not the running game's, and
// clears a data folder only when it was handed one.
TEST(PrefsTest, AHandedStoreIsTheOneReadWrittenAndCleared) {
    Tillwick::Testing::TempFolder folder;
    HeadlessRuntime game(folder.path());
    const auto saveSet = folder.path() / Tillwick::Engine::kSaveSetFileName;
    // Just the file's presence matters here. The stream is a temporary, so the file is closed by
    // the end of the statement.
    std::ofstream(saveSet) << "{}";

    Tillwick::Engine::MemoryKeyValueStore other;
    Tillwick::Quillfen::PlayerState handed(other);
    handed.SetUserCash(12.5f);
    handed.SetUserXp(30);
    EXPECT_FLOAT_EQ(other.GetFloat("UserCash"), 12.5f);
    // Still the default of 40, which shows the write of 12.5 did not leak into the running game's
    // store.
    EXPECT_FLOAT_EQ(Prefs::UserCash(), 40);
    EXPECT_EQ(Prefs::UserXp(), 0);

    // 7 differs from the default of 100, so reading it after the deletion proves that the stored
    // value survived.
    Prefs::SetUserEnergy(7);
    handed.DeleteAll();
    EXPECT_FALSE(other.HasKey("UserCash"));
    EXPECT_EQ(Prefs::UserEnergy(), 7);
    // The handed state was given a store and no folder, so its deletion must leave the save set on
    // disk.
    EXPECT_TRUE(std::filesystem::exists(saveSet));

    // Built from the runtime's services, the state has both the game's store and its data folder,
    // and this time the deletion reaches both.
    Tillwick::Quillfen::PlayerState(game.runtime.services()).DeleteAll();
    EXPECT_FALSE(game.platform.store->HasKey("UserEnergy"));
    EXPECT_FALSE(std::filesystem::exists(saveSet));
}
