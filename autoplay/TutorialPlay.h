// The store's own player as a newcomer led by Nolly: it takes the language offered, reads the
// step being presented and does what it asks (the welcome, a look around, a walk, a price tag,
// the furniture tab), and keeps its own plans within the steps' gates: no order before the
// laptop's step. Every other step it completes by playing the day as it always does
// (stocking, the gate, the counter, the cart, deliveries, licences and expansions when its
// own growth rules buy them).
#pragma once

#include "core/AlertName.h"
#include "platform/runtime/Routine.h"

namespace Tillwick::Quillfen {

class AlertSystem;
class Autoplayer;

class TutorialPlay {
public:
    explicit TutorialPlay(Autoplayer& bot) : _bot(bot) {}

    // The steps are leading the play: begun and not all done.
    bool Guiding() const;
    // The step presented now (only while guiding).
    AlertName Step() const;

    // A first launch's language panel: the language offered is confirmed and the steps begin.
    Engine::Routine ChooseLanguage();
    // The step asks for something the day's own play would not do by itself.
    bool HasWork() const;
    Engine::Routine Work();
    // The laptop waits for its step (which itself waits until the shelves are sold empty).
    bool MayOrder() const;
    // Nolly asks for the next store section: the cash goes there before anything else grows.
    bool AsksForExpansion() const;
    // The tutorial camera holds the controls while it shows a step's target; walking and
    // looking wait for them to come back rather than give up.
    bool HoldsControls() const;
    Engine::Routine ControlsBack();
    // With the shop panel open: the tabs the step points at, and the furniture step's row.
    Engine::Routine AtLaptop();

private:
    Engine::Routine Welcome();
    Engine::Routine LookAround();
    Engine::Routine MoveAround();
    Engine::Routine PriceTag();
    bool Tap(const char* widget) const;
    static AlertSystem* Alerts();

    Autoplayer& _bot;
    // A step whose work came to nothing is left to the day's play for a while.
    AlertName _triedStep = AlertName::Welcome3;
    int _tries = 0;
    double _restUntil = -1;
};

}  // namespace Tillwick::Quillfen
