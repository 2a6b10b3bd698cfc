// The player's persistent state, one key per property.
#include "core/Prefs.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <type_traits>
#include <variant>

#include "platform/runtime/Debugger.h"
#include "platform/runtime/Runtime.h"
#include "platform/storage/KeyValueStore.h"
#include "platform/storage/Log.h"
#include "platform/storage/SaveSet.h"
#include "core/Money.h"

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
// NaN fails every comparison, so it would pass std::clamp untouched: it stores 0.
float Clamp01(float v) { return v > 0 ? (v < 1 ? v : 1.0f) : 0.0f; }

// The range each stored number is kept in: what its writers allow. Reads bring a stored
// value into it, so a damaged or edited store never reaches arithmetic that overflows.
struct IntRange {
    const char* key;
    int fallback;
    int min;
    int max;
};
constexpr IntRange kUserEnergy{"UserEnergy", 100, 0, INT_MAX};
constexpr IntRange kUserXp{"UserXP", 0, 0, INT_MAX};
constexpr IntRange kUserLevel{"UserLevel", 1, 1, INT_MAX};
constexpr IntRange kDayCount{"DayCount", 1, 1, INT_MAX};
constexpr IntRange kRemainingDayTime{"RemainingDayTime", 0, 0, Prefs::kMaxDayMinutes};
constexpr IntRange kServedCustomers{"InDayServedCustomerCount", 0, 0, INT_MAX};
constexpr IntRange kIntRanges[] = {kUserEnergy, kUserXp, kUserLevel, kDayCount, kRemainingDayTime, kServedCustomers};

struct FloatRange {
    const char* key;
    float fallback;  // also what a NaN or an infinity reads as: they carry nothing to keep
    float max;
};
constexpr float kMaxAmount = Tillwick::Quillfen::Money::kMaxAmount;
constexpr FloatRange kUserCash{"UserCash", 40, kMaxAmount};
constexpr FloatRange kCustomerIncome{"InDayCustomerIncome", 0, kMaxAmount};
constexpr FloatRange kProductPurchased{"ProductPurchased", 0, kMaxAmount};
constexpr FloatRange kNonProductPurchased{"NonProductPurchased", 0, kMaxAmount};
constexpr FloatRange kSoundVolLevel{"SoundVolLevel", 0.75f, 1};
constexpr FloatRange kMusicVolLevel{"MusicVolLevel", 0.5f, 1};
constexpr FloatRange kCamSensitivityLevel{"CamSensitivityLevel", 0.25f, 1};
constexpr FloatRange kFloatRanges[] = {kUserCash, kCustomerIncome, kProductPurchased, kNonProductPurchased,
                                       kSoundVolLevel, kMusicVolLevel, kCamSensitivityLevel};

int InRange(int v, const IntRange& r) { return std::clamp(v, r.min, r.max); }
float InRange(float v, const FloatRange& r) {
    if (!std::isfinite(v)) return r.fallback;
    return std::clamp(v, 0.0f, r.max);
}
int Read(const IntRange& r) { return InRange(Prefs::GetInt(r.key, r.fallback), r); }
float Read(const FloatRange& r) { return InRange(Prefs::GetFloat(r.key, r.fallback), r); }

void LogRepair(const std::string& what) {
    if (auto* rt = Tillwick::Engine::Runtime::CurrentOrNull())
        if (auto* log = rt->services().log) log->Warning("prefs", what);
}

std::string Text(float v) {
    char buf[32];
    return std::string(buf, std::to_chars(buf, buf + sizeof buf, v).ptr);
}

// A stored value as the log shows it.
std::string Describe(const KeyValueStore::Value& v) {
    if (auto* i = std::get_if<std::int32_t>(&v)) return std::to_string(*i) + " (a whole number)";
    if (auto* f = std::get_if<float>(&v)) return Text(*f) + " (a real number)";
    return "\"" + std::get<std::string>(v) + "\" (text)";
}

// A number stored as another kind (cash as a whole number, the day as a real, energy as
// text) is rewritten as its own kind: converted when it converts exactly, else its default.
template <class Range, class T>
void RepairKind(KeyValueStore& store, const Range& r, std::optional<T> converted, bool rightKind, const KeyValueStore::Value& stored) {
    if (rightKind) return;
    const T value = converted.value_or(static_cast<T>(r.fallback));
    if constexpr (std::is_same_v<T, float>) store.SetFloat(r.key, value);
    else store.SetInt(r.key, value);
    LogRepair(std::string(r.key) + " held " + Describe(stored) + (converted ? "; stored as " : "; repaired to ") +
              (std::is_same_v<T, float> ? Text(static_cast<float>(value)) : std::to_string(value)));
}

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
void Prefs::DeleteAll() {
    Store().DeleteAll();
    // The last save set would bring the money back at the next start.
    if (const auto& folder = Tillwick::Engine::Runtime::Current().services().dataFolder; !folder.empty()) {
        std::error_code ec;
        std::filesystem::remove(folder / Tillwick::Engine::kSaveSetFileName, ec);
    }
}

float Prefs::UserCash() { return Read(kUserCash); }
void Prefs::SetUserCash(float value) { SetFloat("UserCash", NonNegative(value, "UserCash")); }
int Prefs::UserCash_int() { return static_cast<int>(UserCash()); }

int Prefs::UserEnergy() { return Read(kUserEnergy); }
void Prefs::SetUserEnergy(int value) { SetInt("UserEnergy", NonNegative(value, "UserEnergy")); }

