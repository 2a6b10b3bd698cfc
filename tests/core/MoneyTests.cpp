// Money to the cent: sums that do not drift, affordability and sign to the cent.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "core/Money.h"

using namespace Tillwick::Quillfen;

// Feeds amounts through the money helpers and compares the results exactly, because a tolerance
// would hide the drift being tested for. The table-driven part keeps a running total, passing each
// result back in as the next starting value. The separate tests cover rounding, comparisons made
// after rounding, and the range applied to stored amounts.
struct SumCase {
    const char* name;
    std::vector<float> amounts;
    float expected;
};

class MoneySums : public ::testing::TestWithParam<SumCase> {};

TEST_P(MoneySums, AddUpToTheCent) {
    float total = 0;
    for (float amount : GetParam().amounts) total = Money::Add(total, amount);
    EXPECT_EQ(total, GetParam().expected) << "drifted to " << total;
}

std::vector<float> Repeated(float first, float step, int times) {
    std::vector<float> out{first};
    out.insert(out.end(), static_cast<std::size_t>(times), step);
    return out;
}

// In the three-decimal case the total goes from 1.01 to 3.69, and 0.004 leaves it there; rounding
// just once at the end would turn 3.684 into 3.68. NaN and infinity leave the total at 5.00.
INSTANTIATE_TEST_SUITE_P(Cases, MoneySums,
    ::testing::Values(SumCase{"tenths", {1.10f, 2.20f, 3.30f}, 6.60f},
                      SumCase{"thousand_dimes_on_forty", Repeated(40, 0.10f, 1000), 140.00f},
                      SumCase{"ten_thousand_cents", Repeated(0, 0.01f, 10000), 100.00f},
                      SumCase{"three_decimals_round_half_away", {1.005f, 2.675f, 0.004f}, 3.69f},
                      SumCase{"spending_back_to_zero", {10.30f, -0.10f, -0.10f, -0.10f, -10.00f}, 0.0f},
                      SumCase{"not_a_number_is_nothing", {5.00f, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()}, 5.00f}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Money, RoundsTheWayThePricePanelDoes) {
    EXPECT_EQ(Money::Round(1.005f), 1.01f);
    EXPECT_EQ(Money::Round(-0.125f), -0.13f);
    EXPECT_EQ(Money::Round(2.50f), 2.50f) << "two-decimal values pass unchanged";
    EXPECT_EQ(Money::Round(-std::numeric_limits<float>::infinity()), 0.0f);
}

TEST(Money, AffordabilityAndSignAreDecidedToTheCent) {
    // 9.999 rounds to 10.00 and is enough; 9.994 rounds to 9.99 and falls a cent short.
    EXPECT_TRUE(Money::CanAfford(9.999f, 10.00f));
    EXPECT_FALSE(Money::CanAfford(9.994f, 10.00f));
    float balance = 0;
    for (int i = 0; i < 100; ++i) balance += 0.10f;  // 10.0000019 the float way
    EXPECT_TRUE(Money::CanAfford(balance, 10.00f));
    EXPECT_TRUE(Money::CanAfford(0.1f + 0.2f, 0.30f));
    // -0.004 rounds to zero, so it is no debt; -0.005 rounds away from zero to a full cent.
    EXPECT_FALSE(Money::IsNegative(-0.004f));
    EXPECT_TRUE(Money::IsNegative(-0.005f));
}

TEST(Money, StoredAmountsComeBackInRange) {
    EXPECT_EQ(Money::Stored(-5, 100), 0.0f);
    EXPECT_EQ(Money::Stored(std::numeric_limits<float>::quiet_NaN(), 100), 0.0f);
    // Infinity counts as unreadable and gives 0, while a huge finite amount is cut to the cap of
    // 100.
    EXPECT_EQ(Money::Stored(std::numeric_limits<float>::infinity(), 100), 0.0f);
    EXPECT_EQ(Money::Stored(3.4e38f, 100), 100.0f);
    EXPECT_EQ(Money::Stored(std::numeric_limits<float>::denorm_min(), 100), 0.0f);
    EXPECT_EQ(Money::Stored(12.345f, 100), 12.35f);
}
