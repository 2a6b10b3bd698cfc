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

    // Shows the outline in the right or wrong colour and refreshes the prompt.
    virtual void Interact(bool isRightInteraction);
    virtual void StopInteract();
};

}  // namespace Tillwick::Quillfen
