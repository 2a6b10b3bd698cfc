// A person's play file: what is read, and each kind of mistake named with its line.
#include <gtest/gtest.h>

#include "app/PlayScript.h"

namespace Tillwick::App {
namespace {

TEST(PlayScript, ReadsStepsWithTheirLinesAndSkipsCommentsAndBlankLines) {
    std::string error;
    auto steps = ParsePlayScript("# the opening\n\nclick LanguageConfirmButton\n  until step Welcome3 12  # Nolly\nserve 2 cash\nserve day card\n", error);
    // Both checks stop the test on failure, because what follows dereferences the result and
    // indexes four steps.
    ASSERT_TRUE(steps) << error;
    ASSERT_EQ(steps->size(), 4u);
    EXPECT_EQ((*steps)[0].line, 3);
    EXPECT_EQ((*steps)[0].verb, "click");
    EXPECT_EQ((*steps)[1].line, 4);
    EXPECT_EQ((*steps)[1].args, (std::vector<std::string>{"step", "Welcome3", "12"}));
    // The text kept for a step loses its indentation and the trailing comment; the same form is
    // quoted in the error messages tested below.
    EXPECT_EQ((*steps)[1].text, "until step Welcome3 12");
    EXPECT_EQ((*steps)[2].args, (std::vector<std::string>{"2", "cash"}));
    // Arguments stay strings whether they are a count or a word, so "2" and "day" sit in the same
    // place.
    EXPECT_EQ((*steps)[3].args, (std::vector<std::string>{"day", "card"}));
}

TEST(PlayScript, AMistakeIsNamedWithItsLine) {
    struct Case {
        const char* text;
        const char* error;
    };
    const Case cases[] = {
        {"jump", "line 1 \"jump\": no step \"jump\""},
        {"tap E\nclick", "line 2 \"click\": wrong number of arguments"},
        {"tap Nokey", "line 1 \"tap Nokey\": \"Nokey\" is not a key"},
        {"key W sideways", "line 1 \"key W sideways\": key needs down or up"},
        {"hold E 0", "line 1 \"hold E 0\": needs seconds, up to 60"},
        {"slide PriceSlider 1.5", "line 1 \"slide PriceSlider 1.5\": needs a fraction of the slider, 0 to 1"},
        {"idle forever", "line 1 \"idle forever\": needs game seconds"},
        {"turn 10 10 0", "line 1 \"turn 10 10 0\": needs the mouse's DX DY in pixels and the seconds it takes"},
        {"serve 1.5", "line 1 \"serve 1.5\": needs a number of customers, or day"},
        {"serve all", "line 1 \"serve all\": needs a number of customers, or day"},
        {"serve 2 cheque", "line 1 \"serve 2 cheque\": pays by cash, card or any"},
        {"until sunrise", "line 1 \"until sunrise\": no condition \"sunrise\""},
        {"until step NoSuchStep", "line 1 \"until step NoSuchStep\": no tutorial step \"NoSuchStep\""},
        {"until shown", "line 1 \"until shown\": \"shown\" needs an argument"},
        {"until held 3 4", "line 1 \"until held 3 4\": too many arguments"},
        {"expect held 3", "line 1 \"expect held 3\": too many arguments"},
        {"until held -1", "line 1 \"until held -1\": too many arguments"},
    };
    for (const Case& c : cases) {
        // A new string for each case, so a message left from the one before cannot pass for this
        // one's.
        std::string error;
        EXPECT_FALSE(ParsePlayScript(c.text, error)) << c.text;
        EXPECT_EQ(error, c.error);
    }
}

}  // namespace
}  // namespace Tillwick::App
