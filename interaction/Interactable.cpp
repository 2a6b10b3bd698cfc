// Interactable base.
#include "interaction/Interactable.h"

#include "platform/runtime/GameObject.h"

namespace Tillwick::Quillfen {

void Interactable::Interact(bool isRightInteraction) {
    outlineShown = true;
    outlineRight = isRightInteraction;
    if (outline) outline->SetActive(true);
}

void Interactable::StopInteract() {
    outlineShown = false;
    if (outline) outline->SetActive(false);
}

}  // namespace Tillwick::Quillfen
