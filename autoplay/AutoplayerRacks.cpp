// The store's own player's new racks: which kind a licence waits for, buying it at the laptop,
// and setting it up out of its crate on a free spot of the side room.
#include "autoplay/Autoplayer.h"

#include <algorithm>
#include <cmath>
#include <set>

#include "autoplay/AutoplayerShared.h"
#include "catalogue/ItemManager.h"
#include "interaction/InteractionSystem.h"
#include "logistics/BoxManager.h"
#include "logistics/CartSystem.h"
#include "logistics/FurnitureBox.h"
#include "logistics/OrderSystem.h"
#include "platform/physics/FirstPersonController.h"
#include "platform/runtime/GameObject.h"
#include "platform/runtime/Runtime.h"
#include "platform/widgets/Layout.h"
#include "platform/widgets/Widgets.h"
#include "scene/GameScene.h"
#include "shelving/Rack.h"
#include "shelving/RackManager.h"
#include "ui/UIManager.h"

namespace Tillwick::Quillfen {

namespace {

// A column down the side room facing the main hall, clear of the counter's back and the
// side room's far wall: a rack here is stocked from its front and walked round behind.
constexpr float kRackYaw = 270.0f;
const Vector3 kRackSpots[] = {{9.5f, 0, 9.0f}, {9.5f, 0, 12.5f}, {9.5f, 0, 16.0f}, {12.0f, 0, 9.0f}, {12.0f, 0, 12.5f}, {12.0f, 0, 16.0f}};
// Looking this far down, a carried rack is shown a little over two metres ahead.
constexpr float kCarryPitch = 35.0f;

bool SideRoomOpen() {
    const ItemManager* items = ItemManager::Instance();
    return items && !items->shop.shop.expansions.empty() && items->shop.shop.expansions[0].purchased;
}

std::set<RackType> KindsInStore() {
    std::set<RackType> kinds;
    for (RackProduction* rack : SalesRacks()) kinds.insert(rack->rackType);
    return kinds;
}

FurnitureBox* LooseCrate() {
    BoxManager* boxes = BoxManager::Instance();
    const InteractionSystem* hands = Hands();
    if (!boxes) return nullptr;
    for (Box* b : boxes->boxesWeHave)
        if (auto* crate = dynamic_cast<FurnitureBox*>(b); crate && crate->gameObject()->activeInHierarchy() && !(hands && hands->Picked() == crate))
            return crate;
    return nullptr;
}

bool CrateComing() {
    if (LooseCrate()) return true;
    OrderSystem* orders = OrderSystem::Instance();
    return orders && std::any_of(orders->orderedItems.begin(), orders->orderedItems.end(),
                                 [](const QueuedOrder& q) { return !q.arrived && q.order.type == OrderType::Furniture; });
}

}  // namespace

// The single rack a licence open at this level needs and the store has no kind of, once the
// side room gives it a place; -1 for none.
int Autoplayer::WantedRack(int& opensAt) const {
    const ItemManager* items = ItemManager::Instance();
    if (!items || !SideRoomOpen() || CrateComing()) return -1;
    Vector3 spot;
    if (!FreeRackSpot(spot)) return -1;
    const int level = items->FindMeLevel();
    const std::set<RackType> kinds = KindsInStore();
    const auto& licences = items->shop.shop.licenses;
    for (std::size_t i = 0; i < licences.size(); ++i) {
        if (licences[i].purchased || licences[i].level > level) continue;
        for (const Item& item : items->product.items) {
            if (item.license != static_cast<int>(i) + 1 || kinds.count(item.rackType)) continue;
            const auto& furniture = items->shop.shop.furnitures;
            for (std::size_t f = 0; f < furniture.size(); ++f)
                if (furniture[f].rackType == item.rackType && furniture[f].variationType == VariationType::Single) {
                    opensAt = licences[i].level;
                    return static_cast<int>(f);
                }
        }
    }
    return -1;
}

bool Autoplayer::FreeRackSpot(Vector3& spot) const {
    RackManager* racks = RackManager::Instance();
    for (const Vector3& s : kRackSpots) {
        bool taken = false;
        if (racks)
            for (Rack* r : racks->allRacks) {
                const Engine::GameObject* root = r->mainTransform ? r->mainTransform : r->gameObject();
                if (Flat(root->transform.position(), s) < 2.0f) taken = true;
            }
        if (!taken) {
            spot = s;
            return true;
        }
    }
    return false;
}

// The buy section's furniture tab, the row into the cart and the cart bought.
Engine::Routine Autoplayer::BuyRack(int furniture) {
    UIManager* hud = UIManager::Instance();
    CartSystem* cart = CartSystem::Instance();
    ItemManager* items = ItemManager::Instance();
    if (!hud || !cart || !items || !hud->StorePanelShown()) co_return;
    auto tap = [hud](const char* widget) {
        Engine::Button* button = hud->canvas ? hud->canvas->Get<Engine::Button>(widget) : nullptr;
        return button && button->Press();
    };
    tap("ShopBuyBar");
    co_await WaitForSeconds{pressGap};
    tap("ShopFurnitureBar");
    co_await WaitForSeconds{pressGap};
    if (!cart->ordersInCart.empty()) cart->ClearClicked();
    const OperationResult added = cart->AddFurnitureToCart(furniture);
    co_await WaitForSeconds{pressGap};
    const OperationResult bought = added ? cart->BuyClicked() : added;
    const Furniture f = items->FindMeFurniture(furniture);
    Note("rack " + f.name + ": " + (bought.ok ? std::string("bought") : bought.Describe()));
    if (bought.ok) {
        _today.bought.push_back("a " + f.name + " for " + Dollars(std::llround(f.unitPrice * 100.0f)));
        _today.growthCents += std::llround(f.unitPrice * 100.0f);
    } else {
        cart->ClearClicked();
    }
    co_await WaitForSeconds{pressGap};
    tap("ShopProductBar");
    co_await WaitForSeconds{pressGap};
}

// Turns the view to a heading and a tilt, as a finger drags.
Engine::Routine Autoplayer::TurnTo(float yaw, float pitch) {
    for (int frame = 0; frame < 120; ++frame) {
        if (_tutorial.HoldsControls()) co_await _tutorial.ControlsBack();
        Engine::FirstPersonController* body = Body();
        if (!body) co_return;
        const float turn = Wrap180(yaw - body->yaw()), tilt = pitch - body->lookPitch();
        if (std::fabs(turn) < 0.1f && std::fabs(tilt) < 0.1f) break;
        const float speed = body->RotationSpeed != 0 ? body->RotationSpeed : 1.0f;
        body->AddLookInput(Vector2(std::clamp(turn, -turnPerFrame, turnPerFrame), std::clamp(tilt, -turnPerFrame, turnPerFrame)) / speed);
        co_await NextFrame{};
    }
    co_await WaitFrames{3};  // the hands follow the camera
}

// Picks the crate up, faces the way the rack is to stand (it keeps the heading it was opened
// at), opens it and carries the rack until it is shown on the spot, then sets it down. A rack
// that cannot stand there goes back into its crate for a later try.
Engine::Routine Autoplayer::SetUpRack(FurnitureBox* crate) {
    _doing = "setting up a rack";
    InteractionSystem* hands = Hands();
    Vector3 spot;
    if (!hands || !crate || !FreeRackSpot(spot)) co_return;
    Engine::Ref<FurnitureBox> keep(crate);
    co_await AimAndAct(crate, ApproachFor(crate->transform().position()), 0.3f,
                       [](Interactable* seen) { return dynamic_cast<FurnitureBox*>(seen) != nullptr; });
    if (!dynamic_cast<FurnitureBox*>(hands->Picked())) {
        if (keep) _unreachableUntil[keep.Get()] = runtime().time().time + 60;
        co_return;
    }
    co_await TurnTo(kRackYaw, kCarryPitch);
    (void)hands->OpenClicked();
    co_await WaitForSeconds{0.5f};
    auto* rack = dynamic_cast<Rack*>(hands->Picked());
    if (!rack) co_return;
    Engine::Ref<Engine::GameObject> root(rack->mainTransform ? rack->mainTransform : rack->gameObject());
    const float yaw = glm::radians(kRackYaw);
    const Vector3 forward(std::sin(yaw), 0, std::cos(yaw));
    for (int attempt = 0; attempt < 8 && root; ++attempt) {
        co_await TurnTo(kRackYaw, kCarryPitch);
        if (!root) break;
        const Vector3 shown = root->transform.position();
        const Vector3 me = _scene->player->transform.position();
        const float ahead = Flat(shown, me);
        if (Flat(shown, spot) < 0.1f) break;
        const Vector3 stand = spot - forward * ahead;
        co_await WalkTo(Vector3(stand.x, 0, stand.z), 0.04f);
    }
    co_await TurnTo(kRackYaw, kCarryPitch);
    co_await WaitFrames{5};
    const OperationResult placed = hands->IsHolding(InteractionType::Rack) ? hands->RackPlaceClicked() : OperationResult::Silent("no rack held");
    const Vector3 at = root ? root->transform.position() : Vector3(0);
    char where[64];
    std::snprintf(where, sizeof where, " at %.2f %.2f", at.x, at.z);
    Note("rack set down" + std::string(where) + ": " + (placed.ok ? std::string("done") : placed.Describe()));
    if (!placed.ok && hands->IsHolding(InteractionType::Rack)) {
        // In the way of something: a little to the side and once more.
        co_await WalkTo(_scene->player->transform.position() + Vector3(0, 0, 0.6f), 0.05f);
        co_await TurnTo(kRackYaw, kCarryPitch);
        co_await WaitFrames{5};
        if (!hands->RackPlaceClicked().ok && hands->IsHolding(InteractionType::Rack)) {
            // Still no room: back into its crate where it came from, for a later try.
            (void)hands->RackCancelPlaceClicked();
            Note("rack put back in its crate");
        }
    }
    co_await TurnTo(kRackYaw, 0);
    co_await WaitForSeconds{0.5f};
}

FurnitureBox* Autoplayer::CrateToSetUp() const {
    Vector3 spot;
    FurnitureBox* crate = LooseCrate();
    if (!crate || !FreeRackSpot(spot)) return nullptr;
    if (auto skip = _unreachableUntil.find(crate); skip != _unreachableUntil.end() && skip->second > runtime().time().time)
        return nullptr;
    return crate;
}

}  // namespace Tillwick::Quillfen
