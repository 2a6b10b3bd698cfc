// The store's own player's plan: which product goes on which shelf, what to order and what it may spend, and the laptop visit that orders it.
#include "autoplay/Autoplayer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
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
#include "platform/widgets/Layout.h"
#include "platform/widgets/Widgets.h"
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

// ---- the plan ----

void Autoplayer::PlanShelves() {
    const ItemManager* items = ItemManager::Instance();
    if (!items) return;
    // What a product on a shelf should sell in a day: its own sales yesterday, or for one that
    // was not on show, what a shown product sold on average.
    int shownCount = 0, soldTotal = 0;
    for (auto& [type, sold] : _soldYesterday) {
        ++shownCount;
        soldTotal += sold;
    }
    const float typical = shownCount > 0 ? static_cast<float>(soldTotal) / static_cast<float>(shownCount) : 12.0f;
    std::set<ItemType> shownBefore;
    for (auto& [shelf, type] : _plan) shownBefore.insert(type);
    auto value = [&](const Item& item) {
        const float margin = item.marketPrice - item.unitPrice;
        auto sold = _soldYesterday.find(item.itemType);
        const float units = sold != _soldYesterday.end() ? static_cast<float>(sold->second) : typical;
        // A product on show keeps its shelf unless another is clearly worth more: swapping
        // costs the boxes of the old one still waiting.
        return units * margin * (shownBefore.count(item.itemType) ? 1.3f : 1.0f);
    };
    // The shelves as they should be: every licensed product of a rack's kind on a shelf of
    // its own, the most worth first, then the best sellers again on the shelves left.
    ShelfMap<ItemType> wanted;
    std::map<ItemType, int> shelvesOf;
    for (RackProduction* rack : SalesRacks())
        for (ShelfProduct* shelf : rack->shelves) {
            const RackType rackType = shelf->GetRackType();
            const Item* best = nullptr;
            for (const Item& item : items->product.items) {
                if (item.rackType != rackType || !Licensed(item)) continue;
                if (!best) {
                    best = &item;
                    continue;
                }
                const int a = shelvesOf[item.itemType], b = shelvesOf[best->itemType];
                if (a < b || (a == b && value(item) > value(*best))) best = &item;
            }
            if (!best) continue;
            wanted[shelf] = best->itemType;
            ++shelvesOf[best->itemType];
        }
    // A shelf changes product only once it is empty and none of its old product waits in boxes.
    ShelfMap<ItemType> plan;
    for (auto& [shelf, type] : wanted) {
        if (shelf->itemType != ItemType::None) {
            plan[shelf] = shelf->itemType;
            continue;
        }
        auto old = _plan.find(shelf);
        plan[shelf] = old != _plan.end() && old->second != type && BoxFor(old->second) ? old->second : type;
    }
    _retiring.clear();
    std::set<ItemType> keep;
    for (auto& [shelf, type] : wanted) keep.insert(type);
    for (auto& [shelf, type] : plan)
        if (!keep.count(type)) _retiring.insert(type);
    _plan = std::move(plan);
}

int Autoplayer::StockOf(ItemType type, bool withOrders) const {
    int units = 0;
    for (auto& [shelf, planned] : _plan)
        if (shelf->itemType == type) units += shelf->ItemCount();
    if (BoxManager* boxes = BoxManager::Instance())
        for (Box* b : boxes->boxesWeHave)
            if (auto* box = dynamic_cast<ProductBox*>(b); box && box->type == type && box->gameObject()->activeInHierarchy()) units += box->ItemsCount();
    if (InteractionSystem* hands = Hands())
        if (ProductBox* held = hands->PickedProductBox(); held && held->type == type) units += held->ItemsCount();
    if (withOrders)
        if (OrderSystem* orders = OrderSystem::Instance())
            for (const QueuedOrder& q : orders->orderedItems)
                if (!q.arrived && q.order.type == OrderType::Product && q.order.index == static_cast<int>(type))
                    if (const Item* item = Product(type)) units += q.order.quantity * item->unitCount;
    return units;
}

