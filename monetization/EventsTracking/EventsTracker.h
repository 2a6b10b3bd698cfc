// The single entry point of analytics. Until the analytics services join, every event goes
// to a local event log (kept in memory for the simulator and the tests, and written to the
// development log), so the game reports exactly what it will send.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "monetization/EventsTracking/EventTypes.h"
#include "platform/runtime/Component.h"
#include "platform/runtime/Object.h"

namespace QuillfenMonetization::EventsTracking {

using EventValue = std::variant<int, float, double, std::string>;
// In the order the report lists them.
using EventParameters = std::vector<std::pair<std::string, EventValue>>;

struct TrackedEvent {
    std::int64_t frame = 0;
    std::string name;
    EventParameters parameters;

    const EventValue* Find(const std::string& key) const;
};

class EventsTracker : public Tillwick::Engine::Component {
public:
    static EventsTracker* Instance() { return s_Instance.Get(); }

    // Whole seconds of play over all sessions, counted once a second of frame time.
    int totalPlayTime = 0;
    float sessionPlayTime = 0;

    void TrackEvent(const std::string& eventName, EventParameters parameters = {});

    // "itemPurchased": a third product licence bought with cash reports "license_3".
    void TrackGameItemPurchased(PurchasableGameItemType itemType, PurchasableGameItemCategory category, GameItemPurchaseSources source,
                                float itemCost, int itemLevel);

    // "levelProgression" with "ProgressionType" and "LevelNumber" (texts); Quit is not sent.
    void TrackLevelProgressionStatus(LevelProgStatusType status, int completedLevNum);

    // "tutorialInProgress" with the step's number (its value + 1) and small name.
    void TrackTutorialStepStatus(TutorialStepType step);

    // The most recent events, oldest first; older ones drop off past the cap.
    const std::deque<TrackedEvent>& Log() const { return _log; }
    const TrackedEvent* LastEvent(const std::string& name) const;
    void ClearLog() { _log.clear(); }
    static constexpr std::size_t kLogCap = 4096;

    static std::string Describe(const TrackedEvent& event);  // "name {key : value, ...}"

protected:
    void Awake() override;
    void Update() override;
    void OnApplicationPause(bool paused) override;
    void OnDestroy() override;

private:
    static inline Tillwick::Engine::Ref<EventsTracker> s_Instance;
    std::deque<TrackedEvent> _log;
    float _oneSecondTimer = 0;
    void SaveCounters() const;
};

}  // namespace QuillfenMonetization::EventsTracking
