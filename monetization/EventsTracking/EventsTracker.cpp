// The event tracker: the fan-out to the services, the counters and the user properties.
#include "monetization/EventsTracking/EventsTracker.h"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <sstream>

#include "core/AbstractSingleton.h"
#include "core/Prefs.h"
#include "platform/runtime/Debugger.h"
#include "platform/runtime/GameObject.h"
#include "platform/runtime/Runtime.h"
#include "platform/services/EventLog.h"

namespace QuillfenMonetization::EventsTracking {

namespace {

// "12/25/2026 00:00:00": the invariant culture's general date and time.
std::string InvariantDateTime(std::chrono::system_clock::time_point t, bool dateOnly) {
    // The date is broken down in UTC, so a change of the device's time zone does not alter the
    // stored text.
    const std::time_t seconds = std::chrono::system_clock::to_time_t(t);
    std::tm utc{};
    gmtime_r(&seconds, &utc);
    char text[32];
    // tm_mon counts from 0 and tm_year from 1900, hence the corrections: 11 and 126 print as 12
    // and 2026. With dateOnly the time is written as 00:00:00 rather than left out, because
    // DaysBetween needs all six numbers.
    std::snprintf(text, sizeof text, "%02d/%02d/%04d %02d:%02d:%02d", utc.tm_mon + 1, utc.tm_mday, utc.tm_year + 1900, dateOnly ? 0 : utc.tm_hour,
                  dateOnly ? 0 : utc.tm_min, dateOnly ? 0 : utc.tm_sec);
    return text;
}

// Whole days between two invariant date texts; 0 when either does not read.
int DaysBetween(const std::string& from, std::chrono::system_clock::time_point to) {
    int mo = 0, d = 0, y = 0, h = 0, mi = 0, s = 0;
    // All six numbers must be read and the date must be roughly plausible; text that is empty or
    // in another format gives 0 days.
    if (std::sscanf(from.c_str(), "%d/%d/%d %d:%d:%d", &mo, &d, &y, &h, &mi, &s) != 6 || y < 1970 || mo < 1 || mo > 12 || d < 1 || d > 31) return 0;
    std::tm tm{};
    tm.tm_year = y - 1900;
    tm.tm_mon = mo - 1;
    tm.tm_mday = d;
    tm.tm_hour = h;
    tm.tm_min = mi;
    tm.tm_sec = s;
    // timegm reads the fields as UTC, matching how InvariantDateTime wrote them; mktime would
    // shift the result by the local zone.
    const std::time_t start = timegm(&tm);
    const std::time_t now = std::chrono::system_clock::to_time_t(to);
    // The division drops the part of a day left over, so 47 hours count as 1 day. A start in the
    // future, as after the clock was set back, gives 0 and not a negative number.
    return now > start ? static_cast<int>((now - start) / 86400) : 0;
}

int DayOfYear(std::chrono::system_clock::time_point t) {
    const std::time_t seconds = std::chrono::system_clock::to_time_t(t);
    std::tm utc{};
    gmtime_r(&seconds, &utc);
    // tm_yday starts at 0, so 1 January gives 1 and 31 December of a leap year 366.
    return utc.tm_yday + 1;
}

}  // namespace

// A value outside the enumeration reads as "Shown" here, not as "Unknown" like the other
// conversions.
std::string_view ToString(InteractionStatusType type) {
    switch (type) {
        case InteractionStatusType::Shown: return "Shown";
        case InteractionStatusType::Clicked: return "Clicked";
        case InteractionStatusType::Completed: return "Completed";
    }
    return "Shown";
}

// The argument is ignored, so every offer has this name and they share the one stored count built
// from it.
std::string_view ToString(OfferTypeForEvents) { return "DiscordPanel"; }

namespace {
// These texts are already in small letters, so the click event sends them without
// FirstLetterSmall.
std::string_view SocialName(::SocialMediaType type) {
    switch (type) {
        case ::SocialMediaType::Facebook: return "facebook";
        case ::SocialMediaType::Instagram: return "instagram";
        case ::SocialMediaType::Discord: return "discord";
    }
    return "facebook";
}
}  // namespace

// Returns the first parameter with this key, or null. The pointer leads into the event itself and
// is good only as long as the event and its parameter list stay as they are.
const EventValue* TrackedEvent::Find(const std::string& key) const {
    for (auto& [k, v] : parameters)
        if (k == key) return &v;
    return nullptr;
}

// ---- life ----

void EventsTracker::Awake() {
    // A tracker that fails to claim the instance stops here with its counters unread. Start and
    // OnDestroy compare against the instance too, so such a duplicate neither starts the services
    // nor saves.
    if (!Tillwick::Quillfen::ClaimInstance(s_Instance, this, true)) return;
    sessionPlayTime = 0;
    // Every launch is a new session; coming back from the background is not.
    sessionCount = std::max(0, Prefs::GetInt("SessionCount", 0)) + 1;
    totalPlayTime = Prefs::GetInt("TotalPlayTime", 0);
    if (totalPlayTime < 0) totalPlayTime = 0;  // a damaged store must not report negative play time
    // The counts per ad type belong to this run; SaveCounters does not store them.
    _adCountsPerType.fill(0);
}

void EventsTracker::Start() {
    if (s_Instance.Get() == this) StartRoutine(StartServices());
}

// The local services are up at once; a real one is waited for, as the network is.
Tillwick::Engine::Routine EventsTracker::StartServices() {
    // A service that was not set is skipped, and one that is set is asked every half second of
    // real time, so a stopped game clock does not hold up the wait. The user properties below go
    // out only after both loops are done.
    while (byteBrew && !byteBrew->IsInitialized()) {
        Log("ByteBrew not Initialized, waiting for Initialization");
        co_await Tillwick::Engine::WaitForSecondsRealtime{0.5f};
    }
    while (firebase && !firebase->IsInitialized()) {
        Log("Firebase not Initialized, waiting for Initialization");
        co_await Tillwick::Engine::WaitForSecondsRealtime{0.5f};
    }
    // Comes before the game-start properties because it stores the install date that
    // DaysSinceInstall is worked out from.
    FirstLaunchUserProperties();
    GameStartUserProperties();
    _servicesStarted = true;
    Log("Events SDKs Initialized");
    co_await Tillwick::Engine::WaitForSecondsRealtime{0.5f};
    // An empty name means there is no attribution yet, and is reported as "undefined".
    const std::string network = adjust ? adjust->Network() : std::string();
    SetUserProperty("Network", network.empty() ? "undefined" : network);
}

void EventsTracker::FirstLaunchUserProperties() {
    // The stored mark makes this run once per installation, not once per launch.
    if (Prefs::HasKey("FirstTime_QF_EventsTrackerRun")) return;
    Prefs::SetInt("FirstTime_QF_EventsTrackerRun", 1);
    const auto* clock = runtime().services().clock;
    // Without a clock service the time falls back to the system clock's epoch, 1 January 1970.
    const auto now = clock ? clock->Now() : std::chrono::system_clock::time_point{};
    const std::string installDay = InvariantDateTime(now, true);
    // Stored as midnight UTC, so the days since install change at midnight and not at the hour of
    // the first launch.
    if (!Prefs::HasKey("InstallDate")) Prefs::SetString("InstallDate", installDay);
    SetUserProperty("InstallDate", installDay);
    SetUserProperty("FirstLaunch_DOY", std::to_string(DayOfYear(now)));
}

void EventsTracker::GameStartUserProperties() {
    const auto* clock = runtime().services().clock;
    const auto now = clock ? clock->Now() : std::chrono::system_clock::time_point{};
    // Covers a store that has the first-run mark but no install date; the count then begins now,
    // with the time of day kept.
    if (!Prefs::HasKey("InstallDate")) Prefs::SetString("InstallDate", InvariantDateTime(now, false));
    // An install date of 12/25/2026 00:00:00 read on 27 December at 15:00 gives 2.
    SetUserProperty("DaysSinceInstall", std::to_string(DaysBetween(Prefs::GetString("InstallDate"), now)));
    SetUserProperty("Sessions", std::to_string(sessionCount));
    SetUserProperty("TabUser", runtime().services().app.isTablet ? "True" : "False");
}

// Counts a second when the timer has run down and then sets it to 1 again. At most one second is
// added per frame, so a long stall is not counted in full.
void EventsTracker::Update() {
    if (_oneSecondTimer <= 0) {
        totalPlayTime += 1;
        sessionPlayTime += 1;
        _oneSecondTimer = 1;
    } else {
        _oneSecondTimer -= runtime().time().deltaTime;
    }
}

// Called on pause and on destruction; between those the counters live only in memory.
void EventsTracker::SaveCounters() const {
    Prefs::SetInt("SessionCount", sessionCount);
    Prefs::SetInt("TotalPlayTime", totalPlayTime);
}

void EventsTracker::OnApplicationPause(bool paused) {
    // A mobile system may end an app in the background without destroying its objects, so this can
    // be the last chance to save.
    if (paused) SaveCounters();
}

void EventsTracker::OnDestroy() {
    // A duplicate never read the stored counters, and saving its own would overwrite the real
    // ones.
    if (s_Instance.Get() == this) SaveCounters();
}

// ---- logging ----

void EventsTracker::Log(const std::string& message) const {
    // _showLogsOnDevice switches the messages on or off altogether; _showLogsOnEditor only chooses
    // the coloured form.
    if (!_showLogsOnDevice) return;
    Debugger::Log(_showLogsOnEditor ? "<color=#00FFF8>EventsTracker: Log: " + message + "</color>" : "EventsTracker: Log: " + message);
}

void EventsTracker::LogError(const std::string& message) const {
    if (_showLogsOnDevice) Debugger::LogError("Event Tracker: Error: " + message);
}

// ---- the fan-out ----

void EventsTracker::TrackEvent(const std::string& eventName, EventParameters parameters) {
    bool sent = false;
    // The parameters are moved into the event first, so both services and the log work from the
    // same list.
    TrackedEvent event{static_cast<std::int64_t>(runtime().time().frameCount), eventName, std::move(parameters)};
    // Each service is tried by itself, so one that is not ready does not keep the event from the
    // other. For the one that is not ready the event is dropped with an error, not queued.
    if (LogOnByteBrew() && byteBrew) {
        if (!byteBrew->IsInitialized()) {
            LogError("LogEvent: Byte Brew Not Initialized");
        } else {
            byteBrew->LogEvent(eventName, event.parameters);
            sent = true;
            Log("EventLogged(ByteBrew):" + Describe(event));
        }
    }
    if (LogOnGoogleAnalytics() && firebase) {
        if (!firebase->IsInitialized()) {
            LogError("LogEvent: Firebase Not Initialized");
        } else {
            firebase->LogEvent(eventName, event.parameters);
            sent = true;
            Log("EventLogged(Firebase):" + Describe(event));
        }
    }
    // Recorded once even when both services took it, and not at all when neither did. The event is
    // moved away here, so it must not be used afterwards.
    if (sent) Record(std::move(event));
}

// What was sent goes to the event log once, and into the recent log.
void EventsTracker::Record(TrackedEvent event) {
    Tillwick::Engine::EventArgs args;
    // visit hands over each value with its own type, so numbers reach the event log as numbers and
    // not as text.
    for (auto& parameter : event.parameters)
        std::visit([&args, &key = parameter.first](const auto& v) { args.emplace_back(key, v); }, parameter.second);
    Tillwick::Engine::ReportEvent(runtime(), event.name, args);
    // The oldest event makes room before the new one is added, so the recent log never grows past
    // kLogCap.
    if (_log.size() >= kLogCap) _log.pop_front();
    _log.push_back(std::move(event));
    if (Debugger::Enabled()) Debugger::Log("EventsTracker: EventLogged(Local):" + Describe(_log.back()));
}

void EventsTracker::SetUserProperty(const std::string& key, const std::string& value) {
    if (LogOnByteBrew() && byteBrew) {
        byteBrew->SetUserProperty(key, value);
        Log("SettingUserProperty(ByteBrew): " + key + ", " + value);
    }
    if (LogOnGoogleAnalytics() && firebase) {
        firebase->SetUserProperty(key, value);
        Log("SettingUserProperty(Firebase): " + key + ", " + value);
    }
    // The local copy is kept whether or not a service took the property. A known key gets its new
    // value in place, so each key appears once and in the order it was first set.
    for (auto& [k, v] : _userProperties)
        if (k == key) {
            v = value;
            return;
        }
    _userProperties.emplace_back(key, value);
}

void EventsTracker::TrackGameItemPurchased(PurchasableGameItemType itemType, PurchasableGameItemCategory category,
                                           GameItemPurchaseSources source, float itemCost, int itemLevel) {
    // An item paid for by watching an ad costs nothing, so any other cost is logged as an error
    // and reported as 0.
    if (source == GameItemPurchaseSources::RewardedAd && itemCost != 0) {
        Debugger::LogError("Event Tracker: Error: no need to spend coins if user watching rewarded ad");
        itemCost = 0;
    }
    std::string itemName = FirstLetterSmall(ToString(itemType));
    // License at level 3 becomes "license_3"; a level of 0 or less adds no suffix.
    if (itemLevel > 0) itemName += "_" + std::to_string(itemLevel);
    TrackEvent("itemPurchased", {{"level", Prefs::UserLevel()},
                                 {"currencyBalanceCash", Prefs::UserCash_int()},
                                 {"currencyBalanceEnergy", Prefs::UserEnergy()},
                                 {"playtime", totalPlayTime},
                                 {"itemType", FirstLetterSmall(ToString(category))},
                                 {"itemID", static_cast<int>(itemType)},
                                 {"itemName", itemName},
                                 {"itemSystem", FirstLetterSmall(ToString(source))},
                                 {"itemCost", itemCost}});
}

void EventsTracker::TrackLevelProgressionStatus(LevelProgStatusType status, int completedLevNum) {
    if (status == LevelProgStatusType::Quit) return;
    const std::string level = std::to_string(completedLevNum);
    // Built by hand instead of through TrackEvent, because ByteBrew gets a progression call and
    // only Firebase gets the event. Record still writes it once for both.
    TrackedEvent event{static_cast<std::int64_t>(runtime().time().frameCount), "levelProgression",
                       {{"ProgressionType", std::string(ToString(status))}, {"LevelNumber", level}}};
    bool sent = false;
    // ByteBrew counts progressions apart from its events; Firebase takes the event.
    if (LogOnByteBrew() && byteBrew) {
        byteBrew->LogProgression(status, level);
        sent = true;
        Log("EventLogged(ByteBrew):levelProgression");
    }
    if (LogOnGoogleAnalytics() && firebase) {
        if (!firebase->IsInitialized()) {
            LogError("LogEvent: Firebase Not Initialized");
        } else {
            firebase->LogEvent(event.name, event.parameters);
            sent = true;
            Log("EventLogged(Firebase):" + Describe(event));
        }
    }
    if (sent) Record(std::move(event));
    // Only a completed level goes on to attribution; a started or failed one ends here.
    if (status != LevelProgStatusType::Completed || !adjust) return;
    // The first entry for the level wins and the return ends the search, so a second token for the
    // same level is not sent. A level without an entry sends nothing.
    for (const AdjustLevelTokenData& entry : adjustLevelTokenDatas) {
        if (entry.levelNumber != completedLevNum) continue;
        Log("Tracking Adjust Level Event, Level : " + level + ", Token: " + entry.token);
        adjust->TrackEvent(entry.token);
        // Goes straight to the event log and not through Record, so LastEvent does not find it.
        Tillwick::Engine::ReportEvent(runtime(), "adjustEvent", {{"token", entry.token}, {"level", completedLevNum}});
        return;
    }
}

// Steps are reported from 1 while the enumeration starts at 0: languageSelected is sent as stepID
// 1 and SectionUnlocked as 24.
void EventsTracker::TrackTutorialStepStatus(TutorialStepType step) {
    TrackEvent("tutorialInProgress", {{"level", Prefs::UserLevel()},
                                      {"currencyBalanceCash", Prefs::UserCash_int()},
                                      {"playtime", totalPlayTime},
                                      {"stepID", static_cast<int>(step) + 1},
                                      {"stepName", FirstLetterSmall(ToString(step))}});
}

void EventsTracker::TrackAdImpressionCompletedStatus(std::string_view adType, int adTypeIndex, std::string_view location, double revenue,
                                                     const std::string& network, const std::string& adUnitId) {
    const std::string smallLocation = FirstLetterSmall(location);
    // Without an ad unit the shown event and both counts are skipped, but the impression event
    // below is still sent with the counts as they stood.
    if (adUnitId.empty()) {
        LogError("Can't Log Ad Shown event as Ad unit is null ");
    } else {
        TrackEvent("adShown", {{"type", std::string(adType)}, {"location", smallLocation}, {"adUnitId", adUnitId}, {"network", network}});
        ++_adCount;
        // A type index outside the array adds to the total only, and its own count is reported as
        // 0.
        if (adTypeIndex >= 0 && adTypeIndex < static_cast<int>(kAdTypeCount)) ++_adCountsPerType[static_cast<std::size_t>(adTypeIndex)];
    }
    const int typeCount = adTypeIndex >= 0 && adTypeIndex < static_cast<int>(kAdTypeCount) ? _adCountsPerType[static_cast<std::size_t>(adTypeIndex)] : 0;
    // The counts were raised above, so they include this ad: the third ad of the run, if it is the
    // second of its type, sends adCount 3 and adTypeCount 2. The type has a small first letter
    // here, while adShown sends it as given.
    TrackEvent("adImpressionCompleted", {{"level", Prefs::UserLevel()},
                                         {"currencyBalanceCash", Prefs::UserCash_int()},
                                         {"playtime", totalPlayTime},
                                         {"revenue", revenue},
                                         {"network", network},
                                         {"location", smallLocation},
                                         {"adCount", _adCount},
                                         {"adTypeCount", typeCount},
                                         {"type", FirstLetterSmall(adType)}});
}

void EventsTracker::TrackOfferInteractionStatus(InteractionStatusType status, OfferTypeForEvents offer) {
    const std::string key = std::string(ToString(offer)) + "_shownCount";
    // A negative number in the store is treated as 0.
    int shown = std::max(0, Prefs::GetInt(key, 0));
    // The count is raised before it is sent, so with 2 stored, a showing stores and reports 3. A
    // later click or completion leaves the count alone and reports that same 3.
    if (status == InteractionStatusType::Shown) Prefs::SetInt(key, ++shown);
    const std::string statusName(ToString(status));
    // The status is part of the event's name, giving for example "offerInteractionClicked".
    TrackEvent("offerInteraction" + statusName, {{"level", Prefs::UserLevel()},
                                                 {"currencyBalanceCash", Prefs::UserCash_int()},
                                                 {"currencyBalanceEnergy", Prefs::UserEnergy()},
                                                 {"playtime", totalPlayTime},
                                                 {"offerCount", shown},
                                                 {"offerID", FirstLetterSmall(ToString(offer))},
                                                 {"interactionSTATUS", FirstLetterSmall(statusName)}});
}

void EventsTracker::SocialMediaClicked(::SocialMediaType platform) {
    TrackEvent("socialMediaClicked", {{"platform", std::string(SocialName(platform))}});
}

void EventsTracker::TrackUpdatedLanguageEvent(std::string_view language) { TrackEvent("languageSelected", {{"language", std::string(language)}}); }

// Searches from the newest event back. Null means that no such event is among those still kept,
// not that it was never sent. The pointer leads into the log and goes bad once that event is
// dropped to make room.
const TrackedEvent* EventsTracker::LastEvent(const std::string& name) const {
    for (auto it = _log.rbegin(); it != _log.rend(); ++it)
        if (it->name == name) return &*it;
    return nullptr;
}

std::string EventsTracker::Describe(const TrackedEvent& event) {
    std::ostringstream out;
    out << event.name << " {";
    bool first = true;
    for (auto& [key, value] : event.parameters) {
        out << (first ? "" : ", ") << key << " : ";
        std::visit([&out](auto& v) { out << v; }, value);
        first = false;
    }
    out << "}";
    return out.str();
}

}  // namespace QuillfenMonetization::EventsTracking
