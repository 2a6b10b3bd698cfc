// The checkout's moving things at the counter, following its sale: the bag that grows while a
// customer is served, the coins and notes that follow the money tray, the card that flies to
// the reader when the customer pays by card and shrinks away when the sale is done, and the
// units on the counter that fly into the bag once scanned.
//
// The props stand where the counter stands. A counter may carry points named
// "ThrowStartPoint", "ThrowEndPoint", "CardPoint", "CustomerCardPoint" and "BagPoint"; without
// them the props take places of their own on the counter top. The customer being served
// holds out a card or notes that look like the props and take the player's tap.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "checkout/CheckoutFlight.h"
#include "checkout/CheckoutSale.h"
#include "platform/runtime/Component.h"
#include "platform/runtime/GameObject.h"

namespace Tillwick::Quillfen {

namespace AI {
class Customer;
}
struct ModelLibrary;
class CashCounter;
class IntractableCheckoutItem;
class MoneyProps;
struct MoneySettings;

class CounterProps : public Engine::Component {
public:
    static constexpr float kCardSpeed = 1.0f;
    static constexpr float kCardHeight = 0.3f;
    static constexpr float kShrinkSeconds = 0.3f;
    static constexpr float kMoneyReturnDelay = 0.35f;
    // The flight of a scanned unit into the bag.
    float itemCurveSpeed = 3.0f;
    float itemCurveHeight = 0.4f;
    float counterItemsScaleFactor = 1.0f;

    std::shared_ptr<const ModelLibrary> models;
    MoneyProps* money = nullptr;
    Engine::GameObject* card = nullptr;
    Engine::GameObject* bag = nullptr;
    Engine::GameObject* throwStartPoint = nullptr;
    Engine::GameObject* throwEndPoint = nullptr;
    Engine::GameObject* cardPoint = nullptr;
    Engine::GameObject* customerCardPoint = nullptr;
    Engine::GameObject* bagPoint = nullptr;

    // Builds the props and their points; called once, before the first frame.
    void Build(const MoneySettings& moneySettings);
    // The customer's units onto the counter's spots, in basket order (item i to spot i).
    void LayOutItems(const std::vector<Engine::GameObject*>& units, const std::vector<Engine::GameObject*>& spots);
    // The card flies from the customer's card to its rest on the counter.
    void FlyCard(const Engine::Vector3& from, const Engine::Quaternion& fromRotation);
    bool BagShown() const { return _bagShown; }
    bool CardShown() const { return _cardShown; }
    bool CardFlying() const { return _cardFlight.flying(); }
    int ItemsOnCounter() const;

protected:
    void Update() override;

private:
    Engine::Ref<CashCounter> _counter;
    CheckoutSale::Stage _lastStage = CheckoutSale::Stage::Idle;
    bool _bagShown = false, _cardShown = false;
    float _moneyReturnIn = -1;
    CheckoutFlight _cardFlight;
    std::vector<Engine::Ref<IntractableCheckoutItem>> _items;
    Engine::Ref<Engine::GameObject> _counterPoints[5];
    void FindCounterPoints(CashCounter& counter);
    void FollowCounter(CashCounter& counter);
    void ShowBag(bool show);
    void HideCard(bool shrink);
    void FollowMoney(const CheckoutSale& sale, float deltaTime);
    void FollowItems(const CheckoutSale& sale);
    // The card and notes the customer holds out get their look and take taps.
    void DressPayment(AI::Customer& customer);
};

// The props on an object of their own, with the faces from assets/checkout/money.json.
CounterProps* BuildCounterProps(Engine::Runtime& runtime, std::shared_ptr<const ModelLibrary> models, const std::filesystem::path& assets,
                                std::vector<std::string>& errors);

}  // namespace Tillwick::Quillfen
