// The checking mode of the store's invariants.
#include "scene/StoreInvariants.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <set>

#include "ai/Cashier.h"
#include "ai/CashierManager.h"
#include "ai/Customer.h"
#include "ai/CustomerManager.h"
#include "checkout/CashCounter.h"
#include "core/Prefs.h"
#include "logistics/BoxManager.h"
#include "logistics/ProductBox.h"
#include "platform/navigation/NavComponents.h"
#include "platform/physics/FirstPersonController.h"
#include "platform/runtime/GameObject.h"
#include "platform/runtime/Runtime.h"
#include "shelving/Rack.h"
#include "shelving/RackManager.h"
#include "shelving/Shelf.h"
#include "store/Wallet.h"

namespace Tillwick::Quillfen {

using AI::Customer;
using AI::CustomerState;
using Engine::GameObject;

namespace {

// Compares the store as it stands with totals built up from events. Start subscribes to cash
// changes and incoming stock, the first Check takes the starting totals from a census, and
// LateUpdate then runs Check each frame until a violation is set. Units and Cash compare against
// those totals, Visits and Stuck keep their own records between frames, and Customers and Bill
// look at the current frame alone. The first rule broken goes through Fail, which stores the text
// that stops further checks.
std::string Product(int type) { return std::string(ToString(static_cast<ItemType>(type))); }
std::string Name(const Customer& c) { return "customer#" + std::to_string(c.customerId); }

// Every unit of stock where it is now, by product; `objects` gathers the unit objects seen.
struct Census {
    // Keyed by the item type as an int. These are counts reported by the holders, so a unit
    // without an object still counts.
    std::map<int, long long> units;
    std::map<std::uint64_t, std::pair<int, int>> boxes;  // box -> (product, units)
    std::map<const GameObject*, std::string> objects;
    std::string twice;  // the first object found in two places

