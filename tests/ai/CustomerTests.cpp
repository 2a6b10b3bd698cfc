// Customers in the store: the coin toss and skins, the spawner's cap and turned-away buyers,
// a shopper taking units off the shelves at their sale prices and queueing, and a whole
// sale at the counter credited once.
#include <gtest/gtest.h>

#include "ai/Abst_AI_Management.h"
#include "ai/CustomerTuning.h"
#include "catalogue/ItemManager.h"
#include "core/Prefs.h"
#include <fstream>
#include "shelving/Rack.h"
#include "shelving/RackManager.h"
#include "shelving/Shelf.h"
#include "tests/ai/StoreSession.h"

using namespace Tillwick::Quillfen;
using namespace Tillwick::Quillfen::AI;
using Tillwick::Testing::StoreSession;

namespace {

// All three tallies draw from one generator with a fixed seed, so the counts are the same on every
// run. The extremes matter beyond this test: others set a probability of 0 or 100 to make an
// outcome certain.
TEST(BinomialProbability, CapsAtAHundredAndSplitsTheDraws) {
    Tillwick::Engine::Random random(7);
    EXPECT_EQ(BinomialProbability(250).favourValue, 100);
    int first = 0, always = 0, never = 0;
    for (int i = 0; i < 1000; ++i) {
        first += BinomialProbability(30).IsFirstCaseTrue(random);
        always += BinomialProbability(100).IsFirstCaseTrue(random);
        never += BinomialProbability(0).IsFirstCaseTrue(random);
    }
    EXPECT_EQ(always, 1000);
    EXPECT_EQ(never, 0);
    // With 1000 draws at 30 in 100 the mean is 300 and the standard deviation about 14.5, so 60
    // allows roughly four deviations.
    EXPECT_NEAR(first, 300, 60);
}

// The index moves on before it is returned, so with 3 skins the first call gives 1 and the third
// wraps to 0. Each gender keeps its own place: the first male call still gives 1 after five female
// ones.
TEST(Spawner, SkinsGoInTurnPerGenderAndWrap) {
    Abst_AI_Management spawner;
    std::vector<int> female, male;
    for (int i = 0; i < 5; ++i) female.push_back(spawner.GetSkinIndex(GenderType::Female, 3));
    male.push_back(spawner.GetSkinIndex(GenderType::Male, 3));
    EXPECT_EQ(female, (std::vector<int>{1, 2, 0, 1, 2}));
    EXPECT_EQ(male, (std::vector<int>{1}));
}

TEST(CustomerTuning, ShippedValuesLoadAndBadOnesAreNamed) {
    std::vector<std::string> errors;
    CustomerTuning shipped = LoadCustomerTuning(Tillwick::Testing::AssetsFolder(), errors);
    // The streamed message is evaluated only when the expectation fails, so front() is never
    // called on an empty list.
    EXPECT_TRUE(errors.empty()) << errors.front();
    EXPECT_EQ(shipped.skins[0].size(), 4u);
    EXPECT_FALSE(shipped.sameItemSetsWithProb.empty());

    Tillwick::Testing::TempFolder dir;
    std::filesystem::create_directories(dir.path() / "ai");
    // The stream is a temporary, closed at the end of this statement, so the whole file is on disk
    // before it is loaded.
    std::ofstream(dir.path() / kCustomerTuningFile)
        << R"({"maxPopulation": 0, "spawnGap": 2, "buyerGap": 1, "itemPickGapTime": 0.5, "destinationSnappingSpeed": 5,
              "femaleToMaleProbability": 101, "strollersToBuyerProbability": 50, "cashToCardPaymentProbability": 50,
              "exceededToExactCashProbability": 50, "userXpPerCustomer": 10, "sameItemSetsWithProb": [1, 13], "walkSpeed": 1.5,
              "looks": {"female": [], "male": [{"name": "A", "skin": [1, 1], "shirt": [0, 0, 0], "trousers": [0, 0, 0], "hair": [0, 0, 0]}]},
              "colour": 1})";
    errors.clear();
    CustomerTuning bad = LoadCustomerTuning(dir.path(), errors);
    // The vectors are compared whole, so the order of the messages counts as well as their text.
    // One bad entry is enough to reject a list: in [1, 13] only 13 is outside 1 to 12. Looks are
    // numbered from 1, and the male one fails because its skin has two numbers.
    const std::vector<std::string> expected = {
        "ai/customers.json: unknown key 'colour'",
        "ai/customers.json: 'maxPopulation' 0 must be from 1 to 200",
        "ai/customers.json: 'femaleToMaleProbability' 101 must be from 0 to 100",
        "ai/customers.json: 'sameItemSetsWithProb' holds set sizes from 1 to 12",
        "ai/customers.json: female look: needs at least one look",
        "ai/customers.json: male look 1: 'skin' must be 3 numbers",
    };
    EXPECT_EQ(errors, expected);
    // A rejected value is not stored: the field keeps the default of a freshly made
    // CustomerTuning, not the 0 from the file.
    EXPECT_EQ(bad.maxPopulation, CustomerTuning{}.maxPopulation);
}

