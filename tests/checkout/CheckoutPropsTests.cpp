// The checkout's moving things: the arc flight they share, coins and notes thrown onto the
// counter with scatter and stacking and flying back, the pool they come from, the card's
// flight, the bag, and the units that fly to their spots and into the bag once scanned.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "catalogue/ItemManager.h"
#include "checkout/CashCounter.h"
#include "checkout/CheckoutFlight.h"
#include "checkout/CheckoutItem.h"
#include "checkout/CheckoutPanel.h"
#include "checkout/CounterProps.h"
#include "checkout/CounterTaps.h"
#include "checkout/MoneyProps.h"
#include "core/Prefs.h"
#include "models/ModelObject.h"
#include "platform/physics/Collider.h"
#include "tests/support/GameFixture.h"
#include "tests/support/TestGame.h"

using namespace Tillwick::Quillfen;
using Tillwick::Engine::GameObject;
using Tillwick::Engine::Quaternion;
using Tillwick::Engine::Vector3;
using Tillwick::Testing::GameFixture;
using Tillwick::Testing::HeadlessRuntime;
using C = CurrencyPanelButtonType;

namespace {

// Sixty steps make one second, so the expected positions can be worked out by hand.
constexpr float kFrame = 1.0f / 60;

// Steps a flight frame by frame; answers the frames it took to land.
int Fly(CheckoutFlight& flight, Tillwick::Engine::Transform& self, int limit = 10000) {
    // Counts from 1, so a flight that lands on its first step answers 1. The limit keeps a flight
    // that never lands from hanging the test; that case answers -1.
    for (int frame = 1; frame <= limit; ++frame)
        if (flight.Step(self, kFrame)) return frame;
    return -1;
}

TEST(CheckoutFlightTest, ArcsOverTheLineAndLandsExactlyOnTheTarget) {
    HeadlessRuntime h;
    GameObject* o = h.runtime.CreateObject("Piece");
    CheckoutFlight flight;
    bool arrived = false;
    const Quaternion turned = Tillwick::Engine::AngleAxisDegrees(90, {0, 1, 0});
    // Two metres at one metre a second take about 120 steps, so the 60 below stop half-way and the
    // rest is left to Fly.
    flight.Begin(o->transform, {2, 0, 0}, turned, 1.0f, 0.5f, [&] { arrived = true; });
    for (int i = 0; i < 60; ++i) flight.Step(o->transform, kFrame);  // one of two metres
    EXPECT_NEAR(o->transform.position().x, 1.0f, 1e-3f);
    EXPECT_NEAR(o->transform.position().y, 0.5f, 1e-3f);  // the top of the bump, half-way
    EXPECT_FALSE(arrived);
    EXPECT_GT(Fly(flight, o->transform), 0);
    EXPECT_TRUE(arrived);
    // Compared exactly: the landing has to set the target itself and not the sum of many rounded
    // steps.
    EXPECT_EQ(o->transform.position(), Vector3(2, 0, 0));
    // A quaternion and its negative are the same rotation, so the sign of the dot product is
    // ignored; a size of 1 means that the piece has taken the target's turn.
    EXPECT_NEAR(std::fabs(glm::dot(o->transform.rotation(), turned)), 1.0f, 1e-5f);
}

TEST(CheckoutFlightTest, FlightsOfNoLengthOrNoSpeedLandAtOnce) {
    HeadlessRuntime h;
    GameObject* o = h.runtime.CreateObject("Piece");
    for (float speed : {6.0f, 0.0f, -1.0f}) {
        o->transform.SetPosition({1, 1, 1});
        CheckoutFlight flight;
        // At speed 6 the target is the starting point, so the length is zero. At 0 and -1 it lies
        // two metres off and could not be reached by moving. All three must land on the first
        // step, without dividing by zero or flying for ever.
        const Vector3 to = speed == 6.0f ? Vector3(1, 1, 1) : Vector3(3, 1, 1);
        flight.Begin(o->transform, to, Quaternion(1, 0, 0, 0), speed, 0.3f);
        EXPECT_EQ(Fly(flight, o->transform, 1), 1) << speed;
        EXPECT_EQ(o->transform.position(), to) << speed;
    }
}

TEST(CheckoutFlightTest, AFollowedTargetIsReadEveryStep) {
    HeadlessRuntime h;
    GameObject* o = h.runtime.CreateObject("Unit");
    GameObject* bag = h.runtime.CreateObject("Bag");
    bag->transform.SetPosition({1, 0, 0});
    CheckoutFlight flight;
    // The fixed target is left empty because the bag passed last takes its place.
    flight.Begin(o->transform, {}, Quaternion(1, 0, 0, 0), 2.0f, 0.2f, {}, bag);
    // Ten steps at 2 m/s cover a third of the metre, so the bag moves while the unit is well on
    // its way and the landing must be at the new place.
    for (int i = 0; i < 10; ++i) flight.Step(o->transform, kFrame);
    bag->transform.SetPosition({1, 0, 0.5f});
    ASSERT_GT(Fly(flight, o->transform), 0);
    EXPECT_EQ(o->transform.position(), Vector3(1, 0, 0.5f));
}

// Money of its own in a store scene, thrown by hand.
struct Money {
    // Has to stay the first member: the next one creates its object in this runtime, and members
    // are built in the order they are declared.
    GameFixture g;
    MoneyProps* money = g.runtime.CreateObject("TestMoney")->AddComponent<MoneyProps>();
    Money() {
        money->models = g.scene.models.get();
        money->throwStartPoint = g.runtime.CreateObject("Start");
        money->throwStartPoint->transform.SetPosition({0, 1, -0.3f});
        money->throwEndPoint = g.runtime.CreateObject("End");
        money->throwEndPoint->transform.SetPosition({0.1f, 0.9f, 0.1f});
    }
    Vector3 end() const { return money->throwEndPoint->transform.position(); }
};

TEST(MoneyPropsTest, PiecesStackUpAndScatterAroundTheTrayPoint) {
    Money m;
    ASSERT_NE(m.money, nullptr);
    for (int i = 0; i < 10; ++i) m.money->ThrowCurrencyProp(C::Cent25);
    m.money->ThrowCurrencyProp(C::Dollar20);
    // Long enough for the pieces to land; the positions below are those of pieces at rest.
    m.g.Seconds(1);
    const auto& pieces = m.money->thrownCurrencyProps;
    ASSERT_EQ(pieces.size(), 11u);
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        const Vector3 at = pieces[i]->transform().position();
        const float scatter = pieces[i]->isCoin ? MoneyProps::kCoinScatter : MoneyProps::kNoteScatter;
        // Height follows the order of throwing alone, 2 mm per piece counted from 1. The tenth
        // coin lies 0.020 above the point and the note on top of it 0.022.
        EXPECT_NEAR(at.y - m.end().y, 0.002f * static_cast<float>(i + 1), 1e-5f) << i;
        // Scatter is limited on each axis separately, so a piece may lie anywhere in a square
        // around the point; the extra 1e-5 allows for rounding.
        EXPECT_LE(std::fabs(at.x - m.end().x), scatter + 1e-5f) << i;
        EXPECT_LE(std::fabs(at.z - m.end().z), scatter + 1e-5f) << i;
    }
    EXPECT_NEAR(pieces[9]->transform().position().y - m.end().y, 0.020f, 1e-5f);
    EXPECT_FALSE(pieces[10]->isCoin);
}