ProductBox* Autoplayer::BoxFor(ItemType type) const {
    BoxManager* boxes = BoxManager::Instance();
    if (!boxes) return nullptr;
    ProductBox* best = nullptr;
    const Vector3 at = _scene->player->transform.position();
    for (Box* b : boxes->boxesWeHave) {
        auto* box = dynamic_cast<ProductBox*>(b);
        if (!box || box->type != type || !Loose(box)) continue;
        if (auto skip = _unreachableUntil.find(box); skip != _unreachableUntil.end() && skip->second > runtime().time().time) continue;
        // A started box first, then the nearest.
        if (!best || (box->isOpen && !best->isOpen) ||
            (box->isOpen == best->isOpen && Flat(box->transform().position(), at) < Flat(best->transform().position(), at)))
            best = box;
    }
    return best;
}

int Autoplayer::CapacityOf(ShelfProduct* shelf) const {
    if (auto c = _capacity.find(shelf); c != _capacity.end()) return c->second;
    auto p = _plan.find(shelf);
    const Item* item = p != _plan.end() ? Product(p->second) : nullptr;
    return item ? item->unitCount : 12;
}

// The emptiest planned shelf below `below` of its room whose product waits in a box.
ShelfProduct* Autoplayer::NeediestShelf(ProductBox*& box, float below) const {
    ShelfProduct* best = nullptr;
    float bestFill = below;
    box = nullptr;
    for (auto& [shelf, type] : _plan) {
        if (shelf->itemType != ItemType::None && shelf->itemType != type) continue;
        if (shelf->rack && shelf->rack->customersOnRack > 0 && shelf->ItemCount() > 0) continue;
        const float fill = static_cast<float>(shelf->ItemCount()) / static_cast<float>(std::max(1, CapacityOf(shelf)));
        // Of two as empty, the one empty longer.
        auto since = [this](ShelfProduct* s) {
            auto e = _emptySince.find(s);
            return e != _emptySince.end() ? e->second : std::numeric_limits<double>::infinity();
        };
        if (fill > bestFill || (fill == bestFill && (!best || since(shelf) >= since(best)))) continue;
        ProductBox* found = BoxFor(type);
        if (!found) continue;
        best = shelf;
        bestFill = fill;
        box = found;
    }
    return best;
}

ShelfProduct* Autoplayer::UnpricedShelf() const {
    const ItemManager* items = ItemManager::Instance();
    for (auto& [shelf, type] : _plan) {
        if (!shelf->HaveItems() || !shelf->priceTag) continue;
        const Item* item = Product(shelf->itemType);
        if (item && std::llround(items->FindMeItemActualSalePrice(shelf->itemType) * 100.0f) != std::llround(item->marketPrice * 100.0f))
            return shelf;
    }
    return nullptr;
}

// A planned shelf has stood empty long enough with its product in boxes, and the queue can
// spare the player for a restock.
bool Autoplayer::EmptyShelfWaiting() const {
    const double now = runtime().time().time;
    for (auto& [who, since] : _queuedSince)
        if (since >= 0 && now - since > queuePatience) return false;
    for (auto& [shelf, since] : _emptySince)
        if (now - since >= emptyShelfPatience) return true;
    return false;
}

bool Autoplayer::QueueWaiting() const {
    CashCounter* counter = CashCounter::Instance();
    return counter && !counter->cashierHired && (counter->HasCustomersInQueue() || counter->CurrentCustomer());
}

// Some product will run out before a delivery could come, and nothing is on its way.
bool Autoplayer::WantsOrder() const {
    if (!_tutorial.MayOrder()) return false;
    std::map<ItemType, int> room;
    for (auto& [shelf, type] : _plan)
        if (!_retiring.count(type)) room[type] += CapacityOf(shelf);
    const long long canSpend = std::min(CashCents(), Allowance());
    for (auto& [type, units] : room) {
        const Item* item = Product(type);
        if (!item) continue;
        if (StockOf(type, true) < std::max<int>(units / 2, 1) && canSpend >= std::llround(item->unitPrice * item->unitCount * 100.0f)) return true;
    }
    return false;
}