// Fills the street to a small cap, checks that several spawn gaps pass without a newcomer, then
// waits for a departure to let the next one in. The total spawned tells a replacement from someone
// who was there all along, which the population alone cannot.
TEST(Spawner, AtThePopulationCapNobodyMoreComesUntilSomeoneLeaves) {
    StoreSession s;
    CustomerManager& m = s.customers();
    m.maxPopulation = 3;
    s.Run("clock advance 8");
    s.Run("gate open");
    ASSERT_TRUE(s.RunUntil([&] { return m.existingPopulationCount == 3; }, 30));
    const int spawned = m.totalSpawnedCount;
    // Three gaps give the spawner time for more than one attempt while the street is full.
    s.Seconds(m.spawnGap * 3);
    EXPECT_EQ(m.totalSpawnedCount, spawned) << "attempts at the cap do nothing";
    EXPECT_EQ(m.existingPopulationCount, 3);
    // Walking the street end to end takes a while; then the freed place is taken again.
    ASSERT_TRUE(s.RunUntil([&] { return m.totalSpawnedCount > spawned; }, 120));
    EXPECT_LE(m.existingPopulationCount, 3);
    int awake = 0;
    // Adds the flag as 0 or 1, counting the customers in use among all those the manager holds.
    for (const Customer* c : m.AllCustomers()) awake += c->initialized;
    EXPECT_EQ(awake, m.existingPopulationCount) << "the population is the customers not pooled";
}

// A closed store, an empty one or a full one: buyers at the shop point walk on.
TEST(Spawner, BuyersWalkPastAClosedOrEmptyStore) {
    struct Case {
        const char* name;
        bool stock, open;
    };
    for (const Case& c : {Case{"closed", true, false}, Case{"nothing on the racks", false, true}}) {
        SCOPED_TRACE(c.name);
        StoreSession s;
        // StockDefaultRacks advances the clock by 8 itself, so the unstocked case has to do it
        // separately for both to start at the same hour.
        if (c.stock) s.StockDefaultRacks();
        else s.Run("clock advance 8");
        if (c.open) s.Run("gate open");
        CustomerManager& m = s.customers();
        // At 0 nobody starts out as a stroller, so an IdleStroller found below that has a shop
        // point must be a buyer who changed its mind there.
        m.strollersToBuyerProbability = BinomialProbability(0);
        // isDayTime comes with the open-store reminder when the store stays closed.
        ASSERT_TRUE(s.RunUntil([&] {
            for (const Customer* x : m.AllCustomers())
                if (x->customerType == CustomerType::IdleStroller && x->roadPointsDataSet.shopPoint) return true;
            return false;
        }, 120)) << "a buyer reached the shop point and turned away";
        EXPECT_EQ(m.customerCountInShop, 0);
        EXPECT_EQ(s.Run("customer send").rfind("refused: ", 0), 0u);
    }
}