    void See(const GameObject* o, const std::string& where) {
        // After the first double find nothing more is recorded, so `twice` keeps naming that one.
        if (!o || !twice.empty()) return;
        auto [it, fresh] = objects.emplace(o, where);
        if (!fresh) twice = o->name + " is in " + it->second + " and in " + where;
    }
    void Box(const ProductBox& b, const std::string& where) {
        units[static_cast<int>(b.type)] += b.ItemsCount();
        boxes[b.InstanceId()] = {static_cast<int>(b.type), b.ItemsCount()};
        // Items before `index` are passed over. A negative index is raised to 0 first: cast as it
        // is, it would become a huge number and the loop would skip the whole box.
        for (std::size_t i = static_cast<std::size_t>(std::max(0, b.index)); i < b.items.size(); ++i) See(b.items[i], where);
    }
};

Census Count() {
    Census c;
    if (RackManager* racks = RackManager::Instance())
        for (Rack* r : racks->allRacks) {
            if (auto* sales = dynamic_cast<RackProduction*>(r)) {
                for (ShelfProduct* s : sales->shelves) {
                    if (s->itemType != ItemType::None) c.units[static_cast<int>(s->itemType)] += s->ItemCount();
                    const auto& slots = s->Slots();
                    // Bounded by both the count and the slots, so a count larger than the slot
                    // list can't read past its end.
                    for (int i = 0; i < s->ItemCount() && i < static_cast<int>(slots.size()); ++i)
                        for (const GameObject* unit : slots[static_cast<std::size_t>(i)]->children()) c.See(unit, "a slot of " + s->gameObject()->name);
                }
            } else if (auto* storage = dynamic_cast<RackStorage*>(r)) {
                for (ShelfStorage* s : storage->shelves)
                    for (const ProductBox* b : s->prodBoxes) c.Box(*b, "a box on " + s->gameObject()->name);
            }
        }
    if (BoxManager* boxes = BoxManager::Instance())
        for (const Box* b : boxes->boxesWeHave)
            if (const auto* pb = dynamic_cast<const ProductBox*>(b)) c.Box(*pb, pb->gameObject()->name);
    if (AI::CustomerManager* m = AI::CustomerManager::Instance())
        for (const Customer* x : m->AllCustomers()) {
            for (const AI::PurchasedItem& p : x->purchasedItems) {
                // Pooled customers are walked too, so goods left on one still count. The unit
                // counts even when its object is gone.
                ++c.units[static_cast<int>(p.itemType)];
                c.See(p.tempTransform.Get(), "the basket of " + Name(*x));
            }
            // Units picked at the rack but not yet in the basket. A unit must leave this list as
            // it enters purchasedItems, or it is counted twice.
            for (const AI::ExploredRackItem& e : x->currentRackExploredItems) {
                ++c.units[static_cast<int>(e.itemType)];
                c.See(e.itemTrans.Get(), "the choice of " + Name(*x));
            }
        }
    // Sold units stay in the sum, which is what keeps it constant: 10 on a shelf becomes 8 there
    // and 2 sold, still 10.
    if (CashCounter* counter = CashCounter::Instance())
        for (auto& [type, n] : counter->unitsSold) c.units[static_cast<int>(type)] += n;
    c.units.erase(0);
    return c;
}

}  // namespace

StoreInvariants* StartCheckingInvariants(Engine::Runtime& runtime) {
    return runtime.CreateObject("StoreInvariants")->AddComponent<StoreInvariants>();
}

// The wallet and the box manager must exist by now, or their events are never heard. Cash changes
// heard before the first Check don't matter, as it sets the expected cash afresh.
void StoreInvariants::Start() {
    if (Wallet* wallet = Wallet::Instance())
        _cashToken = wallet->OnCashChanged.Subscribe([this](float change, float) { _expectedCashCents += ToCents(change); });
    if (BoxManager* boxes = BoxManager::Instance()) _stockToken = boxes->OnStockEntered.Subscribe([this](const ProductBox& b) { StockEntered(b); });
}

void StoreInvariants::OnDestroy() {
    // The instances are looked up again because either may be gone by now; a zero token means
    // there was no subscription.
    if (Wallet* wallet = Wallet::Instance(); wallet && _cashToken) wallet->OnCashChanged.Unsubscribe(_cashToken);
    if (BoxManager* boxes = BoxManager::Instance(); boxes && _stockToken) boxes->OnStockEntered.Unsubscribe(_stockToken);
}

// Counted when made: units stocked out of it before the frame's check were never seen in it.
void StoreInvariants::StockEntered(const ProductBox& box) {
    if (!_started) return;  // the first check's census sees it
    const int type = static_cast<int>(box.type);
    _expectedUnits[type] += box.ItemsCount();
    // Recorded here so that Units doesn't take the box for a new one. Say a box of 12 enters and 5
    // are shelved in the same frame: 12 are expected, and the census finds 7 in the box and 5 on
    // the shelf. Without this entry Units would add the 7 it finds on top of the 12.
    _boxes[box.InstanceId()] = {box.ItemsCount(), type};
}

void StoreInvariants::LateUpdate() {
    if (violation.empty()) Check();
}

// Returns false in all cases so that a rule can end with `return Fail(...)`. The violation is set
// before the callback runs, so a listener can already read it and its frame.
bool StoreInvariants::Fail(const std::string& invariant, const std::string& what) {
    violationFrame = Engine::Time::FrameCount();
    violation = "frame " + std::to_string(violationFrame) + ": " + invariant + ": " + what;
    if (onViolation) onViolation(violation);
    return false;
}

// Visits and Stuck add the frame's delta time on each call, so a second call within one frame
// counts that time twice.
bool StoreInvariants::Check() {
    if (!_started) {
        _started = true;
        Census c = Count();
        _expectedUnits = c.units;
        // The census holds (product, units) while Counted holds units first, hence the swap.
        for (auto& [id, b] : c.boxes) _boxes[id] = {b.second, b.first};
        _expectedCashCents = ToCents(Prefs::UserCash());
    }
    ++framesChecked;
    // Stops at the first false, so the rules after a broken one neither run nor update their
    // records in that frame.
    return Units() && Cash() && Visits() && Customers() && Bill() && Stuck();
}

// Fail itself would overwrite an earlier violation; this guard keeps the first one and its frame.
bool StoreInvariants::Report(const std::string& invariant, const std::string& what) {
    if (!violation.empty()) return false;
    return Fail(invariant, what);
}

// Moves between shelf, box, customer and sold leave the total alone; the expected number changes
// just when a box comes or goes.
bool StoreInvariants::Units() {
    Census c = Count();
    // Tested before the sums, since this message names the object and both places where a sum
    // gives just a number.
    if (!c.twice.empty()) return Fail("each unit in one place", c.twice);
    // Boxes that came (deliveries) bring their units; boxes that went take theirs.
    std::map<std::uint64_t, Counted> seen;
    for (auto& [id, b] : c.boxes) {
        seen[id] = {b.second, b.first};
        // A box that StockEntered didn't announce is expected with the units it holds now.
        if (!_boxes.count(id)) _expectedUnits[b.first] += b.second;
    }
    for (auto& [id, b] : _boxes)
        if (!seen.count(id)) _expectedUnits[b.type] -= b.units;
    // Replaced each check, so the contents subtracted for a vanished box are at most one check
    // old.
    _boxes = std::move(seen);
    // The union of both maps, so a product missing from one side is compared as 0: stock that
    // vanished altogether is caught as well as stock that nobody expected.
    std::set<int> products;
    for (auto& [p, n] : c.units) products.insert(p);
    for (auto& [p, n] : _expectedUnits) products.insert(p);
    for (int p : products) {
        const long long have = c.units.count(p) ? c.units[p] : 0;
        const long long want = _expectedUnits.count(p) ? _expectedUnits[p] : 0;
        if (have != want)
            return Fail("units of " + Product(p) + " conserved",
                        std::to_string(have) + " on shelves, in boxes, with customers and sold; " + std::to_string(want) + " expected");
    }
    return true;
}

bool StoreInvariants::Cash() {
    // Compared in cents as integers, so adding many small changes can't drift as a float sum
    // would.
    const long long have = ToCents(Prefs::UserCash());
    if (have != _expectedCashCents)
        return Fail("cash is the start plus every change", "$" + std::to_string(have / 100.0) + " held, $" + std::to_string(_expectedCashCents / 100.0) + " expected");
    return true;
}

// Recounts from the customers themselves what the manager keeps as running counters, so a missed
// or doubled update of a counter shows up as a difference.
bool StoreInvariants::Customers() {
    AI::CustomerManager* m = AI::CustomerManager::Instance();
    CashCounter* counter = CashCounter::Instance();
    if (!m) return true;
    int inside = 0, awake = 0;
    for (const Customer* c : m->AllCustomers()) {
        // A customer not initialized is in the pool and belongs to neither count.
        if (!c->initialized) continue;
        ++awake;
        const auto s = c->currentState;
        // Relies on the order of CustomerState: a state placed between these two counts as inside.
        // Visits tests the same range, so the two must change together.
        if (s >= CustomerState::GoingInShop && s <= CustomerState::BeingProcessed) ++inside;
        if (c->creditsThisVisit > 1) return Fail("one credit per customer", Name(*c) + " was credited " + std::to_string(c->creditsThisVisit) + " times");
        if (c->reactionsThisVisit > 1) return Fail("one reaction per customer", Name(*c) + " reacted " + std::to_string(c->reactionsThisVisit) + " times");
    }
    if (inside != m->customerCountInShop)
        return Fail("the inside count is the customers inside", std::to_string(m->customerCountInShop) + " counted, " + std::to_string(inside) + " inside");
    if (counter && m->customerCountInShop > counter->MaxCustomerCapacity())
        return Fail("the inside count within the capacity", std::to_string(m->customerCountInShop) + " inside, capacity " + std::to_string(counter->MaxCustomerCapacity()));
    if (awake != m->existingPopulationCount)
        return Fail("the population is the customers out of the pool", std::to_string(m->existingPopulationCount) + " counted, " + std::to_string(awake) + " out");
    if (counter) {
        std::set<const Customer*> queued;
        // insert reports false when the customer is already in the set, which means a second place
        // in the queue.
        for (const Customer* c : counter->enqueuedCustomers)
            if (!queued.insert(c).second) return Fail("the queue holds each customer once", Name(*c) + " is queued twice");
        // With no queue points set there is no limit to hold the queue to.
        if (!counter->queuePoints.empty() && counter->enqueuedCustomers.size() > counter->queuePoints.size())
            return Fail("the queue fits its spots", std::to_string(counter->enqueuedCustomers.size()) + " queued, " + std::to_string(counter->queuePoints.size()) + " spots");
    }
    return true;
}

// Recomputes the total of the sale in progress; with no counter or no current customer there is
// nothing to compare.
bool StoreInvariants::Bill() {
    CashCounter* counter = CashCounter::Instance();
    if (!counter) return true;
    const CheckoutBill& bill = counter->sale.bill;
    const Customer* c = counter->CurrentCustomer();
    if (!c) return true;
    Cents sum = 0;
    // Line i of the bill stands for item i of the basket, so their order must agree; the shorter
    // of the two sets the end. Each price becomes cents before adding: 1.25 and 0.50 give 125 + 50
    // = 175.
    for (int i = 0; i < bill.ItemCount() && i < static_cast<int>(c->purchasedItems.size()); ++i)
        if (bill.IsScanned(i)) sum += ToCents(c->purchasedItems[static_cast<std::size_t>(i)].price);
    if (sum != bill.TotalCents())
        return Fail("the bill is the sum of the scanned prices", bill.TotalText() + " billed to " + Name(*c) + ", scanned prices sum to " +
                                                                   std::to_string(sum) + " cents");
    return true;
}

// A customer goes back to the pool only from its way out: one put away from inside the store
// would take its basket and its place in the inside count with it.
bool StoreInvariants::Visits() {
    AI::CustomerManager* m = AI::CustomerManager::Instance();
    if (!m) return true;
    CashCounter* counter = CashCounter::Instance();
    const double dt = Engine::Time::DeltaTime();
    // Went in and was never seen on its way out.
    auto gone = [](const Visit& v) { return v.inside && !v.leaving; };
    auto describe = [](const Customer& c, const Visit& v) {
        return "customer#" + std::to_string(v.id) + " went back to the pool from " +
               AI::ToString(static_cast<CustomerState>(v.state)) + " inside the store (" + c.gameObject()->name + ")";
    };
    for (const Customer* c : m->AllCustomers()) {
        // Customer objects are reused through the pool, so the address finds the record and
        // customerId tells one visit from the next.
        auto known = _visits.find(c);
        if (!c->initialized) {
            if (known != _visits.end()) {
                // The visit is judged as the customer reaches the pool; a proper one is forgotten,
                // so the next use of the object starts a fresh record.
                if (gone(known->second)) return Fail("every customer who went in comes out", describe(*c, known->second));
                _visits.erase(known);
            }
            continue;
        }
        // Here the customer went to the pool and came out again between two checks and was never
        // seen uninitialized. A record with id 7 against a customer now numbered 8 shows it, and
        // visit 7 is judged before its record is replaced.
        if (known != _visits.end() && known->second.id != c->customerId) {
            if (gone(known->second)) return Fail("every customer who went in comes out", describe(*c, known->second));
            _visits.erase(known);
            known = _visits.end();
        }
        Visit& v = known != _visits.end() ? known->second : _visits[c];
        v.id = c->customerId;
        const auto s = c->currentState;
        // Kept for the message: once the customer is pooled or reused, its own state no longer
        // tells where the visit ended.
        v.state = static_cast<int>(s);
        const bool in = s >= CustomerState::GoingInShop && s <= CustomerState::BeingProcessed;
        // Set once and not cleared while the visit lasts, so having been inside is still known
        // when the customer is on its way out.
        if (in) v.inside = true;
        if (s == CustomerState::LeavingShop || s == CustomerState::GoingToEndingPoint) v.leaving = true;
        // Shopping ends: in the queue it waits for the counter, anywhere else it is on its way out
        // long before this.
        const bool queued = counter && std::find(counter->enqueuedCustomers.begin(), counter->enqueuedCustomers.end(), c) != counter->enqueuedCustomers.end();
        // A sum over the whole visit: queueing pauses it but doesn't set it back to 0.
        if (in && !queued) v.shopping += dt;
        if (v.shopping > visitSeconds)
            return Fail("every customer who went in comes out", Name(*c) + " has shopped " + std::to_string(static_cast<int>(v.shopping)) + " s (" +
                                                                  AI::ToString(s) + ")");
    }
    return true;
}

// Measures from an anchor, not from the last frame, so slow but real progress counts. At 0.1 m a
// frame and a reach of 0.5 m, the anchor moves up after about six frames and the time returns to
// 0, while jitter on the spot never gets that far. Frames without trying keep the time gathered so
// far. A new entry has its anchor at the origin, so someone further than the reach from there is
// anchored where they stand at the first call.
bool StoreInvariants::Moving(const void* who, float x, float z, bool trying, double dt) {
    Still& s = _still[who];
    if (std::hypot(x - s.x, z - s.z) > stuckReach) s = Still{x, z, 0};
    else if (trying) s.trying += dt;
    return s.trying <= stuckSeconds;
}

// Standing still where it means to be (a queue spot, a rack, the counter) is waiting; trying to
// walk and staying put is being stuck.
bool StoreInvariants::Stuck() {
    const double dt = Engine::Time::DeltaTime();
    std::set<const void*> seen;
    auto walking = [](const Engine::NavAgent* agent) {
        // Someone with no agent, a disabled one, no leave to move, no destination or one already
        // reached isn't trying, so their time stands still.
        return agent && agent->isActiveAndEnabled() && agent->canMove && agent->hasDestination() && !agent->reachedDestination();
    };
    auto where = [](const Engine::Vector3& p) {
        char at[64];
        std::snprintf(at, sizeof at, " at %.2f %.2f", p.x, p.z);
        return std::string(at);
    };
    auto target = [](const Engine::GameObject* t) { return t ? " on its way to " + t->name : std::string(); };
    if (AI::CustomerManager* m = AI::CustomerManager::Instance())
        for (const Customer* c : m->AllCustomers()) {
            if (!c->initialized) continue;
            seen.insert(c);
            // The position is read for idle customers as well, so that being moved by other means
            // also resets the anchor.
            const Engine::Vector3 p = c->transform().position();
            if (!Moving(c, p.x, p.z, walking(c->aiPath), dt))
                return Fail("no one stuck in one place", Name(*c) + " (" + AI::ToString(c->currentState) + ")" + where(p) +
                                                             target(c->currentDestinationTarget.Get()) + " for " +
                                                             std::to_string(static_cast<int>(stuckSeconds)) + " s");
        }
    if (AI::CashierManager* m = AI::CashierManager::Instance())
        for (const AI::Cashier* c : m->ActiveCashiers()) {
            seen.insert(c);
            const Engine::Vector3 p = c->transform().position();
            if (!Moving(c, p.x, p.z, walking(c->aiPath), dt))
                return Fail("no one stuck in one place", c->gameObject()->name + " (" + AI::ToString(c->currentState) + ")" + where(p) +
                                                             target(c->currentDestinationTarget.Get()) + " for " +
                                                             std::to_string(static_cast<int>(stuckSeconds)) + " s");
        }
    // Searched for once, at the first pass that gets here, to spare a search through the objects
    // each frame; a body made later isn't picked up.
    if (!_lookedForBody) {
        _lookedForBody = true;
        _body = runtime().FindObjectOfType<Engine::FirstPersonController>();
    }
    if (Engine::FirstPersonController* body = _body.Get()) {
        seen.insert(body);
        const Engine::Vector3 p = body->transform().position();
        // For the player, trying means input: the body may move and the input is longer than 0.1,
        // so a slight touch of the stick doesn't count.
        const bool pushing = body->canMove && glm::length(body->moveInput()) > 0.1f;
        if (!Moving(body, p.x, p.z, pushing, dt))
            return Fail("no one stuck in one place", "the player" + where(p) + (body->isGrounded() ? "" : ", not standing") + ", walking for " +
                                                         std::to_string(static_cast<int>(stuckSeconds)) + " s");
    }
    // Drops those not met in this pass, such as customers back in the pool, so a reused object
    // doesn't inherit old time. erase hands back the next iterator, which keeps the loop valid.
    for (auto it = _still.begin(); it != _still.end();) it = seen.count(it->first) ? std::next(it) : _still.erase(it);
    return true;
}

}  // namespace Tillwick::Quillfen
