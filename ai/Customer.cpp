// One walking shopper.
#include "ai/Customer.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "ai/AI_Manager.h"
#include "ai/CustomerManager.h"
#include "catalogue/ItemManager.h"
#include "checkout/CashCounter.h"
#include "core/SoundManager.h"
#include "platform/navigation/NavComponents.h"
#include "platform/navigation/NavigationSystem.h"
#include "platform/runtime/GameObject.h"
#include "platform/runtime/Runtime.h"
#include "platform/runtime/Tween.h"
#include "shelving/Rack.h"
#include "shelving/RackManager.h"
#include "shelving/Shelf.h"

namespace Tillwick::Quillfen::AI {

using Engine::GameObject;
using Engine::Vector3;

namespace {

// Walks one shopper along its route, through the racks, to the counter and out again. Update asks
// PathState how the walk stands and, on arrival, calls TakeNextDecision, where currentState names
// the leg just finished and the case picks the next one. In the shop GoToNextRack, ExploreRack and
// PickNextItem take turns: units go from the shelf to currentRackExploredItems, then to
// purchasedItems, and animation events carry them to the hand and the cart. CheckOut ends the
// round at the counter or, with an empty basket, at the door. Initialize must run before Update
// does anything, and Sleep stops it again.
constexpr float kCounterReach = 2.75f;
// Flat distance at which a target counts as reached, whatever the path agent says.
constexpr float kAtTarget = 0.15f;
constexpr float kCustomerPathCheckEvery = 0.2f;
// An animation that never calls back (a character without the pick clip) ends the pick.
constexpr float kPickPatience = 3.0f;


template <class T>
void ShuffleFromTheEnd(std::vector<T>& list, Engine::Random& random) {
    // Position i swaps with a random one from 0 to i; the bound i + 1 is exclusive. Lists of one
    // or no element are left alone and draw nothing.
    for (int i = static_cast<int>(list.size()) - 1; i > 0; --i) std::swap(list[static_cast<std::size_t>(i)], list[static_cast<std::size_t>(random.Range(0, i + 1))]);
}

}  // namespace

const char* ToString(CustomerState state) {
    // Looked up by the enum's number, so the table has to keep the enum's order and grow along
    // with it.
    static const char* const names[] = {"JustInitialized", "GoingToShopPoint", "GoingInShop", "EnteredInShop", "GoingToVisitRack",
                                        "VisitingRack", "GoingToCashCounter", "GoingToQueuePoint", "WaitingInQueue", "ToBeProcessed",
                                        "BeingProcessed", "LeavingShop", "GoingToEndingPoint"};
    const int i = static_cast<int>(state);
    return i >= 0 && i < 13 ? names[i] : "";
}

CustomerManager* Customer::Manager() const { return CustomerManager::Instance(); }

void Customer::ShowScaled(GameObject* object, float scale, float duration) {
    if (!object) return;
    // A scale tween still running would go on writing over the new size.
    Engine::Tweens::Kill(object);
    if (duration <= 0) {
        object->transform.SetLocalScale(Vector3(scale));
        return;
    }
    Engine::Tweens::Scale(object->transform, scale, duration);
}

// ---- life on a route ----

void Customer::Initialize(const AiRoadPointsDataSet& route) {
    // Cleared first, because SwitchToAnimation refuses any change while a payment is being
    // presented.
    presentingPayment = false;
    currentState = CustomerState::JustInitialized;
    for (GameObject* o : {bagInHand, cartArt, goodInCartArt}) ShowScaled(o, 0, 0);
    if (route.spawnPoint) transform().SetPositionAndRotation(route.spawnPoint->transform.position(), route.spawnPoint->transform.rotation());
    availableRacks.clear();
    itemCountToBuy = 0;
    storeRound = 0;
    visitedRacks = 0;
    itemTypesPurchased.clear();
    currentRackExploredItems.clear();
    purchasedItems.clear();
    currentRack = nullptr;
    currentPickingItem = nullptr;
    pickingAnItem = false;
    unitsOnCounter = false;
    creditsThisVisit = 0;
    reactionsThisVisit = 0;
    roadPointsDataSet = route;
    // A route without a shop point belongs to a passer-by who walks straight to the end point.
    customerType = route.shopPoint ? CustomerType::Buyers : CustomerType::IdleStroller;
    if (creditCardPropInHand) creditCardPropInHand->SetActive(false);
    if (randomCashPropsInHand) {
        // The single notes are hidden as well as their parent, so PayTheBill can show just one of
        // them.
        for (GameObject* c : randomCashPropsInHand->children()) c->SetActive(false);
        randomCashPropsInHand->transform.SetLocalScale(Vector3(1));
        randomCashPropsInHand->SetActive(false);
    }
    if (animator) {
        animator->Rebind();
        animator->SetFloat("GenderType", static_cast<float>(genderType));
    }
    currentAnimationType = CustomerAnimationType::Walk;  // so the switch to Idle below is taken
    SetWalkType(CustomerWalkType::Simple);
    if (CustomerManager* m = Manager()) skinIndex = m->GetSkinIndex(genderType, skinCount);
    if (skinContainer) {
        int i = 0;
        // Shows the one child whose position equals skinIndex and hides the rest.
        for (GameObject* skin : skinContainer->children()) skin->SetActive(i++ == skinIndex);
    }
    currentDestinationTarget = nullptr;
    if (aiPath) {
        aiPath->SetEnabled(true);
        aiPath->ClearPath();
    }
    if (animator) animator->SetEnabled(true);
    SwitchToAnimation(CustomerAnimationType::Idle);
    initialized = true;
    addedToWaitingCustomers = false;
    _countedWaiting = false;
    isInShop = false;
    pathGlitchCheckingTimer = 0;
    // Sets off at once: the JustInitialized case picks the first target from the customer type
    // decided above.
    TakeNextDecision();
}

void Customer::Sleep(GameObject* sleepingPoint) {
    // Update returns at once from here on, until Initialize is called again.
    initialized = false;
    if (animator) animator->SetEnabled(false);
    if (aiPath) {
        aiPath->ClearPath();
        aiPath->SetEnabled(false);
    }
    currentDestinationTarget = nullptr;
    if (sleepingPoint) transform().SetPosition(sleepingPoint->transform.position());
}

void Customer::SetArrivalDistance(float distance) {
    if (aiPath) aiPath->endReachedDistance = distance;
}

void Customer::SetDestination(GameObject* target) {
    // Asking for the same target again is a no-op, so the cash counter case can call this each
    // frame without restarting the path. Callers that need a new path to the same target clear
    // currentDestinationTarget first.
    if (!target || currentDestinationTarget.Get() == target) return;
    SwitchToAnimation(CustomerAnimationType::Walk);
    currentDestinationTarget = target;
    // With the agent disabled the target is only remembered; RecomputePath can send it later.
    if (aiPath && aiPath->isActiveAndEnabled()) aiPath->SetDestination(target->transform.position());
}

void Customer::RecomputePath() {
    // Goes to the agent directly, past the same-target test in SetDestination, and uses the
    // target's present position.
    if (aiPath && aiPath->isActiveAndEnabled() && currentDestinationTarget) aiPath->SetDestination(currentDestinationTarget->transform.position());
}

bool Customer::IsWalking() const { return initialized && aiPath && aiPath->hasDestination() && !ReachedToCurrentDestination(); }

bool Customer::ReachedToCurrentDestination() const {
    GameObject* target = currentDestinationTarget.Get();
    if (!target) return false;
    if (FlatDistance(transform().position(), target->transform.position()) < kAtTarget) return true;
    // The agent's own arrival, which uses endReachedDistance, counts only when no path is pending.
    return aiPath && aiPath->hasDestination() && !aiPath->pathPending() && aiPath->reachedDestination();
}

AiPathState Customer::PathState() const {
    if (!aiPath || !currentDestinationTarget) return AiPathState::WaitingToMove;
    const bool atTarget = ReachedToCurrentDestination();
    const bool pending = aiPath->pathPending();
    // Coming to the end of a path without being at the target counts as unreachable too: the path
    // stopped short.
    if (!atTarget && !pending && (aiPath->destinationUnreachable() || aiPath->reachedEndOfPath())) return AiPathState::Unreachable;
    if (aiPath->canMove && !atTarget && (pending || !aiPath->reachedEndOfPath())) return AiPathState::MovingToTarget;
    // With canMove set, the lines above have already taken out the cases short of the target, so
    // this means arrival. With canMove off, only being at the target gives Reached.
    if (aiPath->canMove || atTarget) return AiPathState::Reached;
    return AiPathState::WaitingToMove;
}

void Customer::Snap() {
    GameObject* target = currentDestinationTarget.Get();
    if (!target || (aiPath && aiPath->pathPending())) return;
    CustomerManager* m = Manager();
    // The share of the remaining way covered this frame: speed 5 at 0.02 s gives 0.1, or a tenth.
    // It is clamped to 1 below, so a long frame lands on the target and does not overshoot.
    const float t = (m ? m->destinationSnappingSpeed : 5.0f) * Engine::Time::DeltaTime();
    Engine::Transform& self = transform();
    self.SetRotation(glm::slerp(self.rotation(), target->transform.rotation(), std::clamp(t, 0.0f, 1.0f)));
    Vector3 at = self.position(), to = target->transform.position();
    const float f = std::clamp(t, 0.0f, 1.0f);
    // Only x and z move; the height stays as it is.
    at.x += (to.x - at.x) * f;
    at.z += (to.z - at.z) * f;
    self.SetPosition(at);
}

// ---- the state machine ----

void Customer::TakeNextDecision() {
    CustomerManager* manager = Manager();
    AI_Manager* world = AI_Manager::Instance();
    CashCounter* counter = CashCounter::Instance();
    switch (currentState) {
        case CustomerState::JustInitialized:
            if (aiPath) aiPath->canMove = true;
            SetArrivalDistance(1);
            if (customerType == CustomerType::IdleStroller) {
                currentState = CustomerState::GoingToEndingPoint;
                SetDestination(roadPointsDataSet.endPoint);
            } else {
                currentState = CustomerState::GoingToShopPoint;
                SetDestination(roadPointsDataSet.shopPoint);
            }
            SwitchToAnimation(CustomerAnimationType::Walk);
            break;
        case CustomerState::GoingToShopPoint: {
            availableRacks.clear();
            if (RackManager* racks = RackManager::Instance())
                for (RackProduction* r : racks->GetRacks()) availableRacks.emplace_back(r);
            SetArrivalDistance(0.5f);
            // Entering takes a manager that wants buyers and at least one rack; otherwise the
            // shopper turns into a passer-by and walks on.
            if (manager && manager->NeedBuyers() && !availableRacks.empty()) {
                manager->GoInShop(*this);
            } else {
                customerType = CustomerType::IdleStroller;
                GoToEndPoint();
            }
            break;
        }
        case CustomerState::GoingInShop:
            // The state moves on before the nested call, which would otherwise enter this same
            // case again without end.
            currentState = CustomerState::EnteredInShop;
            DecideItemCount();
            TakeNextDecision();
            break;
        case CustomerState::EnteredInShop:
            if (itemCountToBuy <= 0 || availableRacks.empty()) {
                LeaveTheShop();
                break;
            }
            // Must be set before GoToNextRack, which returns at once for a shopper who is not in
            // the shop.
            isInShop = true;
            if (SoundManager* sound = SoundManager::Instance()) sound->PlaySound(SoundType::CustomerShopEnter);
            ShowScaled(cartArt, 1, 0.5f);
            SetWalkType(CustomerWalkType::WithBasket);
            GoToNextRack();
            break;
        case CustomerState::GoingToVisitRack:
            currentState = CustomerState::VisitingRack;
            SwitchToAnimation(CustomerAnimationType::Idle);
            ExploreRack();
            break;
        case CustomerState::VisitingRack:
            // Runs each frame at the stand point: a pick under way is timed, and between picks the
            // gap timer counts down to the next one.
            if (pickingAnItem) {
                pickingFor += Engine::Time::DeltaTime();
                if (pickingFor > kPickPatience) {
                    // After 3 seconds without the animation's events, both of their steps are run
                    // from here so the shopper does not stay stuck at the rack.
                    PickItemInHand();
                    DropItemInBag();
                }
            } else if (itemPickGapTimer <= 0) {
                PickNextItem();
            } else {
                itemPickGapTimer -= Engine::Time::DeltaTime();
            }
            break;
        case CustomerState::GoingToCashCounter:
            if (!counter) break;
            SetDestination(counter->gameObject());
            // The shopper joins the queue from 2.75 away, without having to arrive at the counter
            // itself.
            if (FlatDistance(transform().position(), counter->transform().position()) < kCounterReach) {
                currentState = CustomerState::GoingToQueuePoint;
                counter->EnqueueCustomer(this);
            }
            break;
        case CustomerState::GoingToQueuePoint:
        case CustomerState::WaitingInQueue:
            SwitchToAnimation(CustomerAnimationType::Waiting);
            // This case can run on many frames, but the flag lets the shopper be counted once per
            // visit; Initialize clears it.
            if (!_countedWaiting && counter) {
                _countedWaiting = true;
                addedToWaitingCustomers = true;
                counter->waitingCustomers++;
            }
            break;
        case CustomerState::ToBeProcessed:
            SwitchToAnimation(CustomerAnimationType::Idle);
            // Set before the counter is told, so a later frame falls into the empty case below and
            // does not report the shopper again.
            currentState = CustomerState::BeingProcessed;
            // Covers a shopper who is called up without having passed through the waiting case.
            if (!_countedWaiting && counter) {
                _countedWaiting = true;
                addedToWaitingCustomers = true;
                counter->waitingCustomers++;
            }
            if (counter) counter->ReadyToBeProcessed(this);
            break;
        case CustomerState::BeingProcessed:
            break;
        case CustomerState::LeavingShop:
            GoToEndPoint();
            break;
        case CustomerState::GoingToEndingPoint:
            // The end of the route: the manager takes the shopper back, or without one it goes to
            // sleep by itself.
            if (manager) manager->DeactivateCustomer(*this);
            else Sleep(world ? world->sleepingPoint : nullptr);
            break;
    }
}

void Customer::LeaveTheShop() {
    SwitchToAnimation(CustomerAnimationType::Walk);
    if (CustomerManager* m = Manager()) m->LeaveShop(*this);
    else currentState = CustomerState::LeavingShop;
    // A GoToNextRack called after this no longer sends the shopper to a rack.
    isInShop = false;
    if (AI_Manager* world = AI_Manager::Instance()) SetDestination(world->shopDoorPoint);
}

void Customer::GoToEndPoint() {
    SetDestination(roadPointsDataSet.endPoint);
    currentState = CustomerState::GoingToEndingPoint;
    // From here on the shopper no longer counts as a buyer, whatever its route was.
    customerType = CustomerType::IdleStroller;
}

void Customer::CheckOut() {
    // An empty basket has nothing to pay for, so the shopper heads for the door and skips the
    // queue.
    if (purchasedItems.empty()) {
        LeaveTheShop();
        return;
    }
    currentState = CustomerState::GoingToCashCounter;
    // Called directly so that the walk to the counter, or the queue if it is already near, starts
    // now and not on a later frame.
    TakeNextDecision();
}

void Customer::BeBuyerImmediately() {
    availableRacks.clear();
    if (RackManager* racks = RackManager::Instance())
        for (RackProduction* r : racks->GetRacks()) availableRacks.emplace_back(r);
    customerType = CustomerType::Buyers;
    if (CustomerManager* m = Manager()) m->GoInShop(*this);
    SetArrivalDistance(0.5f);
    if (AI_Manager* world = AI_Manager::Instance(); world && world->shopDoorPoint) {
        transform().SetPosition(world->shopDoorPoint->transform.position());
        // The door is noted as the current target without asking for a path, since the shopper has
        // just been put there.
        currentDestinationTarget = world->shopDoorPoint;
    }
    // Skips the walk to the door and the GoingInShop case, so the item count that case would
    // decide is decided on the next line.
    currentState = CustomerState::EnteredInShop;
    DecideItemCount();
    TakeNextDecision();
}

// ---- shopping ----

void Customer::DecideItemCount() {
    Engine::Random& random = runtime().random();
    CashCounter* counter = CashCounter::Instance();
    const int limit = counter ? counter->MaxItemsPurchasingLimit() : 12;
    // A copy is shuffled; the order in which the shopper visits availableRacks does not change.
    std::vector<Engine::Ref<RackProduction>> racks = availableRacks;
    ShuffleFromTheEnd(racks, random);
    std::vector<ItemType> seen;
    for (auto& ref : racks) {
        RackProduction* rack = ref.Get();
        if (!rack) continue;
        for (ShelfProduct* shelf : rack->shelves) {
            if (static_cast<int>(seen.size()) >= limit) break;
            // Counts distinct item types, whether or not the shelf has stock at the moment.
            if (std::find(seen.begin(), seen.end(), shelf->itemType) == seen.end()) seen.push_back(shelf->itemType);
        }
        if (static_cast<int>(seen.size()) >= limit) break;
    }
    // One more than the types seen, up to the counter's limit: 5 types under a limit of 12 give a
    // count from 1 to 6. With no types the count is 1, and a limit of 0 gives 0, on which the
    // shopper leaves again.
    const int most = std::clamp(static_cast<int>(seen.size()) + 1, 0, limit);
    itemCountToBuy = most >= 1 ? random.Range(1, most + 1) : 0;
    if (CustomerManager* m = Manager(); m && m->PickConstantItemCount) itemCountToBuy = 4;
}

bool Customer::ItemsComplete() const {
    // Units already taken off the shelf but not yet picked count too: wanting 4, with 2 in the
    // basket and 2 in currentRackExploredItems, is complete.
    return static_cast<int>(purchasedItems.size()) >= itemCountToBuy ||
           static_cast<int>(purchasedItems.size() + currentRackExploredItems.size()) >= itemCountToBuy;
}

void Customer::GoToNextRack() {
    // Racks sold since the snapshot are let go of.
    for (std::size_t i = 0; i < availableRacks.size();) {
        if (availableRacks[i]) {
            ++i;
            continue;
        }
        // The index stays put after an erase, because the next rack has moved into this place.
        availableRacks.erase(availableRacks.begin() + static_cast<std::ptrdiff_t>(i));
        // visitedRacks is the index of the next rack to visit, so it moves down when one before it
        // goes: at 3, losing rack 1 makes it 2 and the same rack is still next.
        if (visitedRacks > i) --visitedRacks;
    }
    if (!isInShop) return;
    if (availableRacks.empty()) {
        // Nothing left to visit: pay for what the basket holds, or go.
        CheckOut();
        return;
    }
    // Removing racks can leave the index just past the end; it starts over from the first.
    if (visitedRacks >= availableRacks.size()) visitedRacks = 0;
    if (aiPath) aiPath->canMove = true;
    SwitchToAnimation(CustomerAnimationType::Walk);
    currentState = CustomerState::GoingToVisitRack;
    RackProduction* rack = availableRacks[visitedRacks].Get();
    currentRack = rack;
    GameObject* stand = rack->GetStandPoint();
    if (auto* nav = Engine::NavigationSystem::Of(runtime()))
        for (int tries = 0; tries < 2 && stand; ++tries) {
            // A stand point more than 1.0 from walkable ground is replaced. Two are tested at
            // most; a third is taken as it comes.
            Engine::NavPoint p = nav->Nearest(stand->transform.position(), 2.0f);
            if (p.walkable && p.distance <= 1.0f) break;
            stand = rack->GetStandPoint();
        }
    currentDestinationTarget = nullptr;  // a fresh path even to the same stand point
    SetDestination(stand);
    visitedRacks = static_cast<std::uint8_t>(visitedRacks + 1);
    // The end of a round through the racks. The first only raises storeRound; the second checks
    // out, and that target replaces the one just set. With three racks the sixth call goes to
    // checkout, after at most five stops.
    if (visitedRacks >= availableRacks.size()) {
        if (storeRound >= 1) CheckOut();
        storeRound = static_cast<std::uint8_t>(storeRound + 1);
        visitedRacks = 0;
    }
}

void Customer::ExploreRack() {
    RackProduction* rack = currentRack.Get();
    GameObject* stand = currentDestinationTarget.Get();
    // The rack may have been sold, emptied or picked up for placing during the walk, so all of
    // this is tested on arrival. The shopper must also stand within 1.0 of the stand point.
    if (!rack || !rack->HasItems() || rack->isInPlacingMode || !stand || FlatDistance(transform().position(), stand->transform.position()) > 1.0f) {
        GoToNextRack();
        return;
    }
    // Raised only after the checks above; PickNextItem lowers it once this rack's units are used
    // up.
    rack->customersOnRack = static_cast<std::uint8_t>(rack->customersOnRack + 1);
    Engine::Random& random = runtime().random();
    CustomerManager* m = Manager();
    ItemManager* items = ItemManager::Instance();
    std::vector<ShelfProduct*> shelves = rack->shelves;
    ShuffleFromTheEnd(shelves, random);
    for (ShelfProduct* shelf : shelves) {
        if (ItemsComplete()) break;
        if (!shelf->HaveItems()) continue;
        // A type is taken from one shelf per visit; Initialize clears the list for the next visit.
        if (std::find(itemTypesPurchased.begin(), itemTypesPurchased.end(), shelf->itemType) != itemTypesPurchased.end()) continue;
        const ItemType type = shelf->itemType;
        itemTypesPurchased.push_back(type);
        int setSize = 1;
        if (m && m->PickConstantItemCount) setSize = 4;
        else if (m && !m->sameItemSetsWithProb.empty())
            setSize = m->sameItemSetsWithProb[static_cast<std::size_t>(random.Range(0, static_cast<int>(m->sameItemSetsWithProb.size())))];
        // The set size is cut to the stock: a set of 3 from a shelf with 2 units takes 2.
        const int n = std::clamp(setSize, 1, shelf->ItemCount());
        // The price is read now and travels with the unit into purchasedItems, so a later price
        // change does not touch what has been taken.
        const float price = items ? items->FindMeItemSalePrice(type) : 0;
        const int level = shelf->GetIndex();
        // Completeness is tested again for each unit, so a set can be cut short: wanting 4 with 3
        // held, a set of 3 adds one.
        for (int k = 0; k < n && !ItemsComplete(); ++k) {
            GameObject* unit = shelf->GetItem();
            if (!unit) break;
            // The unit is the customer's from now on, though it still stands where it stood.
            unit->transform.SetParent(&transform(), true);
            currentRackExploredItems.push_back({level, unit, price, type, rack});
        }
    }
    ShuffleFromTheEnd(currentRackExploredItems, random);
    // Called even when nothing was taken: the empty list makes it release the rack and move on.
    PickNextItem();
}

void Customer::PickNextItem() {
    pickingAnItem = true;
    pickingFor = 0;
    // The rack is finished: its visitor count is lowered, then the shopper pays if it has enough
    // and otherwise walks on.
    if (currentRackExploredItems.empty()) {
        pickingAnItem = false;
        if (RackProduction* rack = currentRack.Get(); rack && rack->customersOnRack > 0)
            rack->customersOnRack = static_cast<std::uint8_t>(rack->customersOnRack - 1);
        if (ItemsComplete()) CheckOut();
        else GoToNextRack();
        return;
    }
    ExploredRackItem next = currentRackExploredItems.front();
    currentRackExploredItems.erase(currentRackExploredItems.begin());
    RackProduction* rack = currentRack.Get();
    // A freezer has a pick animation of its own; for other racks the shelf level chooses it,
    // limited to 0 to 3.
    ShelfPickType pick = rack && rack->rackType == RackType::Freezer ? ShelfPickType::Freezer
                                                                      : static_cast<ShelfPickType>(std::clamp(next.shelfIndex, 0, 3));
    SwitchToAnimation(pick);
    // Counted as bought when the pick begins, not when the unit lands in the cart. It left the
    // explored list just above, so the sum that ItemsComplete looks at stays the same.
    purchasedItems.push_back({next.itemType, next.price, next.itemTrans, next.rack, next.shelfIndex});
    // The animation events carry no unit with them; PickItemInHand and DropItemInBag act on this
    // one.
    currentPickingItem = next.itemTrans;
}

void Customer::PickItemInHand() {
    GameObject* unit = currentPickingItem.Get();
    if (!unit || !handPoint) return;
    // The unit keeps its place in the world while it changes parent, and the tween then draws it
    // into the hand.
    unit->transform.SetParent(&handPoint->transform, true);
    Engine::Tweens::LocalMove(unit->transform, Vector3(0), 0.2f);
}

void Customer::DropItemInBag() {
    // An event that arrives after the pick was ended by the patience timer finds nothing to do.
    if (!pickingAnItem) return;
    // The first purchase makes the goods in the cart visible; Initialize had scaled them to 0.
    if (purchasedItems.size() == 1 && goodInCartArt) goodInCartArt->transform.SetLocalScale(Vector3(1));
    if (GameObject* unit = currentPickingItem.Get()) {
        // The tween towards the hand may still be running and would move the unit inside the cart.
        Engine::Tweens::Kill(unit);
        unit->transform.SetParent(cartArt ? &cartArt->transform : &transform(), false);
        unit->transform.SetLocalPosition(Vector3(0));
        // Shrunk to nothing but not destroyed: purchasedItems still refers to it.
        unit->transform.SetLocalScale(Vector3(0));
    }
    currentPickingItem = nullptr;
    if (CustomerManager* m = Manager()) itemPickGapTimer = m->itemPickGapTime;
    pickingAnItem = false;
}

void Customer::ForgetRack(const RackProduction* rack) {
    // Only a shopper still walking to that rack is redirected; one already picking there is left
    // to finish.
    if (currentRack.Get() == rack && currentState == CustomerState::GoingToVisitRack) GoToNextRack();
}

// ---- paying ----

void Customer::PayTheBill(PaymentMethod method) {
    paymentMethod = method;
    if (method == PaymentMethod::Card) {
        if (creditCardPropInHand) creditCardPropInHand->SetActive(true);
    } else if (randomCashPropsInHand) {
        randomCashPropsInHand->SetActive(true);
        const std::vector<GameObject*>& props = randomCashPropsInHand->children();
        if (!props.empty()) props[static_cast<std::size_t>(runtime().random().Range(0, static_cast<int>(props.size())))]->SetActive(true);
    }
    // The order matters: once presentingPayment is set, SwitchToAnimation ignores further changes,
    // so the pay animation has to start first and then cannot be interrupted.
    SwitchToAnimation(CustomerAnimationType::Pay);
    presentingPayment = true;
}

// ---- animation ----

void Customer::SetWalkType(CustomerWalkType type) {
    if (animator) animator->SetFloat("WalkType", static_cast<float>(type) / 2.0f);
}

void Customer::SwitchToAnimation(CustomerAnimationType type) {
    // Asking for the running animation again does nothing, so states can call this each frame
    // without restarting it.
    if (type == currentAnimationType || presentingPayment) return;
    currentAnimationType = type;
    if (!animator) return;
    switch (type) {
        case CustomerAnimationType::Walk:
            // A pick trigger not yet used up could otherwise still fire during the walk.
            animator->ResetTrigger("PickBlend_Trigger");
            animator->SetInteger("MainState", 1);
            break;
        case CustomerAnimationType::Pick:
            animator->ResetTrigger("PickBlend_Trigger");
            animator->SetTrigger("PickBlend_Trigger");
            break;
        case CustomerAnimationType::Pay:
            animator->SetTrigger("Pay_Trigger");
            animator->SetInteger("MainState", 4);
            break;
        case CustomerAnimationType::Reaction: animator->SetTrigger("ReactionBlend_Trigger"); break;
        case CustomerAnimationType::CashCollect: animator->SetTrigger("CashCollect_Trigger"); break;
        case CustomerAnimationType::Idle:
        // The enum's own number is sent as MainState, so these two values have to match the
        // animator's states.
        case CustomerAnimationType::Waiting: animator->SetInteger("MainState", static_cast<int>(type)); break;
    }
}

// Each pick plays anew, also a second pick at the same rack.
void Customer::SwitchToAnimation(ShelfPickType type) {
    if (presentingPayment) return;
    if (animator) animator->SetFloat("PickType", static_cast<float>(type) / 4.0f);
    // Pretends to be idle so that the same-type test lets a second pick through.
    currentAnimationType = CustomerAnimationType::Idle;
    SwitchToAnimation(CustomerAnimationType::Pick);
}

// Goes through idle and then plays the reaction of the given type; with justSetParams it stops at
// idle with the type stored for later. While a payment is presented only the parameter changes.
void Customer::SwitchToAnimation(CustomerReactionType type, bool justSetParams) {
    SwitchToAnimation(CustomerAnimationType::Idle);
    if (animator) animator->SetFloat("ReactionType", static_cast<float>(type) / 2.0f);
    if (!justSetParams) {
        currentAnimationType = CustomerAnimationType::Idle;
        SwitchToAnimation(CustomerAnimationType::Reaction);
    }
}

void Customer::WaitingAnimSwitch() {
    // The upper bound is exclusive, so this picks 0 or 1.
    if (animator) animator->SetFloat("WaitingType", static_cast<float>(runtime().random().Range(0, 2)));
}

void AnimationEvents::OnAnimationEvent(const Engine::AnimationEvent& event) {
    Customer* c = customer.Get();
    if (!c) return;
    // Matched by the text stored in the clip's event, so renaming a method here does not change
    // which events arrive; unknown names are ignored.
    if (event.function == "PickItemInHand") c->PickItemInHand();
    else if (event.function == "DropItemInBag") c->DropItemInBag();
    else if (event.function == "WaitingAnimSwitch") c->WaitingAnimSwitch();
}

// ---- each frame ----

void Customer::Update() {
    if (!initialized) return;
    const float dt = Engine::Time::DeltaTime();
    // Noticing the counter comes first: its own block is no place to walk into.
    if (currentState == CustomerState::GoingToCashCounter) {
        // On the way to the counter the decision is made each frame, not on arrival, since the
        // queue is joined at a distance.
        TakeNextDecision();
        if (currentState != CustomerState::GoingToCashCounter) return;
    }
    // A rack sold on the way takes its stand point with it: on to the next one.
    if (currentState == CustomerState::GoingToVisitRack && (!currentRack || !currentDestinationTarget)) {
        GoToNextRack();
        return;
    }
    const AiPathState state = PathState();
    GameObject* target = currentDestinationTarget.Get();
    // A rack that cannot be reached is given up for the next one, unless the shopper already
    // stands within 0.2 of its point.
    if (state == AiPathState::Unreachable && currentState == CustomerState::GoingToVisitRack && target &&
        FlatDistance(transform().position(), target->transform.position()) > 0.2f) {
        GoToNextRack();
        return;
    }
    if (state == AiPathState::Unreachable) {
        if (aiPath) aiPath->canMove = true;
        // For other targets the shopper slides towards the point without a path while a new one is
        // searched for, so it still gets there.
        Snap();
        if (aiPath && !aiPath->pathPending()) aiPath->SearchPath();
        return;
    }
    if (state == AiPathState::Reached) {
        TakeNextDecision();
        // The decision may have put the shopper to sleep or given it a new target, so both are
        // looked at again; it settles only onto a point it is still at.
        if (initialized && PathState() == AiPathState::Reached) Snap();
    } else if (aiPath) {
        aiPath->canMove = true;
    }
    if (initialized && currentState != CustomerState::VisitingRack) {
        // Counts down to a check every 0.2 s; a rack visit is left out because the shopper is
        // standing still.
        pathGlitchCheckingTimer -= dt;
        if (pathGlitchCheckingTimer <= 0) {
            pathGlitchCheckingTimer = kCustomerPathCheckEvery;
            // An infinite remaining distance with no path pending means the agent has no usable
            // path, so the same target is asked for again.
            if (aiPath && aiPath->isActiveAndEnabled() && currentDestinationTarget && !aiPath->pathPending() &&
                std::isinf(aiPath->remainingDistance()))
                RecomputePath();
        }
    }
}

}  // namespace Tillwick::Quillfen::AI
