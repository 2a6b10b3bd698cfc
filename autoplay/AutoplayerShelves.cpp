// The store's own player at the shelves: restocking from boxes, putting part-used boxes away, pricing.
#include "autoplay/Autoplayer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <set>

#include "ai/CashierManager.h"
#include "autoplay/RegisterPress.h"
#include "catalogue/ItemManager.h"
#include "checkout/CashCounter.h"
#include "core/Prefs.h"
#include "interaction/Gate.h"
#include "interaction/InteractionSystem.h"
#include "interaction/PlayerInteractionController.h"
#include "logistics/BoxManager.h"
#include "logistics/CartSystem.h"
#include "logistics/OrderSystem.h"
#include "logistics/ProductBox.h"
#include "platform/navigation/NavigationSystem.h"
#include "platform/physics/Collider.h"
#include "platform/physics/FirstPersonController.h"
#include "platform/runtime/GameObject.h"
#include "platform/runtime/Runtime.h"
#include "scene/GameScene.h"
#include "scene/Staffing.h"
#include "scene/world/StoreWorld.h"
#include "shelving/Rack.h"
#include "shelving/RackManager.h"
#include "shelving/Shelf.h"
#include "store/DayClock.h"
#include "ui/ServicesLicenseHolder.h"
#include "ui/SplashScreenManager.h"
#include "ui/UIManager.h"
#include "autoplay/AutoplayerShared.h"

