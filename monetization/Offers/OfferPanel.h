// The once-a-day offer panels: the base with its slide-in and day rule, the community
// (Discord) panel with its follow reward, the rating panel with the store's review, and the
// manager that picks the day's panel.
#pragma once

#include <array>
#include <chrono>
#include <string>
#include <vector>

#include "core/Operation.h"
#include "monetization/EventsTracking/EventTypes.h"
#include "monetization/EventsTracking/EventsTracker.h"
#include "platform/runtime/Component.h"
#include "platform/runtime/GameObject.h"
#include "platform/widgets/Localization.h"
#include "platform/widgets/Widgets.h"

namespace QuillfenMonetization::Offers {

namespace Engine = Tillwick::Engine;
using Tillwick::Quillfen::OperationResult;

// Which days a panel may open.
struct OfferDayRule {
    bool everyDay = false;
    // First eligible day, inclusive. The defaults of 1 for both ends make a rule that matches day
    // 1 only.
    int startingFromDay = 1;
    // Step in days counted from startingFromDay; 0 or less leaves only the first and last day.
    int afterEveryNDay = 0;
    // Inclusive, but with a step set it matches only if the step lands on it: start 1, step 3 and
    // end 9 gives days 1, 4 and 7.
    int endingOnDay = 1;
    bool EligibleOn(int day) const;
};

// Shared opening and closing for the panels. Derived classes supply the blocking test and the
// hooks, which TogglePanel calls before it starts the tweens.
class OfferPanel : public Engine::Component {
public:
    // Seconds for both the slide and the fade; the rating panel also delays its own animation by
    // this much.
    float openCloseTime = 0.8f;
    EventsTracking::OfferTypeForEvents offerTypeForEvents = EventsTracking::OfferTypeForEvents::DiscordPanel;
    Engine::RectTransform* moveableContentRt = nullptr;
    // Where the content rests while closed. The open position is {0, 0}.
    Engine::Vector2 closePanelPos{0, 2200};
    bool invertX = false, invertY = false;
    OfferDayRule dayRule;

    bool isActive = false;
    // Result of the latest blocking test, refreshed by TogglePanel; call IsOfferBlocked for the
    // current answer.
    bool offerBlocked = false;
    Engine::Image* background = nullptr;
    // Replaced in Initialize by the backdrop's own alpha when there is a backdrop.
    float _defaultBGAlpha = 0.7f;

    // Blocked by default, so a derived panel cannot open until it overrides this.
    virtual bool IsOfferBlocked() { return true; }
    // An override must call the base version, which sets the closed state.
    virtual void Initialize();
    virtual void OnActivation() {}
    virtual void OnDeactivation() {}
    virtual void OfferAvailed() {}

    void TogglePanel(bool enable);
    OperationResult CloseButtonClicked();
    bool Shown() const { return isActive; }

private:
    void SetBackgroundAlpha(float a);
};

class DiscordPanel final : public OfferPanel {
public:
    int rewardEnergyCount = 20;
    // Seconds the player must be away after clicking the link for the follow to count.
    float validApplicationPauseDuration = 10;
    Engine::Localize* rewardEnergyText = nullptr;
    bool _socialMediaButtonClicked = false;
    // Device time of the last pause, meaningful only once a pause has happened.
    std::chrono::system_clock::time_point _applicationPausedTime{};

    bool IsOfferBlocked() override;
    void Initialize() override;
    void OnActivation() override;
    void OfferAvailed() override;
    OperationResult JoinDiscordButtonClicked();

protected:
    void OnApplicationPause(bool paused) override;
};

class RateUsPanel final : public OfferPanel {
public:
    Engine::RectTransform* nollyImageRt = nullptr;
    Engine::RectTransform* buttonsContainer = nullptr;
    std::string ratedStarSprite = "icons/star_rated", normalStarSprite = "icons/star";
    // Ordered from the first star to the fifth; null entries are skipped.
    std::array<Engine::Image*, 5> starImages{};
    std::string supportFormUrl;
    float _nollyImageRtDefaultY = 0, _buttonsContainerDefaultY = 0;
    // Last rating chosen, 0 until a star is tapped.
    int _starCount = 0;

    bool IsOfferBlocked() override;
    void Initialize() override;
    void OnActivation() override;
    OperationResult RateUs(int starCount);
    OperationResult SubmitRating();
};

// The store's in-app review, through the platform's review service.
class GooglePlayReviewManager final : public Engine::Component {
public:
    void PopUpReview();
    int flowsFinished = 0;

private:
    Engine::Routine ReviewRoutine();
};

class OffersManager final : public Engine::Component {
public:
    static OffersManager* Instance() { return s_Instance.Get(); }
    bool showOffersAtStart = false;
    // Order is priority: the first suitable panel wins the day. Null entries are tolerated.
    std::vector<OfferPanel*> _priorityViseOffers;
    // The panel that the avail and close calls act on; null once it has been closed through the
    // manager.
    OfferPanel* lastOfferedPanel = nullptr;

    void OnNewDayStarted();
    void SplashScreenEnded();
    void TestDayStart(int dayCount);
    void AvailLastShownOffer();
    void CloseLastOfferedPanel();
    // Opens one panel now, whatever the day (the console's offer and rating prompts).
    OperationResult ShowOffer(OfferPanel* panel);

protected:
    void Awake() override;
    void Start() override;

private:
    static inline Engine::Ref<OffersManager> s_Instance;
};

}  // namespace QuillfenMonetization::Offers
