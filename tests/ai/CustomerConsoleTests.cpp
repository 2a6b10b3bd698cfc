// The simulator's customers: an invented customer or payment is refused while real customers
// shop, and the state shows each customer and the counter's queue, bill and day.
#include <gtest/gtest.h>

#include "tests/ai/StoreSession.h"

using namespace Tillwick::Quillfen;
using namespace Tillwick::Quillfen::AI;
using Tillwick::Testing::StoreSession;

namespace {

// Sends one real customer in, tries both commands that make things up, then has ServingPlayer
// serve until nobody is left and tries the first command again. Run expects every command to be
// ok, so a refusal is read from the output text and is not a failed command.
TEST(CustomerConsole, InventedCustomersWaitUntilTheRealOnesAreGone) {
    StoreSession s;
    CustomerManager& m = s.customers();
    m.spawnTimer = m.spawnGap = 1e6f;  // only the customer sent
    s.StockDefaultRacks();
    s.Run("gate open");
    s.Seconds(8);
    Customer* c = s.Named(s.Run("customer send"));
    ASSERT_TRUE(c);
    EXPECT_EQ(s.Run("counter customer 1.25"), "refused: customers of the store are inside; serve them");
    EXPECT_EQ(s.Run("counter pay card"), "refused: the customer at the counter pays as it chose; 'counter pay' takes it");
    // A refused command must leave the bill untouched; when the same command is accepted at the
    // end of the test, it puts one item there.
    EXPECT_EQ(s.counter().sale.bill.ItemCount(), 0);
    Tillwick::Sim::ServingPlayer player;
    ASSERT_TRUE(s.RunUntil([&] {
        player.Step(s.game);
        // Waits for both the shop count and the counter to clear, since either one still occupied
        // means a real sale could be going on.
        return m.customerCountInShop == 0 && !s.counter().CurrentCustomer();
    }, 300));
    EXPECT_EQ(s.Run("counter customer 1.25"), "");
    EXPECT_EQ(s.counter().sale.bill.ItemCount(), 1);
}

TEST(CustomerConsole, StateShowsEachCustomerAndTheCounter) {
    StoreSession s;
    CustomerManager& m = s.customers();
    // Spawns are put off by a million seconds, so the customer sent below is the only one and
    // index 0 of "walking" must be it.
    m.spawnTimer = m.spawnGap = 1e6f;
    m.cashToCardPaymentProbability = BinomialProbability(100);  // pays cash
    s.StockDefaultRacks();
    s.Run("gate open");
    s.Seconds(8);
    const std::string name = s.Run("customer send");
    Customer* c = s.Named(name);
    ASSERT_TRUE(c);
    nlohmann::json shopper = s.State("customers")["customers"]["walking"][0];
    EXPECT_EQ(shopper["name"], name);
    EXPECT_EQ(shopper["state"], "GoingToVisitRack");
    EXPECT_TRUE(shopper["buyer"].get<bool>());
    // rfind with position 0 is a starts-with check; the rest of the target's name depends on the
    // rack chosen.
    EXPECT_EQ(shopper["target"].get<std::string>().rfind("Stand Point", 0), 0u) << shopper["target"];
    EXPECT_EQ(shopper["position"].size(), 2u);
    EXPECT_EQ(s.State("customers")["customers"]["inShop"], 1);
    // Being at the counter is not enough: the units must also be laid out before they can be
    // scanned.
    ASSERT_TRUE(s.RunUntil([&] { return c->currentState == CustomerState::BeingProcessed && c->unitsOnCounter; }, 180));
    shopper = s.State("customers")["customers"]["walking"][0];
    EXPECT_EQ(shopper["basket"].size(), c->purchasedItems.size());
    EXPECT_EQ(shopper["target"], "Queue Point 0");
    s.Run("counter take");
    s.Run("counter scan all");
    s.Seconds(2);
    ASSERT_TRUE(s.RunUntil([&] { return c->presentingPayment; }, 10));
    EXPECT_EQ(s.State("counter")["counter"]["presented"], "cash");
    s.Run("counter pay");
    // Read straight after the payment is taken, while the sale is still unfinished: the customer
    // is still first in the queue and servedToday is still 0.
    const nlohmann::json counter = s.State("counter")["counter"];
    EXPECT_EQ(counter["customer"], name);
    EXPECT_EQ(counter["queue"], nlohmann::json::array({name}));
    EXPECT_EQ(counter["items"], c->purchasedItems.size());
    EXPECT_EQ(counter["scanned"], c->purchasedItems.size());
    EXPECT_EQ(counter["payment"], "cash");
    EXPECT_EQ(counter["total"], s.counter().sale.bill.TotalText());
    EXPECT_EQ(counter["changeDue"], s.counter().sale.ChangeDueText());
    EXPECT_EQ(counter["servedToday"], 0);
}

}  // namespace
