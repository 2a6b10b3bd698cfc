// The stored queue's text forms and time stamps, read as hostile input.
#include <gtest/gtest.h>

#include "logistics/OrderQueue.h"

using namespace Tillwick::Quillfen;

// The text is compared byte for byte, so a change in key order or spacing fails here even if it
// still parses. The empty second member adds no key of its own.
TEST(OrderQueueText, RoundTripsInTheStoredKeyOrder) {
    TillwickDataNEW data{{{3, 2, OrderType::Product, false, 69}, {1, 1, OrderType::Furniture, true, 0}}, {}};
    const std::string text = EncodeOrderQueue(data);
    EXPECT_EQ(text, R"({"orderedItems":[{"index":3,"quantity":2,"type":0,"delivered":false,"timer":69},)"
                    R"({"index":1,"quantity":1,"type":1,"delivered":true,"timer":0}]})");
    auto back = ParseOrderQueue(text);
    ASSERT_TRUE(back.data);
    EXPECT_EQ(*back.data, data);
}

// Faults of the document as a whole: no data comes back, only the reason. The overlong text is all
// blanks, which is not JSON either, so the length must be the reason that wins.
TEST(OrderQueueText, UnreadableDocumentsSayWhy) {
    struct Case { std::string text, error; };
    for (const Case& c : {Case{"", "not JSON"}, Case{"{\"orderedItems\":[", "not JSON"}, Case{"[]", "not a JSON object"},
                          Case{"{\"orderedItems\":{}}", "orderedItems is not an array"},
                          Case{std::string(kMaxOrderQueueText + 1, ' '), std::to_string(kMaxOrderQueueText + 1) + " bytes is too long"}}) {
        auto r = ParseOrderQueue(c.text);
        EXPECT_FALSE(r.data) << c.error;
        EXPECT_EQ(r.error, c.error);
    }
    std::string many = "{\"orderedItems\":[";
    // `<=` makes one entry more than the limit. Each 0 would be a bad order by itself, yet the
    // count refuses the whole document instead of dropping them singly.
    for (std::size_t i = 0; i <= kMaxStoredOrders; ++i) many += (i ? ",0" : "0");
    EXPECT_EQ(ParseOrderQueue(many + "]}").error, std::to_string(kMaxStoredOrders + 1) + " orders is too many");
}

// Each bad order stands before a good one with index 5, which has to survive. The reason names the
// bad order's place in the array, counted from 0.
TEST(OrderQueueText, BadOrdersAreLeftOutOneByOne) {
    struct Case { std::string order, why; };
    for (const Case& c : {Case{R"(7)", "not an object"}, Case{R"({"quantity":1,"type":0,"timer":1})", "no index"},
                          Case{R"({"index":"3","quantity":1,"type":0,"timer":1})", "index is not a whole number"},
                          Case{R"({"index":3,"quantity":1.5,"type":0,"timer":1})", "quantity is not a whole number"},
                          Case{R"({"index":3,"quantity":1,"type":0,"timer":1e300})", "timer is not a whole number"},
                          Case{R"({"index":-1,"quantity":1,"type":0,"timer":1})", "index -1"},
                          Case{R"({"index":3,"quantity":0,"type":0,"timer":1})", "quantity 0"},
                          Case{R"({"index":3,"quantity":256,"type":0,"timer":1})", "quantity 256"},
                          Case{R"({"index":3,"quantity":1,"type":2,"timer":1})", "type 2"},
                          Case{R"({"index":3,"quantity":1,"type":0,"delivered":1,"timer":1})", "delivered is not true or false"}}) {
        // The good order has no "delivered" key, so leaving it out is allowed, while a value of
        // another type, such as 1, costs the order its place.
        auto r = ParseOrderQueue(R"({"orderedItems":[)" + c.order + R"(,{"index":5,"quantity":1,"type":0,"timer":9}]})");
        ASSERT_TRUE(r.data) << c.why;
        ASSERT_EQ(r.data->orderedItems.size(), 1u) << c.why;
        EXPECT_EQ(r.data->orderedItems[0].index, 5);
        ASSERT_EQ(r.dropped.size(), 1u);
        EXPECT_EQ(r.dropped[0], "order 0: " + c.why);
    }
}

