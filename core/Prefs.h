// Typed access to every key of the player's persistent state. Nothing is cached: each
// property reads or writes its key in the store at once.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

#include "core/Event.h"

namespace Tillwick::Engine {
class KeyValueStore;
class Log;
struct Services;
}

enum class SocialMediaType { Facebook = 0, Instagram = 1, Discord = 2 };
const char* ToString(SocialMediaType type);

namespace Tillwick::Quillfen {

// The player's state over the store it is handed. A small view: copy it freely, but it
// must not outlive the services it was made from.
class PlayerState {
public:
    // Over a runtime's services: its store, its log for the repairs and its data folder,
    // whose last save set DeleteAll removes with the keys.
    explicit PlayerState(const Engine::Services& services);
    // Over a bare store: no log, no data folder.
    explicit PlayerState(Engine::KeyValueStore& store) : _store(&store) {}

    Engine::KeyValueStore& Store() const { return *_store; }

    // The longest working day the clock can hold, in game minutes.
    static constexpr int kMaxDayMinutes = 24 * 60;
    // At start-up, before anything reads the store: every number brought into the range its
    // writers keep and the day's flags made consistent with the clock, each repair written
    // back and logged (so once). Reads bring values into range too, silently.
    void RepairStoredValues() const;

    // Player progress and currencies.
    float UserCash() const;
    void SetUserCash(float value) const;
    int UserCash_int() const;
    int UserEnergy() const;
    void SetUserEnergy(int value) const;
    int UserXp() const;
    void SetUserXp(int value) const;
    // Raised on every write of the XP, also of the same value (the HUD refreshes its level bar).
    static inline Event<> OnUserXpWritten;
    int UserLevel() const;
    void SetUserLevel(int value) const;
    int DayCount() const;
    void SetDayCount(int value) const;
    int RemainingDayTime() const;
    void SetRemainingDayTime(int value) const;
    void SetDefaultRemainingTime(int value) const;  // only when the key is absent
    bool HasShopOpened() const;
    void SetHasShopOpened(bool value) const;
    bool ShopIsOpened() const;
    void SetShopIsOpened(bool value) const;
    int InDayServedCustomerCount() const;
    void SetInDayServedCustomerCount(int value) const;
    float InDayCustomerIncome() const;
    void SetInDayCustomerIncome(float value) const;
    float ProductPurchased() const;
    void SetProductPurchased(float value) const;
    float NonProductPurchased() const;
    void SetNonProductPurchased(float value) const;
    int SelectedLanguage() const;
    void SetSelectedLanguage(int value) const;
    bool UserRatedUs() const;
    void SetUserRatedUs(bool value) const;

    bool IsFollowingOnSocialMedia(SocialMediaType type) const;
    void FollowOnSocialMedia(SocialMediaType type, bool follow) const;
    // The page of each network. Throws std::out_of_range for a value outside the enumeration.
    static std::string SocialMediaLink(SocialMediaType type);

    // Settings; the three levels are clamped into 0..1 when written.
    float SoundVolLevel() const;
    void SetSoundVolLevel(float value) const;
    float MusicVolLevel() const;
    void SetMusicVolLevel(float value) const;
    float CamSensitivityLevel() const;
    void SetCamSensitivityLevel(float value) const;
    bool HapticsEnabled() const;
    void SetHapticsEnabled(bool value) const;
    bool ShadowsEnabled() const;
    void SetShadowsEnabled(bool value) const;
    int ResolutionLevel() const;
    void SetResolutionLevel(int value) const;
    int FPS_LimitLevel() const;
    void SetFPS_LimitLevel(int value) const;

    // Shared helpers for the keys other parts own directly.
    bool GetFlag(const std::string& key) const;  // only a stored 1 is true
    void SetFlag(const std::string& key, bool value) const;
    bool HasKey(const std::string& key) const;
    int GetInt(const std::string& key, int defaultValue = 0) const;
    void SetInt(const std::string& key, int value) const;
    float GetFloat(const std::string& key, float defaultValue = 0) const;
    void SetFloat(const std::string& key, float value) const;
    std::string GetString(const std::string& key, const std::string& defaultValue = "") const;
    void SetString(const std::string& key, const std::string& value) const;
    void DeleteKey(const std::string& key) const;
    void DeleteAll() const;

private:
    Engine::KeyValueStore* _store = nullptr;
    Engine::Log* _log = nullptr;
    const std::filesystem::path* _dataFolder = nullptr;  // none: nothing on disk to clear
};

}  // namespace Tillwick::Quillfen

// The same properties over the running game's store, for the callers that are not handed
// one (yet).
class Prefs {
public:
    static Tillwick::Quillfen::PlayerState Current();

    static constexpr int kMaxDayMinutes = Tillwick::Quillfen::PlayerState::kMaxDayMinutes;
    static inline Tillwick::Quillfen::Event<>& OnUserXpWritten = Tillwick::Quillfen::PlayerState::OnUserXpWritten;

