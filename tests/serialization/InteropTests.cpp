// Both directions against the real BinaryFormatter (Mono): its files decode to the same
// values, ours load into it with the same values, and both write the same bytes.
#include <gtest/gtest.h>

#include <limits>
#include <random>

#include "platform/storage/AtomicFile.h"
#include "tests/serialization/MonoPeer.h"
#include "tests/support/TestGame.h"

using namespace Tillwick::Quillfen;
using namespace Tillwick::Testing;

namespace {

// Gives each test a peer, a private folder and a file counter. Values cross to the peer as text
// and as files: PeerWrites turns text into BinaryFormatter's bytes, PeerReads turns bytes into
// text, and the tests compare either form with what the codecs give.
class InteropTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string why;
        peer = MonoPeer::Get(&why);
        // A skip in SetUp also keeps the test body from running, so the helpers below can use
        // `peer` without a null check.
        if (!peer) GTEST_SKIP() << why;
    }

    // BinaryFormatter's bytes for the values in `text`.
    std::vector<std::uint8_t> PeerWrites(const std::string& text) {
        // The counter keeps the files of one test apart when it loops over several cases.
        auto file = dir.path() / ("peer" + std::to_string(counter++) + ".dat");
        std::string error;
        // EXPECT, because ASSERT macros need a function that returns void. After a failure the
        // caller goes on with whatever bytes could be read, or none.
        EXPECT_TRUE(peer->Write(text, file, &error)) << error;
        auto bytes = Tillwick::Engine::ReadFileBytes(file);
        return bytes ? *bytes : std::vector<std::uint8_t>{};
    }

    // What BinaryFormatter deserializes from `bytes`, in the peer's text form.
    std::string PeerReads(const std::vector<std::uint8_t>& bytes) {
        auto file = dir.path() / ("ours" + std::to_string(counter++) + ".dat");
        EXPECT_TRUE(Tillwick::Engine::WriteFileAtomically(file, bytes));
        std::string error;
        auto text = peer->Read(file, &error);
        EXPECT_TRUE(text.has_value()) << error;
        // An empty string equals no PeerText result, since those start with shop, box or order, so
        // a failed read also fails the caller's comparison.
        return text.value_or("");
    }

    const MonoPeer* peer = nullptr;
    TempFolder dir;
    int counter = 0;
};

std::vector<ShopSaveData> ShopCases() {
    const float inf = std::numeric_limits<float>::infinity();
    std::vector<float> prices(52);
    // Multiples of 5 get a price of zero and the rest 0.99 times the index: prices[5] is 0,
    // prices[7] about 6.93.
    for (int i = 0; i < 52; ++i) prices[i] = i % 5 ? 0.99f * static_cast<float>(i) : 0.0f;
    return {
        {},
        {std::vector<float>{}, std::vector<bool>{}, std::vector<bool>{}, true},
        {std::vector<float>{0.1f, -0.0f, inf, -inf, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::denorm_min()}, std::nullopt,
         std::vector<bool>{false}, false},
        {prices, std::vector<bool>{true, true, false, true, false, false, false, false, false, false}, std::vector<bool>{true, false, true}, true},
    };
}

std::vector<std::vector<BoxData>> BoxCases() {
    // The fixed seed gives both box tests the same 200 boxes.
    std::mt19937 random(11);
    std::uniform_real_distribution<float> any(-1000, 1000);
    std::vector<BoxData> many(200);
    for (BoxData& b : many) {
        // Braced initializers are evaluated left to right, so the order of the random draws is
        // fixed. The item index falls in 0..52 and the quantity in 0..29.
        b = {{any(random), any(random), any(random)}, {any(random), any(random), any(random), any(random)},
             static_cast<std::int32_t>(random() % 53), static_cast<OrderType>(random() % 2), static_cast<std::int32_t>(random() % 30), random() % 2 == 0};
    }
    // No boxes, one box turned 45 degrees about y (sine and cosine of 22.5 degrees), many boxes,
    // and one with the extreme 32-bit integers.
    return {
        {},
        {{{1.5f, 10, -2}, {0, 0.38268343f, 0, 0.9238795f}, 12, OrderType::Product, 8, true}},
        many,
        {{{}, {}, INT32_MIN, OrderType::Furniture, INT32_MAX, false}},
    };
}

}  // namespace