namespace Tillwick::Quillfen {

// ---- the shelves ----

Engine::Routine Autoplayer::Restock(ShelfProduct* shelf, ProductBox* box) {
    _doing = "restocking";
    Note("restock with " + std::string(ToString(box->type)));
    InteractionSystem* hands = Hands();
    if (!hands || !shelf || !box) co_return;
    const ItemType type = box->type;
    Engine::Ref<ProductBox> keep(box);
    // Boxes of one product piled up are as good as each other: the one on top will do.
    auto alike = [type](Interactable* seen) {
        auto* other = dynamic_cast<ProductBox*>(seen);
        return other && other->type == type && other->ItemsAvailable();
    };
    co_await AimAndAct(keep.Get(), ApproachFor(keep->transform().position()), 0.3f, alike);
    // Another product's box on top of it or in front: lifted aside first, then this one again.
    for (int aside = 0; aside < 2 && keep && !hands->Picked(); ++aside) {
        auto* onTop = dynamic_cast<ProductBox*>(hands->InView());
        if (!onTop || onTop == keep.Get() || alike(onTop) || !hands->ActionClicked().ok || !hands->Picked()) break;
        Note("lift aside " + onTop->gameObject()->name);
        co_await WaitForSeconds{0.3f};
        co_await PutAway();
        if (hands->Picked()) break;
        co_await AimAndAct(keep.Get(), ApproachFor(keep->transform().position()), 0.3f, alike);
    }
    if (auto* picked = hands->PickedProductBox(); picked && picked->type == type) keep = picked;
    if (!keep || hands->Picked() != keep.Get()) {
        // Out of reach under something else: leave it a while.
        if (keep) _unreachableUntil[keep.Get()] = runtime().time().time + 60;
        co_return;
    }
    if (!keep->isOpen) {
        (void)hands->OpenClicked();
        co_await WaitForSeconds{0.3f};
    }
    ShelfProduct* next = shelf;
    while (next && keep && keep->ItemsAvailable()) {
        bool aimed = false;
        for (bool front : {true, false}) {
            co_await WalkTo(StandPointFor(next, front), 0.3f);
            for (const Vector3& aim : ShelfAimPoints(next, front)) {
                co_await LookAt(aim);
                if (hands->InView() == next) {
                    aimed = true;
                    break;
                }
            }
            if (aimed) break;
        }
        if (!aimed) {
            Note("cannot aim at the shelf");
            break;
        }
        while (keep && keep->ItemsAvailable() && hands->InView() == next) {
            const OperationResult r = hands->ActionClicked();
            if (!r.ok) {
                Note("stocking stopped: " + r.Describe());
                if (next->ItemCount() > 0 && next->itemType == type) _capacity[next] = next->ItemCount();
                break;
            }
            co_await WaitForSeconds{0.12f};
        }
        co_await WaitForSeconds{0.3f};
        co_await Panels();
        // Another shelf of the same product with room.
        ShelfProduct* other = nullptr;
        for (auto& [s, planned] : _plan)
            if (s != next && planned == type && (s->itemType == ItemType::None || s->itemType == type) && s->ItemCount() < CapacityOf(s)) other = s;
        next = other;
    }
    co_await PutAway();
}

// The held box: an empty one into the bin, one with units back down by the deliveries.
Engine::Routine Autoplayer::PutAway() {
    InteractionSystem* hands = Hands();
    ProductBox* held = hands ? hands->PickedProductBox() : nullptr;
    if (!held) co_return;
    if (!held->ItemsAvailable()) {
        Engine::GameObject* bin = _scene->store ? _scene->store->Find(StoreNames::TrashBin) : nullptr;
        Interactable* target = bin ? bin->GetComponent<Interactable>() : nullptr;
        if (target) {
            const Vector3 at = bin->transform.position();
            // Thrown in from a step away: the corner behind the bin is too tight to walk out of.
            co_await AimAndAct(target, Vector3(at.x + 1.4f, 0, at.z + 1.1f), 0.3f);
            co_await WaitForSeconds{0.3f};
        }
    }
    if (hands->Picked()) {
        // A box with units left goes down along the back of the west wall, out of the way
        // of the deliveries, the bin and the aisles.
        const Vector3 spot = BackstockSpot();
        co_await WalkTo(Vector3(spot.x + 1.0f, 0, spot.z), 0.3f);
        co_await LookAt(Vector3(spot.x, 0.1f, spot.z));
        (void)hands->DropClicked();
        co_await WaitForSeconds{0.5f};
    }
}

// A step from the box on the store's side, and never under a delivery point: the next
// delivery drops there.
Vector3 Autoplayer::ApproachFor(Vector3 box) const {
    // Boxes put down along the west wall are reached from the aisle, not from the wall's side.
    if (box.x < -4.0f) return Vector3(box.x + 1.1f, 0, box.z);
    Vector3 at(box.x, 0, box.z + 1.0f);
    if (_scene->store)
        for (Engine::GameObject* drop : _scene->store->Group(StoreNames::DeliverySpawnPoints)) {
            const Vector3 p = drop->transform.position();
            if (Flat(p, at) < 0.9f) at.z = p.z + 1.0f;
        }
    return at;
}

Vector3 Autoplayer::BackstockSpot() const {
    BoxManager* boxes = BoxManager::Instance();
    // Clear of the corners too: a body pressed into one cannot walk out.
    // Against the wall, so no gap is left behind them for a body to be caught in.
    Vector3 best(-5.6f, 0, 18.6f);
    for (float x : {-5.6f, -5.0f})
        for (float z = 18.6f; z >= 16.2f; z -= 0.8f) {
            bool taken = false;
            if (boxes)
                for (Box* b : boxes->boxesWeHave)
                    if (b && b->gameObject()->activeInHierarchy() && Flat(b->transform().position(), Vector3(x, 0, z)) < 0.6f) taken = true;
            if (!taken) return Vector3(x, 0, z);
        }
    return best;
}

double Autoplayer::LongestQueued() const {
    const double now = runtime().time().time;
    double longest = 0;
    for (auto& [who, since] : _queuedSince)
        if (since >= 0) longest = std::max(longest, now - since);
    return longest;
}

bool Autoplayer::InBoxes(ItemType type) const {
    if (InteractionSystem* hands = Hands())
        if (ProductBox* held = hands->PickedProductBox(); held && held->type == type && held->ItemsAvailable()) return true;
    if (BoxManager* boxes = BoxManager::Instance())
        for (Box* b : boxes->boxesWeHave)
            if (auto* box = dynamic_cast<ProductBox*>(b); box && box->type == type && box->gameObject()->activeInHierarchy() && box->ItemsAvailable())
                return true;
    return false;
}

Engine::Routine Autoplayer::PriceShelf(ShelfProduct* shelf) {
    _doing = "pricing";
    if (!shelf || !shelf->priceTag) co_return;
    for (bool front : {true, false}) {
        co_await AimAndAct(shelf->priceTag, StandPointFor(shelf, front), 0.3f);
        if (_acted) break;
    }
    co_await WaitForSeconds{0.3f};
    co_await Panels();
}

}  // namespace Tillwick::Quillfen
