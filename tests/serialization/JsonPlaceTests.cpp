// Finding a field of a JSON text by its path, for readers that name where a value was refused.
#include <gtest/gtest.h>

#include "platform/serialization/JsonPlace.h"

using namespace Tillwick::Engine;

namespace {

// One lookup: the JSON text, the path to follow, and how the text must go on from the offset
// found.
struct PlaceCase {
    const char* name;
    const char* text;
    const char* path;
    const char* startsWith;  // the text from the place found
    // True when the whole path was followed, false when the place is the deepest part that exists.
    bool whole;
};
// Without this, GoogleTest prints a failing parameter as raw bytes.
void PrintTo(const PlaceCase& c, std::ostream* os) { *os << c.name; }
class JsonPlaces : public ::testing::TestWithParam<PlaceCase> {};

TEST_P(JsonPlaces, LeadToTheValueOrTheDeepestPartFound) {
    const PlaceCase& c = GetParam();
    const std::string_view text = c.text;
    const JsonPlace place = LocateJsonPath(text, c.path);
    // Comparing a prefix at the offset spares the table from counted positions and shows the text
    // found when a case fails.
    EXPECT_EQ(text.substr(place.offset, std::string_view(c.startsWith).size()), c.startsWith);
    EXPECT_EQ(place.whole, c.whole);
}

// In the nested case, [1][1].x[1] goes to the second element of the root, then to its second
// element, the object, then to x and its second number, 5.
INSTANTIATE_TEST_SUITE_P(Cases, JsonPlaces,
    ::testing::Values(
        PlaceCase{"the root", " \n {\"a\": 1}", "", "{\"a\"", true},
        PlaceCase{"a member", R"({"a": 1, "b": [true, 7]})", "b[1]", "7]", true},
        PlaceCase{"past brackets and quotes in strings", R"({"s": "]},\"[", "t": {"u": [0, "}"]}, "k": 3})", "k", "3}", true},
        PlaceCase{"the last of a repeated key, as the parser keeps it", R"({"k": 1, "k": 2})", "k", "2}", true},
        PlaceCase{"an escaped key", R"({"r\u0061ck": 5})", "rack", "5}", true},
        PlaceCase{"deep in nested arrays", R"([[0, [1, 2]], [[3], {"x": [4, 5]}]])", "[1][1].x[1]", "5]", true},
        PlaceCase{"a missing key: the object it is missing from", R"({"boxes": [{"position": {"y": 0}}]})", "boxes[0].position.x", "{\"y\"", false},
        PlaceCase{"an index past the end: the array", R"({"a": [1, 2]})", "a[2]", "[1, 2]", false},
        PlaceCase{"a key of an array: the array", R"({"a": [1]})", "a.b", "[1]", false}),
    [](const auto& info) {
        // GoogleTest accepts only letters, digits and underscores in parameter names, so "a
        // member" becomes a_member. Names must still differ after the replacement.
        std::string n = info.param.name;
        for (char& ch : n)
            if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
        return n;
    });

TEST(JsonPlaces, NumbersBeyondADoubleAreFoundWhereverTheyStand) {
    // The expected offset is the length of the text before -2e400, minus sign included. The quoted
    // 1e999 is a string, and 1e-999 is too small rather than too large.
    EXPECT_EQ(FindJsonNumberBeyondDouble(R"({"a": "1e999", "b": 1e-999, "c": [0.5, -2e400]})"), std::string_view(R"({"a": "1e999", "b": 1e-999, "c": [0.5, )").size());
    // 1.7e308 still fits, and the escaped quote does not end the string that holds 1e999.
    EXPECT_EQ(FindJsonNumberBeyondDouble(R"({"a": 1.7e308, "b": "\"1e999"})"), std::nullopt);
}

TEST(JsonPlaces, LinesAndColumnsCountFromOne) {
    EXPECT_EQ(LineAndColumn("ab\ncd\n", 0), "line 1, column 1");
    EXPECT_EQ(LineAndColumn("ab\ncd\n", 4), "line 2, column 2");
    // Offset 6 is the end of the text, which is accepted and lies on the empty line after the last
    // newline.
    EXPECT_EQ(LineAndColumn("ab\ncd\n", 6), "line 3, column 1");
}

TEST(JsonPlaces, AHostileNestingIsWalkedWithoutRecursion) {
    // The walk must pass over the value of a, 200,000 arrays deep, to reach b; one call per level
    // would risk running out of stack.
    const std::string deep = std::string(200000, '[') + "1" + std::string(200000, ']');
    const std::string text = "{\"a\": " + deep + ", \"b\": 2}";
    const JsonPlace place = LocateJsonPath(text, "b");
    EXPECT_TRUE(place.whole);
    EXPECT_EQ(text[place.offset], '2');
}

}  // namespace
