// The offer panels and the manager that picks the day's one.
#include "monetization/Offers/OfferPanel.h"

#include <algorithm>
#include <memory>

#include "core/AbstractSingleton.h"
#include "core/Prefs.h"
#include "core/SoundManager.h"
#include "core/Tutorial.h"
#include "monetization/AdsManagement/AdsCaller.h"
#include "monetization/EventsTracking/EventsTracker.h"
#include "platform/runtime/Runtime.h"
#include "platform/runtime/Tween.h"
#include "platform/services/AdServices.h"
#include "platform/services/EventLog.h"
#include "ui/UIManager.h"

namespace QuillfenMonetization::Offers {

using EventsTracking::EventsTracker;
using EventsTracking::InteractionStatusType;

namespace {

// Called on both sides of OnActivation when a panel opens; it does nothing when there is no ads
// caller.
void CancelAdBreak() {
    if (auto* caller = AdsManagement::AdsCaller::Instance()) caller->CancelInvokedAutoAd();
}

void Tap() {
    if (SoundManager::Instance()) SoundManager::Instance()->PlaySound(SoundType::Tap, hapticForce::Light);
}

void Track(InteractionStatusType status, EventsTracking::OfferTypeForEvents offer) {
    if (EventsTracker* t = EventsTracker::Instance()) t->TrackOfferInteractionStatus(status, offer);
}

}  // namespace

// Answers from the day number alone, so the caller must check separately whether the panel is
// blocked. With start 3, step 2 and end 9 the panel is eligible on days 3, 5, 7 and 9. With step 0
// and the same range it is eligible on days 3 and 9 only.
bool OfferDayRule::EligibleOn(int day) const {
    if (everyDay) return true;
    if (day < startingFromDay || day > endingOnDay) return false;
    if (day == startingFromDay) return true;
    // This test must stay ahead of the remainder below, which would otherwise divide by zero when
    // no step is set.
    if (afterEveryNDay <= 0) return day == endingOnDay;
    return (day - startingFromDay) % afterEveryNDay == 0;
}

// ---- the base panel ----

void OfferPanel::SetBackgroundAlpha(float a) {
    if (background) background->color.a = a;
}

// Puts the panel in its closed state without animation. It has to run before the first opening,
// because the fade-in aims at the alpha recorded here.
void OfferPanel::Initialize() {
    isActive = false;
    if (moveableContentRt) {
        moveableContentRt->anchoredPosition = closePanelPos;
        moveableContentRt->gameObject()->SetActive(false);
    }
    if (background) {
        // The authored alpha is read before it is zeroed. A second call on a closed panel would
        // record 0 and leave later openings without a visible backdrop.
        _defaultBGAlpha = background->color.a;
        SetBackgroundAlpha(0);
        background->SetEnabled(false);
    }
    gameObject()->SetActive(true);
}

// Opens or closes the panel and starts the slide and fade. Asking for the state it already has
// changes nothing, so callers may repeat a request.
void OfferPanel::TogglePanel(bool enable) {
    if (enable == isActive) return;
    offerBlocked = IsOfferBlocked();
    // Only opening is refused. Closing must still work on a blocked panel, because the follow
    // reward and the rating both set their blocking flag first and close the panel afterwards.
    if (enable && offerBlocked) {
        Engine::ReportEvent(runtime(), "OfferBlocked", {{"offer", gameObject()->name}});
        if (moveableContentRt) moveableContentRt->gameObject()->SetActive(false);
        if (background) background->SetEnabled(false);
        return;
    }
    if (HapticsManager::Instance()) HapticsManager::Instance()->PlayHaptics(hapticForce::Light);
    // Set before the tweens start, since the completion callback reads it to tell an opening from
    // a closing.
    isActive = enable;
    gameObject()->SetActive(true);
    Engine::Vector2 target{0, 0};
    if (enable) {
        CancelAdBreak();
        if (moveableContentRt) {
            moveableContentRt->gameObject()->SetActive(true);
            // The slide starts from the closed position, mirrored on each inverted axis: with {0,
            // 2200} and invertY it starts at {0, -2200}. Closing always heads for closePanelPos as
            // it stands.
            moveableContentRt->anchoredPosition = {invertX ? -closePanelPos.x : closePanelPos.x, invertY ? -closePanelPos.y : closePanelPos.y};
        }
        if (background) {
            background->SetEnabled(true);
            SetBackgroundAlpha(0);
        }
        OnActivation();
        // Repeated after the hook so that it also covers whatever OnActivation set off.
        CancelAdBreak();
        Engine::ReportEvent(runtime(), "OfferShown", {{"offer", gameObject()->name}});
    } else {
        OnDeactivation();
        target = closePanelPos;
    }
    if (background) {
        // A tween still running from the previous toggle is stopped first; otherwise two would
        // write the alpha at once when the player closes a panel that is still fading in.
        Engine::Tweens::Kill(background);
        Engine::Tweens::Float(background, [this] { return background->color.a; }, [this](float a) { SetBackgroundAlpha(a); }, enable ? _defaultBGAlpha : 0.0f,
                              openCloseTime);
    }
    if (!moveableContentRt) return;
    Engine::Tweens::Kill(moveableContentRt);
    Engine::RectTransform* content = moveableContentRt;
    Engine::Tweens::Vector2To(content, [content] { return content->anchoredPosition; }, [content](Engine::Vector2 p) { content->anchoredPosition = p; }, target,
                              openCloseTime)
        .OnComplete([this] {
            // The same callback serves both directions. After an opening the panel is active and
            // must stay visible; only a finished closing hides the content and the backdrop, so
            // neither disappears in mid-slide.
            if (isActive) return;
            if (moveableContentRt) moveableContentRt->gameObject()->SetActive(false);
            if (background) background->SetEnabled(false);
        });
}

// Also the path by which the manager closes a panel, so that closing plays the tap sound too.
OperationResult OfferPanel::CloseButtonClicked() {
    if (!isActive) return OperationResult::Silent("the panel is not open");
    Tap();
    TogglePanel(false);
    return OperationResult::Ok();
}

// ---- the community panel ----

bool DiscordPanel::IsOfferBlocked() {
    // The panel is finished for good once the follow is stored, which OnApplicationPause does
    // after a long enough absence.
    offerBlocked = Prefs::IsFollowingOnSocialMedia(SocialMediaType::Discord);
    return offerBlocked;
}

void DiscordPanel::Initialize() {
    OfferPanel::Initialize();
    // The text is filled in once, so rewardEnergyCount must have its final value before this runs.
    if (rewardEnergyText) rewardEnergyText->SetParameterValue("VALUE", std::to_string(rewardEnergyCount));
}

void DiscordPanel::OnActivation() {
    // A click from an earlier opening must not earn the reward during this one.
    _socialMediaButtonClicked = false;
    Track(InteractionStatusType::Shown, offerTypeForEvents);
}

void DiscordPanel::OfferAvailed() { Track(InteractionStatusType::Completed, offerTypeForEvents); }

OperationResult DiscordPanel::JoinDiscordButtonClicked() {
    if (!isActive) return OperationResult::Silent("the panel is not open");
    Tap();
    Track(InteractionStatusType::Clicked, offerTypeForEvents);
    // Armed before the browser opens, because leaving for the link is what pauses the game, and
    // the return is rewarded only if this flag is set.
    _socialMediaButtonClicked = true;
    if (auto* browser = runtime().services().browser) browser->OpenUrl(Prefs::SocialMediaLink(SocialMediaType::Discord));
    if (EventsTracker* t = EventsTracker::Instance()) t->SocialMediaClicked(SocialMediaType::Discord);
    return OperationResult::Ok();
}

// The time away is read on the device clock: the game's own clocks stand still while it is away.
void DiscordPanel::OnApplicationPause(bool paused) {
    Engine::IWallClock* clock = runtime().services().clock;
    if (!clock) return;
    if (paused) {
        // Every pause is stamped, whether or not the link was clicked; the flag is checked on
        // return.
        _applicationPausedTime = clock->Now();
        return;
    }
    if (!_socialMediaButtonClicked) return;
    // Each click allows one attempt. After too short an absence the player has to press the button
    // again.
    _socialMediaButtonClicked = false;
    const double away = std::chrono::duration<double>(clock->Now() - _applicationPausedTime).count();
    // The time away must exceed the limit: with the default of 10, exactly 10 seconds earns
    // nothing and 10.5 does. A player already marked as following is not paid twice.
    if (away <= validApplicationPauseDuration || Prefs::IsFollowingOnSocialMedia(SocialMediaType::Discord)) return;
    // Stored before the reward is given, so the check above turns down any later return.
    Prefs::FollowOnSocialMedia(SocialMediaType::Discord, true);
    if (auto* hud = Tillwick::Quillfen::UIManager::Instance()) (void)hud->AddEnergy(rewardEnergyCount, EventsTracking::EnergySourceType::SocialMedia);
    if (OffersManager* offers = OffersManager::Instance()) {
        // The order matters: closing clears lastOfferedPanel, after which there would be no panel
        // left to tell that its offer was taken up.
        offers->AvailLastShownOffer();
        offers->CloseLastOfferedPanel();
    }
    if (EventsTracker* t = EventsTracker::Instance()) t->TrackEvent("socialMediaFollowed", {{"platform", "discord"}});
}

// ---- the rating panel ----

bool RateUsPanel::IsOfferBlocked() {
    offerBlocked = Prefs::UserRatedUs();
    return offerBlocked;
}

void RateUsPanel::Initialize() {
    OfferPanel::Initialize();
    // The layout's resting heights are kept here because OnActivation moves both parts away from
    // them and needs them as targets.
    if (nollyImageRt) _nollyImageRtDefaultY = nollyImageRt->anchoredPosition.y;
    if (buttonsContainer) _buttonsContainerDefaultY = buttonsContainer->anchoredPosition.y;
}

void RateUsPanel::OnActivation() {
    // Puts one part at its starting point at once, then raises it to its resting height after the
    // panel's own slide. With openCloseTime at 0.8 the image arrives after 1.3 seconds and the
    // buttons after 1.1.
    auto rise = [this](Engine::RectTransform* rt, Engine::Vector2 from, float toY, float duration) {
        if (!rt) return;
        rt->anchoredPosition = from;
        Engine::Tweens::Kill(rt);
        Engine::Tweens::Vector2To(rt, [rt] { return rt->anchoredPosition; }, [rt](Engine::Vector2 p) { rt->anchoredPosition = p; },
                                  {from.x, toY}, duration)
            .SetDelay(openCloseTime);
    };
    rise(nollyImageRt, {0, -800}, _nollyImageRtDefaultY, 0.5f);
    rise(buttonsContainer, {0, -75}, _buttonsContainerDefaultY, 0.3f);
}

// Only previews the choice and may be called again to change it; nothing is stored or sent until
// SubmitRating.
OperationResult RateUsPanel::RateUs(int starCount) {
    if (starCount < 1 || starCount > 5) return OperationResult::Silent("a rating is 1 to 5 stars");
    Tap();
    // Index i shows star i + 1, so a rating of 3 lights indices 0 to 2 and resets 3 and 4.
    for (std::size_t i = 0; i < starImages.size(); ++i)
        if (starImages[i]) starImages[i]->sprite = static_cast<int>(i) < starCount ? ratedStarSprite : normalStarSprite;
    _starCount = starCount;
    return OperationResult::Ok();
}

OperationResult RateUsPanel::SubmitRating() {
    if (Prefs::UserRatedUs()) return OperationResult::Silent("already rated");
    Tap();
    // Stored first, which makes a second submission return early and blocks the panel from now on.
    Prefs::SetUserRatedUs(true);
    if (OffersManager* offers = OffersManager::Instance()) offers->CloseLastOfferedPanel();
    // Covers a panel the manager did not close, for example when there is no manager or it last
    // offered another one. If the manager did close it, isActive is already false.
    if (isActive) TogglePanel(false);
    if (EventsTracker* t = EventsTracker::Instance()) t->TrackEvent("userRated", {{"starCount", _starCount}});
    // Ratings of 4 and 5 go to the store's review, and lower ones open the support form if an
    // address is set.
    if (_starCount > 3) {
        if (auto* review = gameObject()->GetComponent<GooglePlayReviewManager>()) review->PopUpReview();
    } else if (auto* browser = runtime().services().browser; browser && !supportFormUrl.empty()) {
        browser->OpenUrl(supportFormUrl);
    }
    return OperationResult::Ok();
}

// ---- the store's review ----

void GooglePlayReviewManager::PopUpReview() { StartRoutine(ReviewRoutine()); }

// Asks the store for a review flow, waits for the answer, then launches it and waits for its end.
// Without ad services or a review service it ends at once.
Engine::Routine GooglePlayReviewManager::ReviewRoutine() {
    auto* services = runtime().services().ads;
    Engine::IInAppReview* review = services ? services->review : nullptr;
    if (!review) co_return;
    // Shared with the callbacks, which may answer after this routine has been stopped.
    struct Flow {
        bool answered = false, ok = false, finished = false;
    };
    auto flow = std::make_shared<Flow>();
    review->RequestReviewFlow([flow](bool success) {
        flow->answered = true;
        flow->ok = success;
    });
    // The waits capture a plain pointer: the frame keeps `flow` alive (and g++ 12 mishandles
    // awaited temporaries that own a capture).
    const Flow* f = flow.get();
    co_await Engine::WaitUntil{[f] { return f->answered; }};
    if (!flow->ok) co_return;  // errors end it silently
    review->LaunchReviewFlow([flow] { flow->finished = true; });
    co_await Engine::WaitUntil{[f] { return f->finished; }};
    // Reached only when the launched flow reports its end; a refused request is not counted.
    ++flowsFinished;
}

// ---- the manager ----

void OffersManager::Awake() { Tillwick::Quillfen::ClaimInstance(s_Instance, this, false); }

// Prepares the listed panels. A panel left out of the list is not initialized here, even though
// ShowOffer can be given it.
void OffersManager::Start() {
    for (OfferPanel* p : _priorityViseOffers)
        if (p) p->Initialize();
}

void OffersManager::SplashScreenEnded() {
    if (showOffersAtStart) Invoke(1, [this] { OnNewDayStarted(); });
}

// Offers at most one panel: the first in list order that is eligible today and not blocked. If the
// first is blocked and the second is eligible, the second opens and the rest are not looked at.
void OffersManager::OnNewDayStarted() {
    if (Prefs::UserLevel() < 3 || !Tillwick::Quillfen::Tutorial::CanShowAds()) return;
    const int day = Prefs::DayCount();
    for (OfferPanel* p : _priorityViseOffers) {
        if (!p || !p->dayRule.EligibleOn(day) || p->IsOfferBlocked()) continue;
        lastOfferedPanel = p;
        p->TogglePanel(true);
        return;
    }
}

void OffersManager::TestDayStart(int dayCount) {
    // Overwrites the stored day count and does not restore it afterwards.
    Prefs::SetDayCount(dayCount);
    OnNewDayStarted();
}

void OffersManager::AvailLastShownOffer() {
    if (lastOfferedPanel) lastOfferedPanel->OfferAvailed();
}

void OffersManager::CloseLastOfferedPanel() {
    if (!lastOfferedPanel) return;
    (void)lastOfferedPanel->CloseButtonClicked();
    // Forgotten even if the panel was already closed, so a later call does nothing until another
    // panel is offered.
    lastOfferedPanel = nullptr;
}

// Skips the day rule and the level and tutorial checks of OnNewDayStarted, but still refuses a
// blocked panel.
OperationResult OffersManager::ShowOffer(OfferPanel* panel) {
    if (!panel) return OperationResult::Silent("no such offer here");
    if (panel->IsOfferBlocked()) return OperationResult::Silent("that offer is done with");
    lastOfferedPanel = panel;
    panel->TogglePanel(true);
    return OperationResult::Ok();
}

}  // namespace QuillfenMonetization::Offers
