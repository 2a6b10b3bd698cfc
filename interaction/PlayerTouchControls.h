// The touch controls in the scene: the stick, the look area and the action button bound to
// the player's body and the interaction system, stepped every frame.
#pragma once

#include "interaction/TouchControls.h"
#include "platform/runtime/Component.h"

namespace Tillwick::Engine {
class FirstPersonController;
}

namespace Tillwick::Quillfen {

class PlayerTouchControls : public Engine::Component {
public:
    static PlayerTouchControls* Instance() { return s_Instance.Get(); }

    UIVirtualTouchZone stick;
    UIVirtualLookTouchZone look;
    UIVirtualActionButton actionButton;
    TouchInputRelay relay;
    Engine::FirstPersonController* body = nullptr;
    // The look and move zones as the tutorial shows them: a hidden zone turns nothing.
    Engine::GameObject* lookArea = nullptr;
    Engine::GameObject* moveArea = nullptr;

    // Wires the outputs: the stick and look to the body, the button to the interaction
    // system, the HUD's controls switch to the stick and look.
    void Bind(Engine::FirstPersonController* controller);

protected:
    void Awake() override;
    void Update() override;
    void OnDestroy() override;

private:
    bool _feeding = false;

private:
    static inline Engine::Ref<PlayerTouchControls> s_Instance;
};

}  // namespace Tillwick::Quillfen
