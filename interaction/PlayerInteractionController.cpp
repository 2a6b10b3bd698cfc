// The player's hands: aiming, holding and throwing boxes, carrying racks.
#include "interaction/PlayerInteractionController.h"

#include <algorithm>
#include <cmath>

#include "catalogue/ItemManager.h"
#include "checkout/CashCounter.h"
#include "core/StoreLayers.h"
#include "core/Tutorial.h"
#include "interaction/InteractionSystem.h"
#include "logistics/BoxManager.h"
#include "logistics/FurnitureBox.h"
#include "logistics/ProductBox.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "platform/runtime/GameObject.h"
#include "platform/runtime/Runtime.h"
#include "platform/runtime/Tween.h"
#include "shelving/Rack.h"
#include "shelving/RackManager.h"
#include "shelving/Shelf.h"
#include "ui/UIManager.h"

namespace Tillwick::Quillfen {

using Engine::Vector3;

namespace {

// The box holder rests on this layer and moves to the held layer for as long as a rack is carried.
constexpr int kRestingHolderLayer = StoreLayers::IgnoreRaycast;

// The remembered target may be gone or unset, so this wrapper turns a null target into no action.
void BaseInteract(Interactable* target, bool status, bool isRight = true) {
    if (target) target->BaseInteract(status, isRight);
}

// The tutorial lets the hands work once it is past its first steps, and racks move late in it.
bool CanStartInteractions() { return Tutorial::CanStartInteractions(); }
bool CanStartMoveRacks() { return Tutorial::CanStartMoveRacks(); }

void ApplyHeldLayer(const std::vector<Rack*>& racks, int layer) {
    for (Rack* r : racks) r->ApplyHoldingLayer(layer);
}

// The fixture's frame (its root with the walkable mesh's obstacle, its sides and base) goes
// to the held layer while carried, so it neither blocks the walkable mesh nor bumps the
// player, and back at rest.
void SetFrameLayer(Engine::GameObject* o, int from, int to) {
    // Only objects on the expected layer are switched, but children are searched either way.
    // Calling it again with the two layers exchanged brings the frame back when the rack is let
    // go.
    if (o->layer() == from) o->SetLayer(to);
    for (Engine::GameObject* c : o->children())
        if (!c->GetComponent<Shelf>()) SetFrameLayer(c, from, to);  // shelves keep their own layers
}

}  // namespace

// The carry distance shrinks as the pitch grows: 5 at 0 degrees, 3.25 at 22.5 and 1.5 from 45
// degrees on. Negative pitch stays at 5, and the clamp keeps the rack from coming any closer.
float PlayerInteractionController::RackDepthForPitch(float pitchDegrees) {
    const float t = pitchDegrees / 45.0f;
    return t < 0 ? 5.0f : 5.0f - 3.5f * std::min(t, 1.0f);
}

// The camera's forward vector is turned 45 degrees about its right axis, so the throw follows the
// view at a fixed angle to it.
Vector3 PlayerInteractionController::ThrowDirection(const Engine::Transform& camera) {
    return Engine::AngleAxisDegrees(-45.0f, camera.right()) * camera.forward();
}

void PlayerInteractionController::Awake() { _is = InteractionSystem::Instance(); }

void PlayerInteractionController::OnEnable() { Subscribe(true); }

void PlayerInteractionController::OnDisable() { Subscribe(false); }

// Repeated calls with the same state return at once, so each handler is attached once. The
// interaction system is looked up again on every subscribe because it may have appeared after
// Awake. A handler added to one list must be added to the other as well.
void PlayerInteractionController::Subscribe(bool on) {
    if (on == _subscribed) return;
    if (on) _is = InteractionSystem::Instance();
    if (!_is) {
        _subscribed = false;  // gone before the hands: nothing left to leave
        return;
    }
    _subscribed = on;
    if (on) {
        _is->OnInteractionPicked.Subscribe(this, &PlayerInteractionController::OnInteractionPicked);
        _is->OnInteractionDroped.Subscribe(this, &PlayerInteractionController::OnInteractionDroped);
        _is->OnInteractionPlaced.Subscribe(this, &PlayerInteractionController::OnInteractionPlaced);
        _is->OnBoxOpenClose.Subscribe(this, &PlayerInteractionController::OnBoxOpenClose);
        _is->OnRackRotated.Subscribe(this, &PlayerInteractionController::OnRackRotated);
        _is->OnCancelRackBuild.Subscribe(this, &PlayerInteractionController::OnCancelRackBuild);
        _is->OnRackCollision.Subscribe(this, &PlayerInteractionController::OnRackCollision);
        _is->OnRackInteractionDelete.Subscribe(this, &PlayerInteractionController::OnRackInteractionDelete);
    } else {
        _is->OnInteractionPicked.Unsubscribe(this, &PlayerInteractionController::OnInteractionPicked);
        _is->OnInteractionDroped.Unsubscribe(this, &PlayerInteractionController::OnInteractionDroped);
        _is->OnInteractionPlaced.Unsubscribe(this, &PlayerInteractionController::OnInteractionPlaced);
        _is->OnBoxOpenClose.Unsubscribe(this, &PlayerInteractionController::OnBoxOpenClose);
        _is->OnRackRotated.Unsubscribe(this, &PlayerInteractionController::OnRackRotated);
        _is->OnCancelRackBuild.Unsubscribe(this, &PlayerInteractionController::OnCancelRackBuild);
        _is->OnRackCollision.Unsubscribe(this, &PlayerInteractionController::OnRackCollision);
        _is->OnRackInteractionDelete.Unsubscribe(this, &PlayerInteractionController::OnRackInteractionDelete);
    }
}

void PlayerInteractionController::LateUpdate() {
    // If the interaction system did not exist yet in OnEnable, this retries each frame until it
    // does.
    if (!_subscribed) Subscribe(true);
    Aim();
    if (isRackInHold) CarryRack();
}

// ---- aiming ----

void PlayerInteractionController::Aim() {
    // Aiming stops while a rack is carried, which keeps the view empty so that the action button
    // can place the rack.
    if (!_is || !cam || !CanStartInteractions() || isRackInHold) return;
    if (const CashCounter* counter = CashCounter::Instance(); counter && counter->isActivatedByUser) return;
    Engine::PhysicsWorld* physics = Engine::PhysicsWorld::Of(runtime());
    if (!physics) return;
    Engine::RaycastHit hit;
    // A held box narrows the aim to its own mask, so the ray can pick different targets than it
    // does with empty hands.
    const Engine::LayerMask mask = isBoxInHold ? ShelfIntractLayerMask : IntractLayerMask;
    if (!physics->Raycast(cam->position(), cam->forward(), rayDistance, mask, hit) || !hit.collider) {
        // The view is cleared once, when the ray first loses its target. Later misses find both
        // fields empty and raise no further events.
        if (InteractionInView || hitCollider) ClearView();
        return;
    }
    // Work is done only when the ray reaches another collider, so the same target is not announced
    // every frame. Code that changes what the hands hold must therefore reset hitCollider, or the
    // object under the crosshair would not be offered again.
    if (hitCollider == hit.collider) return;
    BaseInteract(InteractionInView.Get(), false);
    hitCollider = hit.collider;
    Interactable* target = hit.gameObject ? hit.gameObject->GetComponentInParent<Interactable>() : nullptr;
    // Something that cannot be interacted with, or the held object itself, counts as no target.
    // The collider stays remembered, so this is not repeated until the ray moves on.
    if (!target || target == _is->Picked()) {
        InteractionInView = nullptr;
        if (_is->InView()) _is->TriggerInteractionOutView();
        return;
    }
    Offer(*target);
}

// Decides whether the target can be used with what is held, and how it is shown. Accepted targets
// are stored here and passed to the interaction system, while refused ones clear both views. The
// highlight flag is reset to true first because earlier visits may have turned it off.
void PlayerInteractionController::Offer(Interactable& target) {
    Interactable* held = _is->Picked();
    target.canHighlight = true;
    auto offered = [&] { InteractionInView = &target; };
    auto notOffered = [&] {
        InteractionInView = nullptr;
        if (_is->InView()) _is->TriggerInteractionOutView();
    };
    if (held) {
        auto* box = dynamic_cast<ProductBox*>(held);
        auto* shelf = dynamic_cast<Shelf*>(&target);
        if (box && shelf) {
            offered();
            if (dynamic_cast<ShelfStorage*>(shelf)) {
                target.BaseInteract(true, true);
                _is->TriggerInteractionInView(&target);
            } else if (!box->isOpen) {
                // A closed box cannot stock a product shelf, so the shelf is announced without a
                // highlight. It stays in view, which lets OnBoxOpenClose light it up when the box
                // is opened.
                target.canHighlight = false;
                _is->TriggerInteractionInView(&target);
            } else {
                _is->TriggerInteractionInView(&target);
                const ItemManager* items = ItemManager::Instance();
                // The shelf shows the right colour if its rack type matches the product's, and the
                // wrong one otherwise, including when there is no item catalogue.
                const bool right = items && items->FindMeItem(box->type).rackType == shelf->GetRackType();
                target.BaseInteract(true, right);
            }
            return;
        }
        if (target.interactionType == InteractionType::TrashBin && held->interactionType == InteractionType::Box) {
            offered();
            _is->TriggerInteractionInView(&target);
            target.BaseInteract(true, false);  // the bin glows in the wrong colour
            return;
        }
        notOffered();
        return;
    }
    switch (target.interactionType) {
        case InteractionType::Rack:
            // Until the tutorial allows racks to be moved, a rack is treated as no target at all.
            if (!CanStartMoveRacks()) return notOffered();
            offered();
            target.canHighlight = false;
            _is->TriggerInteractionInView(&target);
            target.InteractRack();
            return;
        case InteractionType::CashCounter:
            // With a hired cashier at the counter there is nothing for the player to take over, so
            // the counter is not offered.
            if (const CashCounter* counter = CashCounter::Instance(); counter && counter->cashierHired) return notOffered();
            break;
        case InteractionType::TrashBin:
            offered();
            // With empty hands the bin is announced but not highlighted, since there is nothing to
            // throw away.
            target.canHighlight = false;
            _is->TriggerInteractionInView(&target);
            return;
        default: break;
    }
    offered();
    _is->TriggerInteractionInView(&target);
    target.BaseInteract(true, true);
}

// Resetting hitCollider makes the next ray hit count as new, even on the same object.
void PlayerInteractionController::ClearView() {
    hitCollider = nullptr;
    BaseInteract(InteractionInView.Get(), false);
    InteractionInView = nullptr;
    if (_is) _is->TriggerInteractionOutView();
}

// ---- lifting ----

void PlayerInteractionController::OnInteractionPicked() {
    // The interaction system has already stored the object, so it is read from there. The copy
    // kept below is what the drop handler relies on later, when the system's own reference has
    // been cleared.
    Interactable* held = _is->Picked();
    if (!held) return;
    BaseInteract(InteractionInView.Get(), false);
    InteractionPicked = held;
    if (auto* rack = dynamic_cast<Rack*>(held))
        HoldRack(*rack);
    else
        HoldBox(*held);
    InteractionInView = nullptr;
}

void PlayerInteractionController::HoldBox(Interactable& held) {
    isBoxInHold = true;
    auto* box = dynamic_cast<Box*>(&held);
    if (box && box->rb) {
        // The body stops reacting to physics while the box hangs in the hands. OnInteractionDroped
        // undoes both settings before the throw.
        box->rb->SetKinematic(true);
        box->rb->SetConstraints(Engine::RigidbodyConstraints::FreezePosition | Engine::RigidbodyConstraints::FreezeRotation);
    }
    if (BoxHolder) {
        BoxHolder->SetActive(true);
        // The box keeps its place in the world when it is attached, and the tweens below then
        // bring it to the holder's origin, so it glides into the hands instead of jumping.
        held.transform().SetParent(&BoxHolder->transform, true);
    }
    if (box) box->ApplyHoldingLayer(StoreLayers::Held);
    // A movement still running on the box would compete with the two started next.
    Engine::Tweens::Kill(held.gameObject());
    Engine::Tweens::LocalMove(held.transform(), Vector3(0), PickupSpeedTime);
    // This quaternion is the identity, with w given first.
    Engine::Tweens::LocalRotate(held.transform(), Engine::Quaternion(1, 0, 0, 0), PickupSpeedTime);
    if (auto* product = dynamic_cast<ProductBox*>(&held)) product->ClearRackRef();
}

// Prepares the carrying state for a rack lifted from the floor and for one fresh from a crate. The
// start position and rotation are what PutRackBack returns to, so the root must stand where a
// cancel should leave it when this is called.
void PlayerInteractionController::TakeRack(Engine::GameObject* root) {
    rackTrans = root;
    RackYRot = root->transform.eulerAngles().y;
    rotChangeVal = 0;
    startRackPos = root->transform.position();
    startRackRot = root->transform.eulerAngles();
    racksInHold.clear();
    if (const RackManager* racks = RackManager::Instance()) racksInHold = racks->RacksOf(root);
    rackMaterial = RackLook::Green;
    for (Rack* r : racksInHold) r->PickRack();
    ApplyHeldLayer(racksInHold, StoreLayers::Held);
    SetFrameLayer(root, StoreLayers::RacksAndBoxes, StoreLayers::Held);
}

void PlayerInteractionController::HoldRack(Rack& rack) {
    isRackInHold = true;
    if (BoxHolder) BoxHolder->SetLayer(StoreLayers::Held);
    Engine::GameObject* root = rack.mainTransform ? rack.mainTransform : rack.gameObject();
    // The aim stops updating from here on, so the old highlight has to be cleared now.
    ClearView();
    // This has to run before the root is attached and moved, because it records the place the rack
    // is lifted from.
    TakeRack(root);
    if (RackHolder) root->transform.SetParent(&RackHolder->transform, true);
    Engine::Tweens::Kill(root);
    // Only the position is tweened. CarryRack sets the rotation each frame and would overwrite a
    // turning tween.
    Engine::Tweens::LocalMove(root->transform, Vector3(0), PickupSpeedTime);
    _is->OnRackBuildStatusChange.Raise(true, dynamic_cast<RackProduction*>(&rack) != nullptr);
}

// ---- carrying a rack ----

void PlayerInteractionController::CarryRack() {
    if (!rackTrans) return;
    if (CamRoot && RackHolder) {
        float p = CamRoot->localEulerAngles().x;
        // Euler angles run from 0 to 360, so a pitch of 350 means -10. Left as it is, 350 would be
        // clamped to the nearest distance, 1.5, instead of giving 5.
        if (p > 180) p -= 360;
        Vector3 local = RackHolder->transform.localPosition();
        local.z = RackDepthForPitch(p);
        RackHolder->transform.SetLocalPosition(local);
    }
    // Each frame applies a tenth of the turn still owed. A request for 90 degrees turns 9, then
    // 8.1, then 7.29. The sum of RackYRot and rotChangeVal stays equal to the requested angle, so
    // new requests can be added at any moment.
    const float step = rotChangeVal * 0.1f;
    RackYRot += step;
    rotChangeVal -= step;
    const Vector3 e = rackTrans->transform.eulerAngles();
    // The yaw is set in world space, so the rack keeps its heading while the holder turns with the
    // player.
    rackTrans->transform.SetRotation(Engine::EulerDegrees(Vector3(e.x, RackYRot, e.z)));
}

void PlayerInteractionController::OnRackRotated(float angleChange) { rotChangeVal += angleChange; }

void PlayerInteractionController::OnRackCollision(bool collided) {
    if (isRackInHold) rackMaterial = collided ? RackLook::Red : RackLook::Green;
}

// ---- letting go ----

void PlayerInteractionController::ForgetHeld() {
    // The highlight is removed before the reference is dropped, since nothing could reach the
    // object afterwards.
    BaseInteract(InteractionInView.Get(), false);
    InteractionPicked = nullptr;
    InteractionInView = nullptr;
    hitCollider = nullptr;
}

void PlayerInteractionController::OnInteractionDroped() {
    // The controller's own copy is read because DropClicked has already emptied the one in the
    // interaction system. A null copy means that the hands have let go already.
    Interactable* held = InteractionPicked.Get();
    if (!held) return;
    if (auto* rack = dynamic_cast<Rack*>(held); rack && isRackInHold) {
        isRackInHold = false;
        if (BoxHolder) BoxHolder->SetLayer(kRestingHolderLayer);
        Engine::GameObject* root = rackTrans ? rackTrans : rack->mainTransform;
        Engine::Tweens::Kill(root);
        root->transform.SetParent(nullptr, true);
        // The turn still easing in lands whole, so the rack stands where it was shown.
        RackYRot += rotChangeVal;
        rotChangeVal = 0;
        Vector3 at = root->transform.position();
        // The holder may hang at any height, so the rack is put on the floor plane, and the
        // rotation below keeps nothing but the yaw.
        at.y = 0;
        root->transform.SetPositionAndRotation(at, Engine::EulerDegrees(Vector3(0, RackYRot, 0)));
        rackMaterial = RackLook::Rest;
        for (Rack* r : racksInHold) r->PlaceRack();
        ApplyHeldLayer(racksInHold, StoreLayers::Default);
        SetFrameLayer(root, StoreLayers::Held, StoreLayers::RacksAndBoxes);
        // A rack from a crate is registered only now that it has a final place. One that was
        // merely moved skips this step.
        if (isNewRack)
            if (RackManager* racks = RackManager::Instance()) racks->AddRackData(root);
        isNewRack = false;
        rackTrans = nullptr;
        racksInHold.clear();
        _is->OnRackBuildStatusChange.Raise(false, true);
    } else {
        isBoxInHold = false;
        held->transform().SetParent(nullptr, true);
        Engine::Tweens::Kill(held->gameObject());
        if (BoxHolder) BoxHolder->SetActive(false);
        auto* box = dynamic_cast<Box*>(held);
        // A box being dumped gets no layer change and no push, so its body stays kinematic as it
        // was in the hands.
        if (box && !box->isDumping) {
            // Back on its resting layer first: the body re-enters the world with it.
            box->ApplyHoldingLayer(StoreLayers::Default);
            if (box->rb) {
                box->rb->SetConstraints(Engine::RigidbodyConstraints::None);
                box->rb->SetKinematic(false);
                box->rb->WakeUp();
                // The body follows its new place in the world before it is pushed, or the
                // push is lost with the old one.
                if (Engine::PhysicsWorld* physics = Engine::PhysicsWorld::Of(runtime())) physics->SyncTransforms();
                if (cam) box->rb->AddForce(ThrowDirection(*cam) * ThrowForce, Engine::ForceMode::Impulse);
            }
        }
    }
    ForgetHeld();
}

// No unparenting, layer change or throw happens here, unlike a drop: StandBox and PlaceClicked
// have already dealt with the box. Clearing hitCollider lets the object under the crosshair be
// offered again with empty hands.
void PlayerInteractionController::OnInteractionPlaced() {
    isBoxInHold = false;
    if (BoxHolder) BoxHolder->SetActive(false);
    InteractionPicked = nullptr;
    InteractionInView = nullptr;
    hitCollider = nullptr;
}

// Opening a crate replaces it in the hands with a new rack. Opening or closing a product box
// refreshes the target in view instead, because Aim skips a collider it already knows and would
// not notice that the box has changed.
void PlayerInteractionController::OnBoxOpenClose(bool isOpen) {
    Interactable* held = _is->Picked();
    if (auto* crate = dynamic_cast<FurnitureBox*>(held); crate && isOpen) {
        RackManager* racks = RackManager::Instance();
        Rack* rack = racks ? racks->CreateRack(*crate) : nullptr;
        if (!rack) return;
        isBoxInHold = false;
        isRackInHold = true;
        isNewRack = true;
        if (BoxHolder) BoxHolder->SetLayer(StoreLayers::Held);
        // Both references move to the rack before OnFurnitureBoxOpen, which reports the type of
        // whatever is held, and before the crate is destroyed.
        _is->InteractionPicked = rack;
        InteractionPicked = rack;
        _is->OnFurnitureBoxOpen();
        if (BoxManager* boxes = BoxManager::Instance()) boxes->RemoveBox(crate);
        runtime().Destroy(crate->gameObject());
        Engine::GameObject* root = rack->mainTransform;
        if (RackHolder) root->transform.SetParent(&RackHolder->transform, false);
        root->transform.SetLocalPosition(Vector3(0));
        root->transform.SetLocalScale(Vector3(0));
        InteractionInView = nullptr;
        hitCollider = nullptr;
        // The root already hangs at the holder here, so that spot becomes the start position, and
        // cancelling puts the new crate there.
        TakeRack(root);
        Engine::Tweens::Scale(root->transform, 1.0f, PickupSpeedTime);
        _is->OnRackBuildStatusChange.Raise(true, true);
        return;
    }
    auto* box = dynamic_cast<ProductBox*>(held);
    Interactable* view = _is->InView();
    if (!box || !view) return;
    auto* shelf = dynamic_cast<ShelfProduct*>(view);
    if (!shelf) {
        view->BaseInteract(true, true);
        _is->TriggerInteractionInView(view);
    } else if (isOpen) {
        view->canHighlight = true;
        _is->TriggerInteractionInView(view);
        const ItemManager* items = ItemManager::Instance();
        view->BaseInteract(true, items && items->FindMeItem(box->type).rackType == shelf->GetRackType());
    } else {
        // The highlight goes out before the closed state is announced, since a closed box cannot
        // stock this shelf.
        view->BaseInteract(false, true);
        view->canHighlight = false;
        _is->TriggerInteractionInView(view);
    }
}

// Ends the carrying without accepting the new place. A moved rack returns to its recorded position
// and rotation, while a new one is turned into a crate again. Clearing the caller's held
// references is left to the callers.
void PlayerInteractionController::PutRackBack(bool animate) {
    isRackInHold = false;
    if (BoxHolder) BoxHolder->SetLayer(kRestingHolderLayer);
    Engine::GameObject* root = rackTrans;
    if (root && isNewRack) {
        // A rack that came out of a crate goes back into one.
        if (BoxManager* boxes = BoxManager::Instance()) {
            const Rack* first = racksInHold.empty() ? nullptr : racksInHold.front();
            // The variation is known only for a RackProduction, so other racks are packed as
            // Single.
            const auto* sales = dynamic_cast<const RackProduction*>(first);
            if (first) boxes->CreateImmediateBox(first->rackType, sales ? sales->variationType : VariationType::Single, startRackPos, startRackRot);
        }
        runtime().Destroy(root);
    } else if (root) {
        Engine::Tweens::Kill(root);
        root->transform.SetParent(nullptr, true);
        const Engine::Quaternion rotation = Engine::EulerDegrees(startRackRot);
        // The cancel button lets the rack glide back, while a pause puts it there at once, so that
        // it stands in its old place when SaveRack runs.
        if (animate) {
            Engine::Tweens::Move(root->transform, startRackPos, PickupSpeedTime);
            Engine::Tweens::Rotate(root->transform, rotation, PickupSpeedTime);
        } else {
            root->transform.SetPositionAndRotation(startRackPos, rotation);
        }
        // The parts and the frame are restored in both cases, undoing what TakeRack did. With a
        // glide this happens while the rack is still moving.
        for (Rack* r : racksInHold) r->PlaceRack();
        ApplyHeldLayer(racksInHold, StoreLayers::Default);
        SetFrameLayer(root, StoreLayers::Held, StoreLayers::RacksAndBoxes);
    }
    isNewRack = false;
    rackMaterial = RackLook::Rest;
    rackTrans = nullptr;
    racksInHold.clear();
    _is->OnRackBuildStatusChange.Raise(false, true);
}

void PlayerInteractionController::OnCancelRackBuild() {
    if (isRackInHold) PutRackBack(true);
    ForgetHeld();
}

void PlayerInteractionController::OnRackInteractionDelete() {
    // Without a carried rack there is nothing to sell, and the handler leaves the state alone.
    if (!isRackInHold || !rackTrans) return;
    isRackInHold = false;
    if (BoxHolder) BoxHolder->SetLayer(kRestingHolderLayer);
    Engine::GameObject* root = rackTrans;
    if (RackManager* racks = RackManager::Instance()) racks->DeleteRackData(root);
    isNewRack = false;
    // The carrying state is emptied before the shrinking starts, so CarryRack no longer touches a
    // rack that is about to disappear.
    rackTrans = nullptr;
    racksInHold.clear();
    // The callback runs half a second later and holds only this reference, not the controller or a
    // raw pointer. If the rack has been destroyed by then, Get returns null and nothing happens.
    Engine::Ref<Engine::GameObject> ref(root);
    Engine::Tweens::Kill(root);
    Engine::Tweens::Scale(root->transform, 0.0f, 0.5f).OnComplete([ref] {
        if (Engine::GameObject* o = ref.Get()) Engine::Runtime::Current().Destroy(o);
    });
    _is->OnRackBuildStatusChange.Raise(false, true);
    ForgetHeld();
}

void PlayerInteractionController::OnApplicationPause(bool paused) {
    if (!paused || !_is) return;
    if (isRackInHold) {
        PutRackBack(false);
        if (_is->storeBuildPanel) _is->storeBuildPanel->SetActive(false);
        // A cancel from the HUD goes through the interaction system, but this one starts here, so
        // the system's references are cleared by hand. Otherwise it would still report the rack as
        // held after the pause.
        _is->InteractionPicked = nullptr;
        _is->InteractionInView = nullptr;
        ForgetHeld();
    }
    // Racks are saved on each pause, whether or not one was being carried.
    if (RackManager* racks = RackManager::Instance()) racks->SaveRack();
}

// ---- companions ----

void BoxInteract::OnCollisionStay(const Engine::Collision& collision) {
    if (!collision.gameObject || collision.gameObject->layer() != StoreLayers::Walls) return;
    if (redOutLineObj) redOutLineObj->SetActive(true);
    if (InteractionSystem* is = InteractionSystem::Instance()) is->isBoxCollidingWall = true;
}

void BoxInteract::OnCollisionExit(const Engine::Collision& collision) {
    if (!collision.gameObject || collision.gameObject->layer() != StoreLayers::Walls) return;
    // Leaving one wall clears the flag even if another is still touched, and the next
    // OnCollisionStay for that wall sets it again.
    OnDisable();
}

// Also covers a box that is disabled while touching a wall: a flag left set would make DropClicked
// refuse from then on.
void BoxInteract::OnDisable() {
    if (redOutLineObj) redOutLineObj->SetActive(false);
    if (InteractionSystem* is = InteractionSystem::Instance()) is->isBoxCollidingWall = false;
}

void CharacterPush::Push(Engine::Rigidbody& body, const Vector3& moveDirection, float strength) {
    if (body.isKinematic()) return;
    // The vertical part is dropped so that the push stays level. Moving by (3, 5, 4) with strength
    // 2 gives a flat length of 5 and an impulse of (1.2, 0, 1.6).
    Vector3 flat(moveDirection.x, 0, moveDirection.z);
    // Earlier motion is wiped first, so repeated pushes do not add up and the strength alone sets
    // the speed.
    body.SetVelocity(Vector3(0));
    body.SetAngularVelocity(Vector3(0));
    const float length = glm::length(flat);
    // Movement that is purely vertical has no flat direction, and dividing by its length would
    // fail. The body has still been stopped by then.
    if (length <= 0.00001f) return;
    body.AddForce(flat / length * strength, Engine::ForceMode::Impulse);
}

void FixedWorldRotation::Start() { _rotation = transform().rotation(); }

// The rotation from Start is written back after the frame's updates, so a turning parent does not
// turn this object.
void FixedWorldRotation::LateUpdate() { transform().SetRotation(_rotation); }

}  // namespace Tillwick::Quillfen