// What may still be spent today and leave the day in profit: a share of the income a day
// brings (the lesser of the last two), or of today's when it is already more. No limit on
// the first day, which buys the opening stock.
// Some product of the licence goes on a kind of rack the store has.
bool Autoplayer::Sellable(int licence) const {
    const ItemManager* items = ItemManager::Instance();
    std::set<RackType> kinds;
    for (RackProduction* rack : SalesRacks())
        for (ShelfProduct* shelf : rack->shelves) kinds.insert(shelf->GetRackType());
    for (const Item& item : items->product.items)
        if (item.license == licence && kinds.count(item.rackType)) return true;
    return false;
}

// A purchase for growth leaves the day room for some stock.
bool Autoplayer::Affordable(float dollars) const {
    const long long stock = _expectedIncomeCents < 0 ? 0 : _expectedIncomeCents * 15 / 100;
    return std::llround(dollars * 100.0f) <= Allowance() - stock;
}

long long Autoplayer::Allowance() const {
    if (_expectedIncomeCents < 0) return CashCents();
    DayClock* clock = DayClock::Instance();
    const DaySummary s = clock ? clock->Summary() : DaySummary{};
    // About what the goods sold cost at market prices (55 to 65 % of the takings): more only
    // piles boxes up and eats the day's profit.
    const long long cap = std::max<long long>(_expectedIncomeCents * 65 / 100, s.incomeCents * 70 / 100);
    return std::max<long long>(0, cap - s.supplyCents - s.otherCents);
}

// ---- growth ----

long long Autoplayer::StockReserveCents() const {
    DayClock* clock = DayClock::Instance();
    const DaySummary s = clock ? clock->Summary() : DaySummary{};
    return std::max<long long>(kGrowthReserveCents, s.supplyCents);
}

// The day's own trading pays for it, or it has waited a whole level already (then the day
// shows the loss, and the summary line says what was bought).
bool Autoplayer::GrowthFits(float dollars, int opensAt) const {
    const long long price = std::llround(dollars * 100.0f);
    if (CashCents() - price < StockReserveCents()) return false;
    DayClock* clock = DayClock::Instance();
    const DaySummary s = clock ? clock->Summary() : DaySummary{};
    const long long profit = s.incomeCents - s.supplyCents - s.otherCents;
    const ItemManager* items = ItemManager::Instance();
    const int level = items ? items->FindMeLevel() : 0;
    return profit - price > 0 || level > opensAt;
}

// The section, its tab and the row's own button, as a finger goes; true when it was bought.
Engine::Routine Autoplayer::PressGrowthRow(bool expansion, int index, bool& bought) {
    bought = false;
    UIManager* hud = UIManager::Instance();
    ItemManager* items = ItemManager::Instance();
    if (!hud || !items || !hud->StorePanelShown()) co_return;
    auto tap = [hud](const char* widget) {
        Engine::Button* button = hud->canvas ? hud->canvas->Get<Engine::Button>(widget) : nullptr;
        return button && button->Press();
    };
    tap("ShopGrowthBar");
    co_await WaitForSeconds{pressGap};
    tap(expansion ? "ShopExpansionBar" : "ShopLicenseBar");
    co_await WaitForSeconds{pressGap};
    auto& rows = expansion ? hud->expansionData : hud->licenseData;
    auto& list = expansion ? items->shop.shop.expansions : items->shop.shop.licenses;
    if (index < 0 || index >= static_cast<int>(rows.size()) || index >= static_cast<int>(list.size())) co_return;
    Engine::Button* button = rows[static_cast<std::size_t>(index)].button;
    // The list shows a few rows at a time: scrolled, a row at a time, until this one is in view.
    Engine::GameObject* row = rows[static_cast<std::size_t>(index)].row;
    Engine::Transform* parent = row ? row->transform.parent() : nullptr;
    auto* scroll = parent ? parent->gameObject()->GetComponent<Engine::ListLayout>() : nullptr;
    if (scroll && button) {
        scroll->Scroll(-scroll->RowCount());
        co_await NextFrame{};
        for (int guard = 0; guard < scroll->RowCount() && !Engine::ReceivesInput(button->gameObject()); ++guard) {
            scroll->Scroll(1);
            co_await WaitForSeconds{0.1f};
        }
    }
    const bool pressed = button && button->Press();
    bought = list[static_cast<std::size_t>(index)].purchased;
    Note(std::string(expansion ? "expansion " : "licence ") + list[static_cast<std::size_t>(index)].name + (bought ? ": bought" : pressed ? ": refused" : ": row not pressable"));
    if (bought) {
        const long long price = std::llround(list[static_cast<std::size_t>(index)].price * 100.0f);
        _today.bought.push_back(std::string(expansion ? "expansion " : "licence ") + list[static_cast<std::size_t>(index)].name + " for " + Dollars(price));
        _today.growthCents += price;
    }
    co_await WaitForSeconds{pressGap};
}

