// A unit the customer bought, laid on the counter: it flies from the basket to its spot, a
// press asks the counter to scan it, and once scanned it flies into the bag and is gone.
#pragma once

#include "checkout/CheckoutFlight.h"
#include "platform/runtime/Component.h"
#include "platform/runtime/GameObject.h"

namespace Tillwick::Quillfen {

class IntractableCheckoutItem : public Engine::Component {
public:
    static constexpr float kToSpotSpeed = 5.0f;
    static constexpr float kToSpotHeight = 1.0f;

    int index = -1;          // its place in the customer's basket
    bool checkedOut = false;  // scanned: on its way to the bag
    CheckoutFlight flight;
    // The outline shows the right-interaction colour while it waits to be scanned.
    bool outlineRight = true;

    // Takes the unit out of the customer's hands onto the counter: a box collider to be
    // pressed (the size of its first child's, or of its drawn parts), the counter's scale,
    // and a flight to `spot`.
    void Initialise(int itemIndex, Engine::GameObject* spot, float scaleFactor);
    // A tap on the unit: the counter scans it, once.
    bool Press();
    // Flies into `target` (followed as it moves) and is destroyed on arrival; a unit
    // already scanned ignores it, so a second call never counts twice.
    bool CheckOutMove(Engine::GameObject* target, float speed, float height);

protected:
    void Update() override;
};

}  // namespace Tillwick::Quillfen
