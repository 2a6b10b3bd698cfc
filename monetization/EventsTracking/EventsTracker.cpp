// The event tracker's local event log and play-time counters.
#include "monetization/EventsTracking/EventsTracker.h"

#include <sstream>

#include "core/AbstractSingleton.h"
#include "core/Prefs.h"
#include "platform/runtime/Debugger.h"
#include "platform/runtime/GameObject.h"
#include "platform/runtime/Runtime.h"
#include "platform/services/EventLog.h"

namespace QuillfenMonetization::EventsTracking {

const EventValue* TrackedEvent::Find(const std::string& key) const {
    for (auto& [k, v] : parameters)
        if (k == key) return &v;
    return nullptr;
}

void EventsTracker::Awake() {
    if (!Tillwick::Quillfen::ClaimInstance(s_Instance, this, true)) return;
    totalPlayTime = Prefs::GetInt("TotalPlayTime", 0);
    if (totalPlayTime < 0) totalPlayTime = 0;  // a damaged store must not report negative play time
}

void EventsTracker::Update() {
    if (_oneSecondTimer <= 0) {
        totalPlayTime += 1;
        sessionPlayTime += 1;
        _oneSecondTimer = 1;
    } else {
        _oneSecondTimer -= runtime().time().deltaTime;
    }
}

void EventsTracker::SaveCounters() const { Prefs::SetInt("TotalPlayTime", totalPlayTime); }

void EventsTracker::OnApplicationPause(bool paused) {
    if (paused) SaveCounters();
}

void EventsTracker::OnDestroy() {
    if (s_Instance.Get() == this) SaveCounters();
}

void EventsTracker::TrackEvent(const std::string& eventName, EventParameters parameters) {
    if (_log.size() >= kLogCap) _log.pop_front();
    Tillwick::Engine::EventArgs args;
    for (auto& parameter : parameters) std::visit([&args, &key = parameter.first](const auto& v) { args.emplace_back(key, v); }, parameter.second);
    Tillwick::Engine::ReportEvent(runtime(), eventName, args);
    _log.push_back({static_cast<std::int64_t>(runtime().time().frameCount), eventName, std::move(parameters)});
    if (Debugger::Enabled()) Debugger::Log("EventsTracker: EventLogged(Local):" + Describe(_log.back()));
}

void EventsTracker::TrackGameItemPurchased(PurchasableGameItemType itemType, PurchasableGameItemCategory category,
                                           GameItemPurchaseSources source, float itemCost, int itemLevel) {
    if (source == GameItemPurchaseSources::RewardedAd && itemCost != 0) {
        Debugger::LogError("Event Tracker: Error: no need to spend coins if user watching rewarded ad");
        itemCost = 0;
    }
    std::string itemName = FirstLetterSmall(ToString(itemType));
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
    TrackEvent("levelProgression", {{"ProgressionType", std::string(ToString(status))}, {"LevelNumber", std::to_string(completedLevNum)}});
}

void EventsTracker::TrackTutorialStepStatus(TutorialStepType step) {
    TrackEvent("tutorialInProgress", {{"level", Prefs::UserLevel()},
                                      {"currencyBalanceCash", Prefs::UserCash_int()},
                                      {"playtime", totalPlayTime},
                                      {"stepID", static_cast<int>(step) + 1},
                                      {"stepName", FirstLetterSmall(ToString(step))}});
}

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
