// Base of everything the player carries in from a delivery: product boxes and furniture
// crates. The box manager lists the loose ones and writes them to the box file.
#pragma once

#include "interaction/Interactable.h"
#include "logistics/OrderType.h"

namespace Tillwick::Engine {
class Rigidbody;
}

namespace Tillwick::Quillfen {

class Box : public Interactable {
public:
    Engine::Rigidbody* rb = nullptr;
    OrderType boxType = OrderType::Product;
    bool isDumping = false;  // being thrown away: layer changes no longer apply
    bool hasThrown = true;   // the first landing sounds
    // The queue position of the order that brought the box, until the box is on disk.
    int PrefSavingIndex = -1;
    // The box manager's number for it, for names like box#7.
    long long boxId = 0;

    virtual void ApplyHoldingLayer(int mask) = 0;

    void OnCollisionEnter(const Engine::Collision& collision) override;
    void OnDestroy() override;
};

}  // namespace Tillwick::Quillfen
