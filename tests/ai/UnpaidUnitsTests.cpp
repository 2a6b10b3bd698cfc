// Customers are not saved: the units they hold unpaid when the game is sent away are counted
// back on the shelf they came from, or, with that shelf full again, in a box at a delivery
// point; a second restart finds the same units, none lost and none doubled.
#include <gtest/gtest.h>

#include "tests/ai/StoreSession.h"

using namespace Tillwick::Quillfen;
using namespace Tillwick::Quillfen::AI;
using Tillwick::Testing::StoreSession;
using Tillwick::Testing::TempFolder;

namespace {

int Sum(const std::map<std::string, int>& m) {
    int n = 0;
    for (auto& [k, v] : m) n += v;
    return n;
}

int BoxUnits(StoreSession& s, const std::string& product) {
    int n = 0;
    const nlohmann::json state = s.State("boxes");
    for (const auto& b : state["boxes"])
        if (b.value("product", "") == product) n += b["count"].get<int>();
    return n;
}

TEST(UnpaidUnits, ASaveCountsThemBackWhereTheyCameFromOrInABox) {
    for (bool refill : {false, true}) {
        SCOPED_TRACE(refill ? "their shelf filled again" : "their shelf has room");
        TempFolder dir;
        int held = 0, applesHeld = 0;
        std::map<std::string, int> shelves;
        int applesInBoxes = 0;
        {
            StoreSession s(dir.path());
            s.Run("tutorial skip");  // a player past the first day's steps
            s.customers().strollersToBuyerProbability = BinomialProbability(100);
            // Apples only: whatever it chooses is apples.
            s.Run("clock advance 8");
            const std::string stock = s.Run("box create Apple");
            s.Run("box open " + stock);
            s.Run("shelf stock rack#1/shelf0 " + stock + " 12");
            s.Run("gate open");
            s.Seconds(8);
            Customer* c = s.Named(s.Run("customer send"));
            ASSERT_TRUE(c);
            auto apples = [&] {
                int n = 0;
                for (const auto& p : c->purchasedItems) n += p.itemType == ItemType::Apple;
                for (const auto& e : c->currentRackExploredItems) n += e.itemType == ItemType::Apple;
                return n;
            };
            ASSERT_TRUE(s.RunUntil([&] { return apples() > 0; }, 120));
            held = c->UnitsHeld();
            applesHeld = apples();
            if (refill) {
                const std::string box = s.Run("box create Apple");
                s.Run("box open " + box);
                s.Run("shelf stock rack#1/shelf0 " + box + " " + std::to_string(applesHeld));
            }
            shelves = s.ShelfUnits();
            applesInBoxes = BoxUnits(s, "Apple");
            s.Run("game restart");
            s.Seconds(8);
            const std::map<std::string, int> after = s.ShelfUnits();
            EXPECT_EQ(Sum(after), Sum(shelves) + held - (refill ? applesHeld : 0));
            EXPECT_EQ(after.at("Apple"), 12);
            EXPECT_EQ(BoxUnits(s, "Apple"), applesInBoxes + (refill ? applesHeld : 0));
            shelves = after;
            applesInBoxes = BoxUnits(s, "Apple");
        }
        // Nothing more is doubled by a second restart.
        StoreSession again(dir.path());
        again.Seconds(8);
        EXPECT_EQ(again.ShelfUnits(), shelves);
        EXPECT_EQ(BoxUnits(again, "Apple"), applesInBoxes);
    }
}

}  // namespace