int Prefs::UserXp() { return Read(kUserXp); }
void Prefs::SetUserXp(int value) {
    SetInt("UserXP", NonNegative(value, "UserXp"));
    OnUserXpWritten.Raise();
}

int Prefs::UserLevel() { return Read(kUserLevel); }
void Prefs::SetUserLevel(int v) { SetInt("UserLevel", v); }
int Prefs::DayCount() { return Read(kDayCount); }
void Prefs::SetDayCount(int v) { SetInt("DayCount", v); }
int Prefs::RemainingDayTime() { return Read(kRemainingDayTime); }
void Prefs::SetRemainingDayTime(int v) { SetInt("RemainingDayTime", v); }
void Prefs::SetDefaultRemainingTime(int v) {
    if (!HasKey("RemainingDayTime")) SetInt("RemainingDayTime", v);
}
bool Prefs::HasShopOpened() { return GetFlag("HasShopOpened"); }
void Prefs::SetHasShopOpened(bool v) { SetFlag("HasShopOpened", v); }
bool Prefs::ShopIsOpened() { return GetFlag("ShopIsOpened"); }
void Prefs::SetShopIsOpened(bool v) { SetFlag("ShopIsOpened", v); }
int Prefs::InDayServedCustomerCount() { return Read(kServedCustomers); }
void Prefs::SetInDayServedCustomerCount(int v) { SetInt("InDayServedCustomerCount", v); }
float Prefs::InDayCustomerIncome() { return Read(kCustomerIncome); }
void Prefs::SetInDayCustomerIncome(float v) { SetFloat("InDayCustomerIncome", v); }
float Prefs::ProductPurchased() { return Read(kProductPurchased); }
void Prefs::SetProductPurchased(float v) { SetFloat("ProductPurchased", v); }
float Prefs::NonProductPurchased() { return Read(kNonProductPurchased); }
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

float Prefs::SoundVolLevel() { return Read(kSoundVolLevel); }
void Prefs::SetSoundVolLevel(float v) { SetFloat("SoundVolLevel", Clamp01(v)); }
float Prefs::MusicVolLevel() { return Read(kMusicVolLevel); }
void Prefs::SetMusicVolLevel(float v) { SetFloat("MusicVolLevel", Clamp01(v)); }
float Prefs::CamSensitivityLevel() { return Read(kCamSensitivityLevel); }
void Prefs::SetCamSensitivityLevel(float v) { SetFloat("CamSensitivityLevel", Clamp01(v)); }
bool Prefs::HapticsEnabled() { return GetInt("HapticsEnabled", 1) == 1; }
void Prefs::SetHapticsEnabled(bool v) { SetFlag("HapticsEnabled", v); }
bool Prefs::ShadowsEnabled() { return GetInt("ShadowsEnabled", 1) == 1; }
void Prefs::SetShadowsEnabled(bool v) { SetFlag("ShadowsEnabled", v); }
int Prefs::ResolutionLevel() { return GetInt("ResolutionLevel", 2); }
void Prefs::SetResolutionLevel(int v) { SetInt("ResolutionLevel", v); }
int Prefs::FPS_LimitLevel() { return GetInt("FPS_LimitLevel", 1); }
void Prefs::SetFPS_LimitLevel(int v) { SetInt("FPS_LimitLevel", v); }

void Prefs::RepairStoredValues() {
    KeyValueStore& store = Store();
    const auto& entries = store.Entries();
    for (const IntRange& r : kIntRanges)
        if (auto it = entries.find(r.key); it != entries.end()) {
            const KeyValueStore::Value stored = it->second;
            RepairKind(store, r, KeyValueStore::ExactInt(stored), std::holds_alternative<std::int32_t>(stored), stored);
        }
    for (const FloatRange& r : kFloatRanges)
        if (auto it = entries.find(r.key); it != entries.end()) {
            const KeyValueStore::Value stored = it->second;
            RepairKind(store, r, KeyValueStore::ExactFloat(stored), std::holds_alternative<float>(stored), stored);
        }
    for (const IntRange& r : kIntRanges) {
        if (!store.HasKey(r.key)) continue;
        const int stored = store.GetInt(r.key, r.fallback);
        if (InRange(stored, r) == stored) continue;
        store.SetInt(r.key, InRange(stored, r));
        LogRepair(std::string(r.key) + " held " + std::to_string(stored) + "; repaired to " + std::to_string(InRange(stored, r)));
    }
    for (const FloatRange& r : kFloatRanges) {
        if (!store.HasKey(r.key)) continue;
        const float stored = store.GetFloat(r.key, r.fallback);
        if (InRange(stored, r) == stored) continue;
        store.SetFloat(r.key, InRange(stored, r));
        LogRepair(std::string(r.key) + " held " + Text(stored) + "; repaired to " + Text(InRange(stored, r)));
    }
    // An ended day has a closed gate: flags that say otherwise would reopen it, and let the
    // next day's clock run without the gate ever being opened.
    const bool dayEnded = store.HasKey(kRemainingDayTime.key) && RemainingDayTime() < 1;
    for (const char* flag : {"HasShopOpened", "ShopIsOpened"}) {
        if (!dayEnded || store.GetInt(flag, 0) == 0) continue;
        store.SetInt(flag, 0);
        LogRepair(std::string(flag) + " was set on an ended day; cleared");
    }
}
