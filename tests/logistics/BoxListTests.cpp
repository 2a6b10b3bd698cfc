// The box manager's world list: listing order kept through removals and the closing-up of
// empty places, no box twice, and a walk that survives boxes going during it.
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "logistics/BoxList.h"

namespace Tillwick::Quillfen {
namespace {

// The list only keeps and compares the pointers; these stand in for boxes.
std::array<char, 400> cells;
Box* B(int i) { return reinterpret_cast<Box*>(&cells[static_cast<std::size_t>(i)]); }

std::vector<int> Indices(const BoxList& list) {
    std::vector<int> out;
    for (Box* b : list) out.push_back(static_cast<int>(reinterpret_cast<char*>(b) - cells.data()));
    return out;
}

TEST(BoxList, KeepsListingOrderThroughRemovalsAndClosingUp) {
    struct Case {
        const char* name;
        int listed;
        int removeEvery;  // every k-th box taken out, starting with the first
    };
    const Case cases[] = {
        {"a few, no closing-up", 10, 3},
        {"most taken out: the list closes up", 300, 1},
        {"every second of many", 300, 2},
        {"every fifth of many", 300, 5},
    };
    for (const Case& c : cases) {
        BoxList list;
        std::vector<int> expected;
        for (int i = 0; i < c.listed; ++i) ASSERT_TRUE(list.Add(B(i)));
        for (int i = 0; i < c.listed; ++i) {
            if (c.removeEvery == 1 ? i + 1 < c.listed : i % c.removeEvery == 0)
                EXPECT_TRUE(list.Remove(B(i))) << c.name;
            else
                expected.push_back(i);
        }
        EXPECT_EQ(Indices(list), expected) << c.name;
        ASSERT_EQ(list.size(), expected.size()) << c.name;
        for (std::size_t k = 0; k < expected.size(); ++k) EXPECT_EQ(list[k], B(expected[k])) << c.name << " at " << k;
        // Listed again after going: at the end, as a new box would be.
        ASSERT_TRUE(list.Add(B(0)));
        EXPECT_EQ(list[list.size() - 1], B(0)) << c.name;
        EXPECT_TRUE(list.Contains(B(0)));
    }
}

TEST(BoxList, RefusesTwiceAndWhatIsNotListed) {
    BoxList list;
    EXPECT_TRUE(list.Add(B(1)));
    EXPECT_TRUE(list.Add(B(2)));
    EXPECT_FALSE(list.Add(B(1))) << "a box is listed once and keeps its place";
    EXPECT_FALSE(list.Add(nullptr));
    EXPECT_FALSE(list.Remove(B(3)));
    EXPECT_TRUE(list.Remove(B(1)));
    EXPECT_FALSE(list.Remove(B(1)));
    EXPECT_FALSE(list.Contains(B(1)));
    EXPECT_EQ(Indices(list), std::vector<int>{2});
    list.Clear();
    EXPECT_TRUE(list.empty());
    EXPECT_TRUE(Indices(list).empty());
}

TEST(BoxList, AWalkSurvivesBoxesGoingAndComingDuringIt) {
    BoxList list;
    for (int i = 0; i < 200; ++i) list.Add(B(i));
    std::vector<Box*> seen;
    for (Box* b : list) {
        ASSERT_NE(b, nullptr) << "an empty place is never handed out";
        seen.push_back(b);
        // Each box met takes itself and the next one out (closing the list up on the way)
        // and lists a new one behind.
        int i = static_cast<int>(reinterpret_cast<char*>(b) - cells.data());
        list.Remove(b);
        list.Remove(B(i + 1));
        if (i < 200) list.Add(B(200 + i / 2));
        if (seen.size() > 1000) break;
    }
    EXPECT_LT(seen.size(), 1000u) << "the walk ends";
    for (Box* b : list) EXPECT_NE(b, nullptr);
}

}  // namespace
}  // namespace Tillwick::Quillfen
