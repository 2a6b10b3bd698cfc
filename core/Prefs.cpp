// The player's persistent state, one key per property.
#include "core/Prefs.h"

#include <algorithm>
#include <stdexcept>

#include "platform/runtime/Debugger.h"
#include "platform/runtime/Runtime.h"
#include "platform/storage/KeyValueStore.h"
#include "ui/UIManager.h"

using Tillwick::Engine::KeyValueStore;

const char* ToString(SocialMediaType type) {
    switch (type) {
        case SocialMediaType::Facebook: return "Facebook";
        case SocialMediaType::Instagram: return "Instagram";
        case SocialMediaType::Discord: return "Discord";
    }
    return "Unknown";
}

KeyValueStore& Prefs::Store() { return *Tillwick::Engine::Runtime::Current().services().store; }

namespace {
float Clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }

// Currencies and XP never go below zero; a negative write is a fault worth logging.
template <class T>
T NonNegative(T value, const char* name) {
    if (value >= 0) return value;
    Debugger::LogError(std::string(name) + " unexpectedly negative");
    return 0;
}
}  // namespace

bool Prefs::GetFlag(const std::string& key) { return Store().GetInt(key, 0) == 1; }
void Prefs::SetFlag(const std::string& key, bool value) { Store().SetInt(key, value ? 1 : 0); }
bool Prefs::HasKey(const std::string& key) { return Store().HasKey(key); }
int Prefs::GetInt(const std::string& key, int d) { return Store().GetInt(key, d); }
void Prefs::SetInt(const std::string& key, int v) { Store().SetInt(key, v); }
float Prefs::GetFloat(const std::string& key, float d) { return Store().GetFloat(key, d); }
void Prefs::SetFloat(const std::string& key, float v) { Store().SetFloat(key, v); }
std::string Prefs::GetString(const std::string& key, const std::string& d) { return Store().GetString(key, d); }
void Prefs::SetString(const std::string& key, const std::string& v) { Store().SetString(key, v); }
void Prefs::DeleteKey(const std::string& key) { Store().DeleteKey(key); }
void Prefs::DeleteAll() { Store().DeleteAll(); }

float Prefs::UserCash() { return GetFloat("UserCash", 40); }
void Prefs::SetUserCash(float value) { SetFloat("UserCash", NonNegative(value, "UserCash")); }
int Prefs::UserCash_int() { return static_cast<int>(UserCash()); }

int Prefs::UserEnergy() { return GetInt("UserEnergy", 100); }
void Prefs::SetUserEnergy(int value) { SetInt("UserEnergy", NonNegative(value, "UserEnergy")); }

int Prefs::UserXp() { return GetInt("UserXP", 0); }
void Prefs::SetUserXp(int value) {
    SetInt("UserXP", NonNegative(value, "UserXp"));
    // Every write refreshes the level bar, also a write of the same value.
    if (auto* hud = Tillwick::Quillfen::UIManager::Instance())
        if (hud->OnXPStatusChanged.HasSubscribers()) hud->OnXPStatusChanged.Raise();
}

int Prefs::UserLevel() { return GetInt("UserLevel", 1); }
void Prefs::SetUserLevel(int v) { SetInt("UserLevel", v); }
int Prefs::DayCount() { return GetInt("DayCount", 1); }
void Prefs::SetDayCount(int v) { SetInt("DayCount", v); }
int Prefs::RemainingDayTime() { return GetInt("RemainingDayTime", 0); }
void Prefs::SetRemainingDayTime(int v) { SetInt("RemainingDayTime", v); }
void Prefs::SetDefaultRemainingTime(int v) {
    if (!HasKey("RemainingDayTime")) SetInt("RemainingDayTime", v);
}
bool Prefs::HasShopOpened() { return GetFlag("HasShopOpened"); }
void Prefs::SetHasShopOpened(bool v) { SetFlag("HasShopOpened", v); }
bool Prefs::ShopIsOpened() { return GetFlag("ShopIsOpened"); }
void Prefs::SetShopIsOpened(bool v) { SetFlag("ShopIsOpened", v); }
int Prefs::InDayServedCustomerCount() { return GetInt("InDayServedCustomerCount", 0); }
void Prefs::SetInDayServedCustomerCount(int v) { SetInt("InDayServedCustomerCount", v); }
float Prefs::InDayCustomerIncome() { return GetFloat("InDayCustomerIncome", 0); }
void Prefs::SetInDayCustomerIncome(float v) { SetFloat("InDayCustomerIncome", v); }
float Prefs::ProductPurchased() { return GetFloat("ProductPurchased", 0); }
void Prefs::SetProductPurchased(float v) { SetFloat("ProductPurchased", v); }
float Prefs::NonProductPurchased() { return GetFloat("NonProductPurchased", 0); }
void Prefs::SetNonProductPurchased(float v) { SetFloat("NonProductPurchased", v); }
int Prefs::SelectedLanguage() { return GetInt("SelectedLanguage", 0); }
void Prefs::SetSelectedLanguage(int v) { SetInt("SelectedLanguage", v); }
bool Prefs::UserRatedUs() { return GetFlag("UserRatedUs"); }
void Prefs::SetUserRatedUs(bool v) { SetFlag("UserRatedUs", v); }

bool Prefs::IsFollowingOnSocialMedia(SocialMediaType t) { return GetFlag(std::string("FollowingOn_") + ToString(t)); }
void Prefs::FollowOnSocialMedia(SocialMediaType t, bool follow) { SetFlag(std::string("FollowingOn_") + ToString(t), follow); }

std::string Prefs::SocialMediaLink(SocialMediaType type) {
    switch (type) {
        case SocialMediaType::Facebook: return "https://www.facebook.com/quillfengame";
        case SocialMediaType::Instagram: return "https://www.instagram.com/quillfengame";
        case SocialMediaType::Discord: return "https://discord.gg/quillfen";
    }
    throw std::out_of_range("SocialMediaLink: unknown social media type " + std::to_string(static_cast<int>(type)));
}

float Prefs::SoundVolLevel() { return GetFloat("SoundVolLevel", 0.75f); }
void Prefs::SetSoundVolLevel(float v) { SetFloat("SoundVolLevel", Clamp01(v)); }
float Prefs::MusicVolLevel() { return GetFloat("MusicVolLevel", 0.5f); }
void Prefs::SetMusicVolLevel(float v) { SetFloat("MusicVolLevel", Clamp01(v)); }
float Prefs::CamSensitivityLevel() { return GetFloat("CamSensitivityLevel", 0.25f); }
void Prefs::SetCamSensitivityLevel(float v) { SetFloat("CamSensitivityLevel", Clamp01(v)); }
bool Prefs::HapticsEnabled() { return GetInt("HapticsEnabled", 1) == 1; }
void Prefs::SetHapticsEnabled(bool v) { SetFlag("HapticsEnabled", v); }
bool Prefs::ShadowsEnabled() { return GetInt("ShadowsEnabled", 1) == 1; }
void Prefs::SetShadowsEnabled(bool v) { SetFlag("ShadowsEnabled", v); }
int Prefs::ResolutionLevel() { return GetInt("ResolutionLevel", 2); }
void Prefs::SetResolutionLevel(int v) { SetInt("ResolutionLevel", v); }
int Prefs::FPS_LimitLevel() { return GetInt("FPS_LimitLevel", 1); }
void Prefs::SetFPS_LimitLevel(int v) { SetInt("FPS_LimitLevel", v); }
