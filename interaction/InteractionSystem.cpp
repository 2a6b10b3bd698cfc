// The interaction system: aim notifications, the action dispatch and the box actions.
#include "interaction/InteractionSystem.h"

#include "ai/Cashier.h"

#include "catalogue/ItemManager.h"
#include "checkout/CashCounter.h"
#include "core/SoundManager.h"
#include "logistics/FurnitureBox.h"
#include "shelving/Rack.h"
#include "shelving/RackManager.h"
#include "shelving/Shelf.h"
#include "shelving/Stocking.h"
#include "core/Tutorial.h"
#include "interaction/Gate.h"
#include "interaction/TouchControls.h"
#include "logistics/TrashBin.h"
#include "logistics/BoxManager.h"
#include "logistics/ProductBox.h"
#include "platform/runtime/GameObject.h"
#include "platform/runtime/Runtime.h"
#include "ui/UIManager.h"

namespace Tillwick::Quillfen {

namespace {

// The manager may be absent, so these helpers drop the sound or vibration quietly and callers can
// use them without a check of their own.
void Play(SoundType sound) {
    if (::SoundManager::Instance()) ::SoundManager::Instance()->PlaySound(sound);
}

void Play(SoundType sound, hapticForce force) {
    if (::SoundManager::Instance()) ::SoundManager::Instance()->PlaySound(sound, force);
}

void Haptic(hapticForce force) {
    if (::HapticsManager::Instance()) ::HapticsManager::Instance()->PlayHaptics(force);
}

// Customers are counted per rack part, but the fixture is lifted whole, so one busy part blocks
// all of it. With parts holding 0, 0 and 2 customers the loop returns true at the third.
bool CustomersAt(const Rack& rack) {
    const RackManager* racks = RackManager::Instance();
    // Without the manager the sibling parts cannot be listed, so the given rack's own count
    // decides.
    if (!racks) return rack.customersOnRack > 0;
    for (const Rack* part : racks->RacksOf(rack.mainTransform))
        if (part->customersOnRack > 0) return true;
    return false;
}

}  // namespace

// Null covers both empty hands and a held object of another kind, because dynamic_cast passes a
// null pointer through. Callers need a single test.
ProductBox* InteractionSystem::PickedProductBox() const { return dynamic_cast<ProductBox*>(Picked()); }

bool InteractionSystem::IsAnyExtraGUIPanelOn() const {
    for (const Engine::GameObject* p : ExtraPanels)
        if (p && p->activeInHierarchy()) return true;
    return false;
}

// ---- notifications ----

InteractionProperties InteractionSystem::HeldProperties() const {
    // The snapshot comes from the hands alone. Callers fill in canHighlight and hasInteraction
    // themselves, since those depend on the view. A crate is reported closeable while isOpen keeps
    // its default.
    InteractionProperties p;
    p.isHolding = Picked() != nullptr;
    if (const ProductBox* box = PickedProductBox()) {
        p.isOpen = box->isOpen;
        p.isCloseable = box->isClosable;
    } else if (dynamic_cast<const FurnitureBox*>(Picked())) {
        p.isCloseable = true;
    }
    p.interactionType = Picked() ? Picked()->interactionType : InteractionType::Empty;
    return p;
}

// Records the target and announces it. The interaction type describes the target, while the open
// and closeable flags describe the held product box, or the aimed-at one when the hands are empty.
void InteractionSystem::TriggerInteractionInView(Interactable* interaction) {
    InteractionInView = interaction;
    InteractionProperties p;
    p.canHighlight = interaction && interaction->canHighlight;
    p.hasInteraction = interaction != nullptr;
    p.isHolding = Picked() != nullptr;
    // What is held wins over what is seen: an open box carried up to a shelf reports open, while a
    // held object that is no product box leaves both flags at their defaults even if a box is in
    // view.
    const ProductBox* box = p.isHolding ? PickedProductBox() : dynamic_cast<const ProductBox*>(interaction);
    if (box) {
        p.isOpen = box->isOpen;
        p.isCloseable = box->isClosable;
    }
    p.interactionType = interaction ? interaction->interactionType : InteractionType::Empty;
    OnInteractionChange.Raise(p);
}

// Losing the target also counts as letting go of a rack press, hence RackMouseUp. Picking,
// dropping and storing pass through here as well, so InteractionPicked must already hold its new
// value when this is called, or listeners would be told about the old hands.
void InteractionSystem::TriggerInteractionOutView() {
    InteractionInView = nullptr;
    RackMouseUp();
    InteractionProperties p = HeldProperties();
    p.canHighlight = false;
    p.hasInteraction = false;
    OnInteractionChange.Raise(p);
}

// The controller calls this after it has swapped the crate for its rack, so Picked() is already
// the rack and the notification carries the rack's type.
void InteractionSystem::OnFurnitureBoxOpen() {
    InteractionInView = nullptr;
    InteractionProperties p;
    p.isOpen = true;
    p.isHolding = Picked() != nullptr;
    p.interactionType = Picked() ? Picked()->interactionType : InteractionType::Empty;
    OnInteractionChange.Raise(p);
}

void InteractionSystem::ShowAimPrompt(const Interactable& target) {
    UIManager* hud = UIManager::Instance();
    if (!hud) return;
    LocalizationType term = LocalizationType::None;
    switch (target.interactionType) {
        case InteractionType::Box: term = LocalizationType::InteractPickStock; break;
        case InteractionType::Rack:
            // A box with items left names the rack its product belongs on, and an empty one gets
            // the trash hint. The first case returns early because its text needs the RACK
            // parameter filled in between setting the text and popping it in.
            if (const ProductBox* box = PickedProductBox()) {
                if (box->ItemsAvailable()) {
                    term = LocalizationType::PlaceProductRack;
                    const ItemManager* items = ItemManager::Instance();
                    const RackType rack = items ? items->FindMeItem(box->type).rackType : RackType::VegetableRack;
                    hud->SetToastText(term);
                    if (hud->toastTextLocal) hud->toastTextLocal->SetParameterValue("RACK", std::string(ToString(rack)));
                    hud->PopInToastMsg(true);
                    return;
                }
                term = LocalizationType::ThrowBoxTrash;
            }
            break;
        case InteractionType::PriceTag: term = LocalizationType::AdjustPrice; break;
        case InteractionType::CashCounter: term = LocalizationType::Checkout; break;
        case InteractionType::ShopGate: {
            const auto* gate = dynamic_cast<const Gate*>(&target);
            // The prompt names what a press would do, so an open gate offers to close the store. A
            // target that is not a Gate falls to the opening text.
            term = gate && gate->isOpen ? LocalizationType::CloseStore : LocalizationType::OpenStore;
            break;
        }
        case InteractionType::TrashBin: term = LocalizationType::DiscardBoxes; break;
        case InteractionType::Store: term = LocalizationType::UseLaptop; break;
        case InteractionType::Cashier: term = LocalizationType::HireACashier; break;
        case InteractionType::Empty:
        case InteractionType::Shelf: break;
    }
    if (term != LocalizationType::None) hud->SetToastText(term);
    hud->PopInToastMsg(true);
}

// Any result may be passed in: a success, or a refusal without a term, shows nothing. That lets
// callers forward results without sorting them first.
void InteractionSystem::ShowToast(const OperationResult& result, bool positive) const {
    UIManager* hud = UIManager::Instance();
    if (!hud || result.ok || result.toast == LocalizationType::None) return;
    hud->SetToastText(result.toast);
    hud->PopInToastMsg(positive);
}

void InteractionSystem::ShowStoreBuildPanel(bool shown) const {
    if (storeBuildPanel) storeBuildPanel->SetActive(shown);
}

// ---- the action button ----

OperationResult InteractionSystem::ActionClicked() {
    // The repeat is switched off at the start of each action and comes back on only after a
    // successful stocking press below, so the first refused press ends it.
    if (actionButton) actionButton->isContinualAction = false;
    Interactable* view = InView();
    Interactable* held = Picked();
    // With empty hands a pickable target is lifted whatever its type, and the type switch serves
    // the fixed objects. A rack goes through RackMouseDown with its root object because lifting it
    // takes a held press, while other pickables are taken at once.
    if (view && !held) {
        if (view->isPickable) {
            if (auto* rack = dynamic_cast<Rack*>(view)) return RackMouseDown(rack->mainTransform);
            return PickUpClicked();
        }
        switch (view->interactionType) {
            case InteractionType::PriceTag: return PriceTagClicked(view, false);
            case InteractionType::CashCounter: return CashCounterClicked(view, false);
            case InteractionType::ShopGate: return ShopOpenCloseClicked(view, false);
            case InteractionType::Store: return StoreLaptopClicked(view, false);
            case InteractionType::Cashier: return CashierClicked(view, false);
            default: return OperationResult::Silent("nothing to do with it");
        }
    }
    if (view && held) {
        if (held->interactionType != InteractionType::Box) return OperationResult::Silent("only a box acts on what it is aimed at");
        if (view->interactionType == InteractionType::TrashBin) return TrashClicked();
        if (view->interactionType == InteractionType::Shelf) {
            OperationResult r = PlaceClicked();
            // Holding the button keeps stocking while items land.
            if (actionButton && r.ok && dynamic_cast<ShelfProduct*>(InView())) actionButton->isContinualAction = true;
            return r;
        }
        return OperationResult::Silent("nothing to do with it");
    }
    // A carried rack is set down with nothing in view, since the controller stops aiming while it
    // holds one.
    if (held && held->interactionType == InteractionType::Rack) {
        if (isRackColliding) return OperationResult::Silent("the rack overlaps something");
        return PlaceRackClicked();
    }
    return OperationResult::Silent("nothing aimed at");
}

OperationResult InteractionSystem::BoxClicked(Interactable* interactable) {
    // ActionClicked works on the view and not on the touched object, so without this test a tap on
    // one box could act on another.
    if (!interactable || interactable != InView()) return OperationResult::Silent("the box is not aimed at");
    return ActionClicked();
}

OperationResult InteractionSystem::PickUpClicked() {
    Interactable* view = InView();
    if (!view) return OperationResult::Silent("nothing aimed at");
    if (Picked()) return OperationResult::Silent("the hands are full");
    if (auto* rack = dynamic_cast<Rack*>(view); rack && CustomersAt(*rack)) return OperationResult::Silent("customers are at the rack");
    Haptic(hapticForce::Light);
    // This must come before both notifications: TriggerInteractionOutView reports the hands, and
    // the controller's OnInteractionPicked handler reads Picked(). The local pointer is used from
    // here on because the view is cleared on the way.
    InteractionPicked = view;
    if (view->interactionType == InteractionType::Rack)
        ShowStoreBuildPanel(true);
    else
        Play(SoundType::BoxPick);
    TriggerInteractionOutView();
    OnInteractionPicked.Raise();
    if (view->interactionType == InteractionType::Box)
        if (TutorialSteps* tutorial = Tutorial::Running()) tutorial->BoxPicked();
    return OperationResult::Ok();
}

// ---- stocking ----

OperationResult InteractionSystem::PlaceClicked() {
    // One call stands the whole box on a storage shelf, or moves a single item onto a product
    // shelf. The first ends with empty hands, and the second keeps the box held for the next
    // press.
    auto* shelf = dynamic_cast<Shelf*>(InView());
    ProductBox* box = PickedProductBox();
    if (!shelf || !box) return OperationResult::Silent("needs a held product box and a shelf");
    if (auto* storage = dynamic_cast<ShelfStorage*>(shelf)) {
        StockingResult r = StandBox(*storage, *box);
        if (!r.placed()) return r.result;
        // The box leaves the held layer, then the hands are emptied, then listeners are told, so
        // the HUD update already reports nothing held.
        box->ApplyHoldingLayer(0);
        InteractionPicked = nullptr;
        TriggerInteractionOutView();
        OnInteractionPlaced.Raise();
        return OperationResult::Ok();
    }
    // The cast is unchecked. It relies on a Shelf that is not a ShelfStorage being a ShelfProduct,
    // so a third kind of shelf would need its own branch above.
    auto* sales = static_cast<ShelfProduct*>(shelf);
    // The count and the item are read before StockItem, because stocking changes the box. With one
    // item left this is true, although the box is empty by the time the flag is used.
    const bool wasLastItem = box->ItemsCount() == 1;
    // An index at or past the end of the list yields null, and the layer change further down is
    // then skipped.
    Engine::GameObject* item = box->ItemsAvailable() && box->index < static_cast<int>(box->items.size()) ? box->items[static_cast<std::size_t>(box->index)] : nullptr;
    StockingResult r = StockItem(*sales, *box);
    if (!r.placed()) {
        // Being told to open the box is a hint and pops in as positive, while other refusals pop
        // in as negative.
        const bool positive = r.result.toast == LocalizationType::OpenBoxFirst;
        ShowToast(r.result, positive);
        if (r.placement == PlacementResult::RackNotSupported)
            if (UIManager* hud = UIManager::Instance(); hud && hud->toastTextLocal) {
                const ItemManager* items = ItemManager::Instance();
                const RackType rack = items ? items->FindMeItem(box->type).rackType : RackType::VegetableRack;
                hud->toastTextLocal->SetParameterValue("RACK", std::string(ToString(rack)));
            }
        return r.result;
    }
    if (item) {
        // The item was on the held layer with its box and returns to layer 0 together with its
        // direct children. Deeper descendants are not visited.
        item->SetLayer(0);
        for (Engine::GameObject* c : item->children()) c->SetLayer(0);
    }
    if (TutorialSteps* tutorial = Tutorial::Running()) tutorial->ProductPlaced(wasLastItem);
    // A product never priced opens its price panel when its first box is emptied.
    const ItemManager* items = ItemManager::Instance();
    if (wasLastItem && sales->HaveItems() && items && items->FindMeItemActualSalePrice(sales->itemType) == 0 && sales->priceTag)
        (void)PriceTagClicked(sales->priceTag, true);
    return OperationResult::Ok();
}

// The reverse of stocking: one item goes from the aimed-at product shelf into the held box. The
// two casts of the view tell a storage shelf apart from something that is no shelf, so each gets
// its own reason.
OperationResult InteractionSystem::PickClicked() {
    auto* shelf = dynamic_cast<ShelfProduct*>(InView());
    ProductBox* box = PickedProductBox();
    if (!box || !dynamic_cast<Shelf*>(InView())) return OperationResult::Silent("needs a held product box and a shelf");
    if (!shelf) return OperationResult::Silent("a storage shelf gives back boxes, not items");
    StockingResult r = TakeBackItem(*shelf, *box);
    if (!r.placed()) {
        if (r.result.toast == LocalizationType::OpenBoxFirst) ShowToast(r.result, true);
        // Another product or a full box leaves the item on the shelf without a word.
        return r.result;
    }
    // The box's layer is applied again because it has just gained an item that came from the
    // shelf.
    box->ApplyHoldingLayer(box->mask);
    return OperationResult::Ok();
}

// ---- the held box ----

OperationResult InteractionSystem::DropClicked() {
    // BoxInteract sets this flag while a box touches a wall. The test comes first, so a refused
    // drop leaves the hands and the view as they were.
    if (isBoxCollidingWall) return OperationResult::Silent("the box touches a wall");
    Interactable* held = Picked();
    if (!held) return OperationResult::Silent("nothing held");
    if (held->interactionType == InteractionType::Box) {
        Play(SoundType::BoxThrow, hapticForce::Light);
        if (auto* box = dynamic_cast<Box*>(held)) box->hasThrown = true;
    }
    // The controller keeps its own reference to the held object, so clearing this one first does
    // not hide the object from its OnInteractionDroped handler, and the HUD update in between
    // reports empty hands.
    InteractionPicked = nullptr;
    TriggerInteractionOutView();
    OnInteractionDroped.Raise();
    return OperationResult::Ok();
}

OperationResult InteractionSystem::OpenClicked() {
    Interactable* held = Picked();
    if (!held) return OperationResult::Silent("nothing held");
    ProductBox* box = PickedProductBox();
    const bool crate = dynamic_cast<FurnitureBox*>(held) != nullptr;
    if (!box && !crate) return OperationResult::Silent("only a box opens");
    if (box) {
        OperationResult r = box->Open();
        if (!r) return r;
        if (UIManager* hud = UIManager::Instance(); hud && hud->BoxOpenTutorialHand) hud->BoxOpenTutorialHand->SetActive(false);
    } else {
        Play(SoundType::BoxOpening);
        ShowStoreBuildPanel(true);
    }
    // The properties are taken before OnBoxOpenClose is raised, because the controller answers
    // that event for a crate by destroying it and putting a rack in the hands.
    InteractionProperties p = HeldProperties();
    p.canHighlight = true;
    p.hasInteraction = InView() != nullptr;
    // HeldProperties reports a crate as closeable, which stops being true once it is opened, so
    // both flags are overridden here.
    if (crate) {
        p.isOpen = true;
        p.isCloseable = false;
    }
    OnInteractionChange.Raise(p);
    OnBoxOpenClose.Raise(true);
    return OperationResult::Ok();
}

OperationResult InteractionSystem::CloseClicked() {
    ProductBox* box = PickedProductBox();
    if (!box) return OperationResult::Silent("no product box held");
    OperationResult r = box->Close();
    // A refused close returns before any event, so the HUD and the controller go on treating the
    // box as open.
    if (!r) return r;
    InteractionProperties p = HeldProperties();
    p.canHighlight = false;
    p.hasInteraction = InView() != nullptr;
    OnInteractionChange.Raise(p);
    OnBoxOpenClose.Raise(false);
    return OperationResult::Ok();
}

OperationResult InteractionSystem::TrashClicked() {
    auto* bin = dynamic_cast<TrashBin*>(InView());
    auto* box = dynamic_cast<Box*>(Picked());
    if (!bin || !box) return OperationResult::Silent("needs a held box and the trash bin");
    // A box taken off the world list must end in the bin, or the save would lose it while
    // it still lies in the store: a busy bin refuses before anything changes.
    if (bin->isInTransition) return OperationResult::Silent("the bin is still swallowing the last box");
    if (!Tutorial::TrashAllowed()) return OperationResult::Silent("the apples are being stocked");
    const auto* productBox = dynamic_cast<const ProductBox*>(box);
    if (!productBox || productBox->ItemsAvailable()) ShowToast(OperationResult::Refused(LocalizationType::ItemsLeftInBox));
    if (BoxManager* boxes = BoxManager::Instance()) boxes->RemoveBox(box);
    bin->DumpItem(box->gameObject());
    OperationResult dropped = DropClicked();
    Tutorial::Complete(AlertName::DumpEmptyBox);
    return dropped;
}

// ---- fixtures ----

OperationResult InteractionSystem::Guarded(Interactable* interactable, bool checkUI) const {
    if (IsAnyExtraGUIPanelOn()) return OperationResult::Silent("a panel is open");
    // The action button passes checkUI as false, since the finger is on it by nature. Taps on
    // world objects pass true, so a touch that lands on the button does not also act on the object
    // behind it.
    if (checkUI && isMouseOverButton) return OperationResult::Silent("the finger is on the action button");
    // The view is tested for null separately, or a null interactable would match an empty view.
    if (!InView() || InView() != interactable) return OperationResult::Silent("not aimed at");
    return OperationResult::Ok();
}

// Forcing skips the panel check and makes the tag the view, so the aim test below passes.
// PlaceClicked needs this because the player is aiming at the shelf, not at its tag.
OperationResult InteractionSystem::PriceTagClicked(Interactable* interactable, bool forceOpen) {
    if (!forceOpen && IsAnyExtraGUIPanelOn()) return OperationResult::Silent("a panel is open");
    if (forceOpen) InteractionInView = interactable;
    auto* tag = dynamic_cast<PriceTag*>(interactable);
    if (!tag || InView() != interactable) return OperationResult::Silent("not aimed at a price tag");
    UIManager* hud = UIManager::Instance();
    if (!hud) return OperationResult::Silent("no HUD");
    OperationResult r = hud->ShowPriceChangePanel(tag->itemType);
    // The controls change only once the panel has been accepted, so a refusal leaves the player's
    // controls as they were.
    if (!r) return r;
    hud->ControlsStatusChange(false);
    hud->SetToastText(LocalizationType::SetPriceSlider);
    hud->PopInToastMsg(true);
    if (TutorialSteps* tutorial = Tutorial::Running()) tutorial->PriceTagClicked();
    return r;
}

OperationResult InteractionSystem::CashCounterClicked(Interactable* interactable, bool checkUI) {
    if (OperationResult g = Guarded(interactable, checkUI); !g) return g;
    CashCounter* counter = CashCounter::Instance();
    if (!counter) return OperationResult::Silent("the counter is not here yet");
    OperationResult r = counter->Activate();
    // The tutorial advances only when the counter accepted the player.
    if (r)
        if (TutorialSteps* tutorial = Tutorial::Running()) tutorial->CounterEntered();
    return r;
}

OperationResult InteractionSystem::ShopOpenCloseClicked(Interactable* interactable, bool checkUI) {
    if (OperationResult g = Guarded(interactable, checkUI); !g) return g;
    auto* gate = dynamic_cast<Gate*>(interactable);
    if (!gate) return OperationResult::Silent("not the gate");
    gate->Interact(true);
    gate->ShopOpenCloseClicked();
    Tutorial::Complete(AlertName::StoreOpen);
    return OperationResult::Ok();
}

OperationResult InteractionSystem::StoreLaptopClicked(Interactable* interactable, bool checkUI) {
    if (OperationResult g = Guarded(interactable, checkUI); !g) return g;
    UIManager* hud = UIManager::Instance();
    if (!hud) return OperationResult::Silent("no HUD");
    return hud->OpenShopPanelFromLaptop();
}

OperationResult InteractionSystem::CashierClicked(Interactable* interactable, bool checkUI) {
    if (OperationResult g = Guarded(interactable, checkUI); !g) return g;
    auto* applicant = dynamic_cast<AI::CashierOutline*>(interactable);
    if (!applicant) return OperationResult::Silent("not a cashier applicant");
    return applicant->CashierClicked();
}

void InteractionSystem::ObjectPointerDown(Interactable* interactable) {
    _touched = interactable;
    _touchedAt = runtime().time().time;
}

OperationResult InteractionSystem::ObjectPointerUp(Interactable* interactable) {
    // The press and the release must name the same object and lie less than half a second apart.
    // Pressed at 10.0 and released at 10.3 is a tap, while a release at 10.5 is not, because the
    // limit itself is excluded. A negative start time means that no press is pending.
    const bool tap = interactable && _touched == interactable && _touchedAt >= 0 && runtime().time().time - _touchedAt < kShortTouchSeconds;
    // The press is used up before the action runs, so a second release without a new press does
    // nothing.
    _touched = nullptr;
    _touchedAt = -1;
    if (!tap) return OperationResult::Silent("not a short touch");
    switch (interactable->interactionType) {
        case InteractionType::Box: return BoxClicked(interactable);
        case InteractionType::PriceTag:
            // A tag without a product has no price to set, so it is turned away before the panel
            // is asked for.
            if (auto* tag = dynamic_cast<PriceTag*>(interactable); tag && tag->itemType != ItemType::None) return PriceTagClicked(interactable, false);
            return OperationResult::Silent("the tag has no product");
        case InteractionType::CashCounter: return CashCounterClicked(interactable, true);
        case InteractionType::ShopGate: return ShopOpenCloseClicked(interactable, true);
        case InteractionType::Store: return StoreLaptopClicked(interactable, true);
        // Only the applicant aimed at, its outline showing, takes a tap.
        case InteractionType::Cashier: return CashierClicked(interactable, true);
        default: return OperationResult::Silent("a touch does nothing there");
    }
}

}  // namespace Tillwick::Quillfen
