// Counting customers' unpaid units back for a save.
#include "ai/UnpaidUnits.h"

#include <algorithm>

#include "ai/Customer.h"
#include "ai/CustomerManager.h"
#include "catalogue/ItemManager.h"
#include "catalogue/StorageType.h"
#include "shelving/Rack.h"
#include "shelving/RackManager.h"
#include "shelving/Shelf.h"

namespace Tillwick::Quillfen {

namespace {

// Works out where the units held by customers would go if they were put back, without changing a
// shelf or a box. PlaceUnpaidUnits walks the customers and hands their units one by one to Placer,
// which tries the shelf a unit came from, then other sales shelves showing the product, then
// boxes. The placement being built is also the running tally: a unit placed earlier takes room
// from later ones, so the result depends on the order of customers and racks.
struct Unit {
    ItemType type;
    RackProduction* rack;
    int shelfIndex;
};

class Placer {
public:
    // Without an item manager OnShelf refuses each unit, and they all end up in boxes of one.
    explicit Placer(UnpaidUnitsPlacement& out) : _out(out), _items(ItemManager::Instance()) {}

    // Counts the unit only when it returns true, so a caller can go on to the next shelf after a
    // refusal.
    bool OnShelf(ShelfProduct* shelf, ItemType type) {
        if (!shelf || !_items) return false;
        const ItemType held = Product(shelf);
        if (held != ItemType::None && held != type) return false;
        if (Room(shelf, type) <= 0) return false;
        // Claims the empty shelf for this product: later units of it may join, those of another
        // product are refused.
        if (held == ItemType::None) _out.shelfProducts[shelf] = type;
        ++_out.onShelves[shelf];
        return true;
    }
    void Place(const Unit& u) {
        // A null rack or an index outside its shelves sends the unit on to the search below.
        if (u.rack && u.shelfIndex >= 0 && u.shelfIndex < static_cast<int>(u.rack->shelves.size()) &&
            OnShelf(u.rack->shelves[static_cast<std::size_t>(u.shelfIndex)], u.type))
            return;
        // Only shelves already showing the product, or claimed for it earlier in this pass, are
        // tried; other empty shelves stay empty.
        if (RackManager* racks = RackManager::Instance())
            for (Rack* r : racks->allRacks)
                if (auto* sales = dynamic_cast<RackProduction*>(r))
                    for (ShelfProduct* s : sales->shelves)
                        if (Product(s) == u.type && OnShelf(s, u.type)) return;
        // With a capacity of 8, nine units left over become a box of 8 and a box of 1.
        const int capacity = std::max(1, _items ? BoxItemCount(_items->FindMeItemStorage(u.type)) : 1);
        for (auto& b : _out.boxes)
            if (b.type == u.type && b.quantity < capacity) {
                ++b.quantity;
                return;
            }
        _out.boxes.push_back({u.type, 1});
    }

private:
    // The claim is looked up first because the shelf itself still says None.
    ItemType Product(const ShelfProduct* s) const {
        auto it = _out.shelfProducts.find(s);
        return it != _out.shelfProducts.end() ? it->second : s->itemType;
    }
    int Room(const ShelfProduct* s, ItemType type) const {
        int slots = 0;
        if (s->itemType != ItemType::None && s->indexOrientation >= 0) {
            slots = static_cast<int>(s->Slots().size()) - s->ItemCount();
        } else {
            // An empty shelf takes the product if its rack is of the product's kind.
            const Item& item = _items->FindMeItem(type);
            if (s->GetRackType() != item.rackType) return 0;
            const int arrangement = s->ChooseArrangement(item.storageType);
            if (arrangement < 0) return 0;
            slots = static_cast<int>(s->shelfPlaces[static_cast<std::size_t>(arrangement)].placements.size());
        }
        // Units counted onto the shelf earlier are not in its ItemCount, so they come off here: 12
        // slots, 9 items and 2 counted units leave room for 1.
        auto it = _out.onShelves.find(s);
        return slots - (it != _out.onShelves.end() ? it->second : 0);
    }
    UnpaidUnitsPlacement& _out;
    const ItemManager* _items;
};

}  // namespace

int UnpaidUnitsPlacement::Units() const {
    int n = 0;
    for (auto& [s, k] : onShelves) n += k;
    for (auto& b : boxes) n += b.quantity;
    return n;
}

UnpaidUnitsPlacement PlaceUnpaidUnits() {
    UnpaidUnitsPlacement out;
    AI::CustomerManager* customers = AI::CustomerManager::Instance();
    if (!customers) return out;
    Placer placer(out);
    for (const AI::Customer* c : customers->AllCustomers()) {
        // AllCustomers includes the pooled ones, so those not initialized are passed over.
        if (!c->initialized) continue;
        for (const AI::PurchasedItem& p : c->purchasedItems) placer.Place({p.itemType, p.rack.Get(), p.shelfIndex});
        // Both lists are counted in full, so a unit must be in one of them at a time or it would
        // be placed twice.
        for (const AI::ExploredRackItem& e : c->currentRackExploredItems) placer.Place({e.itemType, e.rack.Get(), e.shelfIndex});
    }
    return out;
}

}  // namespace Tillwick::Quillfen