// With the shop panel open: the next expansion when Nolly asks for it (saved for, nothing
// else bought meanwhile), else licences, the next expansion and the cashier's licence as
// the day's trading pays for them.
Engine::Routine Autoplayer::Grow() {
    UIManager* hud = UIManager::Instance();
    ItemManager* items = ItemManager::Instance();
    if (!hud || !items) co_return;
    const int level = items->FindMeLevel();
    auto& expansions = items->shop.shop.expansions;
    int next = -1;
    for (std::size_t i = 0; i < expansions.size() && next < 0; ++i)
        if (!expansions[i].purchased) next = static_cast<int>(i);
    const bool saving = _tutorial.AsksForExpansion();
    Vector3 spot;
    // A section the player has no rack for is money standing idle: after Nolly's, the next
    // one only once the racks have filled the floor.
    const bool wanted = saving || (next == 0 ? true : !FreeRackSpot(spot));
    if (next >= 0 && expansions[static_cast<std::size_t>(next)].level <= level && wanted) {
        const License& e = expansions[static_cast<std::size_t>(next)];
        const bool buy = saving ? CashCents() - std::llround(e.price * 100.0f) >= StockReserveCents() : GrowthFits(e.price, e.level);
        bool bought = false;
        if (buy) co_await PressGrowthRow(true, next, bought);
    }
    if (saving) co_return;
    // A rack of a kind the store lacks comes before the licence that needs it.
    int opensAt = 0;
    if (const int rack = WantedRack(opensAt); rack >= 0 && GrowthFits(items->FindMeFurniture(rack).unitPrice, opensAt)) co_await BuyRack(rack);
    auto& licences = items->shop.shop.licenses;
    for (std::size_t i = 0; i < licences.size(); ++i) {
        if (licences[i].purchased || licences[i].level > level || !Sellable(static_cast<int>(i) + 1)) continue;
        if (!GrowthFits(licences[i].price, licences[i].level)) continue;
        bool bought = false;
        co_await PressGrowthRow(false, static_cast<int>(i), bought);
    }
    const License& cashier = items->shop.shop.cashierHire;
    if (!cashier.purchased && cashier.level <= level && hud->cashierLicenseScript)
        if (hud->cashierLicenseScript->PurchaseLicense().ok) _today.bought.push_back("cashier licence");
    PlanShelves();
}

// ---- the laptop ----

