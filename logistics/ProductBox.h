// A box of one product: its items in their slots, the lid, taking items out for the shelves
// and putting them back, standing on a storage shelf.
#pragma once

#include <vector>

#include "catalogue/ItemType.h"
#include "catalogue/StorageType.h"
#include "core/Event.h"
#include "core/Operation.h"
#include "logistics/Box.h"
#include "platform/runtime/Routine.h"

namespace Tillwick::Engine {
class Animator;
class GameObject;
}  // namespace Tillwick::Engine

namespace Tillwick::Quillfen {

class ProductBox;

// What a box stands on (a storage shelf), told when the box is lifted off it.
class BoxStand {
public:
    virtual void RemoveBox(ProductBox* box) = 0;

protected:
    ~BoxStand() = default;
};

class ProductBox : public Box {
public:
    bool isOpen = false;       // items can be taken; lidless crates are always open
    bool isClosable = false;   // has a lid and its animator
    ItemType type = ItemType::None;
    std::vector<Engine::GameObject*> itemPosition;  // slot anchors: the capacity
    std::vector<Engine::GameObject*> items;         // one place per slot
    Engine::Animator* anim = nullptr;
    bool doWeHaveItems = false;
    bool needUpdate = false;  // an item was taken since this box last asked for a full save
    std::vector<Engine::GameObject*> leaf;  // lid parts
    BoxStand* shelfInstance = nullptr;
    Engine::RoutineHandle cr;
    int mask = 0;   // the layer last applied to the items
    int index = 0;  // items taken out: slots index.. hold items

    bool IsOpen() const { return isOpen; }
    bool IsClosable() const { return isClosable; }
    ItemType GetItemType() const { return type; }
    int Capacity() const { return static_cast<int>(itemPosition.size()); }
    int ItemsCount() const { return Capacity() - index; }
    bool ItemsAvailable() const { return index < Capacity(); }

    // A fresh full box (delivery); an open model makes its items at once.
    void SetBox(ItemType itemType);
    // A restored box holding `quantity` items (clamped to the capacity).
    void SetBox(ItemType itemType, int quantity, bool open);
    void OpenBox();
    void CloseBox();
    // The player's open and close: refused quietly for a lidless crate or a box already so.
    OperationResult Open();
    OperationResult Close();
    // Takes the lowest filled item; false (no item, isLast false) when the box is closed or empty.
    bool GetNextItem(Engine::GameObject*& item, bool& isLast);
    void ReturnObject();
    PlacementResult PlaceItem(ItemType itemType, Engine::GameObject* item);
    void ApplyHoldingLayer(int layerMask) override;
    void Interact(bool isRightInteraction) override;
    void StopInteract() override;
    void AddShelf(BoxStand* shelf) { shelfInstance = shelf; }
    void ClearRackRef();

    void Start() override;

    // Items a box gave out have all been put somewhere: the shelves' stock changed, and
    // whoever keeps the racks' file saves it.
    static inline Event<> OnStockChanged;

private:
    void CreateItems(int fromSlot);
    void SetLayerOn(Engine::GameObject* object, int layer) const;
};

}  // namespace Tillwick::Quillfen