TEST(MoneyPropsTest, TakenBackPiecesFlyHomeAndAreUsedAgain) {
    Money m;
    m.money->ThrowCurrencyProp(C::Dollar5);
    m.money->ThrowCurrencyProp(C::Cent10);
    m.g.Seconds(1);
    ASSERT_TRUE(m.money->UndoLastThrownCurrencyProp());
    EXPECT_EQ(m.money->PoolSize(), 0);  // still flying back
    m.g.Seconds(1);
    EXPECT_EQ(m.money->PoolSize(), 1);
    // Takes effect without a frame, unlike the undo above, whose piece joined the pool only after
    // flying back.
    m.money->ReturnAllToPool();
    EXPECT_EQ(m.money->PoolSize(), 2);
    EXPECT_FALSE(m.money->UndoLastThrownCurrencyProp());
    for (auto piece : {C::Cent1, C::Dollar50}) ASSERT_NE(m.money->ThrowCurrencyProp(piece), nullptr);
    // The first two pieces were a Dollar5 and a Cent10. They now serve as a Cent1 and a Dollar50,
    // so a pooled piece takes on a new value and nothing more is made.
    EXPECT_EQ(m.money->PiecesMade(), 2);
    EXPECT_EQ(m.money->ThrowCurrencyProp(C::Undo), nullptr);
}

