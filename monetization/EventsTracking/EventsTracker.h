// The single entry point of analytics: game moments become named events with parameters,
// sent to each analytics service the flags enable (bit 0 ByteBrew, bit 1 Firebase) and, for
// level completions with a token, to the attribution service. Every event a service took is
// written once to the event log ("events.jsonl") and kept in memory for the simulator and
// the tests. It also counts the sessions and the play time and sets the user properties at
// the first launch and at every start.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "monetization/EventsTracking/AnalyticsServices.h"
#include "core/Prefs.h"
#include "monetization/EventsTracking/EventTypes.h"
#include "platform/runtime/Component.h"
#include "platform/runtime/Object.h"
#include "platform/runtime/Routine.h"

namespace QuillfenMonetization::EventsTracking {

struct TrackedEvent {
    std::int64_t frame = 0;
    std::string name;
    EventParameters parameters;

    const EventValue* Find(const std::string& key) const;
};

enum class SDKType { None = 0, ByteBrew = 1, GoogleAnalytics = 2 };
enum class InteractionStatusType { Shown = 0, Clicked = 1, Completed = 2 };
enum class OfferTypeForEvents { DiscordPanel = 2 };
std::string_view ToString(InteractionStatusType type);
std::string_view ToString(OfferTypeForEvents type);

// A level whose completion is reported to attribution with its own token.
struct AdjustLevelTokenData {
    int levelNumber = 0;
    std::string token;
};

class EventsTracker : public Tillwick::Engine::Component {
public:
    static EventsTracker* Instance() { return s_Instance.Get(); }

    // Which services receive events (SDKType bits) and where the tracker logs; the ads
    // manager copies them from its settings when it joins.
    int _sdkType = 3;
    bool _showLogsOnEditor = false;
    bool _showLogsOnDevice = false;
    bool _showLogsOnAndroidToast = false;
    std::vector<AdjustLevelTokenData> adjustLevelTokenDatas;

    int sessionCount = 0;
    // Whole seconds of play over all sessions, counted once a second of frame time.
    int totalPlayTime = 0;
    float sessionPlayTime = 0;
    int _adCount = 0;
    static constexpr std::size_t kAdTypeCount = 9;
    std::array<int, kAdTypeCount> _adCountsPerType{};

    bool LogOnByteBrew() const { return (_sdkType & 1) != 0; }
    bool LogOnGoogleAnalytics() const { return (_sdkType & 2) != 0; }

    // The services; the local ones unless others were set (they must outlive the tracker).
    IAnalyticsService* byteBrew = &_localByteBrew;
    IAnalyticsService* firebase = &_localFirebase;
    IAttributionService* adjust = &_localAdjust;
    LocalAnalyticsService& localByteBrew() { return _localByteBrew; }
    LocalAnalyticsService& localFirebase() { return _localFirebase; }
    LocalAttributionService& localAdjust() { return _localAdjust; }

    void TrackEvent(const std::string& eventName, EventParameters parameters = {});
    void SetUserProperty(const std::string& key, const std::string& value);

    // "itemPurchased": a third product licence bought with cash reports "license_3".
    void TrackGameItemPurchased(PurchasableGameItemType itemType, PurchasableGameItemCategory category, GameItemPurchaseSources source,
                                float itemCost, int itemLevel);
    // "levelProgression" with "ProgressionType" and "LevelNumber" (texts); Quit is not sent.
    void TrackLevelProgressionStatus(LevelProgStatusType status, int completedLevNum);
    // "tutorialInProgress" with the step's number (its value + 1) and small name.
    void TrackTutorialStepStatus(TutorialStepType step);
    // A paid ad impression: the ad type's name and its position among the ad types, the
    // place it was called from (its name), as the ad network adapters report them.
    void TrackAdImpressionCompletedStatus(std::string_view adType, int adTypeIndex, std::string_view location, double revenue,
                                          const std::string& network, const std::string& adUnitId);
    void TrackOfferInteractionStatus(InteractionStatusType status, OfferTypeForEvents offer);
    void SocialMediaClicked(::SocialMediaType platform);
    void TrackUpdatedLanguageEvent(std::string_view language);

    // The most recent events, oldest first; older ones drop off past the cap.
    const std::deque<TrackedEvent>& Log() const { return _log; }
    const TrackedEvent* LastEvent(const std::string& name) const;
    void ClearLog() { _log.clear(); }
    static constexpr std::size_t kLogCap = 512;
    // The user properties as last set, in the order first set.
    const std::vector<std::pair<std::string, std::string>>& UserProperties() const { return _userProperties; }
    bool servicesStarted() const { return _servicesStarted; }

    static std::string Describe(const TrackedEvent& event);  // "name {key : value, ...}"

protected:
    void Awake() override;
    void Start() override;
    void Update() override;
    void OnApplicationPause(bool paused) override;
    void OnDestroy() override;

private:
    static inline Tillwick::Engine::Ref<EventsTracker> s_Instance;
    std::deque<TrackedEvent> _log;
    std::vector<std::pair<std::string, std::string>> _userProperties;
    float _oneSecondTimer = 0;
    bool _servicesStarted = false;
    LocalAnalyticsService _localByteBrew{"ByteBrew"};
    LocalAnalyticsService _localFirebase{"Firebase"};
    LocalAttributionService _localAdjust;
    void SaveCounters() const;
    void Record(TrackedEvent event);
    Tillwick::Engine::Routine StartServices();
    void FirstLaunchUserProperties();
    void GameStartUserProperties();
    void Log(const std::string& message) const;
    void LogError(const std::string& message) const;
};

}  // namespace QuillfenMonetization::EventsTracking
