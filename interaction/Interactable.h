// Base of everything the player can aim at and act on.
#pragma once

#include "interaction/InteractionType.h"
#include "platform/runtime/Component.h"

namespace Tillwick::Quillfen {

class Interactable : public Engine::Component {
public:
    bool isPickable = false;
    InteractionType interactionType = InteractionType::Empty;
    bool canHighlight = true;
    // The outline drawn while aimed at; absent on some objects.
    Engine::GameObject* outline = nullptr;
    bool outlineShown = false;
    bool outlineRight = true;  // right colour, else the wrong colour

    // Shows the outline in the right or wrong colour and the prompt for the object's type.
    virtual void Interact(bool isRightInteraction);
    // Hides the outline and the prompt.
    virtual void StopInteract();
    void BaseInteract(bool status, bool isRightInteraction) {
        if (status)
            Interact(isRightInteraction);
        else
            StopInteract();
    }
    // A rack aimed at with empty hands says it can be moved.
    void InteractRack();
};

}  // namespace Tillwick::Quillfen
