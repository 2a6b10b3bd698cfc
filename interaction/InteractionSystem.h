// What the player aims at and holds, every action of the player's hands on those two
// objects with its rules and toasts, and the notifications the hands, HUD and racks follow.
// Aiming itself (the ray) belongs to the player's controller, which reports here.
#pragma once

#include <vector>

#include "core/AbstractSingleton.h"
#include "core/Event.h"
#include "core/InteractionProperties.h"
#include "core/Operation.h"
#include "interaction/Interactable.h"
#include "platform/runtime/Math.h"
#include "platform/runtime/Routine.h"

namespace Tillwick::Engine {
class GameObject;
class Image;
}

namespace Tillwick::Quillfen {

class ProductBox;
class UIVirtualActionButton;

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
    static InteractionSystem* Instance() { return s_Instance.Get(); }

    // The held object and the aimed-at object; never the same one.
    Engine::Ref<Interactable> InteractionPicked;
    Engine::Ref<Interactable> InteractionInView;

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
    // The held box touches a wall: it cannot be thrown.
    bool isBoxCollidingWall = false;

    // Full-screen panels: while one is up the counter, gate, laptop, cashier and price-tag
    // actions are refused.
    std::vector<Engine::GameObject*> ExtraPanels;
    // The on-screen action button: a press that stocked a shelf makes it repeat.
    UIVirtualActionButton* actionButton = nullptr;
    // The store-build panel (rotate, place, cancel, sell) shown while a rack is carried.
    Engine::GameObject* storeBuildPanel = nullptr;
    // The HUD's ring that fills while a press on a rack is held.
    Engine::Image* holdFillRing = nullptr;

    // A press on a rack lifts it after this long.
    static constexpr float kRackHoldSeconds = 1.25f;
    // A touch on a world object shorter than this is a tap.
    static constexpr float kShortTouchSeconds = 0.5f;
    // The rack hold's ring, 0 to 1, and whether the hold runs.
    float rackHoldFill = 0;
    bool RackHoldRunning() const { return _rackHoldActive; }

    Interactable* Picked() const { return InteractionPicked.Get(); }
    Interactable* InView() const { return InteractionInView.Get(); }
    ProductBox* PickedProductBox() const;
    bool IsHolding(InteractionType type) const { return Picked() && Picked()->interactionType == type; }

    // Aiming.
    void TriggerInteractionInView(Interactable* interaction);
    void TriggerInteractionOutView();
    void OnFurnitureBoxOpen();
    // The prompt shown for an aimed-at object of this type (the base of Interact).
    void ShowAimPrompt(const Interactable& target);

    // The action button and the other buttons of the hands.
    OperationResult ActionClicked();
    OperationResult BoxClicked(Interactable* interactable);
    OperationResult PickUpClicked();
    OperationResult PlaceClicked();
    OperationResult PickClicked();
    OperationResult DropClicked();
    OperationResult OpenClicked();
    OperationResult CloseClicked();
    OperationResult TrashClicked();
    OperationResult PriceTagClicked(Interactable* interactable, bool forceOpen);
    OperationResult CashCounterClicked(Interactable* interactable, bool checkUI);
    OperationResult ShopOpenCloseClicked(Interactable* interactable, bool checkUI);
    OperationResult StoreLaptopClicked(Interactable* interactable, bool checkUI);
    OperationResult CashierClicked(Interactable* interactable, bool checkUI);

    // A finger pressed and released on an object in the world: a short touch acts on it.
    void ObjectPointerDown(Interactable* interactable);
    OperationResult ObjectPointerUp(Interactable* interactable);

    // Racks.
    OperationResult RackMouseDown(Engine::GameObject* rackRoot);
    void RackMouseUp();
    OperationResult RotateLeftClicked();
    OperationResult RotateRightClicked();
    OperationResult RackPlaceClicked();
    OperationResult PlaceRackClicked();
    OperationResult RackCancelPlaceClicked();
    OperationResult DeleteRackShowPanelClicked();
    OperationResult OnRackInteractionDeleteClicked();
    // One sell key or button: the first press offers the sale, the second confirms it.
    OperationResult SellRackPressed();

    bool IsAnyExtraGUIPanelOn() const;

    void Awake() override { ClaimInstance(s_Instance, this, false); }

private:
    InteractionProperties HeldProperties() const;
    OperationResult Guarded(Interactable* interactable, bool checkUI) const;
    void ShowToast(const OperationResult& result, bool positive = false) const;
    void ShowStoreBuildPanel(bool shown) const;
    void ShowHoldRing(float fill);
    void HideHoldRing();
    Engine::Routine RackHoldRoutine(Engine::GameObject* rackRoot);
    Engine::RoutineHandle _rackHold;
    bool _rackHoldActive = false;
    Engine::Ref<Interactable> _touched;
    double _touchedAt = -1;

private:
    static inline Engine::Ref<InteractionSystem> s_Instance;
};

}  // namespace Tillwick::Quillfen
