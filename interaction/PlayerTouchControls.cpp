// The touch controls in the scene.
#include "interaction/PlayerTouchControls.h"

#include "core/AbstractSingleton.h"
#include "interaction/InteractionSystem.h"
#include "platform/physics/FirstPersonController.h"
#include "platform/runtime/Runtime.h"
#include "ui/UIManager.h"

namespace Tillwick::Quillfen {

// Claims the shared instance that Instance() hands out, so other code can reach the controls once
// this has run.
void PlayerTouchControls::Awake() { ClaimInstance(s_Instance, this, false); }

// The press and release handlers look the interaction system up at each event, so they do nothing
// while there is none. The `actionButton` pointer and the HUD subscription are made only here, so
// both systems must exist by this call.
void PlayerTouchControls::Bind(Engine::FirstPersonController* controller) {
    body = controller;
    relay.Bind(stick, look);
    actionButton.buttonStateOutputEvent.Subscribe([] {
        if (InteractionSystem* is = InteractionSystem::Instance()) (void)is->ActionClicked();
    });
    actionButton.buttonStateOutputEventUP.Subscribe([] {
        if (InteractionSystem* is = InteractionSystem::Instance()) is->RackMouseUp();
    });
    // A raw pointer into this component, which OnDestroy takes back.
    if (InteractionSystem* is = InteractionSystem::Instance()) is->actionButton = &actionButton;
    if (UIManager* hud = UIManager::Instance())
        hud->OnControlsStatusChange.Subscribe([ref = Engine::Ref<PlayerTouchControls>(this)](bool active) {
            // The handler holds a Ref and checks it at each raise, since the HUD may still raise
            // after this component is gone.
            if (PlayerTouchControls* self = ref.Get()) {
                self->stick.OnControlsStatusChange(active);
                self->look.OnControlsStatusChange(active);
            }
        });
}

// The button and the look area are stepped first, so the relay already holds this frame's look
// when it feeds the body.
void PlayerTouchControls::Update() {
    actionButton.Update(runtime().time().time);
    look.Update(runtime().time().deltaTime);
    // Only a finger on the stick or the look area drives the body, so the keyboard and
    // mouse keep it otherwise; the release's zero is handed on once.
    if (lookArea && !lookArea->activeSelf()) look.isPointerDown = false;
    if (moveArea && !moveArea->activeSelf()) stick.isPointerDown = false;
    const bool touching = stick.isPointerDown || look.isPointerDown;
    if (body && (touching || _feeding)) relay.Feed(*body);
    // Set after the test above: on the first frame after a release `touching` is false but
    // `_feeding` is still true, so one more feed runs, and the next frame has none.
    _feeding = touching;
}

void PlayerTouchControls::OnDestroy() {
    // Another instance may have bound its own button since, so the pointer is cleared only if it
    // is still ours.
    if (InteractionSystem* is = InteractionSystem::Instance(); is && is->actionButton == &actionButton) is->actionButton = nullptr;
}

}  // namespace Tillwick::Quillfen
