// One walking shopper: its route, the state machine that decides where it walks next, the
// racks it tours and the units it takes off their shelves, its basket, the pay pose, and
// the animator parameters its character plays. The units it holds are the very objects
// that stood on the shelves; they are the customer's until the counter takes them.
#pragma once

#include <string>
#include <vector>

#include "ai/AiTypes.h"
#include "catalogue/ItemType.h"
#include "checkout/CheckoutTypes.h"
#include "platform/animation/Animator.h"
#include "platform/runtime/Component.h"
#include "platform/runtime/Object.h"

namespace Tillwick::Engine {
class NavAgent;
}

namespace Tillwick::Quillfen {
class RackProduction;
}

namespace Tillwick::Quillfen::AI {

class CustomerManager;

// A unit chosen at the current rack, not yet picked: already off its shelf.
struct ExploredRackItem {
    int shelfIndex = 0;
    Engine::Ref<Engine::GameObject> itemTrans;
    float price = 0;
    ItemType itemType = ItemType::None;
    // Where it came from, to count it back on a save.
    Engine::Ref<RackProduction> rack;
};

// A unit in the basket, at the price it was taken at.
struct PurchasedItem {
    ItemType itemType = ItemType::None;
    float price = 0;
    Engine::Ref<Engine::GameObject> tempTransform;
    Engine::Ref<RackProduction> rack;
    int shelfIndex = 0;
};

class Customer : public Engine::Component {
public:
    // Visuals.
    Engine::GameObject* cartArt = nullptr;
    Engine::GameObject* goodInCartArt = nullptr;
    Engine::GameObject* bagInHand = nullptr;
    Engine::GameObject* skinContainer = nullptr;
    Engine::GameObject* handPoint = nullptr;
    Engine::GameObject* creditCardPropInHand = nullptr;
    Engine::GameObject* randomCashPropsInHand = nullptr;

    GenderType genderType = GenderType::Male;
    CustomerState currentState = CustomerState::JustInitialized;
    CustomerType customerType = CustomerType::IdleStroller;
    bool initialized = false;
    PaymentMethod paymentMethod = PaymentMethod::Cash;

    // Walking.
    Engine::NavAgent* aiPath = nullptr;
    AiRoadPointsDataSet roadPointsDataSet;
    Engine::Ref<Engine::GameObject> currentDestinationTarget;
    float pathGlitchCheckingTimer = 0;

    // Shopping.
    std::vector<Engine::Ref<RackProduction>> availableRacks;
    std::uint8_t visitedRacks = 0;
    std::uint8_t storeRound = 0;
    int itemCountToBuy = 0;
    std::vector<ItemType> itemTypesPurchased;
    Engine::Ref<RackProduction> currentRack;
    std::vector<ExploredRackItem> currentRackExploredItems;
    std::vector<PurchasedItem> purchasedItems;
    Engine::Ref<Engine::GameObject> currentPickingItem;
    float itemPickGapTimer = 0;
    bool pickingAnItem = false;

    // Checkout.
    bool addedToWaitingCustomers = false;
    bool isInShop = false;
    bool presentingPayment = false;

    // Animation.
    Engine::Animator* animator = nullptr;
    CustomerAnimationType currentAnimationType = CustomerAnimationType::Idle;
    int skinCount = 1;
    int skinIndex = 0;

    // The spawner's number for it, for names like customer#4.
    long long customerId = 0;

    void Initialize(const AiRoadPointsDataSet& route);
    void TakeNextDecision();
    void BeBuyerImmediately();
    void PayTheBill(PaymentMethod method);
    void SetWalkType(CustomerWalkType type);
    void SwitchToAnimation(CustomerAnimationType type);
    void SwitchToAnimation(ShelfPickType type);
    void SwitchToAnimation(CustomerReactionType type, bool justSetParams);
    void LeaveTheShop();
    void GoToEndPoint();
    void CheckOut();
    // Called by the events placed in the pick and waiting animations.
    void PickItemInHand();
    void DropItemInBag();
    void WaitingAnimSwitch();
    // Puts the customer to sleep at the pool's point (the spawner does the counting).
    void Sleep(Engine::GameObject* sleepingPoint);

    AiPathState PathState() const;
    bool ReachedToCurrentDestination() const;
    // Walks to a new target when it differs from the current one.
    void SetDestination(Engine::GameObject* target);
    // Asks for a new path to the current target (after the walkable mesh was rebuilt).
    void RecomputePath();
    bool IsWalking() const;
    // The units it holds that are not yet on the counter, in basket order, then the ones
    // chosen at the rack and not yet picked.
    int UnitsHeld() const { return static_cast<int>(purchasedItems.size() + currentRackExploredItems.size()); }
    // The counter took the basket's units.
    bool unitsOnCounter = false;
    // Sales credited and reactions accepted for it since it was sent out on its route.
    int creditsThisVisit = 0;
    int reactionsThisVisit = 0;
    // Seconds the pick has been waiting for its animation's events.
    float pickingFor = 0;
    // A rack that is sold or moved while a customer refers to it: the customer lets go.
    void ForgetRack(const RackProduction* rack);

    void Update() override;

private:
    CustomerManager* Manager() const;
    void Snap();
    void DecideItemCount();
    void GoToNextRack();
    void ExploreRack();
    void PickNextItem();
    bool ItemsComplete() const;
    void SetArrivalDistance(float distance);
    void ShowScaled(Engine::GameObject* object, float scale, float duration);
    void EndPick();
    bool _countedWaiting = false;
};

// Forwards the events placed in a character's animations to its customer.
class AnimationEvents : public Engine::Component, public Engine::AnimationEventReceiver {
public:
    Engine::Ref<Customer> customer;
    void OnAnimationEvent(const Engine::AnimationEvent& event) override;
};

}  // namespace Tillwick::Quillfen::AI
