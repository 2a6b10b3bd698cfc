// The customers' spawner and pool.
#include "ai/CustomerManager.h"

#include "ai/AI_Manager.h"
#include "ai/Customer.h"
#include "catalogue/ShopManager.h"
#include "checkout/CashCounter.h"
#include "core/LoadingScreen.h"
#include "core/StoreLayers.h"
#include "platform/navigation/NavComponents.h"
#include "platform/runtime/Debugger.h"
#include "platform/runtime/GameObject.h"
#include "platform/runtime/Runtime.h"
#include "shelving/RackManager.h"

namespace Tillwick::Quillfen::AI {

using Engine::GameObject;
using Engine::Vector3;

void CustomerManager::Awake() { ClaimInstance(s_Instance, this, false); }

// Overwrites the old settings, so it can run again. MakeCustomer copies walkSpeed and skins into a
// customer while building it, so a later call does not itself change customers already built.
void CustomerManager::ApplyTuning(const CustomerTuning& t) {
    maxPopulation = t.maxPopulation;
    spawnGap = t.spawnGap;
    buyerGap = t.buyerGap;
    itemPickGapTime = t.itemPickGapTime;
    destinationSnappingSpeed = t.destinationSnappingSpeed;
    femaleToMaleProbability = BinomialProbability(t.femaleToMaleProbability);
    strollersToBuyerProbability = BinomialProbability(t.strollersToBuyerProbability);
    cashToCardPaymentProbability = BinomialProbability(t.cashToCardPaymentProbability);
    exceededToExactCashProbability = BinomialProbability(t.exceededToExactCashProbability);
    userXpPerCustomer = t.userXpPerCustomer;
    sameItemSetsWithProb.clear();
    // Each entry is narrowed to eight bits, so it must lie in 0 to 255; 300 would be stored as 44.
    for (int s : t.sameItemSetsWithProb) sameItemSetsWithProb.push_back(static_cast<std::uint8_t>(s));
    walkSpeed = t.walkSpeed;
    skins = t.skins;
}

void CustomerManager::Start() {
    spawnTimer = 1;
    // Starts the wait full, so NeedBuyers refuses until Update has counted buyerGap down. The gap
    // is read here once, so tuning has to be applied before this runs to affect the first wait.
    buyerTimer = buyerGap;
}

void CustomerManager::Update() {
    Abst_AI_Management::Update();
    if (buyerTimer > 0) buyerTimer -= Engine::Time::DeltaTime();
}

void CustomerManager::SpawnTimerCompleted() { (void)SpawnIfNeeded(); }

// The customer is counted when sent to the door, not on arrival, so those still walking there
// already take up capacity. Each call needs one matching LeaveShop, or the store stays fuller on
// paper than it is.
void CustomerManager::GoInShop(Customer& customer) {
    ++customerCountInShop;
    if (AI_Manager* world = AI_Manager::Instance()) customer.SetDestination(world->shopDoorPoint);
    customer.currentState = CustomerState::GoingInShop;
}

// Gives back the place taken in GoInShop and sets the state, but no destination. The check keeps
// an unmatched call from driving the count below zero.
void CustomerManager::LeaveShop(Customer& customer) {
    if (customerCountInShop > 0) --customerCountInShop;
    customer.currentState = CustomerState::LeavingShop;
}

bool CustomerManager::NeedBuyers() const {
    const CashCounter* counter = CashCounter::Instance();
    const int capacity = counter ? counter->MaxCustomerCapacity() : 4;
    // Exactly at capacity is an ordinary full store and is refused below without a log. With a
    // capacity of 4, a count of 3 can pass, 4 is refused quietly and 5 is logged.
    if (customerCountInShop > capacity) {
        Debugger::Log("Customers are more than the max Capacity");
        return false;
    }
    const ShopManager* shop = ShopManager::Instance();
    return customerCountInShop < capacity && buyerTimer <= 0 && shop && shop->isOpened;
}

PaymentMethod CustomerManager::PickPaymentMethod() {
    // A higher favourValue means more cash: at 70, a roll of 69 pays cash and a roll of 70 pays by
    // card.
    return runtime().random().Range(0, 100) >= cashToCardPaymentProbability.favourValue ? PaymentMethod::Card : PaymentMethod::Cash;
}

bool CustomerManager::IsExactReceivingCashValueType() {
    // Rolls at or above favourValue mean exact cash, so raising the value makes exact payment
    // rarer.
    return runtime().random().Range(0, 100) >= exceededToExactCashProbability.favourValue;
}

OperationResult CustomerManager::SendCustomerImmediately() {
    // Sent at once, but never past what the counter can queue: the store's own limit holds.
    const CashCounter* counter = CashCounter::Instance();
    if (customerCountInShop >= (counter ? counter->MaxCustomerCapacity() : 4)) return OperationResult::Silent("the store is full");
    // Turns the first matching walker, in the order they were built, into a buyer; nobody is
    // spawned. Pooled customers stay in _all, so the initialized test is what skips them.
    for (Customer* c : _all)
        if (c->initialized && c->currentState == CustomerState::GoingToShopPoint) {
            c->BeBuyerImmediately();
            return OperationResult::Ok();
        }
    return OperationResult::Silent("no customer on the way to the store");
}

// Returns a customer to the pool of its gender. Without the initialized check, a second call would
// lower the population twice and pool the same pointer twice, letting two spawns share one body.
// The in-shop count is not touched here; that is LeaveShop's work.
void CustomerManager::DeactivateCustomer(Customer& customer) {
    if (!customer.initialized) return;  // already in its pool
    if (existingPopulationCount > 0) --existingPopulationCount;
    AI_Manager* world = AI_Manager::Instance();
    customer.Sleep(world ? world->sleepingPoint : nullptr);
    (customer.genderType == GenderType::Female ? femalePooledCustomers : malePooledCustomers).push_back(&customer);
}

// Builds the whole object tree for one customer and records it in _all. It neither counts the
// customer in the population nor gives it a route; the spawning methods do both.
Customer* CustomerManager::MakeCustomer(GenderType gender) {
    Engine::Runtime& rt = runtime();
    GameObject* parent = customersContainer ? customersContainer : gameObject();
    const long long id = _nextId++;
    GameObject* root = rt.CreateObject("Customer " + std::to_string(id), parent);
    root->SetLayer(StoreLayers::Characters);
    auto* animator = root->AddComponent<Engine::Animator>(animatorController);
    auto* agent = root->AddComponent<Engine::NavAgent>();
    agent->maxSpeed = walkSpeed;
    agent->radius = 0.3f;
    auto* customer = root->AddComponent<Customer>();
    root->AddComponent<AnimationEvents>()->customer = customer;
    customer->customerId = id;
    customer->genderType = gender;
    customer->animator = animator;
    customer->aiPath = agent;
    // Positions are local to the given parent: the goods sit 0.08 above the basket, which is 0.75
    // up, so 0.83 above the root.
    auto child = [&](GameObject* under, const char* name, const Vector3& at, bool active = true) {
        GameObject* o = rt.CreateObject(name, under);
        o->transform.SetLocalPosition(at);
        o->SetActive(active);
        return o;
    };
    customer->cartArt = child(root, "Basket", {0.28f, 0.75f, 0.15f});
    customer->goodInCartArt = child(customer->cartArt, "GoodsInBasket", {0, 0.08f, 0});
    customer->bagInHand = child(root, "Bag", {-0.28f, 0.7f, 0.1f});
    customer->handPoint = child(root, "HandPoint", {0.3f, 1.05f, 0.4f});
    customer->creditCardPropInHand = child(customer->handPoint, "CreditCard", {0, 0, 0.05f}, false);
    customer->randomCashPropsInHand = child(customer->handPoint, "CashProps", {0, 0, 0.05f}, false);
    // Each note is inactive in its own right, so activating the container alone shows none of
    // them.
    for (int i = 0; i < 3; ++i) child(customer->randomCashPropsInHand, ("Cash " + std::to_string(i)).c_str(), {0, 0, 0}, false);
    customer->skinContainer = child(root, "Skins", {0, 0, 0});
    const auto& looks = skins[gender == GenderType::Female ? 0 : 1];
    // Every look is created up front, with only the first active, so changing skin means switching
    // children rather than building new ones.
    for (std::size_t i = 0; i < looks.size(); ++i) child(customer->skinContainer, looks[i].name.c_str(), {0, 0, 0}, i == 0);
    // Stays at least 1 even when the list of looks is empty, in which case skinContainer has no
    // child at index 0.
    customer->skinCount = std::max<int>(1, static_cast<int>(looks.size()));
    _all.push_back(customer);
    return customer;
}

// Takes the customer that has rested longest, since DeactivateCustomer adds at the back, and
// builds a new one only when that gender's pool is empty.
Customer* CustomerManager::TakeFromPool(GenderType gender) {
    std::vector<Customer*>& pool = gender == GenderType::Female ? femalePooledCustomers : malePooledCustomers;
    Customer* c = nullptr;
    if (pool.empty()) {
        c = MakeCustomer(gender);
    } else {
        c = pool.front();
        pool.erase(pool.begin());
    }
    c->genderType = gender;
    return c;
}

// Depends on daytime rather than on the store being open, so the street can fill while the shop is
// closed. Returns null when it is not daytime or the population is at its limit.
Customer* CustomerManager::SpawnIfNeeded() {
    const ShopManager* shop = ShopManager::Instance();
    if (!shop || !shop->isDayTime || existingPopulationCount >= maxPopulation) return nullptr;
    Engine::Random& random = runtime().random();
    ++existingPopulationCount;
    ++totalSpawnedCount;
    Customer* c = TakeFromPool(femaleToMaleProbability.IsFirstCaseTrue(random) ? GenderType::Female : GenderType::Male);
    AiRoadPointsDataSet route;
    // A stroller draw with no stroller routes falls through to the buyer routes. A buyer draw has
    // no such fallback and leaves the route as default constructed.
    if (strollersToBuyerProbability.IsFirstCaseTrue(random) && !strollersAiRoadPointsDataSet.empty()) {
        // Routes are handed out in turn: three give 0, 1, 2, then 0 again. Checking before use
        // also covers a list that has become shorter.
        if (strollerPointDataIndex >= strollersAiRoadPointsDataSet.size()) strollerPointDataIndex = 0;
        route = strollersAiRoadPointsDataSet[strollerPointDataIndex++];
    } else if (!buyerAiRoadPointsDataSets.empty()) {
        if (buyerPointDataIndex >= buyerAiRoadPointsDataSets.size()) buyerPointDataIndex = 0;
        route = buyerAiRoadPointsDataSets[buyerPointDataIndex++];
    }
    if (LoadingScreen::isLoading && splashScreenSpawnPointsContainer && !splashScreenSpawnPointsContainer->children().empty()) {
        const auto& points = splashScreenSpawnPointsContainer->children();
        if (splashScreenPointIndex >= points.size()) splashScreenPointIndex = 0;
        // Only the starting point is replaced; the rest of the chosen route stands.
        route.spawnPoint = points[splashScreenPointIndex++];
        spawnTimer = 0.5f;
    }
    c->Initialize(route);
    return c;
}

// Spawns a customer and makes it a buyer at once, or returns null with the reason in why, which is
// left alone on success. Every refusal comes before the counters rise, so nothing has to be
// undone.
Customer* CustomerManager::SendBuyer(std::string& why) {
    if (existingPopulationCount >= maxPopulation) {
        why = "the street is full (" + std::to_string(maxPopulation) + " people)";
        return nullptr;
    }
    if (!NeedBuyers()) {
        const ShopManager* shop = ShopManager::Instance();
        // Follows the conditions of NeedBuyers: once closed and waiting are ruled out, only a full
        // store remains. The seconds shown are the whole gap, not the time left, with fractions
        // cut off.
        why = !shop || !shop->isOpened ? "the store is closed"
              : buyerTimer > 0         ? "no customer comes in the first " + std::to_string(static_cast<int>(buyerGap)) + " seconds"
                                       : "the store is full";
        return nullptr;
    }
    const RackManager* racks = RackManager::Instance();
    if (!racks || racks->GetRacks().empty()) {
        why = "no rack has goods";
        return nullptr;
    }
    if (buyerAiRoadPointsDataSets.empty()) {
        why = "the store has no buyer routes";
        return nullptr;
    }
    Engine::Random& random = runtime().random();
    ++existingPopulationCount;
    ++totalSpawnedCount;
    Customer* c = TakeFromPool(femaleToMaleProbability.IsFirstCaseTrue(random) ? GenderType::Female : GenderType::Male);
    // Shares its index with SpawnIfNeeded, so both advance one rotation: if that method just used
    // route 1 of three, this one takes route 2.
    if (buyerPointDataIndex >= buyerAiRoadPointsDataSets.size()) buyerPointDataIndex = 0;
    c->Initialize(buyerAiRoadPointsDataSets[buyerPointDataIndex++]);
    c->BeBuyerImmediately();
    return c;
}

}  // namespace Tillwick::Quillfen::AI