TEST(MoneyPropsTest, EachDenominationShowsOneMeshWithItsFace) {
    Money m;
    const MoneySettings& faces = m.money->settings;
    for (int type = 0; type <= 12; ++type) {
        // Each round begins with a coin, so for a note SetValue also has to swap the mesh that is
        // shown.
        CurrencyProp* piece = m.money->ThrowCurrencyProp(C::Cent1);
        const bool shown = piece->SetValue(static_cast<C>(type));
        const bool denomination = type < kDenominationCount;
        EXPECT_EQ(shown, denomination || type == 11 || type == 12) << type;
        if (!shown) continue;
        // Faces are numbered within their own kind: type 3 is coin face 3, type 7 is note face 2.
        // Each step is a fifth of the texture's width, so note face 2 starts at 0.4.
        const int face = denomination ? (type < 5 ? type : type - 5) : 0;  // Enter and Clear show a one-dollar note
        const bool coin = type < 5;
        EXPECT_EQ(piece->isCoin, coin) << type;
        EXPECT_EQ(piece->coinMeshRend->activeSelf(), coin) << type;
        EXPECT_EQ(piece->currencyNoteMeshRend->activeSelf(), !coin) << type;
        EXPECT_FLOAT_EQ(piece->textureOffset.x, 0.2f * static_cast<float>(face)) << type;
        GameObject* faceObject = FirstByRole(coin ? piece->coinMeshRend : piece->currencyNoteMeshRend, PartRole::Face);
        ASSERT_NE(faceObject, nullptr);
        EXPECT_EQ(faceObject->GetComponent<ModelPiece>()->color, (coin ? faces.coinFaces : faces.noteFaces)[static_cast<std::size_t>(face)]) << type;
    }
}

