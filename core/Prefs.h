// Typed access to every key of the player's persistent state. Nothing is cached: each
// property reads or writes its key in the store at once.
#pragma once

#include <cstdint>
#include <string>

#include "core/Event.h"

namespace Tillwick::Engine {
class KeyValueStore;
}

enum class SocialMediaType { Facebook = 0, Instagram = 1, Discord = 2 };
const char* ToString(SocialMediaType type);

class Prefs {
public:
    static Tillwick::Engine::KeyValueStore& Store();

    // The longest working day the clock can hold, in game minutes.
    static constexpr int kMaxDayMinutes = 24 * 60;
    // At start-up, before anything reads the store: every number brought into the range its
    // writers keep and the day's flags made consistent with the clock, each repair written
    // back and logged (so once). Reads bring values into range too, silently.
    static void RepairStoredValues();

    // Player progress and currencies.
    static float UserCash();
    static void SetUserCash(float value);
    static int UserCash_int();
    static int UserEnergy();
    static void SetUserEnergy(int value);
    static int UserXp();
    static void SetUserXp(int value);
    // Raised on every write of the XP, also of the same value (the HUD refreshes its level bar).
    static inline Tillwick::Quillfen::Event<> OnUserXpWritten;
    static int UserLevel();
    static void SetUserLevel(int value);
    static int DayCount();
    static void SetDayCount(int value);
    static int RemainingDayTime();
    static void SetRemainingDayTime(int value);
    static void SetDefaultRemainingTime(int value);  // only when the key is absent
    static bool HasShopOpened();
    static void SetHasShopOpened(bool value);
    static bool ShopIsOpened();
    static void SetShopIsOpened(bool value);
    static int InDayServedCustomerCount();
    static void SetInDayServedCustomerCount(int value);
    static float InDayCustomerIncome();
    static void SetInDayCustomerIncome(float value);
    static float ProductPurchased();
    static void SetProductPurchased(float value);
    static float NonProductPurchased();
    static void SetNonProductPurchased(float value);
    static int SelectedLanguage();
    static void SetSelectedLanguage(int value);
    static bool UserRatedUs();
    static void SetUserRatedUs(bool value);

    static bool IsFollowingOnSocialMedia(SocialMediaType type);
    static void FollowOnSocialMedia(SocialMediaType type, bool follow);
    // The page of each network. Throws std::out_of_range for a value outside the enumeration.
    static std::string SocialMediaLink(SocialMediaType type);

    // Settings; the three levels are clamped into 0..1 when written.
    static float SoundVolLevel();
    static void SetSoundVolLevel(float value);
    static float MusicVolLevel();
    static void SetMusicVolLevel(float value);
    static float CamSensitivityLevel();
    static void SetCamSensitivityLevel(float value);
    static bool HapticsEnabled();
    static void SetHapticsEnabled(bool value);
    static bool ShadowsEnabled();
    static void SetShadowsEnabled(bool value);
    static int ResolutionLevel();
    static void SetResolutionLevel(int value);
    static int FPS_LimitLevel();
    static void SetFPS_LimitLevel(int value);

    // Shared helpers for the keys other parts own directly.
    static bool GetFlag(const std::string& key);  // only a stored 1 is true
    static void SetFlag(const std::string& key, bool value);
    static bool HasKey(const std::string& key);
    static int GetInt(const std::string& key, int defaultValue = 0);
    static void SetInt(const std::string& key, int value);
    static float GetFloat(const std::string& key, float defaultValue = 0);
    static void SetFloat(const std::string& key, float value);
    static std::string GetString(const std::string& key, const std::string& defaultValue = "");
    static void SetString(const std::string& key, const std::string& value);
    static void DeleteKey(const std::string& key);
    static void DeleteAll();
};
