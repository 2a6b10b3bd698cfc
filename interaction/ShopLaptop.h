// The laptop on the desk: a tap on it opens the shop; a longer touch is the player looking
// around and does nothing.
#pragma once

#include "core/Operation.h"
#include "interaction/Interactable.h"

namespace Tillwick::Quillfen {

class ShopLaptop : public Interactable {
public:
    ShopLaptop() { interactionType = InteractionType::Store; }

    float time = -1;  // game time of the last press

    void OnPointerDown();
    OperationResult OnPointerUp();

    static constexpr float kTapSeconds = 0.5f;
};

}  // namespace Tillwick::Quillfen
