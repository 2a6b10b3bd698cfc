// The guided steps: presenting, completing, gating, urgent messages.
#include "alerts/AlertSystem.h"

#include <cmath>

#include "ai/CustomerManager.h"
#include "alerts/BubblePlacement.h"
#include "alerts/ScreenArrowHandler.h"
#include "checkout/CashCounter.h"
#include "core/Prefs.h"
#include "core/SoundManager.h"
#include "logistics/BoxManager.h"
#include "logistics/ProductBox.h"
#include "monetization/AdsManagement/AdMoments.h"
#include "monetization/EventsTracking/EventsTracker.h"
#include "platform/animation/Animator.h"
#include "platform/physics/Collider.h"
#include "platform/physics/FirstPersonController.h"
#include "platform/runtime/CameraRig.h"
#include "platform/runtime/GameObject.h"
#include "platform/runtime/Render.h"
#include "platform/runtime/Runtime.h"
#include "platform/runtime/Tween.h"
#include "platform/services/EventLog.h"
#include "platform/widgets/Localization.h"
#include "shelving/Rack.h"
#include "shelving/RackManager.h"
#include "shelving/Shelf.h"
#include "ui/SplashScreenManager.h"
#include "ui/UIManager.h"

namespace Tillwick::Quillfen {

namespace ET = QuillfenMonetization::EventsTracking;
using Engine::Vector3;

namespace {

// Leads the player through the guided steps: the first step not marked done in Prefs is shown with
// its bubble, markers and camera turn, until a game event or the player's input completes it.
// OnAlertStepCompleted stores the step, takes it down, moves alertIndex and activeAlert on,
// refreshes the gates and starts ActivateNextAlert. StartAlerts presents at the start and after an
// urgent message, which borrows the same bubble. FocusOn takes the camera and the controls, and
// ReleaseCamera gives them back. Complete ignores events until StartCutom has run.
std::string Key(AlertName name) { return std::string(ToString(name)); }

// The analytics step a completed step reports; none for the steps without one.
bool TutorialStepOf(AlertName name, ET::TutorialStepType& out) {
    using T = ET::TutorialStepType;
    // On false, out is left unset, so the result has to be tested before out is read, as Track
    // does.
    switch (name) {
        case AlertName::Welcome3: out = T::StoryViewed; return true;
        case AlertName::LookAround: out = T::LookAround; return true;
        case AlertName::MoveAround: out = T::MoveAround; return true;
        case AlertName::BoxPick: out = T::ItemsCollected; return true;
        case AlertName::ProductPlace: out = T::ApplesStocked; return true;
        case AlertName::DumpEmptyBox: out = T::BoxDiscarded; return true;
        case AlertName::PriceAdjust: out = T::PriceAdjusted; return true;
        case AlertName::StoreOpen: out = T::DayStarted; return true;
        case AlertName::AddProductToCart: out = T::CartUpdated; return true;
        case AlertName::BuyProduct: out = T::OrderQueued; return true;
        case AlertName::DeliveryWaiting: out = T::OrderDelivered; return true;
        case AlertName::PickUpDelivery: out = T::ItemsStocked; return true;
        case AlertName::NewLicencePurchase: out = T::UnlockedLicense; return true;
        case AlertName::NewFurniturePurchase: out = T::BoughtFurniture; return true;
        case AlertName::NewShopSectionPurchase: out = T::SectionUnlocked; return true;
        default: return false;
    }
}

void TrackStep(ET::TutorialStepType step) {
    if (auto* tracker = ET::EventsTracker::Instance()) tracker->TrackTutorialStepStatus(step);
}

using Engine::Show;

// Yaw and pitch (positive looks down) of a direction, degrees.
void Angles(const Vector3& d, float& yaw, float& pitch) {
    // Yaw 0 looks along +z and 90 along +x: (1, 0, 0) gives yaw 90 and pitch 0, (0, -1, 1) gives
    // yaw 0 and pitch 45.
    yaw = std::atan2(d.x, d.z) * 57.2957795f;
    pitch = std::atan2(-d.y, std::sqrt(d.x * d.x + d.z * d.z)) * 57.2957795f;
}

// Turns the short way round. From 350 to 10 the sum is 200, so delta is 20 rather than -340, and
// halfway is 360; the result is not wrapped back.
float LerpAngle(float from, float to, float t) {
    float delta = std::fmod(to - from + 540.0f, 360.0f) - 180.0f;
    return from + delta * t;
}

bool AnyRackHoldsProducts() {
    const RackManager* racks = RackManager::Instance();
    return racks && !racks->GetRacks().empty();
}

}  // namespace

// ---- life ----

void AlertSystem::Awake() {
    // Only one system may live. A second one destroys its own object and leaves before it can take
    // over the instance or the Tutorial slot.
    if (AlertSystem* live = s_Instance.Get(); live && live != this) {
        runtime().Destroy(gameObject());
        return;
    }
    s_Instance = this;
    Tutorial::Slot() = this;
}

void AlertSystem::OnDestroy() {
    // Only the system in the slot empties it, so the end of a duplicate does not unhook the live
    // one.
    if (Tutorial::Slot().Get() == this) Tutorial::Slot() = nullptr;
}

void AlertSystem::StartCutom() {
    if (_started) return;  // the language panel closes once; a restored language starts it once
    _started = true;
    // The position has to be found first, since the gates on the next line read alertIndex.
    FindFirstNotDone();
    CheckGamePlayControllsStatus();
    Engine::ReportEvent(runtime(), "TutorialStarted", {{"step", Key(activeAlert)}, {"position", alertIndex}});
    StopRoutine(_startAlerts);
    _startAlerts = StartRoutine(StartAlerts());
}

// The step's name as text is the stored key, so changing that text would make steps already done
// count as open.
bool AlertSystem::IsStepCompleted(AlertName alertName) { return Prefs::GetInt(Key(alertName)) == 1; }

// With every step done, alertIndex ends at the list's size while activeAlert keeps its old value.
// The end must therefore be read from the index, not from activeAlert.
void AlertSystem::FindFirstNotDone() {
    alertIndex = 0;
    for (const AlertStep& step : ShopAlerts) {
        if (!IsStepCompleted(step.alertName)) {
            activeAlert = step.alertName;
            return;
        }
        ++alertIndex;
    }
}

// Goes through the whole list instead of stopping at the first open step, because
// CompleteOrPreempt can mark steps ahead of their turn.
std::vector<AlertName> AlertSystem::CompletedSteps() const {
    std::vector<AlertName> done;
    for (const AlertStep& step : ShopAlerts)
        if (IsStepCompleted(step.alertName)) done.push_back(step.alertName);
    return done;
}

bool AlertSystem::AtCounter() const {
    const CashCounter* counter = CashCounter::Instance();
    return counter && counter->isActivatedByUser;
}

void AlertSystem::SetControls(bool on) {
    if (UIManager* hud = UIManager::Instance()) hud->ControlsStatusChange(on);
}

void AlertSystem::ActivateControls() {
    // At the counter the controls are left as they are, so the end of a camera turn there does not
    // set the player walking.
    if (!AtCounter()) SetControls(true);
}

void AlertSystem::PlaySoundOf(int sound, bool haptics) {
    if (!::SoundManager::Instance()) return;
    if (haptics) ::SoundManager::Instance()->PlaySound(static_cast<SoundType>(sound), hapticForce::Light);
    else ::SoundManager::Instance()->PlaySound(static_cast<SoundType>(sound));
}

// The bubble stays out of the way of a full-screen panel and comes back after it.
void AlertSystem::SetBubble(bool on) {
    // The wish is kept apart from what is visible: a full-screen panel hides the bubble without
    // changing the wish, and Update brings the bubble back from it.
    _bubbleWanted = on;
    const UIManager* hud = UIManager::Instance();
    Show(NollyPopBubble, on && !(hud && hud->fullScreenUIVisible));
    // A new sentence comes up where it covers nothing, not a few frames later.
    if (auto* placement = NollyPopBubble ? NollyPopBubble->GetComponent<BubblePlacement>() : nullptr; placement && on) placement->Place();
}

void AlertSystem::SetAssistantIn(bool in) {
    if (AlertAnim) AlertAnim->SetBool("AssistantIn", in);
}

// ---- the bubble ----

void AlertSystem::SetBubbleText(LocalizationType type) {
    if (!localText) return;
    // The last checkouts' objective shares the first ones' sentence, counted to five.
    if (type == LocalizationType::Onboarding26) {
        // The 0 is only a starting value; StartAlerts writes the stored count over it after
        // ShowBubble.
        localText->SetParameterValue("CUSTOMER", "0");
        localText->SetParameterValue("MAX", "5");
        type = LocalizationType::Onboarding20;
    }
    // With a keyboard and mouse the sentences about the controls name the keys instead of
    // the stick and taps of a touch screen.
    const Engine::AppInfo& app = runtime().services().app;
    if (!app.moveKeys.empty() &&
        (type == LocalizationType::Onboarding14 || type == LocalizationType::Onboarding15 || type == LocalizationType::Onboarding24)) {
        localText->SetParameterValue("MOVE", app.moveKeys);
        localText->SetParameterValue("ACT", app.actKey);
        // Each of the three sentences needs a second term in the language files, its own name with
        // "Desktop" at the end.
        localText->SetTerm(std::string(TermName(type)) + "Desktop");
        return;
    }
    localText->SetTerm(std::string(TermName(type)));
}

std::string AlertSystem::SentenceTerm() const { return localText ? localText->term : std::string(); }

void AlertSystem::SetCount(int count, int max) {
    if (!localText) return;
    localText->SetParameterValue("CUSTOMER", std::to_string(count));
    localText->SetParameterValue("MAX", std::to_string(max));
}

void AlertSystem::ShowBubble(const AlertStep& step) {
    // A step without text also clears a bubble left over from before.
    if (step.stepMsg.empty()) {
        SetAssistantIn(false);
        SetBubble(false);
        return;
    }
    SetBubble(true);
    SetBubbleText(step.localization);
    if (nollyTitleText) nollyTitleText->SetTerm(std::string(ToString(step.alertType)));
    SetAssistantIn(true);
}

// ---- presenting ----

Engine::Routine AlertSystem::StartAlerts() {
    // Looked up again because this also runs after an urgent message, during which steps may have
    // been marked done without the index moving on.
    FindFirstNotDone();
    // Nothing is lost by leaving here: HideNollyAlert starts this routine afresh.
    if (UrgentAlertHasTrrigered) co_return;
    if (activeAlert != AlertName::Welcome3) co_await Engine::WaitForSeconds{1};
    if (!Finished()) {
        if (activeAlert != AlertName::Welcome3) {
            co_await Engine::WaitForSeconds{0.3f};
            co_await Engine::NextFrame{};
            co_await ActivationGate();
        } else {
            PlaySoundOf(static_cast<int>(SoundType::Story_Sound), false);
        }
        // Taken after the waits and the gate, so that it is the step standing at the index now.
        const AlertStep& step = ShopAlerts[static_cast<std::size_t>(alertIndex)];
        ShowBubble(step);
        // Once a box was picked up in this step its markers stay off, also after a restart;
        // BoxPicked stores the flag.
        const bool markersOff = step.alertName == AlertName::PickUpDelivery && Prefs::GetFlag("PickUpDeliveryArrow");
        for (std::size_t i = 0; i < step.worldRefrences.size() && !markersOff; ++i) {
            Show(step.worldRefrences[i], true);
            // Only the first marker gets the arrow and the camera; the others are just shown.
            if (i == 0) FocusOn(step.worldRefrences[0], false);
        }
        // Has to follow FocusOn, whose arrow target and look point it replaces with the price tag.
        if (!markersOff) PlacePriceTagMarkers(step);
        for (auto* o : step.uiRefrences) Show(o, true);
        for (auto* a : step.AnimatorRefrences)
            if (a) a->SetEnabled(true);
        // Comes after ShowBubble so the stored count wins: a player who stopped after 3 of 5
        // checkouts sees 3 again, not 0.
        if (step.alertName == AlertName::Complete2Checkouts) SetCount(Prefs::GetInt("CompleteCheckouts"), 2);
        if (step.alertName == AlertName::Complete5Checkouts) SetCount(Prefs::GetInt("CompleteCheckouts"), 5);
        _presented = true;
        Engine::ReportEvent(runtime(), "AlertPresented", {{"step", Key(step.alertName)}, {"term", SentenceTerm()}});
    }
    // The priority is above 0 only while FocusOn holds the view, so a step without markers is
    // finished here.
    if (!vCam || vCam->priority <= 0) co_return;
    co_await Engine::WaitForSeconds{duration - 0.2f};
    co_await ReleaseCamera();
}

// Both presenting routines pass through here before they show a step. The laptop step is held back
// frame by frame while GetRacks has an entry; the wait also ends when another step becomes active.
Engine::Routine AlertSystem::ActivationGate() {
    while (activeAlert == AlertName::LaptopInteractToOpenShop && AnyRackHoldsProducts()) co_await Engine::NextFrame{};
    // The laptop step can come up while the player is still at the counter, so the hint for
    // leaving is turned on together with its flag.
    if (activeAlert == AlertName::LaptopInteractToOpenShop && AtCounter()) {
        Prefs::SetFlag("canleaveCheckout", true);
        Show(LeaveCheckoutTutorialHand, true);
    }
    // Each of the three shop steps shows the hand only until its own "Shown" flag is stored, which
    // happens elsewhere.
    const bool shopHand = (activeAlert == AlertName::NewLicencePurchase && !Prefs::GetFlag("NewLicencePurchaseShown")) ||
                          (activeAlert == AlertName::NewFurniturePurchase && !Prefs::GetFlag("NewFurniturePurchaseShown")) ||
                          (activeAlert == AlertName::NewShopSectionPurchase && !Prefs::GetFlag("NewShopSectionPurchaseShown"));
    if (shopHand)
        if (UIManager* hud = UIManager::Instance()) Show(hud->TutorialShopBtnHand, true);
}

Engine::Routine AlertSystem::ActivateNextAlert() {
    // While an urgent message is up nothing is presented; HideNollyAlert has StartAlerts show the
    // step later.
    if (!UrgentAlertHasTrrigered) {
        if (activeAlert == AlertName::Welcome3) {
            PlaySoundOf(static_cast<int>(SoundType::Story_Sound), false);
        } else {
            // LookAround skips the pause, so it comes up a frame after the step before it.
            if (activeAlert != AlertName::LookAround) co_await Engine::WaitForSeconds{0.7f};
            co_await Engine::NextFrame{};
        }
        co_await ActivationGate();
        // The tutorial may have ended during the waits, and the index would then lie beyond the
        // list.
        if (Finished()) co_return;
        // A copy, so the step shown stays the same across the wait below.
        const AlertStep step = ShopAlerts[static_cast<std::size_t>(alertIndex)];
        // A spoken step comes about 1.1 seconds after the last one, 0.7 and 0.4, a silent one
        // after 0.7.
        if (!step.stepMsg.empty()) co_await Engine::WaitForSeconds{0.4f};
        ShowBubble(step);
        for (std::size_t i = 0; i < step.worldRefrences.size(); ++i) {
            Show(step.worldRefrences[i], true);
            if (i == 0) FocusOn(step.worldRefrences[0], true);
        }
        PlacePriceTagMarkers(step);
        for (auto* o : step.uiRefrences) Show(o, true);
        for (auto* a : step.AnimatorRefrences)
            if (a) a->SetEnabled(true);
        _presented = true;
        Engine::ReportEvent(runtime(), "AlertPresented", {{"step", Key(step.alertName)}, {"term", SentenceTerm()}});
    }
    // Stands outside the test for urgent messages so that a view still held is given back in that
    // case too.
    if (!vCam || vCam->priority <= 0) co_return;
    co_await Engine::WaitForSeconds{duration - 0.2f};
    co_await ReleaseCamera();
}

// Takes the camera and the controls, so each call needs a ReleaseCamera after it. The arrow is set
// first and works without a camera.
void AlertSystem::FocusOn(Engine::GameObject* marker, bool fromCurrentView) {
    if (!marker) return;
    if (_ScreenArrowHandler) _ScreenArrowHandler->PointTowards(&marker->transform);
    if (!vCam || !LookPoint) return;
    if (fromCurrentView && PlayerEye) {
        // The look point glides from straight ahead to the marker, so the view turns.
        LookPoint->SetPosition(PlayerEye->position() + PlayerEye->forward());
        // An earlier glide would go on pulling the look point towards the old marker.
        Engine::Tweens::Kill(LookPoint->gameObject());
        Engine::Tweens::Move(*LookPoint, marker->transform.position(), duration - 0.2f);
        // No blend is needed: the focus camera already sits in the player's view, and the moving
        // look point does the turning.
        if (cam) cam->defaultBlendTime = 0;
    } else {
        // The look point jumps to the marker instead, and the blend between the cameras makes the
        // movement.
        LookPoint->SetPosition(marker->transform.position());
        if (cam) cam->defaultBlendTime = duration;
    }
    SetControls(false);
    elapsedTime = 0;
    // The angles the player's own view starts from; TurnTowardsFocus blends from them to the
    // marker.
    if (FPS) {
        _fromYaw = FPS->yaw();
        _fromPitch = FPS->lookPitch();
    }
    // A priority above 0 doubles as the sign that a focus is running, which the routines and
    // TurnTowardsFocus test.
    vCam->priority = kFocusPriority;
}

Engine::Routine AlertSystem::ReleaseCamera() {
    float yaw = 0, pitch = 0;
    FocusAngles(yaw, pitch);
    // The player is turned to the final angles before the camera lets go, so the view does not
    // swing back to where it was.
    if (FPS) {
        FPS->SetLookYaw(yaw);
        FPS->SetLookPitch(pitch);
    }
    if (cam) cam->defaultBlendTime = 0.75f;
    if (vCam) vCam->priority = 0;
    co_await Engine::NextFrame{};
    // Controls come back a frame after the view, and not at all at the counter.
    ActivateControls();
    elapsedTime = 0;
}

// Falls back to the player's own angles when there is no look point or eye, or when the two are so
// close that the direction means nothing.
void AlertSystem::FocusAngles(float& yaw, float& pitch) const {
    yaw = FPS ? FPS->yaw() : 0;
    pitch = FPS ? FPS->lookPitch() : 0;
    if (!LookPoint || !PlayerEye) return;
    const Vector3 d = LookPoint->position() - PlayerEye->position();
    if (glm::length(d) < 1e-4f) return;
    Angles(d, yaw, pitch);
}

void AlertSystem::PlacePriceTagMarkers(const AlertStep& step) {
    // Applies to the price step alone and needs two markers: the first goes on the tag itself, the
    // others 0.8 above it.
    if (step.alertName != AlertName::PriceAdjust || step.worldRefrences.size() < 2) return;
    const RackManager* racks = RackManager::Instance();
    if (!racks || racks->GetRacks().empty()) return;
    RackProduction* rack = racks->GetRacks().front();
    for (ShelfProduct* shelf : rack->shelves) {
        // The first shelf with both items and a tag wins, and only the first rack is searched. If
        // none fits, the markers keep their authored places.
        if (!shelf || !shelf->HaveItems() || !shelf->priceTag) continue;
        Engine::Transform& tag = shelf->priceTag->transform();
        for (std::size_t i = 1; i < step.worldRefrences.size(); ++i) {
            Engine::GameObject* current = step.worldRefrences[i];
            Engine::GameObject* first = step.worldRefrences[0];
            if (!current || !first) continue;
            current->transform.SetParent(&tag, false);
            current->transform.SetLocalPosition(Vector3(0, 0.8f, 0));
            first->transform.SetParent(&tag, false);
            first->transform.SetLocalPosition(Vector3(0));
        }
        // The arrow and the camera follow the tag, not the marker's authored place.
        if (_ScreenArrowHandler && step.worldRefrences[0]) _ScreenArrowHandler->PointTowards(&step.worldRefrences[0]->transform);
        if (LookPoint && step.worldRefrences[0]) {
            // Without this the glide begun in FocusOn would carry the look point on to the
            // marker's authored place.
            Engine::Tweens::Kill(LookPoint->gameObject());
            LookPoint->SetPosition(step.worldRefrences[0]->transform.position());
        }
        return;
    }
}

// ---- completing ----

void AlertSystem::Track(AlertName completed) {
    ET::TutorialStepType step;
    if (TutorialStepOf(completed, step)) TrackStep(step);
}

void AlertSystem::OnAlertStepCompleted() {
    if (Finished()) return;
    const AlertName done = ShopAlerts[static_cast<std::size_t>(alertIndex)].alertName;
    Track(done);
    Prefs::SetInt(Key(done), 1);
    // Must come before the index moves, since the step is taken down by its index.
    Deactivate(alertIndex);
    Engine::ReportEvent(runtime(), "AlertCompleted", {{"step", Key(done)}});
    ++alertIndex;
    // Runs before the test for the end, so what the last step unlocks is opened as well.
    CheckGamePlayControllsStatus();
    if (Finished()) {
        Engine::ReportEvent(runtime(), "TutorialFinished");
        return;
    }
    activeAlert = ShopAlerts[static_cast<std::size_t>(alertIndex)].alertName;
    // A step marked ahead of its turn is passed at once, but is still tracked and reported. Each
    // call moves the index up by one, so the chain stops at the end of the list at the latest.
    if (IsStepCompleted(activeAlert)) {
        OnAlertStepCompleted();
        return;
    }
    // One step is presented at a time: a routine still waiting to show the step just done
    // would show the next one a second time.
    StopRoutine(_activateNext);
    _activateNext = StartRoutine(ActivateNextAlert());
}

void AlertSystem::Deactivate(int index) {
    // The range test lets SkipAlerts call this after the last step, when the index equals the
    // list's size.
    if (index < 0 || index >= static_cast<int>(ShopAlerts.size())) return;
    const AlertStep& step = ShopAlerts[static_cast<std::size_t>(index)];
    for (auto* o : step.worldRefrences) Show(o, false);
    for (auto* o : step.uiRefrences) Show(o, false);
    for (auto* a : step.AnimatorRefrences)
        if (a) a->SetEnabled(false);
    _presented = false;
    // Silent steps had no bubble, so they end without sound or animation.
    if (!step.stepMsg.empty()) {
        PlaySoundOf(static_cast<int>(SoundType::Alert_Completed), true);
        if (AlertAnim) {
            AlertAnim->ResetTrigger("Complete");
            AlertAnim->SetTrigger("Complete");
        }
        SetAssistantIn(false);
        SetBubble(false);
    }
}

// Hides the markers but leaves the step active, for a step that is half done.
void AlertSystem::WorldArrowOff() {
    if (Finished()) return;
    for (auto* o : ShopAlerts[static_cast<std::size_t>(alertIndex)].worldRefrences) Show(o, false);
}

// All three tests are needed: activeAlert has a value before the start and keeps its last one
// after the end.
bool AlertSystem::IsActive(AlertName step) const { return _started && !Finished() && activeAlert == step; }

// Events out of turn are ignored, so callers need not know which step is running.
void AlertSystem::Complete(AlertName step) {
    if (!IsActive(step)) return;
    Prefs::SetInt(Key(step), 1);
    OnAlertStepCompleted();
}

// A step whose turn has not come is only marked; OnAlertStepCompleted passes over it when the
// index gets there.
void AlertSystem::CompleteOrPreempt(AlertName step) {
    if (IsActive(step)) {
        Complete(step);
        return;
    }
    if (!IsStepCompleted(step)) Prefs::SetInt(Key(step), 1);
}

void AlertSystem::WelcomeContinueClicked() { Complete(AlertName::Welcome3); }

void AlertSystem::InstructionDone() { TrackStep(ET::TutorialStepType::Instruction); }

void AlertSystem::BoxPicked() {
    Complete(AlertName::BoxPick);
    // Picking up the box is only half of the delivery step: the arrow goes, and the step waits for
    // ProductPlaced.
    if (IsActive(AlertName::PickUpDelivery)) {
        Prefs::SetFlag("PickUpDeliveryArrow", true);
        WorldArrowOff();
    }
}

void AlertSystem::ProductPlaced(bool emptiedTheBox) {
    // During the delivery step placing a product counts only when it empties the box; the return
    // keeps the rules below from marking the step early.
    if (IsActive(AlertName::PickUpDelivery)) {
        if (emptiedTheBox) Complete(AlertName::PickUpDelivery);
        return;
    }
    if (emptiedTheBox && IsActive(AlertName::ProductPlace)) {
        Complete(AlertName::ProductPlace);
        return;
    }
    // Stocking after the apples counts for the delivery's stocking step ahead of time.
    if (_started && IsStepCompleted(AlertName::ProductPlace)) CompleteOrPreempt(AlertName::PickUpDelivery);
}

void AlertSystem::PriceTagClicked() {
    if (!IsActive(AlertName::PriceAdjust)) return;
    TrackStep(ET::TutorialStepType::clickPriceTag);
    Complete(AlertName::PriceAdjust);
    // Complete has already moved activeAlert on, so this sees the following step although it is
    // not presented yet.
    if (IsActive(AlertName::SliderPriceChange)) Show(PriceSliderTutorialHand, true);
}

void AlertSystem::PriceSliderMoved() {
    if (IsActive(AlertName::SliderPriceChange) && PriceSliderTutorialHand && PriceSliderTutorialHand->activeSelf())
        Show(PriceSliderTutorialHand, false);
}

void AlertSystem::CounterEntered() {
    if (!IsActive(AlertName::StartCheckOut)) return;
    TrackStep(ET::TutorialStepType::enterCheckout);
    Complete(AlertName::StartCheckOut);
    // Sends a customer at once instead of waiting for the spawn timer. The result is dropped
    // because the step is done either way.
    if (auto* customers = AI::CustomerManager::Instance()) (void)customers->SendCustomerImmediately();
}

void AlertSystem::OnCustomerProcessed() {
    if (activeAlert == AlertName::Complete2Checkouts && _started) {
        const int count = Prefs::GetInt("CompleteCheckouts") + 1;
        Prefs::SetInt("CompleteCheckouts", count);
        // The urgent sentence owns the bubble, so the checkout is stored but not written into the
        // text.
        if (!UrgentAlertHasTrrigered) SetCount(count, 2);
        if (count > 1) {
            TrackStep(ET::TutorialStepType::CheckoutCompleted_2);
            // Back to 0 because Complete5Checkouts counts under the same key.
            Prefs::SetInt("CompleteCheckouts", 0);
            Prefs::SetInt(Key(AlertName::Complete2Checkouts), 1);
            // During an urgent message the stored mark is enough: StartAlerts looks for the first
            // open step once the message is hidden.
            if (!UrgentAlertHasTrrigered) OnAlertStepCompleted();
        } else {
            TrackStep(ET::TutorialStepType::CheckoutCompleted_1);
        }
    }
    if (activeAlert == AlertName::Complete5Checkouts && _started) {
        const int count = Prefs::GetInt("CompleteCheckouts") + 1;
        Prefs::SetInt("CompleteCheckouts", count);
        if (!UrgentAlertHasTrrigered) SetCount(count, 5);
        if (count >= 5) {
            TrackStep(ET::TutorialStepType::CheckoutsCompleted_5);
            Prefs::SetInt(Key(AlertName::Complete5Checkouts), 1);
            if (!UrgentAlertHasTrrigered) OnAlertStepCompleted();
        }
    }
}

// ---- gating ----

void AlertSystem::CheckGamePlayControllsStatus() {
    // On the first step the player can do nothing but go on: controls, both touch areas and the
    // other buttons are off.
    if (alertIndex <= 0) {
        SetControls(false);
        Show(LookArea, false);
        Show(MoveArea, false);
        for (auto* o : RemaingBtnsToBeOn) Show(o, false);
    } else {
        // Done once only. Later completions leave the controls alone, so they cannot return in the
        // middle of a camera turn.
        if (!isControlsEnabledFirstTime && !AtCounter()) {
            isControlsEnabledFirstTime = true;
            SetControls(true);
        }
        const bool looked = IsStepCompleted(AlertName::LookAround);
        const bool moved = IsStepCompleted(AlertName::MoveAround);
        Show(LookArea, looked);
        Show(MoveArea, moved);
        // The other buttons wait for both lessons, looking and moving.
        for (auto* o : RemaingBtnsToBeOn) Show(o, looked && moved);
    }
    // The key is stored only at the end of the routine, and this method runs at each completed
    // step; the flag keeps a second box from being started meanwhile.
    if (!Prefs::HasKey("FirstOrangeBox") && !_freeBoxWaiting) {
        _freeBoxWaiting = true;
        _freeBox = StartRoutine(PlaceFreeBox());
    }
    if (GateInteractionCollider) GateInteractionCollider->SetEnabled(IsStepCompleted(AlertName::SliderPriceChange));
    Show(ShopBtn, CanStartShoingShopBtn());
    // Compares an index with a name's number, which holds only because the list keeps the order of
    // AlertName.
    if (auto* customers = AI::CustomerManager::Instance()) customers->PickConstantItemCount = alertIndex < static_cast<int>(AlertName::AddProductToCart);
    CheckAdsHeld();
}

// The banner is looked at only at start and after a level-up: once the guided steps let
// the ads in, it comes up now if the level allows it, not at the next level.
void AlertSystem::CheckAdsHeld() {
    const bool held = !Tutorial::CanShowAds();
    // Acts only on the change from held to not held, so later calls do not ask for the banner
    // again.
    if (_adsHeld && !held) QuillfenMonetization::AdsManagement::CheckAndShowBanner();
    _adsHeld = held;
}

// The free box waits for the box file to be read (it would be cleared by it) and is in
// the box file before the key says it was given, so a stop in between gives it again
// rather than never.
Engine::Routine AlertSystem::PlaceFreeBox() {
    co_await Engine::WaitWhile{[] { return QuillfenMonetization::AdsManagement::SplashScreenManager::isLoading; }};
    BoxManager* boxes = BoxManager::Instance();
    if (!boxes) co_return;
    ProductBox* box = boxes->CreateBoxWithItem(ItemType::Apple, 0);
    if (box && TruckBoxPoint) box->transform().SetPositionAndRotation(TruckBoxPoint->position(), TruckBoxPoint->rotation());
    boxes->SaveData(true);
    Prefs::SetFlag("FirstOrangeBox", true);
    _freeBoxWaiting = false;
    Engine::ReportEvent(runtime(), "FreeBoxPlaced");
}

// ---- urgent messages ----

void AlertSystem::ShowUrgentNollyAlert(LocalizationType type, const std::string& alertmsg) {
    (void)alertmsg;  // the sentence comes from the language files
    // The routines stopped below may be the ones that were to give the controls back.
    ActivateControls();
    UrgentAlertHasTrrigered = true;
    urgentTerm = type;
    _presented = false;
    // Both are stopped so that a guided step still waiting cannot write over the urgent sentence.
    StopRoutine(_startAlerts);
    StopRoutine(_activateNext);
    SetBubble(true);
    SetBubbleText(type);
    // A second message during the first starts the assistant's entrance again from the beginning.
    StopRoutine(_urgent);
    _urgent = StartRoutine(UrgentBubble());
}

Engine::Routine AlertSystem::UrgentBubble() {
    // The assistant leaves for 0.7 seconds and returns with the urgent title, so the change of
    // speaker can be seen.
    SetAssistantIn(false);
    co_await Engine::WaitForSeconds{0.7f};
    if (nollyTitleText) nollyTitleText->SetTerm(std::string(ToString(AlertType::Urgent)));
    SetAssistantIn(true);
}

void AlertSystem::HideNollyAlert() {
    // Without a message up this does nothing, or it would hide a guided step's bubble.
    if (!UrgentAlertHasTrrigered) return;
    // Must be cleared before the step is resumed, since StartAlerts leaves at once while it is
    // set.
    UrgentAlertHasTrrigered = false;
    urgentTerm = LocalizationType::None;
    StopRoutine(_urgent);
    SetAssistantIn(false);
    SetBubble(false);
    if (_started) ResumeActiveAlert();
}

void AlertSystem::ResumeActiveAlert() {
    // Only one presenting routine may run, or the step would be shown twice.
    StopRoutine(_activateNext);
    StopRoutine(_startAlerts);
    _startAlerts = StartRoutine(StartAlerts());
}

// ---- skipping ----

void AlertSystem::SkipAlerts() {
    // Takes the current step down while the index still points at it; the index is then set to the
    // end of the list.
    Deactivate(alertIndex);
    StopRoutine(_startAlerts);
    StopRoutine(_activateNext);
    alertIndex = static_cast<int>(ShopAlerts.size());
    for (auto* o : RemaingBtnsToBeOn) Show(o, true);
    ActivateControls();
    Show(LookArea, true);
    Show(MoveArea, true);
    if (GateInteractionCollider) GateInteractionCollider->SetEnabled(true);
    // Marks each step, so the next start finds none open and presents nothing.
    for (const AlertStep& step : ShopAlerts) Prefs::SetInt(Key(step.alertName), 1);
    // A skipped tutorial has no use for its free box.
    StopRoutine(_freeBox);
    _freeBoxWaiting = false;
    Prefs::SetFlag("FirstOrangeBox", true);
    // The routine that would have released the camera was stopped above, so the view is given back
    // here.
    if (vCam) vCam->priority = 0;
    Show(ShopBtn, true);
    if (auto* customers = AI::CustomerManager::Instance()) customers->PickConstantItemCount = false;
    CheckAdsHeld();
    Engine::ReportEvent(runtime(), "TutorialSkipped");
}

// ---- every frame ----

void AlertSystem::Update() {
    // A panel opening or closing makes the bubble differ from the wish, and setting it again hides
    // it or places it anew.
    if (NollyPopBubble && NollyPopBubble->activeSelf() != _bubbleWanted) SetBubble(_bubbleWanted);
    if (!_started || Finished()) return;
    WatchLookAndMove();
}

void AlertSystem::WatchLookAndMove() {
    if (!FPS) return;
    const float dt = runtime().time().deltaTime;
    if (activeAlert == AlertName::LookAround) {
        const Engine::Vector2 look = FPS->lastLook();
        if (look.x != 0 || look.y != 0) {
            // Time adds up only in frames with look input, pauses not counted, and the step is
            // done once the sum has passed one second.
            if (actionTime > 1) {
                // Reset because the moving lesson counts with the same field.
                actionTime = 0;
                Complete(AlertName::LookAround);
            } else {
                actionTime += dt;
            }
        }
        return;
    }
    if (activeAlert == AlertName::MoveAround) {
        const Engine::Vector2 move = FPS->moveInput();
        if (move.x != 0 || move.y != 0) movementStarted = true;
        // Unlike looking, the clock runs on after the first movement, even when the stick is let
        // go.
        if (!movementStarted) return;
        if (actionTime > 1) {
            actionTime = 0;
            Complete(AlertName::MoveAround);
            movementStarted = false;
        } else {
            actionTime += dt;
        }
    }
}

void AlertSystem::LateUpdate() { TurnTowardsFocus(); }

void AlertSystem::TurnTowardsFocus() {
    if (!vCam || !LookPoint || !PlayerEye) return;
    if (vCam->priority <= 0) {
        // A focus starts from the player's own view.
        LookPoint->SetPosition(PlayerEye->position() + PlayerEye->forward());
        // Keeps the idle focus camera exactly in the player's view, so switching to it without a
        // blend is not noticed.
        vCam->transform().SetPositionAndRotation(PlayerEye->position(), PlayerEye->rotation());
        return;
    }
    float yaw = 0, pitch = 0;
    FocusAngles(yaw, pitch);
    // The camera stays at the player's eye and only turns, without roll.
    vCam->transform().SetPositionAndRotation(PlayerEye->position(), Engine::EulerDegrees(Vector3(pitch, yaw, 0)));
    if (!FPS) return;
    // The comparison comes first, so a duration of 0 gives 1 and never divides by zero.
    const float t = elapsedTime >= duration ? 1.0f : elapsedTime / duration;
    // The player's own view turns along so that it agrees with the camera at release. Yaw needs
    // the short way round; pitch does not wrap and is blended directly.
    FPS->SetLookYaw(LerpAngle(_fromYaw, yaw, t));
    FPS->SetLookPitch(_fromPitch + (pitch - _fromPitch) * t);
    elapsedTime += runtime().time().deltaTime;
}

}  // namespace Tillwick::Quillfen
