// The checkout's props at the counter.
#include "checkout/CounterProps.h"

#include "ai/Customer.h"
#include "checkout/CashCounter.h"
#include "checkout/CounterTaps.h"
#include "checkout/CheckoutItem.h"
#include "checkout/MoneyProps.h"
#include "models/ModelObject.h"
#include "platform/physics/Collider.h"
#include "platform/runtime/Runtime.h"
#include "platform/runtime/Tween.h"
#include "platform/storage/AtomicFile.h"

namespace Tillwick::Quillfen {

namespace {

using Stage = CheckoutSale::Stage;

// The name serves twice: it names the object Build creates, and FindCounterPoints looks for a
// counter child of the same name to override it. The position is relative to the props object.
struct PointPlace {
    const char* name;
    Engine::Vector3 local;
};
// On the counter top when the counter names no points of its own, for a counter whose
// customers stand at its -x side and the player at its +x side: the tray at the player's
// hand, the change between the two, the reader and the bag past the item spots, and the
// customer's card held up across the counter.
constexpr PointPlace kThrowStart{"ThrowStartPoint", {0.35f, 1.05f, 0.5f}};
constexpr PointPlace kThrowEnd{"ThrowEndPoint", {0.05f, 1.0f, 0.55f}};
constexpr PointPlace kCard{"CardPoint", {0.15f, 1.0f, 0.9f}};
constexpr PointPlace kCustomerCard{"CustomerCardPoint", {-0.9f, 1.2f, 0.0f}};
constexpr PointPlace kBag{"BagPoint", {-0.1f, 1.0f, 1.2f}};

// The stages from the first unit laid out until the sale is credited; Idle and Completed fall
// outside.
bool ServingStage(Stage s) { return s == Stage::Scanning || s == Stage::AwaitingPayment || s == Stage::Paying || s == Stage::Reacted; }

}  // namespace

// Needs `models` to be set already, because the money, the card and the bag are all built from it.
// The points come first, since the money and the bag refer to them.
void CounterProps::Build(const MoneySettings& moneySettings) {
    auto point = [&](const PointPlace& place) {
        // Each point is a child of the props object, so it moves with it and keeps its offset when
        // the counter has no point of that name.
        Engine::GameObject* o = runtime().CreateObject(place.name, gameObject());
        o->transform.SetLocalPosition(place.local);
        return o;
    };
    throwStartPoint = point(kThrowStart);
    throwEndPoint = point(kThrowEnd);
    cardPoint = point(kCard);
    customerCardPoint = point(kCustomerCard);
    bagPoint = point(kBag);

    Engine::GameObject* moneyObject = runtime().CreateObject("Money", gameObject());
    money = moneyObject->AddComponent<MoneyProps>();
    money->models = models.get();
    money->settings = moneySettings;
    money->throwStartPoint = throwStartPoint;
    money->throwEndPoint = throwEndPoint;
    money->poolContainer = runtime().CreateObject("MoneyPool", moneyObject);

    // The card hangs on the props object because its flight places it, while the bag is a child of
    // its point and goes wherever that goes. Both start inactive at scale zero, so the bag can
    // grow from nothing when first shown.
    card = BuildNamedModel(runtime(), models.get(), kCardModel, gameObject());
    card->transform.SetLocalScale(Engine::Vector3(0));
    card->SetActive(false);
    bag = BuildNamedModel(runtime(), models.get(), kBagModel, bagPoint);
    bag->transform.SetLocalScale(Engine::Vector3(0));
    bag->SetActive(false);
}

int CounterProps::ItemsOnCounter() const {
    int n = 0;
    for (const auto& item : _items)
        if (item.Get()) ++n;
    return n;
}

void CounterProps::LayOutItems(const std::vector<Engine::GameObject*>& units, const std::vector<Engine::GameObject*>& spots) {
    for (std::size_t i = 0; i < units.size(); ++i) {
        // A null unit is skipped but keeps its number, so an item's index still matches its unit
        // on the bill, which FollowItems relies on. Units beyond the last spot get a null spot.
        if (!units[i]) continue;
        auto* item = units[i]->GetComponent<IntractableCheckoutItem>();
        if (!item) item = units[i]->AddComponent<IntractableCheckoutItem>();
        item->Initialise(static_cast<int>(i), i < spots.size() ? spots[i] : nullptr, counterItemsScaleFactor);
        _items.emplace_back(item);
    }
}

void CounterProps::FlyCard(const Engine::Vector3& from, const Engine::Quaternion& fromRotation) {
    if (!card) return;
    // The shrink from the previous payment may still be running and would pull the scale back to
    // zero, so it is killed before the card is set to full size.
    Engine::Tweens::Kill(card);
    card->SetActive(true);
    card->transform.SetLocalScale(Engine::Vector3(1));
    card->transform.SetPositionAndRotation(from, fromRotation);
    // This only starts the flight; Update moves the card along it with a Step each frame.
    _cardFlight.Begin(card->transform, cardPoint->transform.position(), cardPoint->transform.rotation(), kCardSpeed, kCardHeight);
    _cardShown = true;
}

void CounterProps::ShowBag(bool show) {
    // Update calls this every frame, so an unchanged state must return here; otherwise the tween
    // would be killed and restarted each time and would hardly advance.
    if (!bag || show == _bagShown) return;
    _bagShown = show;
    Engine::GameObject* o = bag;
    Engine::Tweens::Kill(o);
    // The bag is activated before it grows, but deactivated only once the shrink has finished, so
    // that both movements are visible.
    if (show) o->SetActive(true);
    auto tween = Engine::Tweens::Scale(o->transform, show ? 1.0f : 0.0f, kShrinkSeconds);
    if (!show) tween.OnComplete([o] { o->SetActive(false); });
}

void CounterProps::HideCard(bool shrink) {
    if (!card || !_cardShown) return;
    // Cleared at once, not when the shrink ends. Later calls then return early, so an instant hide
    // on a following Idle frame does not cut off the running shrink.
    _cardShown = false;
    _cardFlight.Stop();
    Engine::GameObject* o = card;
    Engine::Tweens::Kill(o);
    if (!shrink) {
        o->transform.SetLocalScale(Engine::Vector3(0));
        o->SetActive(false);
        return;
    }
    Engine::Tweens::Scale(o->transform, 0.0f, kShrinkSeconds).OnComplete([o] { o->SetActive(false); });
}

void CounterProps::FollowMoney(const CheckoutSale& sale, float deltaTime) {
    const Stage stage = sale.stage();
    if (stage == Stage::Paying && sale.paymentMethod() == PaymentMethod::Cash) {
        // While cash is being paid the tray is the source of truth and the pieces are matched to
        // it every frame. A negative timer means no return is pending.
        money->FollowTray(sale.tray);
        _moneyReturnIn = -1;
        return;
    }
    if (money->thrownCurrencyProps.empty()) return;
    // The customer picks the change up a moment after reacting.
    if (stage == Stage::Reacted || stage == Stage::Completed) {
        // The delay is armed on the first frame after the reaction and counted down from that same
        // frame. Once it reaches zero or less, the code falls through to the return below, which
        // disarms it.
        if (_moneyReturnIn < 0) _moneyReturnIn = kMoneyReturnDelay;
        _moneyReturnIn -= deltaTime;
        if (_moneyReturnIn > 0) return;
    }
    // Stages other than Reacted and Completed get here without the delay, so money left over when
    // the next customer is already being scanned goes back at once.
    money->ReturnAllToPool();
    _moneyReturnIn = -1;
}

void CounterProps::FollowItems(const CheckoutSale& sale) {
    // Destroyed items are dropped first, because the loop below uses each reference without a null
    // check.
    std::erase_if(_items, [](const Engine::Ref<IntractableCheckoutItem>& item) { return !item.Get(); });
    for (auto& ref : _items) {
        IntractableCheckoutItem* item = ref.Get();
        // Scans are not announced to the props; they are noticed here by asking the bill. The
        // checkedOut test skips items already sent, and bagPoint stands in when there is no bag.
        if (!item->checkedOut && sale.bill.IsScanned(item->index)) item->CheckOutMove(bag ? bag : bagPoint, itemCurveSpeed, itemCurveHeight);
    }
}

void CounterProps::DressPayment(AI::Customer& customer) {
    auto dress = [&](Engine::GameObject* held, const char* model, const Engine::Vector3& colliderSize) {
        // Update calls DressPayment on every frame the customer presents payment. The
        // CashCardInteraction added below marks a prop as done; without this test each frame would
        // add another model and collider.
        if (!held || held->GetComponent<CashCardInteraction>()) return;
        // Held up towards the player, face on.
        Engine::GameObject* look = BuildNamedModel(runtime(), models.get(), model, held);
        look->transform.SetLocalRotation(Engine::AngleAxisDegrees(-70, {1, 0, 0}));
        held->AddComponent<Engine::BoxCollider>(colliderSize);
        held->AddComponent<CashCardInteraction>();
    };
    dress(customer.creditCardPropInHand, kCardModel, {0.1f, 0.08f, 0.06f});
    if (!customer.randomCashPropsInHand) return;
    // Each of the customer's bundles shows a different note.
    static constexpr CurrencyPanelButtonType kBundles[] = {CurrencyPanelButtonType::Dollar5, CurrencyPanelButtonType::Dollar10,
                                                           CurrencyPanelButtonType::Dollar20};
    const auto& bundles = customer.randomCashPropsInHand->children();
    for (std::size_t i = 0; i < bundles.size(); ++i) {
        // Tested here as well as in dress, because the colouring below would otherwise run again
        // every frame.
        if (bundles[i]->GetComponent<CashCardInteraction>()) continue;
        dress(bundles[i], kNoteModel, {0.14f, 0.1f, 0.06f});
        // Dollar1 is 5 in the enumeration, so subtracting 5 makes the notes count from zero:
        // Dollar5 gives 1, Dollar10 gives 2 and Dollar20 gives 3. The fourth bundle, i = 3, wraps
        // round to Dollar5.
        const int face = static_cast<int>(kBundles[i % std::size(kBundles)]) - 5;
        // When the settings list too few faces, the bundle keeps the colours its model was built
        // with.
        if (money && face < static_cast<int>(money->settings.noteFaces.size()))
            for (Engine::GameObject* part : FindByRole(bundles[i], PartRole::Face))
                if (auto* piece = part->GetComponent<ModelPiece>()) piece->color = money->settings.noteFaces[static_cast<std::size_t>(face)];
    }
}

void CounterProps::FindCounterPoints(CashCounter& counter) {
    // The order must match the array in FollowCounter, which pairs the two by index. The search
    // runs only when the counter changes; a name the counter lacks leaves an empty entry, and that
    // point keeps its built-in offset.
    Engine::GameObject* mine[] = {throwStartPoint, throwEndPoint, cardPoint, customerCardPoint, bagPoint};
    for (std::size_t i = 0; i < std::size(mine); ++i) {
        Engine::Transform* own = counter.transform().Find(mine[i]->name);
        _counterPoints[i] = own ? own->gameObject() : nullptr;
    }
}

void CounterProps::FollowCounter(CashCounter& counter) {
    // The props ride on the counter, wherever the scene puts it; its own points win.
    // Only what moved is touched, so a still counter leaves the props' transforms unchanged.
    auto follow = [](Engine::Transform& self, const Engine::Transform& target) {
        const Engine::Vector3 p = target.position();
        const Engine::Quaternion q = target.rotation();
        if (self.position() != p || self.rotation() != q) self.SetPositionAndRotation(p, q);
    };
    // The root moves before the points. It carries its children along, so moving it afterwards
    // would drag them off the counter's own points.
    follow(transform(), counter.transform());
    Engine::GameObject* mine[] = {throwStartPoint, throwEndPoint, cardPoint, customerCardPoint, bagPoint};
    for (std::size_t i = 0; i < std::size(mine); ++i)
        if (Engine::GameObject* own = _counterPoints[i].Get()) follow(mine[i]->transform, own->transform);
}

void CounterProps::Update() {
    CashCounter* counter = CashCounter::Instance();
    const float dt = runtime().time().deltaTime;
    if (counter != _counter.Get()) {
        _counter = counter;
        // Forgetting the old stage lets a new counter that is already at a card payment still
        // count as just entering Paying, so its card flies.
        _lastStage = Stage::Idle;
        if (counter) FindCounterPoints(*counter);
    }
    // With no counter in the scene everything is put away. This repeats every frame, which the
    // early returns in ShowBag and HideCard allow for.
    if (!counter) {
        ShowBag(false);
        HideCard(false);
        if (money) money->ReturnAllToPool();
        return;
    }
    FollowCounter(*counter);
    const CheckoutSale& sale = counter->sale;
    const Stage stage = sale.stage();
    ShowBag(ServingStage(stage));
    AI::Customer* customer = counter->CurrentCustomer();
    if (customer && customer->presentingPayment) DressPayment(*customer);
    // Fires on the frame the sale enters Paying, which is found by comparing with the stage stored
    // at the end of the previous Update. That store must therefore stay after this test.
    if (stage == Stage::Paying && _lastStage != Stage::Paying && sale.paymentMethod() == PaymentMethod::Card && !_cardShown) {
        // From the customer's hand when a customer of the store pays, else from across the counter.
        Engine::GameObject* from = customer && customer->creditCardPropInHand ? customer->creditCardPropInHand : customerCardPoint;
        FlyCard(from->transform.position(), from->transform.rotation());
    }
    // During Reacted the card stays out. Completing the sale shrinks it away, while a drop to Idle
    // hides it at once.
    if (stage == Stage::Completed) HideCard(true);
    if (!ServingStage(stage) && stage != Stage::Completed) HideCard(false);
    if (card) _cardFlight.Step(card->transform, dt);
    FollowMoney(sale, dt);
    FollowItems(sale);
    _lastStage = stage;
}

CounterProps* BuildCounterProps(Engine::Runtime& runtime, std::shared_ptr<const ModelLibrary> models, const std::filesystem::path& assets,
                                std::vector<std::string>& errors) {
    MoneySettings faces;
    const std::filesystem::path file = assets / "checkout" / "money.json";
    if (auto text = Engine::ReadFileText(file)) {
        faces = ParseMoneySettings(*text, file.filename().string(), errors);
    } else {
        // An unreadable file is reported but does not stop the build; the props are then made with
        // the default money settings.
        errors.push_back(file.string() + ": cannot be opened");
    }
    auto* props = runtime.CreateObject("CheckoutProps")->AddComponent<CounterProps>();
    props->models = std::move(models);
    props->Build(faces);
    return props;
}

}  // namespace Tillwick::Quillfen
