// The interaction system's rack actions: the hold that lifts a rack, turning, placing,
// cancelling and selling the carried rack.
#include "catalogue/ItemManager.h"
#include "core/Money.h"
#include "core/SoundManager.h"
#include "shelving/Rack.h"
#include "shelving/RackManager.h"
#include "interaction/InteractionSystem.h"
#include "platform/runtime/GameObject.h"
#include "platform/widgets/Widgets.h"
#include "platform/runtime/Runtime.h"
#include "store/Wallet.h"
#include "ui/UIManager.h"

namespace Tillwick::Quillfen {

namespace {

// Takes a rack from the first press to its new place or its sale. A press starts a routine that
// fills a ring while the aim holds, and a full ring picks the rack up; from then on it can be
// turned, set down, cancelled or sold. The handlers for a carried rack return a silent result when
// none is held. InteractionPicked is the shared record of what is carried, and the events raised
// here pass each outcome to their listeners, so the order of clearing the one and raising the
// other matters.
bool CustomersAtFixture(const Engine::GameObject* root) {
    const RackManager* racks = RackManager::Instance();
    if (!racks) return false;
    // A fixture can have several Rack parts under one root, so a customer at one part blocks the
    // whole fixture.
    for (const Rack* part : racks->RacksOf(root))
        if (part->customersOnRack > 0) return true;
    return false;
}

// Null both when nothing is in view and when the thing in view is not a rack.
Rack* AimedRack(const InteractionSystem& is) { return dynamic_cast<Rack*>(is.InView()); }

void HideSalePanel() {
    if (UIManager* hud = UIManager::Instance()) hud->HideSellPanel();
}

}  // namespace

OperationResult InteractionSystem::RackMouseDown(Engine::GameObject* rackRoot) {
    Rack* rack = AimedRack(*this);
    if (!rack || !rackRoot || rack->mainTransform != rackRoot) return OperationResult::Silent("not aimed at that rack");
    if (CustomersAtFixture(rackRoot)) return OperationResult::Silent("customers are at the rack");
    // Ends a hold still under way before _rackHold is overwritten; otherwise the old routine would
    // run on with its handle lost.
    RackMouseUp();
    _rackHoldActive = true;
    _rackHold = StartRoutine(RackHoldRoutine(rackRoot));
    return OperationResult::Ok();
}

Engine::Routine InteractionSystem::RackHoldRoutine(Engine::GameObject* rackRoot) {
    // Kept as a Ref because the object may be destroyed while the routine waits between frames;
    // the loop tests it before each use.
    Engine::Ref<Engine::GameObject> root(rackRoot);
    rackHoldFill = 0;
    co_await Engine::NextFrame{};
    ShowHoldRing(0);
    float timer = 0;
    if (!isMouseOverLookArea) {
        HideHoldRing();
        _rackHoldActive = false;
        co_return;
    }
    for (;;) {
        co_await Engine::NextFrame{};
        // Worked out before this frame's time is added, so the first pass draws 0 and the ring
        // trails the timer by one frame.
        rackHoldFill = timer / kRackHoldSeconds;
        ShowHoldRing(rackHoldFill);
        timer += runtime().time().deltaTime;
        Rack* rack = AimedRack(*this);
        // Aim, customers and the object itself can change during the hold, so they are tested anew
        // each frame. The test comes before the time check, so a hold broken on its last frame
        // does not lift the rack.
        if (!isMouseOverLookArea || !root || CustomersAtFixture(root.Get()) || !rack || rack->mainTransform != root.Get()) {
            rackHoldFill = 0;
            HideHoldRing();
            _rackHoldActive = false;
            co_return;
        }
        if (timer > kRackHoldSeconds) break;
    }
    rackHoldFill = 0;
    HideHoldRing();
    // Cleared before the pick-up, as on the other ways out, so a later RackMouseUp does not try to
    // stop a finished routine.
    _rackHoldActive = false;
    ShowStoreBuildPanel(true);
    (void)PickUpClicked();
}

void InteractionSystem::ShowHoldRing(float fill) {
    if (!holdFillRing) return;
    holdFillRing->fillAmount = fill;
    holdFillRing->gameObject()->SetActive(true);
}

void InteractionSystem::HideHoldRing() {
    if (!holdFillRing) return;
    holdFillRing->fillAmount = 0;
    holdFillRing->gameObject()->SetActive(false);
}

void InteractionSystem::RackMouseUp() {
    rackHoldFill = 0;
    HideHoldRing();
    if (_rackHoldActive) StopRoutine(_rackHold);
    _rackHoldActive = false;
}

// Left raises +90 and right -90, so one of each cancels out for a listener that adds them up.
OperationResult InteractionSystem::RotateLeftClicked() {
    if (!IsHolding(InteractionType::Rack)) return OperationResult::Silent("no rack held");
    OnRackRotated.Raise(90.0f);
    return OperationResult::Ok();
}

OperationResult InteractionSystem::RotateRightClicked() {
    if (!IsHolding(InteractionType::Rack)) return OperationResult::Silent("no rack held");
    OnRackRotated.Raise(-90.0f);
    return OperationResult::Ok();
}

OperationResult InteractionSystem::RackPlaceClicked() {
    // PlaceRackClicked does not repeat this test; a direct call to it places the rack whatever
    // isRackColliding says.
    if (isRackColliding) return OperationResult::Silent("the rack overlaps something");
    return PlaceRackClicked();
}

OperationResult InteractionSystem::PlaceRackClicked() {
    if (!IsHolding(InteractionType::Rack)) return OperationResult::Silent("no rack held");
    ShowStoreBuildPanel(false);
    HideSalePanel();
    // Cleared before OnInteractionDroped is raised, so listeners already find nothing picked.
    InteractionPicked = nullptr;
    TriggerInteractionOutView();
    // The hands set the rack down (a new one joins the store there); then the walkable
    // mesh follows and the store is saved with the rack where it stands.
    OnInteractionDroped.Raise();
    if (UIManager* hud = UIManager::Instance()) hud->RescanPath();
    if (RackManager* racks = RackManager::Instance()) racks->SaveRack();
    return OperationResult::Ok();
}

OperationResult InteractionSystem::RackCancelPlaceClicked() {
    if (!IsHolding(InteractionType::Rack)) return OperationResult::Silent("no rack held");
    ShowStoreBuildPanel(false);
    HideSalePanel();
    // Raised while InteractionPicked still names the rack, the reverse of placing, so listeners
    // can still look up what is being cancelled.
    OnCancelRackBuild.Raise();
    InteractionPicked = nullptr;
    return OperationResult::Ok();
}

OperationResult InteractionSystem::DeleteRackShowPanelClicked() {
    auto* rack = dynamic_cast<RackProduction*>(Picked());
    if (!rack) return OperationResult::Silent("no sales rack held");
    const ItemManager* items = ItemManager::Instance();
    UIManager* hud = UIManager::Instance();
    if (!items || !hud) return OperationResult::Silent("no catalogue");
    hud->ShowSellRackPanel(items->FindMeFurniture(rack->rackType, rack->variationType).unitPrice);
    return OperationResult::Ok();
}

OperationResult InteractionSystem::OnRackInteractionDeleteClicked() {
    auto* rack = dynamic_cast<Rack*>(Picked());
    if (!rack) return OperationResult::Silent("no rack held");
    RackManager* racks = RackManager::Instance();
    if (!racks) return OperationResult::Silent("no rack manager");
    // The rack manager pays and removes it; it refuses a rack that still holds stock.
    OperationResult r = racks->CanSellRack(*rack);
    // Unlike the silent refusals above, this one is shown to the player, and the rack stays in
    // hand.
    if (!r) {
        ShowToast(r);
        return r;
    }
    const auto* sales = dynamic_cast<const RackProduction*>(rack);
    const ItemManager* items = ItemManager::Instance();
    // Only a RackProduction has a variation; another kind of rack is looked up as Single.
    const Furniture furniture = items ? items->FindMeFurniture(rack->rackType, sales ? sales->variationType : VariationType::Single) : Furniture{};
    // The sale pays 40% of the unit price: a rack priced 250 brings 100. A price of zero or less
    // pays nothing, but the sale still goes through.
    if (Wallet* wallet = Wallet::Instance(); wallet && furniture.unitPrice > 0)
        (void)wallet->AddCash(Money::Round(furniture.unitPrice * 0.4f), QuillfenMonetization::EventsTracking::CashSourceType::FurnitureSold);
    if (::SoundManager::Instance()) ::SoundManager::Instance()->PlaySound(SoundType::StructureSellSound, hapticForce::Medium);
    InteractionPicked = nullptr;
    TriggerInteractionOutView();
    ShowStoreBuildPanel(false);
    if (UIManager* hud = UIManager::Instance()) hud->HideSellPanel();
    OnRackInteractionDelete.Raise();
    // Comes after the event, so a rack that its listeners take away no longer counts in the new
    // path.
    if (UIManager* hud = UIManager::Instance()) hud->RescanPath();
    return OperationResult::Ok();
}

OperationResult InteractionSystem::SellRackPressed() {
    const UIManager* hud = UIManager::Instance();
    // The open panel serves as the confirmation: the first press shows the price, and a second
    // press while the panel is up sells the rack.
    const bool offered = hud && hud->SellRackPanel && hud->SellRackPanel->activeSelf();
    return offered ? OnRackInteractionDeleteClicked() : DeleteRackShowPanelClicked();
}

}  // namespace Tillwick::Quillfen
