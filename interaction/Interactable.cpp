// Interactable base.
#include "interaction/Interactable.h"

#include "interaction/InteractionSystem.h"
#include "platform/runtime/GameObject.h"
#include "ui/UIManager.h"

namespace Tillwick::Quillfen {

// Turns an aimed-at object's highlight and prompt on and off, recording the shown state and colour
// in fields even where the object has no outline, and doing without the HUD or the interaction
// system when either is absent.
void Interactable::Interact(bool isRightInteraction) {
    outlineShown = true;
    outlineRight = isRightInteraction;
    if (outline) outline->SetActive(true);
    if (InteractionSystem* is = InteractionSystem::Instance()) is->ShowAimPrompt(*this);
}

void Interactable::StopInteract() {
    outlineShown = false;
    if (outline) outline->SetActive(false);
    if (UIManager* hud = UIManager::Instance(); hud && InteractionSystem::Instance()) hud->PopOutToastMsg();
}

void Interactable::InteractRack() {
    UIManager* hud = UIManager::Instance();
    if (!hud) return;
    hud->SetToastText(LocalizationType::MoveFurniture);
    hud->PopInToastMsg(true);
}

}  // namespace Tillwick::Quillfen