Engine::Routine Autoplayer::VisitLaptop(bool growth, bool stock) {
    _doing = "at the laptop";
    UIManager* hud = UIManager::Instance();
    ItemManager* items = ItemManager::Instance();
    CartSystem* cart = CartSystem::Instance();
    Engine::GameObject* laptop = _scene->store ? _scene->store->Find(StoreNames::Laptop) : nullptr;
    Interactable* target = laptop ? laptop->GetComponent<Interactable>() : nullptr;
    if (!hud || !items || !cart || !target || !_tutorial.MayOrder()) co_return;
    const Vector3 desk = laptop->transform.position();
    co_await AimAndAct(target, Vector3(desk.x, 0, desk.z - 1.1f), 0.4f);
    if (!hud->StorePanelShown()) (void)hud->OpenShopPanelFromLaptop();  // the act press missed: the panel's own opening
    co_await WaitForSeconds{0.5f};
    if (!hud->StorePanelShown()) co_return;
    co_await _tutorial.AtLaptop();

    if (growth) {
        co_await Grow();
        if (!stock) {
            (void)hud->CloseStorePanel();
            co_await WaitForSeconds{0.5f};
            co_return;
        }
    }

    // First a shelf's worth of every product on the plan, the cheapest boxes first (more
    // kinds on show make bigger baskets), then a day's sales behind each, best sellers first.
    std::map<ItemType, int> room;
    for (auto& [shelf, type] : _plan)
        if (!_retiring.count(type)) room[type] += CapacityOf(shelf);
    std::map<ItemType, int> boxesOf;
    long long budget = std::min(CashCents(), Allowance());
    auto order = [&](ItemType type, int units) {
        const Item* item = Product(type);
        if (!item || item->unitCount == 0) return;
        const int have = StockOf(type, true) + boxesOf[type] * item->unitCount;
        int boxes = (units - have + item->unitCount - 1) / item->unitCount;
        const long long boxCents = std::llround(items->FindMeItemPrice(type) * 100.0f);
        boxes = static_cast<int>(std::min<long long>(boxes, boxCents > 0 ? budget / boxCents : 0));
        boxes = std::min<int>(boxes, cart->maxItemCount - boxesOf[type]);
        if (boxes <= 0) return;
        boxesOf[type] += boxes;
        budget -= boxCents * boxes;
    };
    std::vector<ItemType> cheapest, best;
    for (auto& [type, units] : room) cheapest.push_back(type);
    best = cheapest;
    std::sort(cheapest.begin(), cheapest.end(), [&](ItemType a, ItemType b) { return items->FindMeItemPrice(a) < items->FindMeItemPrice(b); });
    auto worth = [&](ItemType t) {
        const Item* item = Product(t);
        return static_cast<float>(std::max<int>(item->unitCount, _soldYesterday[t])) * (item->marketPrice - item->unitPrice);
    };
    std::sort(best.begin(), best.end(), [&](ItemType a, ItemType b) { return worth(a) > worth(b); });
    for (ItemType type : cheapest) order(type, room[type]);
    for (ItemType type : best) order(type, room[type] + std::max<int>(Product(type)->unitCount, _soldYesterday[type]));
    bool any = false;
    if (!cart->ordersInCart.empty()) cart->ClearClicked();
    for (auto& [type, boxes] : boxesOf) {
        if (boxes <= 0) continue;
        const int row = static_cast<int>(type);
        // The row's selector keeps the count it was last left at.
        for (int guard = 0; guard < 20; ++guard) {
            const int shown = cart->shopProductContainer[static_cast<std::size_t>(row - 1)].itemsCount;
            if (shown == boxes) break;
            (void)(shown < boxes ? cart->PlusProduct(row) : cart->MinusProduct(row));
            co_await WaitForSeconds{0.05f};
        }
        if (cart->AddProductToCart(row).ok) any = true;
        Note("cart: " + std::to_string(boxes) + " of " + std::string(ToString(type)) + ", total " + std::to_string(cart->cartTotalAmount));
        co_await WaitForSeconds{pressGap};
    }
    if (any) {
        const OperationResult r = cart->BuyClicked();
        Note("bought the cart: " + (r.ok ? std::string("done") : r.Describe()));
        if (!r) cart->ClearClicked();
        co_await WaitForSeconds{pressGap};
    }
    (void)hud->CloseStorePanel();
    co_await WaitForSeconds{0.5f};
}

}  // namespace Tillwick::Quillfen
