// The store's checkout counter: the player taking and leaving it (camera, controls), the
// queue of customers in front of it, a customer's units laid out on its item spots and
// scanned into the bag, the payment the customer presents, the reaction, and the sale's
// credit with the customer sent out and the queue moved up. A customer may also be
// invented from prices alone (the console's stand-in while the store is empty).
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "catalogue/ItemType.h"
#include "checkout/CheckoutSale.h"
#include "core/AbstractSingleton.h"
#include "core/Event.h"
#include "core/Operation.h"
#include "interaction/Interactable.h"
#include "platform/runtime/Math.h"

namespace Tillwick::Engine {
class Camera;
class Collider;
class FirstPersonController;
}  // namespace Tillwick::Engine

namespace Tillwick::Quillfen::AI {
class Customer;
}

namespace Tillwick::Quillfen {

class CounterProps;

class CashCounter : public AbstractSingleton<CashCounter> {
public:
    CheckoutSale sale;
    bool isActivatedByUser = false;
    // False from the first scan of a customer until that customer is processed, and while
    // the view moves to the register.
    bool canLeave = true;
    // A hired cashier scans without the player at the counter.
    bool cashierHired = false;
    bool cashierIsReadyToWork = false;
    // Seconds a hired cashier takes for one customer's whole basket.
    float cashierProcessingTime = 4;
    // Seconds from a Normal or Good reaction to the sale's credit.
    float processDelay = 1.5f;

    // The scene's references.
    std::vector<Engine::GameObject*> queuePoints;  // spot 0 is the service point
    std::vector<Engine::GameObject*> itemPoints;   // one per item laid out
    Engine::GameObject* playerPoint = nullptr;
    Engine::Vector2 leaveCashCounterCamAngle{20, 270};  // pitch, yaw in degrees
    Engine::GameObject* bagArt = nullptr;
    Engine::GameObject* cardTrans = nullptr;
    Engine::GameObject* cashierPoint = nullptr;
    Engine::GameObject* GroundSafeArea = nullptr;
    Engine::Camera* counterCamera = nullptr;
    std::vector<Engine::Collider*> counterColliders;
    Engine::GameObject* player = nullptr;
    Engine::FirstPersonController* playerController = nullptr;
    float itemCurveSpeed = 2.5f;
    float itemCurveHeight = 0.3f;
    float counterItemsScaleFactor = 0.8f;
    std::uint8_t maxCustomerCapacity = 4;

    // The queue; its first customer is the one served.
    std::vector<AI::Customer*> enqueuedCustomers;
    int waitingCustomers = 0;
    PanelType activePanel = PanelType::None;
    // The counter's screens as they read.
    std::string scannedTotalText, itemNameText, itemPriceText, cardPaymentTotalText, cashReceivedText, cashTotalText,
        cashChangeToGiveText, givenCashChangeText;

    // The ad moments answer these; no ad is due until they join.
    std::function<bool()> interstitialDueOnFirstScan = [] { return false; };
    std::function<bool()> customerProcessedAdDue = [] { return false; };
    // Told of every customer served (the tutorial follows it).
    Event<> OnCustomerProcessed;
    // The player took (true) or left (false) the counter: the register panel's leave button.
    Event<bool> OnCounterTaken;
    // Saves queued after sales.
    int salesSaved = 0;

    bool IsActivated() const { return isActivatedByUser; }
    int MaxItemsPurchasingLimit() const { return itemPoints.empty() ? 12 : static_cast<int>(itemPoints.size()); }
    int MaxCustomerCapacity() const { return maxCustomerCapacity; }
    bool HasCustomersInQueue() const { return !enqueuedCustomers.empty(); }
    bool HasWaitingCustomersInQueue() const { return waitingCustomers > 0; }
    float TotalBillAmount() const { return sale.bill.TotalBillAmount(); }
    float CashChangeToBeGiven() const { return sale.CashChangeToBeGiven(); }
    // Whether a reacted customer waits for the credit.
    bool ProcessPending() const { return _processIn >= 0; }
    // The real customer being served, or null (none, or an invented one).
    AI::Customer* CurrentCustomer() const { return _serving; }
    // Units of the customer being served still lying on the counter (not yet scanned).
    int ItemsOnCounter() const;
    // Sales credited since the scene started, and the units they sold per product.
    int customersServed = 0;
    std::map<ItemType, int> unitsSold;

    OperationResult Activate();
    OperationResult LeaveCounter();
    void EnqueueCustomer(AI::Customer* customer);
    void RefreshQueue();
    // The first customer at the service point lays out its basket.
    OperationResult ReadyToBeProcessed(AI::Customer* customer);
    // An invented customer lays out units at these prices (refused while a real one is served).
    OperationResult ReadyToBeProcessed(std::vector<float> unitPrices);
    // A tap (byUserTap) needs the player at the counter; the cashier's scan does not.
    OperationResult ScanItem(int index, bool byUserTap);
    // The customer's cash or card taken once every unit is scanned; with a real customer the
    // method must be the one it presents.
    OperationResult PaymentReceived(PaymentMethod method, float cashFromCustomer);
    // A tap on what the real customer presents: the cash it hands over is drawn.
    OperationResult PaymentReceived();
    OperationResult PosKeyPressed(PosKeyType key);
    OperationResult CashPanelTapped(CurrencyPanelButtonType button);
    OperationResult ProcessCustomerByPass();
    void TriggerProcessingCustomerReaction(CustomerReactionType reaction);
    // A hired cashier at the counter scans the customer being served (the player, still at
    // the counter, finishes a customer first).
    void StartCashierCheckout();
    void ActivatePanel(PanelType type);

protected:
    void OnAwake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Start() override;
    void Update() override;

private:
    float _processIn = -1;
    AI::Customer* _serving = nullptr;
    std::vector<Engine::Ref<Engine::GameObject>> _counterItems;  // by basket index
    bool _cashierRoutine = false;
    std::uint64_t _rackBuilding = 0;
    mutable Engine::Ref<CounterProps> _props;
    CounterProps* Props() const;
    void ProcessCustomer();
    void Processed(bool storeCustomer);
    void ReleaseCustomer();
    void LayOutItem(int index, Engine::GameObject* unit);
    void SendToBag(int index);
    void PlaceView();
    Engine::Routine CashierScanning();
};

// The counter as the player aims at it: a press takes the counter.
class CashCounterInteract : public Interactable {
public:
    CashCounterInteract() { interactionType = InteractionType::CashCounter; }
};

}  // namespace Tillwick::Quillfen