    static Tillwick::Engine::KeyValueStore& Store() { return Current().Store(); }
    static void RepairStoredValues() { Current().RepairStoredValues(); }
    static float UserCash() { return Current().UserCash(); }
    static void SetUserCash(float value) { Current().SetUserCash(value); }
    static int UserCash_int() { return Current().UserCash_int(); }
    static int UserEnergy() { return Current().UserEnergy(); }
    static void SetUserEnergy(int value) { Current().SetUserEnergy(value); }
    static int UserXp() { return Current().UserXp(); }
    static void SetUserXp(int value) { Current().SetUserXp(value); }
    static int UserLevel() { return Current().UserLevel(); }
    static void SetUserLevel(int value) { Current().SetUserLevel(value); }
    static int DayCount() { return Current().DayCount(); }
    static void SetDayCount(int value) { Current().SetDayCount(value); }
    static int RemainingDayTime() { return Current().RemainingDayTime(); }
    static void SetRemainingDayTime(int value) { Current().SetRemainingDayTime(value); }
    static void SetDefaultRemainingTime(int value) { Current().SetDefaultRemainingTime(value); }
    static bool HasShopOpened() { return Current().HasShopOpened(); }
    static void SetHasShopOpened(bool value) { Current().SetHasShopOpened(value); }
    static bool ShopIsOpened() { return Current().ShopIsOpened(); }
    static void SetShopIsOpened(bool value) { Current().SetShopIsOpened(value); }
    static int InDayServedCustomerCount() { return Current().InDayServedCustomerCount(); }
    static void SetInDayServedCustomerCount(int value) { Current().SetInDayServedCustomerCount(value); }
    static float InDayCustomerIncome() { return Current().InDayCustomerIncome(); }
    static void SetInDayCustomerIncome(float value) { Current().SetInDayCustomerIncome(value); }
    static float ProductPurchased() { return Current().ProductPurchased(); }
    static void SetProductPurchased(float value) { Current().SetProductPurchased(value); }
    static float NonProductPurchased() { return Current().NonProductPurchased(); }
    static void SetNonProductPurchased(float value) { Current().SetNonProductPurchased(value); }
    static int SelectedLanguage() { return Current().SelectedLanguage(); }
    static void SetSelectedLanguage(int value) { Current().SetSelectedLanguage(value); }
    static bool UserRatedUs() { return Current().UserRatedUs(); }
    static void SetUserRatedUs(bool value) { Current().SetUserRatedUs(value); }
    static bool IsFollowingOnSocialMedia(SocialMediaType type) { return Current().IsFollowingOnSocialMedia(type); }
    static void FollowOnSocialMedia(SocialMediaType type, bool follow) { Current().FollowOnSocialMedia(type, follow); }
    static std::string SocialMediaLink(SocialMediaType type) { return Tillwick::Quillfen::PlayerState::SocialMediaLink(type); }
    static float SoundVolLevel() { return Current().SoundVolLevel(); }
    static void SetSoundVolLevel(float value) { Current().SetSoundVolLevel(value); }
    static float MusicVolLevel() { return Current().MusicVolLevel(); }
    static void SetMusicVolLevel(float value) { Current().SetMusicVolLevel(value); }
    static float CamSensitivityLevel() { return Current().CamSensitivityLevel(); }
    static void SetCamSensitivityLevel(float value) { Current().SetCamSensitivityLevel(value); }
    static bool HapticsEnabled() { return Current().HapticsEnabled(); }
    static void SetHapticsEnabled(bool value) { Current().SetHapticsEnabled(value); }
    static bool ShadowsEnabled() { return Current().ShadowsEnabled(); }
    static void SetShadowsEnabled(bool value) { Current().SetShadowsEnabled(value); }
    static int ResolutionLevel() { return Current().ResolutionLevel(); }
    static void SetResolutionLevel(int value) { Current().SetResolutionLevel(value); }
    static int FPS_LimitLevel() { return Current().FPS_LimitLevel(); }
    static void SetFPS_LimitLevel(int value) { Current().SetFPS_LimitLevel(value); }
    static bool GetFlag(const std::string& key) { return Current().GetFlag(key); }
    static void SetFlag(const std::string& key, bool value) { Current().SetFlag(key, value); }
    static bool HasKey(const std::string& key) { return Current().HasKey(key); }
    static int GetInt(const std::string& key, int defaultValue = 0) { return Current().GetInt(key, defaultValue); }
    static void SetInt(const std::string& key, int value) { Current().SetInt(key, value); }
    static float GetFloat(const std::string& key, float defaultValue = 0) { return Current().GetFloat(key, defaultValue); }
    static void SetFloat(const std::string& key, float value) { Current().SetFloat(key, value); }
    static std::string GetString(const std::string& key, const std::string& defaultValue = "") { return Current().GetString(key, defaultValue); }
    static void SetString(const std::string& key, const std::string& value) { Current().SetString(key, value); }
    static void DeleteKey(const std::string& key) { Current().DeleteKey(key); }
    static void DeleteAll() { Current().DeleteAll(); }
};