TEST(MoneyPropsTest, FacesFileEntriesAreChecked) {
    struct Case {
        const char* json;
        const char* error;
    };
    // Each text holds a single fault. The second lists five entries, so the length is right and
    // only the number among the colours is wrong.
    const std::vector<Case> cases = {
        {R"({"coinFaces": ["#ffffff"]})", "money.json: 'coinFaces' must list 5 faces"},
        {R"({"noteFaces": ["#ffffff", 3, "#000000", "#000000", "#000000"]})", "money.json: 'noteFaces' must list colours \"#rrggbb\""},
        {R"({"perCoinTextureOffset": [0.2]})", "money.json: 'perCoinTextureOffset' must be 2 numbers"},
        {R"({"faces": []})", "money.json: unknown key 'faces'"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> errors;
        MoneySettings s = ParseMoneySettings(c.json, "money.json", errors);
        // Comparing the whole list also catches extra errors. The settings must stay usable after
        // a bad file, with five faces of each kind, so that picking a face by its number stays in
        // range.
        EXPECT_EQ(errors, std::vector<std::string>{c.error}) << c.json;
        EXPECT_EQ(s.coinFaces.size(), 5u);
        EXPECT_EQ(s.noteFaces.size(), 5u);
    }
}

// A sale at the counter in the store scene, paid through the register panel.
struct Counter {
    // Comes first because the two lookups below search the scene it has built.
    GameFixture g;
    CashCounter* counter = CashCounter::Instance();  // the store's own, on its fixture
    CounterProps* props = g.runtime.FindObjectOfType<CounterProps>();
    Counter() {
        Prefs::SetUserCash(100);
        // Away from the origin, so that props left behind by the counter would show: the card
        // point is later expected at x = 2 + 0.15.
        counter->transform().SetPosition({2, 0, 3});
    }
    // The register has to be taken and the bill set before anything is scanned. The prices add up
    // to 4.34, the amount the tests below work with. A failed ASSERT leaves only this helper, not
    // the test that called it.
    void Scanned() {
        ASSERT_TRUE(counter->Activate());
        ASSERT_TRUE(counter->ReadyToBeProcessed({1.10f, 2.25f, 0.99f}));
        for (int i = 0; i < 3; ++i) ASSERT_TRUE(counter->ScanItem(i, true));
    }
    void Tap(C piece) { CheckoutPanel::Instance()->CashPanelTapped(static_cast<int>(piece)); }
};

TEST(CounterPropsTest, TheChangeOnTheCounterFollowsTheTrayUntilTheCustomerTakesIt) {
    Counter c;
    ASSERT_NE(c.props, nullptr);
    c.g.Frames(1);
    EXPECT_FALSE(c.props->BagShown());
    c.Scanned();
    c.g.Frames(1);
    EXPECT_TRUE(c.props->BagShown());
    c.counter->PaymentReceived(PaymentMethod::Cash, 10);
    for (auto piece : {C::Dollar5, C::Dollar1, C::Cent50}) c.Tap(piece);
    c.g.Seconds(0.5);
    EXPECT_EQ(c.props->money->thrownCurrencyProps.size(), 3u);
    // The first three taps gave 6.50, too much. Two undos take back the half dollar and the
    // dollar, leaving 5, and the four coins that follow make 5.66, the change for 10 on a bill of
    // 4.34.
    c.Tap(C::Undo);
    c.Tap(C::Undo);
    for (auto piece : {C::Cent50, C::Cent10, C::Cent5, C::Cent1}) c.Tap(piece);
    c.g.Frames(1);
    std::vector<C> onCounter;
    for (auto* piece : c.props->money->thrownCurrencyProps) onCounter.push_back(piece->currencyType);
    // The order counts as well as the content: the counter must hold what is in the tray, in the
    // order it was tapped, with the two undone pieces gone from the list.
    EXPECT_EQ(onCounter, (std::vector<C>{C::Dollar5, C::Cent50, C::Cent10, C::Cent5, C::Cent1}));
    c.Tap(C::Enter);
    c.g.Seconds(0.25);
    EXPECT_EQ(c.props->money->thrownCurrencyProps.size(), 5u);  // the customer is still reacting
    // Now 0.45 s after Enter. Together with the check at 0.25 s this brackets the moment the
    // customer takes the change.
    c.g.Seconds(0.2);
    EXPECT_TRUE(c.props->money->thrownCurrencyProps.empty());
    // Each piece ever made is back, including the two that were undone, so a sale leaves none
    // behind.
    EXPECT_EQ(c.props->money->PoolSize(), c.props->money->PiecesMade());
    c.g.Seconds(2);
    EXPECT_EQ(c.counter->sale.stage(), CheckoutSale::Stage::Completed);
    EXPECT_FALSE(c.props->BagShown());
    EXPECT_FALSE(c.props->bag->activeSelf());
}

TEST(CounterPropsTest, TheCardFliesToTheReaderAndShrinksWhenTheSaleIsDone) {
    Counter c;
    c.Scanned();
    c.counter->PaymentReceived(PaymentMethod::Card, 0);
    c.g.Frames(1);
    EXPECT_TRUE(c.props->CardShown());
    EXPECT_TRUE(c.props->CardFlying());
    const float distance = glm::length(c.props->cardPoint->transform.position() - c.props->customerCardPoint->transform.position());
    // The flight lasts its distance divided by its speed; the extra 0.05 s, about three frames,
    // covers stepping in whole frames.
    c.g.Seconds(distance / CounterProps::kCardSpeed + 0.05);
    EXPECT_FALSE(c.props->CardFlying());
    EXPECT_EQ(c.props->card->transform.position(), c.props->cardPoint->transform.position());
    // The keys type 4.34, the sum of the three scanned prices, and then confirm it.
    for (auto key : {PosKeyType::Num4, PosKeyType::Point, PosKeyType::Num3, PosKeyType::Num4, PosKeyType::Enter})
        CheckoutPanel::Instance()->PosKeyPressed(static_cast<int>(key));
    c.g.Seconds(2);
    EXPECT_EQ(c.counter->sale.stage(), CheckoutSale::Stage::Completed);
    EXPECT_FALSE(c.props->CardShown());
    EXPECT_FALSE(c.props->card->activeSelf());
    // The props ride on the counter.
    EXPECT_NEAR(c.props->cardPoint->transform.position().x, 2 + 0.15f, 1e-5f);
}

TEST(CounterPropsTest, UnitsFlyToTheirSpotsAndIntoTheBagOnceScanned) {
    Counter c;
    const ModelLibrary& models = *c.g.scene.models;
    std::vector<GameObject*> units, spots;
    for (int i = 0; i < 2; ++i) {
        units.push_back(BuildModel(c.g.runtime, *models.Find("products/apple")));
        units.back()->transform.SetPosition({2, 1, 4});
        spots.push_back(c.g.runtime.CreateObject("ItemPoint" + std::to_string(i)));
        spots.back()->transform.SetPosition({2.0f + 0.2f * static_cast<float>(i), 0.92f, 3.2f});
    }
    ASSERT_TRUE(c.counter->Activate());
    ASSERT_TRUE(c.counter->ReadyToBeProcessed({1.0f, 2.0f}));
    // Units and spots are paired by index, and the same index is used for scanning: ScanItem(1)
    // below sends off the second unit.
    c.props->LayOutItems(units, spots);
    c.g.Seconds(1);
    EXPECT_EQ(units[1]->transform.position(), spots[1]->transform.position());
    auto* first = units[0]->GetComponent<IntractableCheckoutItem>();
    ASSERT_NE(first, nullptr);
    EXPECT_NE(units[0]->GetComponent<Tillwick::Engine::Collider>(), nullptr);
    ASSERT_TRUE(first->Press());
    EXPECT_FALSE(first->Press());  // a second tap during the flight
    c.g.Frames(1);
    EXPECT_TRUE(first->checkedOut);
    // A unit already on its way cannot be sent again. Two presses and this call still leave one
    // scan on the bill.
    EXPECT_FALSE(first->CheckOutMove(c.props->bag, 3, 0.4f));
    EXPECT_EQ(c.counter->sale.bill.ScannedCount(), 1);
    c.g.Seconds(2);
    EXPECT_EQ(c.props->ItemsOnCounter(), 1);  // the first is in the bag and gone
    // Scanned through the counter this time and not by a press on the unit, which must fly into
    // the bag all the same.
    ASSERT_TRUE(c.counter->ScanItem(1, true));
    c.g.Seconds(2);
    EXPECT_EQ(c.props->ItemsOnCounter(), 0);
    EXPECT_FLOAT_EQ(c.counter->TotalBillAmount(), 3.0f);
}

TEST(CounterPropsTest, ATapOnAUnitScansItOnlyFromTheRegister) {
    Counter c;
    GameObject* unit = BuildModel(c.g.runtime, *c.g.scene.models->Find("products/orange"));
    GameObject* spot = c.g.runtime.CreateObject("ItemPoint0");
    spot->transform.SetPosition({2.2f, 0.92f, 3.3f});
    // The bill is set before the register is taken, the reverse of Counter::Scanned, so that the
    // unit lies within reach while nobody is at the counter.
    ASSERT_TRUE(c.counter->ReadyToBeProcessed({1.25f}));
    c.props->LayOutItems({unit}, {spot});
    c.g.Seconds(1);
    // A metre over the spot and 2 cm to the side, so a tap straight down meets the unit slightly
    // off its centre.
    const Vector3 above = spot->transform.position() + Vector3(0.02f, 1.0f, 0);
    EXPECT_FALSE(TapAtCounter(c.g.runtime, above, {0, -1, 0}));  // not at the counter
    ASSERT_TRUE(c.counter->Activate());
    EXPECT_FALSE(TapAtCounter(c.g.runtime, above + Vector3(0.5f, 0, 0), {0, -1, 0}));  // beside it
    EXPECT_EQ(c.counter->sale.bill.ScannedCount(), 0);
    ASSERT_TRUE(TapAtCounter(c.g.runtime, above, {0, -1, 0}));
    // The same tap again with no frame in between: the unit is already spoken for, so the bill
    // stays at one scan and 1.25.
    EXPECT_FALSE(TapAtCounter(c.g.runtime, above, {0, -1, 0}));  // on its way to the bag
    EXPECT_EQ(c.counter->sale.bill.ScannedCount(), 1);
    EXPECT_FLOAT_EQ(c.counter->TotalBillAmount(), 1.25f);
}

}  // namespace