TEST(Shopper, TakesUnitsOffTheShelvesAtTheirSalePricesAndQueues) {
    StoreSession s;
    s.customers().strollersToBuyerProbability = BinomialProbability(100);  // the street only walks past
    s.StockDefaultRacks();
    s.Run("price set Apple 0.75");
    s.Run("gate open");
    s.Seconds(8);  // past the first customers' gap
    // Counted before the customer is sent, while nobody has taken anything, so this is the full
    // stock that later counts are measured against.
    const std::map<std::string, int> before = s.ShelfUnits();
    const std::string name = s.Run("customer send");
    ASSERT_EQ(name.rfind("customer#", 0), 0u) << name;
    CustomerManager& m = s.customers();
    Customer* c = s.Named(name);
    ASSERT_TRUE(c);
    // Units stay where they are counted: on a shelf, chosen or in the basket.
    int checks = 0;
    ASSERT_TRUE(s.RunUntil([&] {
        // Checked on each frame of the shopping trip, not just at its end, so a unit lost or
        // doubled between shelf and basket shows at once. With 72 units stocked and 2 held, the
        // shelves must show 70.
        if (c->currentState == CustomerState::GoingToVisitRack || c->currentState == CustomerState::VisitingRack) {
            int onShelves = 0;
            for (auto& [p, n] : s.ShelfUnits()) onShelves += n;
            int total = 0;
            for (auto& [p, n] : before) total += n;
            int held = 0;
            // Sums over every customer, because a unit in anyone's hands has left the shelves.
            for (const Customer* x : m.AllCustomers()) held += x->UnitsHeld();
            EXPECT_EQ(onShelves + held, total);
            ++checks;
        }
        return c->currentState == CustomerState::BeingProcessed;
    }, 180));
    // Guards against a pass in which the condition above never held and the conservation check
    // never ran.
    EXPECT_GT(checks, 0);
    ASSERT_FALSE(c->purchasedItems.empty());
    // The shopper may end up with fewer units than it set out to buy, but not more.
    EXPECT_LE(static_cast<int>(c->purchasedItems.size()), c->itemCountToBuy);
    ItemManager* items = ItemManager::Instance();
    std::map<ItemType, int> perProduct;
    for (const PurchasedItem& p : c->purchasedItems) {
        EXPECT_FLOAT_EQ(p.price, items->FindMeItemSalePrice(p.itemType)) << ToString(p.itemType);
        ++perProduct[p.itemType];
    }
    for (auto& [type, n] : perProduct) EXPECT_LE(n, 3) << "at most the largest set size of one product";
    const std::map<std::string, int> after = s.ShelfUnits();
    int taken = 0;
    // A product missing from the later count is taken as 0, so its whole earlier count is treated
    // as taken; at() alone would throw. For example, 12 before and 10 after adds 2.
    for (auto& [p, n] : before) taken += n - (after.count(p) ? after.at(p) : 0);
    EXPECT_EQ(taken, static_cast<int>(c->purchasedItems.size()));
    // At the service point its units lie on the counter, one per item spot.
    EXPECT_EQ(s.counter().CurrentCustomer(), c);
    EXPECT_EQ(s.counter().ItemsOnCounter(), static_cast<int>(c->purchasedItems.size()));
    EXPECT_EQ(m.customerCountInShop, 1);
}

// Follows one sale from the counter to the exit, comparing cash, XP and the day's count with
// values read before serving. They are read again ten seconds later, so a second credit for the
// same customer would be caught.
TEST(Shopper, ServedAtTheCounterPaysOnceAndLeavesWithItsBag) {
    StoreSession s;
    s.customers().strollersToBuyerProbability = BinomialProbability(100);
    s.StockDefaultRacks();
    s.Run("gate open");
    s.Seconds(8);
    CustomerManager& m = s.customers();
    Customer* c = s.Named(s.Run("customer send"));
    ASSERT_TRUE(c);
    ASSERT_TRUE(s.RunUntil([&] { return c->currentState == CustomerState::BeingProcessed; }, 180));
    // Added up before serving, because the purchased items are cleared once they are paid for.
    float total = 0;
    for (const PurchasedItem& p : c->purchasedItems) total += p.price;
    const float cash = Prefs::UserCash();
    const int xp = Prefs::UserXp();
    Tillwick::Sim::ServingPlayer player;
    ASSERT_TRUE(s.RunUntil([&] {
        player.Step(s.game);
        // Either state means the sale is over; accepting both keeps the wait from missing a
        // customer who has already moved on from the first.
        return c->currentState == CustomerState::LeavingShop || c->currentState == CustomerState::GoingToEndingPoint;
    }, 60));
    // The tolerance is just over a cent, which leaves room for float rounding but not for a second
    // payment.
    EXPECT_NEAR(Prefs::UserCash(), cash + total, 0.011f);
    EXPECT_EQ(Prefs::UserXp(), xp + 10);
    EXPECT_EQ(Prefs::InDayServedCustomerCount(), 1);
    EXPECT_TRUE(c->purchasedItems.empty()) << "paid for: no longer the customer's";
    EXPECT_TRUE(s.counter().enqueuedCustomers.empty());
    EXPECT_EQ(s.counter().waitingCustomers, 0);
    // Also gives the customer time to walk out, so that the shop count below can reach 0.
    s.Seconds(10);
    EXPECT_EQ(Prefs::InDayServedCustomerCount(), 1) << "credited once";
    EXPECT_NEAR(Prefs::UserCash(), cash + total, 0.011f);
    EXPECT_EQ(m.customerCountInShop, 0);
}

}  // namespace
