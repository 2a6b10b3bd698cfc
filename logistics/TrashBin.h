// The trash bin: a held box dumped into it flies in and is gone; a box thrown at it while
// the player looks at it shrinks away where it hit. Also the clean-up of every empty box
// for energy.
#pragma once

#include "core/Operation.h"
#include "interaction/Interactable.h"
#include "platform/runtime/Routine.h"

namespace Tillwick::Quillfen {

class TrashBin : public Interactable {
public:
    TrashBin() { interactionType = InteractionType::TrashBin; }

    Engine::GameObject* dumpTarget = nullptr;  // where a dumped object flies to
    bool isInTransition = false;               // a dump flight is under way

    // Flies the object into the bin and destroys it; ignored while a dump is under way.
    void DumpItem(Engine::GameObject* obj);
    // A box that hit the bin: discarded when the player is looking at a bin.
    void OnCollisionEnter(const Engine::Collision& collision) override;

    static constexpr float kShrinkSeconds = 0.3f;

private:
    Engine::Routine DumpFlight(Engine::Ref<Engine::GameObject> obj);
    void Discarded();
};

// The clean-up panel's button: every empty product box goes for 10 energy.
OperationResult DeleteExtraEmptyBoxes();
inline constexpr int kCleanUpEnergy = 10;

}  // namespace Tillwick::Quillfen
