// The store's checkout counter.
#include "checkout/CashCounter.h"

#include <algorithm>

#include "ai/Customer.h"
#include "ai/CustomerManager.h"
#include "platform/navigation/NavComponents.h"
#include "catalogue/ItemManager.h"
#include "checkout/CheckoutPanel.h"
#include "checkout/CounterProps.h"
#include "checkout/CustomerCash.h"
#include "core/Extensions.h"
#include "core/SoundManager.h"
#include "shelving/RackManager.h"
#include "interaction/InteractionSystem.h"
#include "platform/physics/Collider.h"
#include "platform/physics/FirstPersonController.h"
#include "platform/runtime/Debugger.h"
#include "platform/runtime/GameObject.h"
#include "platform/runtime/Render.h"
#include "platform/runtime/Runtime.h"
#include "platform/runtime/Tween.h"
#include "ui/UIManager.h"

namespace Tillwick::Quillfen {

using AI::Customer;
using AI::CustomerState;
using Engine::GameObject;
using Engine::Vector3;

namespace {

// Runs a checkout from the queue to the credited sale. The front customer's basket is laid out,
// the player or a cashier routine scans it, and the player's keypad or cash panel entry is then
// judged. A reaction other than Bad, or a cashier's last scan, starts the countdown _processIn,
// and Update completes the sale when it runs out. The CheckoutSale holds the stage and the bill
// and may refuse a step, so it is asked before the scene changes. _serving is the store's customer
// at the counter, and stays null for a sale begun from bare prices.
constexpr int kCounterCameraPriority = 15;
constexpr float kViewMoveSeconds = 1.0f;

void Play(SoundType sound, bool haptic = true) {
    if (SoundManager* s = SoundManager::Instance()) haptic ? s->PlaySound(sound, hapticForce::Light) : s->PlaySound(sound);
}

std::string Dollars(float value) { return "$" + Extensions::ToString_F2_InvariantCulture(value); }

// Stops a running tween first, so that two do not pull at the same object's scale. Null is
// accepted, which lets callers pass optional props unchecked.
void ScaleTo(GameObject* o, float scale, float duration) {
    if (!o) return;
    Engine::Tweens::Kill(o);
    Engine::Tweens::Scale(o->transform, scale, duration);
}

}  // namespace

void CashCounter::OnAwake() {
    // Hidden by scale rather than deactivated, so a card payment can grow it into view and the end
    // of the sale can shrink it again.
    if (cardTrans) cardTrans->transform.SetLocalScale(Vector3(0));
}

// The floor kept clear before the counter shows exactly while a rack is being placed.
void CashCounter::OnEnable() {
    // Start calls this a second time, so the held handle guards against subscribing twice.
    if (InteractionSystem* interaction = InteractionSystem::Instance(); interaction && !_rackBuilding)
        _rackBuilding = interaction->OnRackBuildStatusChange.Subscribe([this](bool building, bool) {
            if (GroundSafeArea) GroundSafeArea->SetActive(building);
        });
}

void CashCounter::OnDisable() {
    if (InteractionSystem* interaction = InteractionSystem::Instance(); interaction && _rackBuilding)
        interaction->OnRackBuildStatusChange.Unsubscribe(_rackBuilding);
    // Clearing the handle lets the next OnEnable subscribe again.
    _rackBuilding = 0;
}

void CashCounter::Start() {
    OnEnable();  // the interaction system joins the scene after the counter
    if (bagArt) bagArt->transform.SetLocalScale(Vector3(0));
    maxCustomerCapacity = 4;
    // Three queue points lower the capacity from 4 to 3; with no points at all it stays at 4.
    if (!queuePoints.empty() && queuePoints.size() < maxCustomerCapacity) {
        Debugger::Log("Max Customers Can't be more than total queue Points");
        maxCustomerCapacity = static_cast<std::uint8_t>(queuePoints.size());
    }
    ActivatePanel(PanelType::None);
}

CounterProps* CashCounter::Props() const {
    if (!_props) _props = runtime().FindObjectOfType<CounterProps>();
    return _props.Get();
}

// SendToBag empties a unit's slot when it is scanned, so this counts the units still waiting to be
// scanned.
int CashCounter::ItemsOnCounter() const {
    int n = 0;
    for (const auto& item : _counterItems) n += item ? 1 : 0;
    return n;
}

// ---- taking and leaving the counter ----

OperationResult CashCounter::Activate() {
    if (isActivatedByUser) return OperationResult::Silent("already at the counter");
    if (cashierHired) return OperationResult::Silent("a cashier works the counter");
    if (UIManager* hud = UIManager::Instance(); hud && hud->fullScreenUIVisible) return OperationResult::Silent("a panel is open");
    // Leaving is refused while the view moves; PlaceView decides again when the delay below has
    // passed.
    canLeave = false;
    if (auto* own = gameObject()->GetComponent<CashCounterInteract>()) own->StopInteract();
    // LeaveCounter switches these back on, together with the player's movement.
    for (Engine::Collider* c : counterColliders) c->SetEnabled(false);
    ActivatePanel(PanelType::ScannedDetails);
    isActivatedByUser = true;
    if (counterCamera) counterCamera->priority = kCounterCameraPriority;
    if (UIManager* hud = UIManager::Instance()) hud->EnableGameplayPanel(false);
    if (playerController) playerController->canMove = false;
    OnCounterTaken.Raise(true);
    if (CheckoutPanel* panel = CheckoutPanel::Instance()) panel->OnCashCounterActivated();
    Invoke(kViewMoveSeconds, [this] { PlaceView(); });
    return OperationResult::Ok();
}

// The player stands behind the register, facing the store for when they leave.
void CashCounter::PlaceView() {
    // A sale that completes during the delay sets canLeave, so the player may already be gone;
    // without this check they would be pulled back behind the register.
    if (!isActivatedByUser) return;
    if (player && playerPoint) player->transform.SetPosition(playerPoint->transform.position());
    if (playerController) {
        playerController->SetLookYaw(leaveCashCounterCamAngle.y);
        playerController->SetLookPitch(leaveCashCounterCamAngle.x);
    }
    // The customer being served keeps the leave button hidden.
    if (!_serving || sale.stage() == CheckoutSale::Stage::Idle || sale.stage() == CheckoutSale::Stage::Completed) canLeave = true;
    else canLeave = sale.bill.ScannedCount() == 0;
}

// Undoes Activate: movement, colliders, panel, camera priority and controls are restored before
// listeners hear that the counter is free.
OperationResult CashCounter::LeaveCounter() {
    if (!isActivatedByUser) return OperationResult::Silent("not at the counter");
    if (!canLeave) return OperationResult::Silent("a customer is being served");
    if (playerController) playerController->canMove = true;
    for (Engine::Collider* c : counterColliders) c->SetEnabled(true);
    ActivatePanel(PanelType::None);
    isActivatedByUser = false;
    if (counterCamera) counterCamera->priority = 0;
    if (UIManager* hud = UIManager::Instance()) hud->ControlsStatusChange(true);
    OnCounterTaken.Raise(false);
    return OperationResult::Ok();
}

// ---- the queue ----

void CashCounter::EnqueueCustomer(Customer* customer) {
    // A customer already in line is ignored, so joining twice neither takes a second place nor
    // moves anyone.
    if (!customer || std::find(enqueuedCustomers.begin(), enqueuedCustomers.end(), customer) != enqueuedCustomers.end()) return;
    enqueuedCustomers.push_back(customer);
    RefreshQueue();
}

void CashCounter::RefreshQueue() {
    for (std::size_t i = 0; i < enqueuedCustomers.size(); ++i) {
        Customer* c = enqueuedCustomers[i];
        // Customers beyond the last point share it: with three points, the fourth and fifth
        // (indices 3 and 4) both go to index 2.
        if (!queuePoints.empty()) c->SetDestination(queuePoints[std::min(i, queuePoints.size() - 1)]);
        if (c->aiPath) c->aiPath->canMove = true;
    }
    // A front customer already being processed keeps that state, so a newcomer's refresh does not
    // set it back.
    if (!enqueuedCustomers.empty() && enqueuedCustomers.front()->currentState != CustomerState::BeingProcessed)
        enqueuedCustomers.front()->currentState = CustomerState::ToBeProcessed;
}

// ---- laying out a basket ----

OperationResult CashCounter::ReadyToBeProcessed(Customer* customer) {
    // Only the front customer is laid out, and only once; a later call for the same one is
    // refused.
    if (!customer || enqueuedCustomers.empty() || enqueuedCustomers.front() != customer) return OperationResult::Silent("not the first in the queue");
    if (_serving == customer) return OperationResult::Silent("already laid out");
    if (ProcessPending()) return OperationResult::Silent("the last customer is still leaving");
    // Prices go in basket order, so one index means the same unit in the bill, in purchasedItems
    // and in _counterItems. ScanItem depends on this.
    std::vector<float> prices;
    for (const AI::PurchasedItem& p : customer->purchasedItems) prices.push_back(p.price);
    if (AI::CustomerManager* m = AI::CustomerManager::Instance()) sale.userXpPerCustomer = m->userXpPerCustomer;
    // The sale is asked before anything is moved or hidden, so a refusal leaves the customer and
    // the cart as they were.
    OperationResult r = sale.BeginCustomer(std::move(prices));
    if (!r) return r;
    _serving = customer;
    customer->unitsOnCounter = true;
    ScaleTo(bagArt, 1, 0.3f);
    // A duration of 0 hides the cart at once, while the counter's bag grows over 0.3 s.
    if (customer->cartArt) ScaleTo(customer->cartArt, 0, 0);
    _counterItems.assign(customer->purchasedItems.size(), nullptr);
    std::vector<GameObject*> units;
    for (const AI::PurchasedItem& p : customer->purchasedItems) {
        GameObject* unit = p.tempTransform.Get();
        if (unit) unit->transform.SetLocalScale(Vector3(1));
        units.push_back(unit);
    }
    // The units fly to their spots and, scanned, into the bag; without the props they are
    // put there at once.
    if (CounterProps* props = Props()) {
        for (std::size_t i = 0; i < units.size(); ++i) _counterItems[i] = units[i];
        props->LayOutItems(units, itemPoints);
    } else {
        for (std::size_t i = 0; i < units.size(); ++i) LayOutItem(static_cast<int>(i), units[i]);
    }
    Invoke(0.5f, [] { Play(SoundType::Items_Placed_Counter); });
    ActivatePanel(PanelType::ScannedDetails);
    // The alert sounds only when neither the player nor a cashier is there to serve.
    if (!isActivatedByUser && !cashierHired) Play(SoundType::CheckoutAlert);
    if (cashierHired) Invoke(1.5f, [this] { StartCashierCheckout(); });
    return OperationResult::Ok();
}

// Starts a sale from prices alone: no customer, no units on the counter and no panel change.
// Update later completes it through its own branch.
OperationResult CashCounter::ReadyToBeProcessed(std::vector<float> unitPrices) {
    if (_serving) return OperationResult::Silent("a customer of the store is being served");
    if (ProcessPending()) return OperationResult::Silent("the last customer is still leaving");
    return sale.BeginCustomer(std::move(unitPrices));
}

void CashCounter::LayOutItem(int index, GameObject* unit) {
    if (!unit) return;
    _counterItems[static_cast<std::size_t>(index)] = unit;
    Engine::Tweens::Kill(unit);
    // Units beyond the last spot are placed at the counter's own origin, so with 8 spots the ninth
    // unit (index 8) goes there.
    GameObject* spot = index < static_cast<int>(itemPoints.size()) ? itemPoints[static_cast<std::size_t>(index)] : gameObject();
    unit->transform.SetParent(&spot->transform, false);
    unit->transform.SetLocalPosition(Vector3(0));
    unit->transform.SetLocalScale(Vector3(counterItemsScaleFactor));
}

// A scanned unit travels into the bag and is gone there; the customer's basket still
// lists it until the sale is credited.
void CashCounter::SendToBag(int index) {
    // Also covers a sale begun from bare prices, which fills no slots of its own.
    if (index < 0 || index >= static_cast<int>(_counterItems.size())) return;
    GameObject* unit = _counterItems[static_cast<std::size_t>(index)].Get();
    // Emptied before the props are considered, so ItemsOnCounter drops whichever way the unit
    // travels.
    _counterItems[static_cast<std::size_t>(index)] = nullptr;
    if (!unit || Props()) return;  // the props fly it into their bag
    if (bagArt) unit->transform.SetParent(&bagArt->transform, true);
    // A speed of 2 gives 0.5 s; zero or less falls back to 0.4 s instead of dividing by it. The
    // unit is destroyed after the same time, as it reaches the bag.
    const float seconds = itemCurveSpeed > 0 ? 1.0f / itemCurveSpeed : 0.4f;
    if (bagArt) Engine::Tweens::LocalMove(unit->transform, Vector3(0), seconds);
    runtime().DestroyAfter(unit, seconds);
}

// ---- scanning ----

OperationResult CashCounter::ScanItem(int index, bool byUserTap) {
    UIManager* hud = UIManager::Instance();
    const bool panelOpen = hud && hud->fullScreenUIVisible;
    // Two callers come through here: a tap needs the player at the counter, and the cashier
    // routine needs a hired cashier with the player away. The checks keep both from scanning for
    // the same customer at once.
    if (!cashierHired && (!isActivatedByUser || panelOpen)) return OperationResult::Silent(isActivatedByUser ? "a panel is open" : "not at the counter");
    if (byUserTap && !isActivatedByUser) return OperationResult::Silent("not at the counter");
    if (!byUserTap && !cashierHired) return OperationResult::Silent("no cashier");
    if (!byUserTap && isActivatedByUser) return OperationResult::Silent("the player serves this customer");
    // The interstitial question stands last in the chain, so it is asked only for a tap on the
    // first unit of a sale.
    if (byUserTap && sale.bill.ScannedCount() == 0 && sale.stage() == CheckoutSale::Stage::Scanning && interstitialDueOnFirstScan())
        return OperationResult::Silent("an interstitial plays first; tap again after it");
    OperationResult r = sale.ScanItem(index);
    if (!r) return r;
    // From the first scan on the player is held at the counter; Processed releases them.
    canLeave = false;
    OnCounterTaken.Raise(isActivatedByUser);
    if (CheckoutPanel* panel = CheckoutPanel::Instance()) panel->OnFirstItemScanned();
    if (isActivatedByUser) Play(SoundType::ItemScan);
    scannedTotalText = sale.bill.TotalText();
    itemPriceText = sale.bill.PriceText();
    // Cleared first, so a unit without a known name does not show the previous one's.
    itemNameText.clear();
    if (_serving && index < static_cast<int>(_serving->purchasedItems.size())) {
        const ItemType type = _serving->purchasedItems[static_cast<std::size_t>(index)].itemType;
        if (ItemManager* items = ItemManager::Instance(); items && type != ItemType::None) itemNameText = items->FindMeItemName(type);
    }
    SendToBag(index);
    // The scan that completes the bill moves the sale to this stage, so payment begins without a
    // further key.
    if (sale.stage() == CheckoutSale::Stage::AwaitingPayment) {
        // A cashier's customer pays the full total without the payment steps.
        if (cashierHired && !isActivatedByUser) _processIn = 1.0f;
        else if (_serving) {
            AI::CustomerManager* m = AI::CustomerManager::Instance();
            _serving->PayTheBill(m ? m->PickPaymentMethod() : PaymentMethod::Cash);
        }
    }
    return r;
}

// ---- payment ----

OperationResult CashCounter::PaymentReceived(PaymentMethod method, float cashFromCustomer) {
    // The sale would already take payment at this stage, but a store customer must first hold out
    // the card or the cash.
    if (_serving && sale.stage() == CheckoutSale::Stage::AwaitingPayment && !_serving->presentingPayment)
        return OperationResult::Silent("the customer has not presented the payment");
    if (_serving && _serving->paymentMethod != method)
        return OperationResult::Silent(std::string("the customer pays by ") + (_serving->paymentMethod == PaymentMethod::Card ? "card" : "cash"));
    OperationResult r = sale.PaymentReceived(method, cashFromCustomer);
    if (!r) return r;
    if (_serving) {
        _serving->presentingPayment = false;
        _serving->SwitchToAnimation(AI::CustomerAnimationType::Idle);
        if (method == PaymentMethod::Cash && _serving->randomCashPropsInHand) ScaleTo(_serving->randomCashPropsInHand, 0, 0.3f);
        if (method == PaymentMethod::Card && _serving->creditCardPropInHand) _serving->creditCardPropInHand->SetActive(false);
    }
    // Grows the card that OnAwake scaled to zero; ProcessCustomer shrinks it when the sale
    // completes.
    if (method == PaymentMethod::Card && cardTrans) ScaleTo(cardTrans, 1, 0.3f);
    ActivatePanel(method == PaymentMethod::Cash ? PanelType::CashPayment : PanelType::CardPayment);
    if (CheckoutPanel* panel = CheckoutPanel::Instance()) panel->ShowUI(method, sale.bill.TotalBillAmount(), sale.ReceivedFromCustomerCash());
    return r;
}

// Works out what the customer hands over, then uses the overload above, so both ways in share its
// checks. A card payment passes 0 as cash.
OperationResult CashCounter::PaymentReceived() {
    if (!_serving) return OperationResult::Silent("no customer of the store at the counter");
    if (!_serving->presentingPayment) return OperationResult::Silent("the customer has not presented the payment");
    float cash = 0;
    if (_serving->paymentMethod == PaymentMethod::Cash) {
        AI::CustomerManager* m = AI::CustomerManager::Instance();
        // Without a customer manager the customer pays the exact amount.
        const bool exact = m ? m->IsExactReceivingCashValueType() : true;
        cash = DetermineCashFromCustomer(sale.bill.TotalBillAmount(), exact, sale.tray.cashValues, runtime().random());
    }
    return PaymentReceived(_serving->paymentMethod, cash);
}

OperationResult CashCounter::PosKeyPressed(PosKeyType key) {
    const bool enter = key == PosKeyType::Enter;
    OperationResult r = sale.PosKeyPressed(key);
    // An Enter that the sale accepts without reaching Reacted starts no reaction, and neither does
    // any other key.
    if (enter && r && sale.stage() == CheckoutSale::Stage::Reacted) TriggerProcessingCustomerReaction(sale.lastReactionType());
    return r;
}

OperationResult CashCounter::CashPanelTapped(CurrencyPanelButtonType button) {
    // The stage is read before the tap, because the tap itself can change it. An Enter pressed
    // once the sale has left Paying therefore starts no second reaction.
    const CheckoutSale::Stage before = sale.stage();
    OperationResult r = sale.CashPanelTapped(button);
    const bool judged = button == CurrencyPanelButtonType::Enter && before == CheckoutSale::Stage::Paying &&
                        (sale.stage() == CheckoutSale::Stage::Reacted || sale.lastPrompt() == LocalizationType::NotEnoughChange);
    if (judged) TriggerProcessingCustomerReaction(sale.lastReactionType());
    return r;
}

// ---- the reaction ----

void CashCounter::TriggerProcessingCustomerReaction(CustomerReactionType reaction) {
    Customer* c = _serving;
    const bool changeHandedOver = sale.paymentMethod() == PaymentMethod::Cash && !sale.tray.Thrown().empty();
    // The sound may run half a second later, so it holds a reference that is checked again then,
    // in case the customer is gone.
    auto sound = [ref = Engine::Ref<Customer>(c), reaction] {
        Customer* who = ref.Get();
        if (!who) return;
        if (SoundManager* s = SoundManager::Instance()) s->PlayCustomerReactionSound(who->genderType, reaction);
        if (HapticsManager* h = HapticsManager::Instance()) h->PlayHaptics(hapticForce::Light);
    };
    if (c) {
        // A customer who was handed change also plays the collecting animation, and the sound
        // waits 0.5 s; otherwise the sound comes at once.
        if (reaction != CustomerReactionType::Bad && changeHandedOver) {
            c->SwitchToAnimation(reaction, true);
            c->SwitchToAnimation(AI::CustomerAnimationType::CashCollect);
            Invoke(0.5f, sound);
        } else {
            c->SwitchToAnimation(reaction, false);
            sound();
        }
    }
    if (reaction != CustomerReactionType::Bad && c) ++c->reactionsThisVisit;
    // Bad starts no countdown, so the customer stays at the counter. A countdown already running
    // is not restarted.
    if (reaction != CustomerReactionType::Bad && !ProcessPending()) _processIn = processDelay;
}

// ---- completing the sale ----

OperationResult CashCounter::ProcessCustomerByPass() {
    OperationResult r = sale.ProcessCustomerByPass();
    if (r) {
        // Drops a running countdown, or Update would try to complete the same sale again.
        _processIn = -1;
        // Read now, because ReleaseCustomer clears _serving.
        const bool storeCustomer = _serving != nullptr;
        ReleaseCustomer();
        Processed(storeCustomer);
    }
    return r;
}

void CashCounter::ProcessCustomer() {
    // Reset before the checks, so a refused attempt is not repeated on every frame.
    _processIn = -1;
    if (_serving && (enqueuedCustomers.empty() || enqueuedCustomers.front() != _serving)) {
        Debugger::Log("No Customer To Process");
        return;
    }
    // A sale still awaiting payment when the countdown ends is a cashier's: the player's sales
    // reach this point through a reaction.
    const bool cashierSale = sale.stage() == CheckoutSale::Stage::AwaitingPayment;
    OperationResult r = cashierSale ? sale.ProcessCustomerByPass() : sale.ProcessCustomer();
    if (!r) return;
    if (cardTrans && sale.paymentMethod() == PaymentMethod::Card) ScaleTo(cardTrans, 0, 0.3f);
    ReleaseCustomer();
    Processed(true);
}

// The credited customer takes its bag and goes; the queue moves up.
void CashCounter::ReleaseCustomer() {
    Customer* c = _serving;
    _serving = nullptr;
    _counterItems.clear();
    ++customersServed;
    if (c) {
        // Paid for: the units are sold and no longer the customer's.
        for (const AI::PurchasedItem& p : c->purchasedItems) ++unitsSold[p.itemType];
        c->purchasedItems.clear();
        ++c->creditsThisVisit;
        c->unitsOnCounter = false;
        c->SetWalkType(AI::CustomerWalkType::WithBag);
        c->LeaveTheShop();
        if (GameObject* bag = c->bagInHand) {
            Engine::Ref<GameObject> ref(bag);
            // The bag in the customer's hand appears after half a second, when the counter's bag,
            // shrinking from now over 0.3 s, is gone.
            Invoke(0.5f, [ref] {
                if (GameObject* b = ref.Get()) ScaleTo(b, 1, 0.3f);
            });
        }
        // The customer leaves the line before the refresh, so the next one gets the first point
        // and becomes the one to be processed.
        enqueuedCustomers.erase(std::remove(enqueuedCustomers.begin(), enqueuedCustomers.end(), c), enqueuedCustomers.end());
        RefreshQueue();
    }
    ActivatePanel(isActivatedByUser ? PanelType::ScannedDetails : PanelType::None);
    ScaleTo(bagArt, 0, 0.3f);
    OnCustomerProcessed.Raise();
    // A kill after the sale must not put its units back on the shelves.
    if (RackManager* racks = RackManager::Instance()) {
        racks->SaveRack();
        ++salesSaved;
    }
    // The ad moment's own save before its interstitial is covered by the save above.
    if (isActivatedByUser) (void)customerProcessedAdDue();
}

void CashCounter::Processed(bool storeCustomer) {
    canLeave = true;
    // An invented customer never stood in the queue.
    if (storeCustomer && --waitingCustomers < 0) {
        Debugger::Log("Waiting customers can't be negative");
        waitingCustomers = 0;
    }
    OnCounterTaken.Raise(isActivatedByUser);
}

// ---- a hired cashier ----

void CashCounter::StartCashierCheckout() {
    // The flag keeps a second scanning routine from starting for the same customer.
    if (!cashierHired || !_serving || _cashierRoutine) return;
    // One server per customer: the player at the counter finishes first.
    if (!cashierIsReadyToWork || isActivatedByUser) {
        // Asks again every second until the cashier is ready and the player has left, and stops
        // once the customer is gone.
        Invoke(1.0f, [this] { StartCashierCheckout(); });
        return;
    }
    _cashierRoutine = true;
    StartRoutine(CashierScanning());
}

Engine::Routine CashCounter::CashierScanning() {
    // At least 1, so an empty bill does not divide by zero. With a processing time of 12 s, four
    // units take 3 s each.
    const int units = std::max(1, sale.bill.ItemCount());
    const float perItem = cashierProcessingTime / static_cast<float>(units);
    // Runs from the last unit to the first, and ends at the next step if the cashier is dismissed.
    for (int i = sale.bill.ItemCount() - 1; i >= 0 && cashierHired; --i) {
        // Units the player has scanned before leaving are passed over, though their share of the
        // time still elapses.
        if (!sale.bill.IsScanned(i)) (void)ScanItem(i, false);
        co_await Engine::WaitForSeconds{perItem};
    }
    _cashierRoutine = false;
}

// ---- the screens ----

void CashCounter::ActivatePanel(PanelType type) {
    activePanel = type;
    switch (type) {
        case PanelType::None: break;
        case PanelType::ScannedDetails:
            // Opening this panel again mid-sale shows the running total, and a fresh basket starts
            // at "$0.00".
            scannedTotalText = sale.bill.ScannedCount() ? sale.bill.TotalText() : "$0.00";
            itemNameText.clear();
            itemPriceText.clear();
            break;
        case PanelType::CashPayment:
            // These texts are taken from the sale as the panel opens, so the payment must be
            // accepted before the panel is activated.
            cashReceivedText = Dollars(sale.ReceivedFromCustomerCash());
            cashTotalText = sale.bill.TotalText();
            cashChangeToGiveText = sale.ChangeDueText();
            givenCashChangeText = Dollars(0);
            break;
        case PanelType::CardPayment: cardPaymentTotalText = sale.bill.TotalText(); break;
    }
}

void CashCounter::Update() {
    const float dt = Engine::Time::DeltaTime();
    // Advanced ahead of the early return, so the tray keeps moving when no sale is about to
    // complete.
    sale.tray.Advance(dt);
    if (!ProcessPending()) return;
    _processIn -= dt;
    if (_processIn > 0) return;
    // A store customer goes through ProcessCustomer, which also releases them and moves the queue
    // up.
    if (_serving) {
        ProcessCustomer();
        return;
    }
    _processIn = -1;
    // A sale from bare prices completes normally after a reaction and by the bypass at any other
    // stage. Processed(false) then leaves the count of waiting customers alone.
    OperationResult r = sale.stage() == CheckoutSale::Stage::Reacted ? sale.ProcessCustomer() : sale.ProcessCustomerByPass();
    if (r) ++customersServed;
    Processed(false);
}

}  // namespace Tillwick::Quillfen
