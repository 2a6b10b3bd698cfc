// What the player aims at and holds, and the notifications the hands, HUD and racks
// follow. Aiming, picking and placing join this class with the interaction capability.
#pragma once

#include "core/AbstractSingleton.h"
#include "core/Event.h"
#include "core/InteractionProperties.h"
#include "platform/runtime/Math.h"

namespace Tillwick::Quillfen {

using ReticleInHandler = Event<InteractionProperties>;
using PickupHandler = Event<>;
using DropHandler = Event<>;
using RackDeleteHandler = Event<>;
using BoxOpenCloseHandler = Event<bool>;
using RackHandler = Event<float>;
using RackBuild = Event<>;
using OnRackCollisionHandler = Event<bool>;
using RackBuildHandler = Event<bool, bool>;

class InteractionSystem : public Engine::Component {
public:
    // The last one created wins.
    static inline Engine::Ref<InteractionSystem> Instance;

    ReticleInHandler OnInteractionChange;
    PickupHandler OnInteractionPicked;
    DropHandler OnInteractionDroped;
    DropHandler OnInteractionPlaced;
    RackDeleteHandler OnRackInteractionDelete;
    BoxOpenCloseHandler OnBoxOpenClose;
    RackHandler OnRackRotated;
    RackBuild OnCancelRackBuild;
    OnRackCollisionHandler OnRackCollision;
    RackBuildHandler OnRackBuildStatusChange;

    // Colours of a good and a bad outcome, shared by the crosshair, price tags and panels.
    Engine::Color rightInteractionColor{0.25f, 0.85f, 0.35f, 1};
    Engine::Color wrongInteractionColor{0.95f, 0.25f, 0.2f, 1};

    // A finger is on the look area or the action button: a rack hold may run, and a touch
    // on a world object does not act a second time.
    bool isMouseOverLookArea = false;
    bool isMouseOverButton = false;

    // The placement flight's duration (tunable from the developer panel) and arc height.
    float PlaceItemSpeedTime = 0.2f;
    float tempHeight = 2;
    // The held rack overlaps something: it cannot be set down.
    bool isRackColliding = false;

    void Awake() override { ClaimInstance(Instance, this, false); }
};

}  // namespace Tillwick::Quillfen
