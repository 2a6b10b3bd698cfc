// Product boxes.
#include "logistics/ProductBox.h"

#include "catalogue/ItemManager.h"
#include "core/SoundManager.h"
#include "core/StoreLayers.h"
#include "logistics/BoxManager.h"
#include "logistics/PlacementFlight.h"
#include "models/ModelObject.h"
#include "monetization/AdsManagement/AdsCaller.h"
#include "platform/animation/Animator.h"
#include "platform/runtime/GameObject.h"
#include "platform/runtime/Runtime.h"
#include "ui/UIManager.h"

namespace Tillwick::Quillfen {

using Engine::GameObject;

namespace {

// Keeps a product box's contents as a row of slots and one counter: slots below index have been
// emptied, those from index up are filled. Taking an item raises index, returning or placing one
// lowers it, so the box works like a stack whose top is the lowest filled slot. Item models are
// built when the box is set up open or on its first opening. Taking, returning and placing each
// tell the box manager that the boxes changed.
bool IsVegetable(ItemType type) {
    const ItemManager* items = ItemManager::Instance();
    return items && type != ItemType::None && items->FindMeItem(type).rackType == RackType::VegetableRack;
}

}  // namespace

void ProductBox::Start() {
    if (isClosable && anim)
        if (const BoxManager* boxes = BoxManager::Instance()) anim->SetFloat("SpeedMul", boxes->animMultiplier);
}

// isOpen is read here, not set, so the model must already carry it. A closed box builds nothing
// until OpenBox runs.
void ProductBox::SetBox(ItemType itemType) {
    type = itemType;
    index = 0;
    if (isOpen) {
        doWeHaveItems = true;
        CreateItems(0);
    }
}

void ProductBox::SetBox(ItemType itemType, int quantity, bool open) {
    type = itemType;
    // Vegetables override the open argument, so their box is restored open even when false is
    // passed.
    isOpen = open || IsVegetable(itemType);
    // A quantity of 5 in a box of 12 gives index 7, so slots 7 to 11 hold items. The clamp keeps
    // index between 0 and the capacity for a negative or oversized quantity.
    index = Capacity() - std::clamp(quantity, 0, Capacity());
    if (!isOpen) return;
    if (isClosable && anim) anim->SetBool("Open", true);
    doWeHaveItems = true;
    CreateItems(index);
}

// Slots before fromSlot stay null, which keeps positions in items matched to the anchors in
// itemPosition.
void ProductBox::CreateItems(int fromSlot) {
    items.assign(itemPosition.size(), nullptr);
    const ItemManager* catalogue = ItemManager::Instance();
    const BoxManager* boxes = BoxManager::Instance();
    if (!catalogue || type == ItemType::None) return;
    const Item item = catalogue->FindMeItem(type);
    const bool vegetable = item.rackType == RackType::VegetableRack;
    for (int slot = std::max(fromSlot, 0); slot < Capacity(); ++slot) {
        GameObject* anchor = itemPosition[static_cast<std::size_t>(slot)];
        GameObject* o = BuildNamedModel(runtime(), boxes ? boxes->models.get() : nullptr, item.model, anchor);
        o->transform.SetLocalPosition(Engine::Vector3(0));
        // Vegetables get a random turn about the vertical axis so a crate does not look uniform;
        // other products all face the same way.
        const float turn = vegetable ? static_cast<float>(runtime().random().Range(0, 360)) : 0.0f;
        o->transform.SetLocalRotation(Engine::EulerDegrees(Engine::Vector3(0, turn, 0)));
        SetLayerOn(o, mask);
        items[static_cast<std::size_t>(slot)] = o;
    }
}

// Reaches the object and its direct children only, not deeper levels of the model.
void ProductBox::SetLayerOn(GameObject* object, int layer) const {
    object->SetLayer(layer);
    for (GameObject* c : object->children()) c->SetLayer(layer);
}

void ProductBox::OpenBox() {
    if (!isClosable) return;
    // Models are built once. CloseBox leaves doWeHaveItems set, so opening again shows the same
    // objects.
    if (!doWeHaveItems) {
        doWeHaveItems = true;
        CreateItems(index);
    }
    if (::SoundManager::Instance()) ::SoundManager::Instance()->PlaySound(SoundType::BoxOpening);
    isOpen = true;
    if (anim) anim->SetBool("Open", true);
}

void ProductBox::CloseBox() {
    if (!isClosable) return;
    isOpen = false;
    if (anim) anim->SetBool("Open", false);
}

// The state is tested here because OpenBox itself would replay the sound on a box already open.
OperationResult ProductBox::Open() {
    return Perform(
        [&] {
            if (!isClosable) return OperationResult::Silent("a crate without a lid is always open");
            if (isOpen) return OperationResult::Silent("the box is open already");
            return OperationResult::Ok();
        },
        [&] { OpenBox(); });
}

OperationResult ProductBox::Close() {
    return Perform(
        [&] {
            if (!isClosable) return OperationResult::Silent("a crate without a lid cannot close");
            if (!isOpen) return OperationResult::Silent("the box is closed already");
            return OperationResult::Ok();
        },
        [&] { CloseBox(); });
}

bool ProductBox::GetNextItem(GameObject*& item, bool& isLast) {
    item = nullptr;
    isLast = false;
    if (!isOpen) return false;
    // The bound is the list's size, not the capacity, because the list is empty until models are
    // built.
    if (index < static_cast<int>(items.size())) {
        // The slot keeps it until a shelf takes it, so a refused item can come back.
        item = items[static_cast<std::size_t>(index)];
        ++index;
        needUpdate = true;
        if (BoxManager* boxes = BoxManager::Instance()) boxes->WeHaveChanged(true);
        // index has already moved on: in a box of 12, taking slot 11 makes it 12 and isLast true.
        isLast = index >= Capacity();
        // cr is the flight of the item placed last; it is stopped so that it no longer moves an
        // item being taken out.
        StopRoutine(cr);
        return true;
    }
    // Reached when an open box has nothing left to give. needUpdate makes the event fire once per
    // emptying, however often an empty box is asked.
    if (needUpdate) {
        needUpdate = false;
        OnStockChanged.Raise();
    }
    if (auto* ads = QuillfenMonetization::AdsManagement::AdsCaller::Instance()) ads->PlayAutoInterstitial();
    return false;
}

// Undoes the latest GetNextItem. The slot still holds the item's pointer, so lowering index is
// enough to count it again.
void ProductBox::ReturnObject() {
    if (index <= 0) return;
    --index;
    if (BoxManager* boxes = BoxManager::Instance()) boxes->WeHaveChanged(true);
}

// Both refusals come before any change, so a refused item stays as it was. An index of 0 means
// every slot is full.
PlacementResult ProductBox::PlaceItem(ItemType itemType, GameObject* item) {
    if (itemType != type) return PlacementResult::ProductNotSame;
    if (index <= 0) return PlacementResult::NoSpaceAvailable;
    --index;
    GameObject* anchor = itemPosition[static_cast<std::size_t>(index)];
    item->transform.SetParent(&anchor->transform, true);
    if (items.size() != itemPosition.size()) items.assign(itemPosition.size(), nullptr);
    items[static_cast<std::size_t>(index)] = item;
    SetLayerOn(item, mask);
    cr = StartRoutine(PlacementFlight(item, Engine::Quaternion(1, 0, 0, 0)));
    if (BoxManager* boxes = BoxManager::Instance()) boxes->WeHaveChanged(true);
    return PlacementResult::Success;
}

void ProductBox::ApplyHoldingLayer(int layerMask) {
    if (isDumping) return;
    // Remembered so that items built or placed later get the same layer.
    mask = layerMask;
    gameObject()->SetLayer(layerMask == StoreLayers::Held ? StoreLayers::Held : StoreLayers::RacksAndBoxes);
    if (isClosable)
        for (GameObject* l : leaf) l->SetLayer(layerMask);
    // Starts at index because lower slots may still point to items that were given out and now
    // belong elsewhere.
    for (std::size_t i = static_cast<std::size_t>(std::max(index, 0)); i < items.size(); ++i)
        if (items[i]) SetLayerOn(items[i], layerMask);
}

void ProductBox::Interact(bool isRightInteraction) {
    Interactable::Interact(isRightInteraction);
    const ItemManager* catalogue = ItemManager::Instance();
    if (UIManager* hud = UIManager::Instance(); hud && catalogue && type != ItemType::None) hud->ShowItemInBoxText(catalogue->FindMeItem(type), ItemsCount());
}

void ProductBox::StopInteract() {
    Interactable::StopInteract();
    if (UIManager* hud = UIManager::Instance()) hud->HideIteminBoxText();
}

void ProductBox::ClearRackRef() {
    if (!shelfInstance) return;
    // The stand is told while shelfInstance is still set; clearing it afterwards makes a second
    // call do nothing.
    shelfInstance->RemoveBox(this);
    shelfInstance = nullptr;
    if (BoxManager* boxes = BoxManager::Instance()) boxes->AddProductionBox(this);
}

}  // namespace Tillwick::Quillfen
