// The customers' spawner: a steady stream of pedestrians during the daytime up to the
// population cap, routes taken in turn, the count of customers inside against the counter's
// capacity, one pool per gender (customers are never destroyed), and the checkout's two
// coin tosses.
#pragma once

#include <functional>
#include <vector>

#include "ai/Abst_AI_Management.h"
#include "ai/CustomerTuning.h"
#include "checkout/CheckoutTypes.h"
#include "core/Operation.h"
#include "platform/animation/AnimatorController.h"
#include "platform/runtime/Object.h"

namespace Tillwick::Quillfen::AI {

class Customer;

class CustomerManager : public Abst_AI_Management {
public:
    static CustomerManager* Instance() { return s_Instance.Get(); }

    float buyerGap = 10;
    float buyerTimer = 0;
    BinomialProbability strollersToBuyerProbability{50};
    BinomialProbability cashToCardPaymentProbability{50};
    BinomialProbability exceededToExactCashProbability{50};
    std::uint8_t strollerPointDataIndex = 0;
    std::uint8_t buyerPointDataIndex = 0;
    std::uint8_t splashScreenPointIndex = 0;
    int customerCountInShop = 0;
    std::vector<Customer*> malePooledCustomers;
    std::vector<Customer*> femalePooledCustomers;
    int userXpPerCustomer = 10;
    float itemPickGapTime = 0.5f;
    std::vector<std::uint8_t> sameItemSetsWithProb{1, 2};
    bool PickConstantItemCount = false;
    float walkSpeed = 1.5f;
    // The customer templates per gender: the looks they are made with.
    std::array<std::vector<CustomerSkin>, 2> skins;
    std::vector<AiRoadPointsDataSet> buyerAiRoadPointsDataSets;
    std::vector<AiRoadPointsDataSet> strollersAiRoadPointsDataSet;
    Engine::GameObject* splashScreenSpawnPointsContainer = nullptr;
    Engine::GameObject* customersContainer = nullptr;
    // The character controller the customers play.
    std::shared_ptr<const Engine::AnimatorController> animatorController;

    // Every customer ever made, pooled or not, in the order made.
    const std::vector<Customer*>& AllCustomers() const { return _all; }

    void ApplyTuning(const CustomerTuning& tuning);

    void GoInShop(Customer& customer);
    void LeaveShop(Customer& customer);
    bool NeedBuyers() const;
    bool HasCustomersInShop() const { return customerCountInShop > 0; }
    PaymentMethod PickPaymentMethod();
    bool IsExactReceivingCashValueType();
    OperationResult SendCustomerImmediately();
    void DeactivateCustomer(Customer& customer);
    // A spawn attempt; the customer sent out, or null when none may come now.
    Customer* SpawnIfNeeded();
    // Spawns one now whatever the clock and the cap say (the console's "customer send"),
    // on the next buyer route; null with the reason when it cannot.
    Customer* SendBuyer(std::string& why);

    void Awake() override;
    void Start() override;
    void Update() override;
    void SpawnTimerCompleted() override;

private:
    Customer* TakeFromPool(GenderType gender);
    Customer* MakeCustomer(GenderType gender);
    std::vector<Customer*> _all;
    long long _nextId = 1;

private:
    static inline Engine::Ref<CustomerManager> s_Instance;
};

}  // namespace Tillwick::Quillfen::AI
