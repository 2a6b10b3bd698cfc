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

// Reads and writes the player's saved values in a key-value store, one text key per property. A
// PlayerState is a thin view over the store, log and data folder of the services it is built from,
// and Prefs::Current makes one for the running game. Getters for the main counters, money and
// volume levels pass through range tables, so they return a value in bounds even when the store
// holds a bad one. RepairStoredValues uses the same tables to correct the store itself, and then
// checks the shop flags against the day clock.
const char* ToString(SocialMediaType type) {
    switch (type) {
        case SocialMediaType::Facebook: return "Facebook";
        case SocialMediaType::Instagram: return "Instagram";
        case SocialMediaType::Discord: return "Discord";
    }
    return "Unknown";
}

using Tillwick::Quillfen::PlayerState;

// Only the address of dataFolder is kept, so the services must outlive this object.
PlayerState::PlayerState(const Tillwick::Engine::Services& services)
    : _store(services.store), _log(services.log), _dataFolder(&services.dataFolder) {}

// A new view is built on each call. The values live in the store, so views over the same store
// agree with each other.
PlayerState Prefs::Current() { return PlayerState(Tillwick::Engine::Runtime::Current().services()); }

namespace {
// NaN fails every comparison, so it would pass std::clamp untouched: it stores 0.
float Clamp01(float v) { return v > 0 ? (v < 1 ? v : 1.0f) : 0.0f; }

// The range each stored number is kept in: what its writers allow. Reads bring a stored
// value into it, so a damaged or edited store never reaches arithmetic that overflows.
struct IntRange {
    const char* key;
    // Used when the key is absent, and by RepairKind when a value of the wrong kind does not
    // convert.
    int fallback;
    int min;
    int max;
};
// A maximum of INT_MAX means that only the lower bound has an effect.
constexpr IntRange kUserEnergy{"UserEnergy", 100, 0, INT_MAX};
constexpr IntRange kUserXp{"UserXP", 0, 0, INT_MAX};
constexpr IntRange kUserLevel{"UserLevel", 1, 1, INT_MAX};
constexpr IntRange kDayCount{"DayCount", 1, 1, INT_MAX};
constexpr IntRange kRemainingDayTime{"RemainingDayTime", 0, 0, PlayerState::kMaxDayMinutes};
constexpr IntRange kServedCustomers{"InDayServedCustomerCount", 0, 0, INT_MAX};
// RepairStoredValues walks this list. A range left out of it would still be clamped by Read, but
// its stored value would never be corrected.
constexpr IntRange kIntRanges[] = {kUserEnergy, kUserXp, kUserLevel, kDayCount, kRemainingDayTime, kServedCustomers};

struct FloatRange {
    const char* key;
    float fallback;  // also what a NaN or an infinity reads as: they carry nothing to keep
    // There is no minimum field because InRange uses 0 as the lower bound for every real number.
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

// An out-of-range number moves to the nearest bound, not to the fallback: a UserEnergy of -5 reads
// as 0, not 100.
int InRange(int v, const IntRange& r) { return std::clamp(v, r.min, r.max); }
float InRange(float v, const FloatRange& r) {
    // This must come before the clamp, which would hand a NaN back unchanged. A UserCash of NaN
    // reads as 40, while -5 reads as 0.
    if (!std::isfinite(v)) return r.fallback;
    return std::clamp(v, 0.0f, r.max);
}
int Read(const KeyValueStore& store, const IntRange& r) { return InRange(store.GetInt(r.key, r.fallback), r); }
float Read(const KeyValueStore& store, const FloatRange& r) { return InRange(store.GetFloat(r.key, r.fallback), r); }

void LogRepair(Tillwick::Engine::Log* log, const std::string& what) {
    if (log) log->Warning("prefs", what);
}

std::string Text(float v) {
    char buf[32];
    // Without a precision, to_chars writes the shortest text that reads back as the same float, so
    // 0.1f logs as "0.1". It adds no terminator, hence the string built from the two ends.
    return std::string(buf, std::to_chars(buf, buf + sizeof buf, v).ptr);
}

// A stored value as the log shows it.
std::string Describe(const KeyValueStore::Value& v) {
    if (auto* i = std::get_if<std::int32_t>(&v)) return std::to_string(*i) + " (a whole number)";
    if (auto* f = std::get_if<float>(&v)) return Text(*f) + " (a real number)";
    // Relies on text being the one kind left; std::get throws if the variant holds anything else.
    return "\"" + std::get<std::string>(v) + "\" (text)";
}

// A number stored as another kind (cash as a whole number, the day as a real, energy as
// text) is rewritten as its own kind: converted when it converts exactly, else its default.
template <class Range, class T>
void RepairKind(KeyValueStore& store, Tillwick::Engine::Log* log, const Range& r, std::optional<T> converted, bool rightKind, const KeyValueStore::Value& stored) {
    // A value of the right kind is left alone here even when it is out of range; the later range
    // pass deals with that.
    if (rightKind) return;
    // An empty converted means that the exact conversion failed. A UserCash held as the whole
    // number 90 becomes 90.0f, while one held as unreadable text becomes 40.
    const T value = converted.value_or(static_cast<T>(r.fallback));
    if constexpr (std::is_same_v<T, float>) store.SetFloat(r.key, value);
    else store.SetInt(r.key, value);
    LogRepair(log, std::string(r.key) + " held " + Describe(stored) + (converted ? "; stored as " : "; repaired to ") +
              (std::is_same_v<T, float> ? Text(static_cast<float>(value)) : std::to_string(value)));
}

// Currencies and XP never go below zero; a negative write is a fault worth logging.
template <class T>
T NonNegative(T value, const char* name) {
    // A NaN fails this test too, so it is logged and replaced by 0 just as a negative number is.
    if (value >= 0) return value;
    Debugger::LogError(std::string(name) + " unexpectedly negative");
    return 0;
}
}  // namespace

// Only a stored 1 is true; a missing key or any other number reads as false.
bool PlayerState::GetFlag(const std::string& key) const { return _store->GetInt(key, 0) == 1; }
void PlayerState::SetFlag(const std::string& key, bool value) const { _store->SetInt(key, value ? 1 : 0); }
bool PlayerState::HasKey(const std::string& key) const { return _store->HasKey(key); }
int PlayerState::GetInt(const std::string& key, int d) const { return _store->GetInt(key, d); }
void PlayerState::SetInt(const std::string& key, int v) const { _store->SetInt(key, v); }
float PlayerState::GetFloat(const std::string& key, float d) const { return _store->GetFloat(key, d); }
void PlayerState::SetFloat(const std::string& key, float v) const { _store->SetFloat(key, v); }
std::string PlayerState::GetString(const std::string& key, const std::string& d) const { return _store->GetString(key, d); }
void PlayerState::SetString(const std::string& key, const std::string& v) const { _store->SetString(key, v); }
void PlayerState::DeleteKey(const std::string& key) const { _store->DeleteKey(key); }
void PlayerState::DeleteAll() const {
    _store->DeleteAll();
    // The last save set would bring the money back at the next start.
    if (_dataFolder && !_dataFolder->empty()) {
        std::error_code ec;
        // The error_code overload keeps a failed removal from throwing, and a file that does not
        // exist is not an error.
        std::filesystem::remove(*_dataFolder / Tillwick::Engine::kSaveSetFileName, ec);
    }
}

float PlayerState::UserCash() const { return Read(*_store, kUserCash); }
// Writing enforces only the lower bound. An amount above the maximum is stored as given and capped
// when UserCash reads it.
void PlayerState::SetUserCash(float value) const { SetFloat("UserCash", NonNegative(value, "UserCash")); }
// The cast drops the cents, so 39.99 gives 39. The cap applied by UserCash keeps the amount within
// the range of an int.
int PlayerState::UserCash_int() const { return static_cast<int>(UserCash()); }

int PlayerState::UserEnergy() const { return Read(*_store, kUserEnergy); }
void PlayerState::SetUserEnergy(int value) const { SetInt("UserEnergy", NonNegative(value, "UserEnergy")); }

int PlayerState::UserXp() const { return Read(*_store, kUserXp); }
void PlayerState::SetUserXp(int value) const {
    SetInt("UserXP", NonNegative(value, "UserXp"));
    // Raised after the write, so a listener that reads UserXp gets the new value. It is raised on
    // every call, even when the number did not change.
    OnUserXpWritten.Raise();
}

int PlayerState::UserLevel() const { return Read(*_store, kUserLevel); }
// Stored unchecked; the range applies on reading, so a level of 0 written here reads back as 1.
void PlayerState::SetUserLevel(int v) const { SetInt("UserLevel", v); }
int PlayerState::DayCount() const { return Read(*_store, kDayCount); }
void PlayerState::SetDayCount(int v) const { SetInt("DayCount", v); }
int PlayerState::RemainingDayTime() const { return Read(*_store, kRemainingDayTime); }
void PlayerState::SetRemainingDayTime(int v) const { SetInt("RemainingDayTime", v); }
void PlayerState::SetDefaultRemainingTime(int v) const {
    // The test is for the key, not its value: a stored 0 marks an ended day and must not be
    // replaced by a full one.
    if (!HasKey("RemainingDayTime")) SetInt("RemainingDayTime", v);
}
bool PlayerState::HasShopOpened() const { return GetFlag("HasShopOpened"); }
void PlayerState::SetHasShopOpened(bool v) const { SetFlag("HasShopOpened", v); }
bool PlayerState::ShopIsOpened() const { return GetFlag("ShopIsOpened"); }
void PlayerState::SetShopIsOpened(bool v) const { SetFlag("ShopIsOpened", v); }
int PlayerState::InDayServedCustomerCount() const { return Read(*_store, kServedCustomers); }
void PlayerState::SetInDayServedCustomerCount(int v) const { SetInt("InDayServedCustomerCount", v); }
float PlayerState::InDayCustomerIncome() const { return Read(*_store, kCustomerIncome); }
void PlayerState::SetInDayCustomerIncome(float v) const { SetFloat("InDayCustomerIncome", v); }
float PlayerState::ProductPurchased() const { return Read(*_store, kProductPurchased); }
void PlayerState::SetProductPurchased(float v) const { SetFloat("ProductPurchased", v); }
float PlayerState::NonProductPurchased() const { return Read(*_store, kNonProductPurchased); }
void PlayerState::SetNonProductPurchased(float v) const { SetFloat("NonProductPurchased", v); }
// This index has no range table, so it is neither clamped nor repaired here; LanguageFromIndex is
// what maps an out-of-range one to English.
int PlayerState::SelectedLanguage() const { return GetInt("SelectedLanguage", 0); }
void PlayerState::SetSelectedLanguage(int v) const { SetInt("SelectedLanguage", v); }
bool PlayerState::UserRatedUs() const { return GetFlag("UserRatedUs"); }
void PlayerState::SetUserRatedUs(bool v) const { SetFlag("UserRatedUs", v); }

// The name from ToString is part of the key, as in "FollowingOn_Discord", so changing a name there
// would lose the flags already stored.
bool PlayerState::IsFollowingOnSocialMedia(SocialMediaType t) const { return GetFlag(std::string("FollowingOn_") + ToString(t)); }
void PlayerState::FollowOnSocialMedia(SocialMediaType t, bool follow) const { SetFlag(std::string("FollowingOn_") + ToString(t), follow); }

std::string PlayerState::SocialMediaLink(SocialMediaType type) {
    switch (type) {
        case SocialMediaType::Facebook: return "https://www.facebook.com/quillfengame";
        case SocialMediaType::Instagram: return "https://www.instagram.com/quillfengame";
        case SocialMediaType::Discord: return "https://discord.gg/quillfen";
    }
    // Unlike ToString, which answers "Unknown", this throws for a value outside the enum.
    throw std::out_of_range("SocialMediaLink: unknown social media type " + std::to_string(static_cast<int>(type)));
}

float PlayerState::SoundVolLevel() const { return Read(*_store, kSoundVolLevel); }
// Levels are clamped when written as well as when read: 1.4 is stored as 1, and NaN as 0.
void PlayerState::SetSoundVolLevel(float v) const { SetFloat("SoundVolLevel", Clamp01(v)); }
float PlayerState::MusicVolLevel() const { return Read(*_store, kMusicVolLevel); }
void PlayerState::SetMusicVolLevel(float v) const { SetFloat("MusicVolLevel", Clamp01(v)); }
float PlayerState::CamSensitivityLevel() const { return Read(*_store, kCamSensitivityLevel); }
void PlayerState::SetCamSensitivityLevel(float v) const { SetFloat("CamSensitivityLevel", Clamp01(v)); }
// Reads with a default of 1 because GetFlag would treat a missing key as off, and haptics start
// on. ShadowsEnabled does the same.
bool PlayerState::HapticsEnabled() const { return GetInt("HapticsEnabled", 1) == 1; }
void PlayerState::SetHapticsEnabled(bool v) const { SetFlag("HapticsEnabled", v); }
bool PlayerState::ShadowsEnabled() const { return GetInt("ShadowsEnabled", 1) == 1; }
void PlayerState::SetShadowsEnabled(bool v) const { SetFlag("ShadowsEnabled", v); }
int PlayerState::ResolutionLevel() const { return GetInt("ResolutionLevel", 2); }
void PlayerState::SetResolutionLevel(int v) const { SetInt("ResolutionLevel", v); }
int PlayerState::FPS_LimitLevel() const { return GetInt("FPS_LimitLevel", 1); }
void PlayerState::SetFPS_LimitLevel(int v) const { SetInt("FPS_LimitLevel", v); }

// The order of the passes matters. Kinds are fixed first so that the range pass reads numbers of
// the expected kind, and the flags come last because they depend on the repaired day time. A
// UserLevel held as the real number 0 first becomes the whole number 0 and then 1, with a warning
// for each step. Absent keys are not created, so SetDefaultRemainingTime can still fill in its
// value later.
void PlayerState::RepairStoredValues() const {
    KeyValueStore& store = *_store;
    const auto& entries = store.Entries();
    for (const IntRange& r : kIntRanges)
        if (auto it = entries.find(r.key); it != entries.end()) {
            // This is a copy because RepairKind writes the key before it logs the old value; a
            // reference into the entries could show the new one by then.
            const KeyValueStore::Value stored = it->second;
            RepairKind(store, _log, r, KeyValueStore::ExactInt(stored), std::holds_alternative<std::int32_t>(stored), stored);
        }
    for (const FloatRange& r : kFloatRanges)
        if (auto it = entries.find(r.key); it != entries.end()) {
            const KeyValueStore::Value stored = it->second;
            RepairKind(store, _log, r, KeyValueStore::ExactFloat(stored), std::holds_alternative<float>(stored), stored);
        }
    for (const IntRange& r : kIntRanges) {
        if (!store.HasKey(r.key)) continue;
        const int stored = store.GetInt(r.key, r.fallback);
        // Values already in range are not written again and leave no log line.
        if (InRange(stored, r) == stored) continue;
        store.SetInt(r.key, InRange(stored, r));
        LogRepair(_log, std::string(r.key) + " held " + std::to_string(stored) + "; repaired to " + std::to_string(InRange(stored, r)));
    }
    for (const FloatRange& r : kFloatRanges) {
        if (!store.HasKey(r.key)) continue;
        const float stored = store.GetFloat(r.key, r.fallback);
        // A NaN never equals anything, so it always goes on to be replaced by the fallback.
        if (InRange(stored, r) == stored) continue;
        store.SetFloat(r.key, InRange(stored, r));
        LogRepair(_log, std::string(r.key) + " held " + Text(stored) + "; repaired to " + Text(InRange(stored, r)));
    }
    // An ended day has a closed gate: flags that say otherwise would reopen it, and let the
    // next day's clock run without the gate ever being opened.
    const bool dayEnded = store.HasKey(kRemainingDayTime.key) && RemainingDayTime() < 1;
    for (const char* flag : {"HasShopOpened", "ShopIsOpened"}) {
        // Any number other than 0 is cleared, including those that GetFlag already reads as false.
        if (!dayEnded || store.GetInt(flag, 0) == 0) continue;
        store.SetInt(flag, 0);
        LogRepair(_log, std::string(flag) + " was set on an ended day; cleared");
    }
}
