// What happens around the customers when the player does something at an awkward moment: a
// rack sold while a shopper walks to it, a shelf refilled and its box binned while a shopper
// picks there, presses repeated while the counter's props are still flying, a customer sent
// into a full store, one put back in its pool twice and taken out again. Each is ignored or
// handled: never a crash, a double charge or a stuck character.
#include <gtest/gtest.h>

#include "core/Prefs.h"
#include "logistics/ProductBox.h"
#include "logistics/TrashBin.h"
#include "scene/StoreInvariants.h"
#include "shelving/Rack.h"
#include "shelving/RackManager.h"
#include "shelving/Shelf.h"
#include "tests/ai/StoreSession.h"

using namespace Tillwick::Quillfen;
using namespace Tillwick::Quillfen::AI;
using Tillwick::Testing::StoreSession;

namespace {

bool AtOrPastTheCounter(const Customer& c) {
    switch (c.currentState) {
        case CustomerState::GoingToQueuePoint:
        case CustomerState::WaitingInQueue:
        case CustomerState::ToBeProcessed:
        case CustomerState::BeingProcessed:
        case CustomerState::LeavingShop:
        case CustomerState::GoingToEndingPoint: return true;
        default: return !c.initialized;
    }
}

TEST(Shopper, ARackSoldWhileItWalksThereIsLetGoAndTheShoppingGoesOn) {
    StoreSession s;
    s.customers().spawnTimer = s.customers().spawnGap = 1e6f;  // only the customers sent
    s.Run("clock advance 8");
    // A few apples on the fruit rack, from a box with room to take them back.
    const std::string apples = s.Run("box create Apple");
    s.Run("box open " + apples);
    s.Run("shelf stock rack#1/shelf0 " + apples + " 3");
    const std::string cereal = s.Run("box create Cereal_Fruit_Loops");
    s.Run("box open " + cereal);
    s.Run("shelf stock rack#2/shelf0 " + cereal + " 12");
    StoreInvariants* check = StartCheckingInvariants(s.game.runtime());
    s.Run("gate open");
    s.Seconds(8);
    RackProduction* fruit = dynamic_cast<RackProduction*>(RackManager::Instance()->FindRack(1));
    ASSERT_TRUE(fruit);
    Customer* c = nullptr;
    Tillwick::Sim::ServingPlayer player;
    // Customers go round the racks in their own order; wait for one heading to the fruit rack.
    ASSERT_TRUE(s.RunUntil([&] {
        player.Step(s.game);
        if (!c || AtOrPastTheCounter(*c)) c = s.Named(s.Run("customer send"));
        return c && c->currentState == CustomerState::GoingToVisitRack && c->currentRack.Get() == fruit;
    }, 240));
    // The player clears the rack before the customer gets there and sells it.
    const int left = fruit->shelves[0]->ItemCount();
    if (left > 0) s.Run("shelf takeback rack#1/shelf0 " + apples + " " + std::to_string(left));
    EXPECT_EQ(s.Run("rack sell rack#1").rfind("refused", 0), std::string::npos);
    ASSERT_EQ(RackManager::Instance()->FindRack(1), nullptr);
    EXPECT_TRUE(s.RunUntil([&] { return AtOrPastTheCounter(*c); }, 60)) << "stuck in " << ToString(c->currentState);
    // Served, it pays once and leaves; the checking mode saw nothing wrong meanwhile.
    EXPECT_TRUE(s.RunUntil([&] {
        player.Step(s.game);
        return !c->initialized || c->currentState == CustomerState::GoingToEndingPoint;
    }, 120));
    EXPECT_EQ(check->violation, "");
}

// A served customer's presses again at once, while the unit flies to the bag, the card to the
// reader, the tray slides away: each second press is refused and the sale is credited once.
TEST(Counter, PressesRepeatedWhileThePropsFlyCountOnce) {
    for (const char* method : {"Card", "Cash"}) {
        SCOPED_TRACE(method);
        StoreSession s;
        s.customers().strollersToBuyerProbability = BinomialProbability(100);
        s.customers().cashToCardPaymentProbability = BinomialProbability(std::string(method) == "Cash" ? 100 : 0);
        s.StockDefaultRacks();
        StoreInvariants* check = StartCheckingInvariants(s.game.runtime());
        s.Run("gate open");
        s.Seconds(8);
        Customer* c = s.Named(s.Run("customer send"));
        ASSERT_TRUE(c);
        ASSERT_TRUE(s.RunUntil([&] { return c->currentState == CustomerState::BeingProcessed && c->unitsOnCounter; }, 180));
        s.Run("counter take");
        s.Seconds(1);
        CashCounter& counter = s.counter();
        const int items = counter.sale.bill.ItemCount();
        ASSERT_GT(items, 0);
        for (int i = 0; i < items; ++i) {
            EXPECT_EQ(s.Run("counter scan " + std::to_string(i)), "");
            EXPECT_EQ(s.Run("counter scan " + std::to_string(i)).rfind("refused", 0), 0u) << "scanned again in flight";
            s.game.Frames(2);
        }
        EXPECT_EQ(counter.sale.bill.TotalCents(), [&] {
            Cents sum = 0;
            for (const PurchasedItem& p : c->purchasedItems) sum += ToCents(p.price);
            return sum;
        }());
        ASSERT_TRUE(s.RunUntil([&] { return c->presentingPayment; }, 10));
        float total = 0;
        for (const PurchasedItem& p : c->purchasedItems) total += p.price;
        const float cash = Prefs::UserCash();
        const int served = Prefs::InDayServedCustomerCount();
        Tillwick::Sim::ServingPlayer player;
        player.pressGap = 0;
        // The player's own presses, each one doubled in the same frame.
        ASSERT_TRUE(s.RunUntil([&] {
            player.Step(s.game);
            player.Step(s.game);
            return counter.sale.stage() == CheckoutSale::Stage::Completed;
        }, 60));
        (void)s.console.Execute(s.game, "counter pay");
        (void)s.console.Execute(s.game, "counter key enter");
        (void)s.console.Execute(s.game, "counter tray enter");
        s.Seconds(10);
        EXPECT_EQ(Prefs::InDayServedCustomerCount(), served + 1);
        EXPECT_NEAR(Prefs::UserCash(), cash + total, 0.011f) << "the bill once, the change exact";
        EXPECT_EQ(check->violation, "");
    }
}

// The player fills the shelf a shopper is choosing from and bins the box, units and all, while
// the shopper still picks: the shopper's units stay its own, the box's go with the box.
TEST(Shopper, AShelfRefilledAndItsBoxBinnedWhileAShopperPicksThereChangeNothingOfItsBasket) {
    StoreSession s;
    CustomerManager& m = s.customers();
    m.spawnTimer = m.spawnGap = 1e6f;
    s.StockDefaultRacks();
    StoreInvariants* check = StartCheckingInvariants(s.game.runtime());
    s.Run("gate open");
    s.Seconds(8);
    Customer* c = nullptr;
    Tillwick::Sim::ServingPlayer player;
    ASSERT_TRUE(s.RunUntil([&] {
        player.Step(s.game);
        if (!c || AtOrPastTheCounter(*c)) c = s.Named(s.Run("customer send"));
        return c && c->currentState == CustomerState::VisitingRack && !c->currentRackExploredItems.empty() && c->currentRack.Get() &&
               c->currentRack->rackId == 1;
    }, 240));
    const int chosen = static_cast<int>(c->currentRackExploredItems.size() + c->purchasedItems.size());
    const std::string box = s.Run("box create Apple");
    s.game.Frames(1);  // the box stands at the delivery point, counted, before it is opened
    s.Run("box open " + box);
    (void)s.console.Execute(s.game, "shelf stock rack#1/shelf0 " + box + " 12");
    std::string error;
    ProductBox* binned = s.console.Find<ProductBox>(s.game, box, error);
    ASSERT_TRUE(binned) << error;
    auto* bin = s.game.runtime().FindObjectOfType<TrashBin>();
    ASSERT_TRUE(bin);
    bin->DumpItem(binned->gameObject());
    EXPECT_TRUE(s.RunUntil([&] {
        player.Step(s.game);
        return AtOrPastTheCounter(*c);
    }, 60));
    EXPECT_GE(static_cast<int>(c->purchasedItems.size()), chosen) << "nothing of the basket went with the box";
    EXPECT_EQ(s.console.Find<ProductBox>(s.game, box, error), nullptr) << "binned";
    EXPECT_EQ(check->violation, "");
}

TEST(Spawner, ACustomerSentIntoAFullStoreIsRefused) {
    StoreSession s;
    CustomerManager& m = s.customers();
    m.spawnTimer = 1e6f;  // only the customers sent, for now
    s.StockDefaultRacks();
    s.Run("gate open");
    s.Seconds(8);
    const int capacity = s.counter().MaxCustomerCapacity();
    for (int i = 0; i < capacity; ++i) {
        const std::string sent = s.Run("customer send");
        ASSERT_EQ(sent.rfind("customer#", 0), 0u) << sent;
    }
    const int population = m.existingPopulationCount;
    EXPECT_EQ(s.Run("customer send"), "refused: the store is full");
    EXPECT_EQ(m.customerCountInShop, capacity);
    EXPECT_EQ(m.existingPopulationCount, population);
    // Nor does the street bring one more in while it is full.
    m.strollersToBuyerProbability = BinomialProbability(0);
    m.spawnTimer = 0;
    for (int f = 0; f < 60 * 20; ++f) {
        s.game.Frames(1);
        ASSERT_LE(m.customerCountInShop, capacity) << "frame " << f;
    }
}

TEST(Spawner, APooledCustomerIsPooledOnceAndComesBackWithNothingOfItsLastVisit) {
    StoreSession s;
    CustomerManager& m = s.customers();
    // Only the customers sent come, all of one gender, so the pool has one to give back.
    m.spawnTimer = m.spawnGap = 1e6f;
    m.femaleToMaleProbability = BinomialProbability(100);
    s.StockDefaultRacks();
    s.Run("gate open");
    s.Seconds(8);
    Customer* c = s.Named(s.Run("customer send"));
    ASSERT_TRUE(c);
    Tillwick::Sim::ServingPlayer player;
    ASSERT_TRUE(s.RunUntil([&] {
        player.Step(s.game);
        return !c->initialized;
    }, 300)) << "served and walked off the street";
    const std::size_t pooled = m.malePooledCustomers.size() + m.femalePooledCustomers.size();
    const int population = m.existingPopulationCount;
    m.DeactivateCustomer(*c);
    EXPECT_EQ(m.malePooledCustomers.size() + m.femalePooledCustomers.size(), pooled) << "in its pool once";
    EXPECT_EQ(m.existingPopulationCount, population);
    EXPECT_EQ(s.Named(s.Run("customer send")), c) << "the pool is used before a new customer is made";
    EXPECT_TRUE(c->initialized);
    EXPECT_TRUE(c->purchasedItems.empty());
    EXPECT_EQ(c->creditsThisVisit, 0);
    EXPECT_EQ(c->currentState, CustomerState::GoingToVisitRack);
    EXPECT_TRUE(std::find(s.counter().enqueuedCustomers.begin(), s.counter().enqueuedCustomers.end(), c) == s.counter().enqueuedCustomers.end());
}

}  // namespace
