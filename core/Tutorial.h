// The tutorial as the subsystems below the alert system see it: which step it waits for,
// what it allows, and the game actions that complete its steps. The alert system registers
// itself here once it runs, so the hands, the counter, the cart and the HUD report to it
// without reaching up into alerts/. With no tutorial running (before the language is
// chosen, or a test of one subsystem) no step is active and every gate is open.
#pragma once

#include "core/AlertName.h"
#include "platform/runtime/Component.h"
#include "platform/runtime/Object.h"

namespace Tillwick::Quillfen {

class TutorialSteps : public Engine::Component {
public:
    // The steps have begun (the language is known).
    virtual bool Started() const = 0;
    // The step being presented, while the list runs; none once it is finished.
    virtual bool IsActive(AlertName step) const = 0;
    // The position of the active step (the step count once all are done).
    virtual int Position() const = 0;
    // The "complete" pattern: when `step` is active, it is done and the list moves on.
    virtual void Complete(AlertName step) = 0;
    // As Complete; a step not yet reached is marked done so the list skips it.
    virtual void CompleteOrPreempt(AlertName step) = 0;
    // Every step done at once (the developer cheat).
    virtual void SkipAlerts() = 0;

    // What the hands report.
    virtual void BoxPicked() = 0;
    virtual void ProductPlaced(bool emptiedTheBox) = 0;
    virtual void PriceTagClicked() = 0;
    virtual void CounterEntered() = 0;
    // The price panel's slider was moved: the hint hand on it has done its work.
    virtual void PriceSliderMoved() = 0;
};

namespace Tutorial {

// The scene's alert system, from its creation; Running() once its steps have begun.
inline Engine::Ref<TutorialSteps>& Slot() {
    static Engine::Ref<TutorialSteps> slot;
    return slot;
}
inline TutorialSteps* System() { return Slot().Get(); }
inline TutorialSteps* Running() {
    TutorialSteps* t = Slot().Get();
    return t && t->Started() ? t : nullptr;
}

inline bool IsActive(AlertName step) { return Running() && Running()->IsActive(step); }
inline int Position() { return Running() ? Running()->Position() : kAlertCount; }
inline void Complete(AlertName step) {
    if (TutorialSteps* t = Running()) t->Complete(step);
}
inline void CompleteOrPreempt(AlertName step) {
    if (TutorialSteps* t = Running()) t->CompleteOrPreempt(step);
}

inline void PriceSliderMoved() {
    if (TutorialSteps* t = Running()) t->PriceSliderMoved();
}

// The gates, by the active step's position.
inline bool CanStartInteractions() { return Position() >= static_cast<int>(AlertName::BoxPick); }
inline bool CanStartMoveRacks() { return Position() >= static_cast<int>(AlertName::NewFurniturePurchase); }
inline bool CanStartShowingShopBtn() { return Position() >= static_cast<int>(AlertName::NewLicencePurchase); }
// The closed-store reminder waits until the store has been opened once in the tutorial.
inline bool CanShopOpenAlert() { return Position() > static_cast<int>(AlertName::StoreOpen); }
// Ads keep away from the guided first day: interstitials, app-open ads, the banner and the
// day's offer wait until the step that brings the shop button on, when the player has the
// whole HUD. A rewarded ad the player asks for is never held.
inline bool CanShowAds() { return Position() >= static_cast<int>(AlertName::NewLicencePurchase); }
// While the apples are being stocked a box is not thrown away.
inline bool TrashAllowed() { return !IsActive(AlertName::ProductPlace); }

}  // namespace Tutorial

}  // namespace Tillwick::Quillfen
