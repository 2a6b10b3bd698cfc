// The store's entrance gate: opening it starts the day; after the day has ended it can be
// closed but not opened.
#pragma once

#include "interaction/Interactable.h"

namespace Tillwick::Quillfen {

class Gate : public Interactable {
public:
    Gate() { interactionType = InteractionType::ShopGate; }

    bool isOpen = false;
    Engine::GameObject* OpenMesh = nullptr;
    Engine::GameObject* CloseMesh = nullptr;
    Engine::GameObject* OpenOutline = nullptr;
    Engine::GameObject* CloseOutline = nullptr;

    void ShopOpenClose(bool open, bool disableOutline);
    // A tap on the gate.
    void ShopOpenCloseClicked();
    void Interact(bool isRightInteraction) override;

protected:
    void Start() override;
    void OnEnable() override;
};

}  // namespace Tillwick::Quillfen
