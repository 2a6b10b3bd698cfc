// Taps at the counter: the player at the register taps the units laid out on it to scan
// them, and the card or cash the customer holds out to take the payment. The front-end
// turns a tap on the screen into a ray from the camera; the game decides what it reaches.
#pragma once

#include "core/Operation.h"
#include "platform/runtime/Component.h"
#include "platform/runtime/Math.h"

namespace Tillwick::Engine {
class Runtime;
}

namespace Tillwick::Quillfen {

// On the customer's card and cash: a press hands the payment to the counter.
class CashCardInteraction : public Engine::Component {
public:
    OperationResult Press();
};

// How far from the eye a tap at the counter reaches, in metres.
inline constexpr float kCounterTapReach = 4.0f;

// The nearest unit on the counter, or the customer's card or cash, along the ray is pressed.
// Nothing there, or the player not at the counter, is refused silently.
OperationResult TapAtCounter(Engine::Runtime& runtime, const Engine::Vector3& origin, const Engine::Vector3& direction);

}  // namespace Tillwick::Quillfen