TEST_F(InteropTest, ShopFilesFromBinaryFormatterDecodeToTheSameValuesAndBytes) {
    for (const ShopSaveData& data : ShopCases()) {
        SCOPED_TRACE(PeerText(data));
        auto bytes = PeerWrites(PeerText(data));
        auto decoded = DecodeShopSaveData(bytes);
        ASSERT_TRUE(decoded.ok()) << decoded.error().ToString();
        // Compared as text because the cases hold a NaN, which is unequal to itself, and a -0.0,
        // which equals 0.0. The text carries the raw bits and so tells both apart.
        EXPECT_EQ(PeerText(*decoded), PeerText(data));
        EXPECT_EQ(EncodeShopSaveData(data), bytes);
    }
}

TEST_F(InteropTest, ShopFilesWeWriteLoadIntoBinaryFormatter) {
    for (const ShopSaveData& data : ShopCases()) EXPECT_EQ(PeerReads(EncodeShopSaveData(data)), PeerText(data));
}

TEST_F(InteropTest, BoxFilesFromBinaryFormatterDecodeToTheSameValuesAndBytes) {
    for (const auto& boxes : BoxCases()) {
        SCOPED_TRACE(boxes.size());
        auto bytes = PeerWrites(PeerText(boxes));
        auto decoded = DecodeBoxFile(bytes);
        ASSERT_TRUE(decoded.ok()) << decoded.error().ToString();
        // Plain equality works here, as the box cases hold no NaN.
        EXPECT_EQ(*decoded, boxes);
        EXPECT_EQ(EncodeBoxFile(boxes), bytes);
    }
}

TEST_F(InteropTest, BoxFilesWeWriteLoadIntoBinaryFormatter) {
    for (const auto& boxes : BoxCases()) EXPECT_EQ(PeerReads(EncodeBoxFile(boxes)), PeerText(boxes));
}

TEST_F(InteropTest, LegacyOrderFilesFromBinaryFormatterDecode) {
    std::vector<OrderItemAsync> three{{7, 2, OrderType::Product, false, 69}, {1, 1, OrderType::Furniture, true, 75}, {33, 5, OrderType::Product, false, 135}};
    // With three orders, capacity 4 leaves one null and 16 leaves 13. One order in 300 leaves 299
    // nulls, more than a run with a one-byte count can hold.
    struct Case {
        TillwickData data;
        int capacity;  // the list's backing array: its tail is one null, a short run or a long run
    } cases[] = {
        {{"2024-03-05 14:30:00", three}, 4},
        {{"2023-12-31 23:59:59", three}, 16},
        {{"2024-01-01 00:00:00", std::vector<OrderItemAsync>{three[0]}}, 300},
        {{"", std::vector<OrderItemAsync>{}}, 0},
        {{std::nullopt, std::nullopt}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(PeerText(c.data, c.capacity));
        auto decoded = DecodeLegacyOrderFile(PeerWrites(PeerText(c.data, c.capacity)));
        ASSERT_TRUE(decoded.ok()) << decoded.error().ToString();
        EXPECT_EQ(*decoded, c.data);
    }
}

TEST_F(InteropTest, NullsBinaryFormatterAllowsButTheGameCannotUseAreErrors) {
    // Written by hand, since PeerText has no way to express a null position. The second box has
    // null where the first has v and three numbers; 3f800000 is 1.0f.
    auto box = DecodeBoxFile(PeerWrites("box 2 v 0 0 0 q 0 0 0 3f800000 1 0 1 0 null q 0 0 0 3f800000 1 0 1 0"));
    ASSERT_FALSE(box.ok());
    EXPECT_NE(box.error().message.find("box 1: position is null"), std::string::npos) << box.error().ToString();

    // Null date, capacity 4, two orders: the first is the five numbers 1 1 0 0 10, the second is
    // null. Orders count from zero, so the message names order 1.
    auto orders = DecodeLegacyOrderFile(PeerWrites("order null 4 2 1 1 0 0 10 null"));
    ASSERT_FALSE(orders.ok());
    EXPECT_NE(orders.error().message.find("order 1 is null"), std::string::npos) << orders.error().ToString();
}