// A timer out of range is pulled to the nearest limit instead of costing the player the order: -5
// becomes 0, due at once. 2.0 counts as whole where 1.5 does not, and unknown keys are ignored.
TEST(OrderQueueText, TimersAreClampedAndIntegralFloatsAccepted) {
    auto r = ParseOrderQueue(R"({"orderedItems":[{"index":3,"quantity":2.0,"type":0,"timer":-5},{"index":3,"quantity":1,"type":0,"timer":5000}],"extra":1})");
    ASSERT_TRUE(r.data);
    EXPECT_EQ(r.data->orderedItems[0].quantity, 2);
    EXPECT_EQ(r.data->orderedItems[0].timer, 0);
    EXPECT_EQ(r.data->orderedItems[1].timer, kMaxDeliverySeconds);
    // A missing or null list is an empty queue, not an error, unlike the `{}` object refused
    // above.
    EXPECT_TRUE(ParseOrderQueue("{}").data->orderedItems.empty());
    EXPECT_TRUE(ParseOrderQueue(R"({"orderedItems":null})").data->orderedItems.empty());
}

TEST(OrderTime, FormatsAndReadsOnlyRealMoments) {
    const LocalSeconds t = std::chrono::sys_days{std::chrono::year{2024} / 2 / 29} + std::chrono::hours{23} + std::chrono::minutes{5} + std::chrono::seconds{9};
    EXPECT_EQ(FormatOrderTime(t), "2024-02-29 23:05:09");
    EXPECT_EQ(ParseOrderTime("2024-02-29 23:05:09"), t);
    // Two kinds of bad text: moments that don't exist, such as 29 February in 2023 or hour 24, and
    // real ones in another shape, with a T, a one-digit month, a trailing Z or a sign.
    for (const char* bad : {"", "2023-02-29 10:00:00", "2024-13-01 10:00:00", "2024-01-01 24:00:00", "2024-01-01 10:60:00",
                            "2024-01-01T10:00:00", "2024-1-01 10:00:00", "2024-01-01 10:00:00Z", "+024-01-01 10:00:00", "yesterday"})
        EXPECT_FALSE(ParseOrderTime(bad)) << bad;
}

// The walk spends the elapsed seconds on the orders in turn. With 40 and 75 after 100 s, the first
// takes 40 and the other 60 leave 15 of the second. Only the first waiting order's timer is
// changed; those that fell due keep theirs.
TEST(AbsenceWalk, DeliversWhatFellDueAndKeepsWhatWasLeftOfTheFirstWaiting) {
    auto walk = [](std::vector<int> timers, long long elapsed) {
        std::vector<QueuedOrder> orders;
        for (int t : timers) orders.push_back(QueuedOrder{OrderItemAsync{1, 1, OrderType::Product, false, t}});
        AbsenceWalk w = WalkAbsence(orders, elapsed);
        std::vector<int> left;
        for (auto& o : orders) left.push_back(o.order.timer);
        return std::make_tuple(w.fellDue.size(), w.firstWaiting, left);
    };
    EXPECT_EQ(walk({40, 75}, 100), std::make_tuple(std::size_t{1}, std::size_t{1}, std::vector<int>{40, 15}));
    // 3600 s cover all 205, so the index of the first waiting order is 3, one past the end: check
    // it against the size before using it.
    EXPECT_EQ(walk({40, 75, 90}, 3600), std::make_tuple(std::size_t{3}, std::size_t{3}, std::vector<int>{40, 75, 90}));
    EXPECT_EQ(walk({40, 75}, -500), std::make_tuple(std::size_t{0}, std::size_t{0}, std::vector<int>{40, 75}));
    // An order falls due when the elapsed time equals its timer, and the next then keeps its full
    // time.
    EXPECT_EQ(walk({40, 75}, 40), std::make_tuple(std::size_t{1}, std::size_t{1}, std::vector<int>{40, 75}));
}
