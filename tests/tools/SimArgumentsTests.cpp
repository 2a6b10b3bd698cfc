// The simulator's command line: every mistake is one line and nothing runs.
#include <gtest/gtest.h>

#include <fstream>

#include "tests/support/TestGame.h"
#include "tools/sim/Arguments.h"

using Tillwick::Sim::ParseSimArguments;
using Tillwick::Sim::SimArguments;
using Tillwick::Testing::AssetsFolder;
using Tillwick::Testing::TempFolder;

namespace {

// Checks the simulator's argument parser without starting a game. ParseSimArguments returns a
// variant, with the parsed arguments at index 0 and the error text at index 1, and the tests look
// at the index before they take either side.
TEST(SimArguments, MistakesAreOneLineSayingWhatIsWrong) {
    TempFolder dir;
    struct Case {
        std::vector<std::string> args;
        const char* error;
    };
    // Separators and a comment alone do not count as a command. The temporary folder exists but is
    // empty, so it passes for a folder and still fails as the assets folder or as a script.
    const Case cases[] = {
        {{"--exec", ""}, "--exec needs at least one command"},
        {{"--exec", " ;  ; # only a comment"}, "--exec needs at least one command"},
        {{"--exec"}, "--exec needs at least one command"},
        {{"--assets", dir.path().string()}, "not the game's assets folder"},
        {{dir.path().string()}, "is a folder, not a file"},
        {{(dir.path() / "missing.qfs").string()}, "cannot read script"},
        {{"--seed", "-1"}, "--seed needs a whole number"},
        {{"--summary"}, "--summary goes with --autoplay-day"},
        {{"--frobnicate"}, "unknown option --frobnicate"},
        {{"--autoplay-days"}, "--autoplay-days needs a number of days"},
        {{"--autoplay-days", "0"}, "--autoplay-days needs a number of days, 1 to 10000"},
        {{"--autoplay-days", "three"}, "--autoplay-days needs a number of days"},
    };
    for (const Case& c : cases) {
        auto parsed = ParseSimArguments(c.args);
        ASSERT_EQ(parsed.index(), 1u) << c.error;
        const std::string& error = std::get<1>(parsed);
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
        EXPECT_EQ(error.find('\n'), std::string::npos) << "one line: " << error;
    }
}

TEST(SimArguments, AScriptStartingWithAByteOrderMarkReadsItsFirstCommand) {
    TempFolder dir;
    const auto file = dir.path() / "day.qfs";
    // Binary mode keeps the line ends as written on every platform, which the comparison with
    // "gate open\n" relies on.
    std::ofstream(file, std::ios::binary) << "\xEF\xBB\xBF" << "gate open\nstate\n";
    auto parsed = ParseSimArguments({file.string(), "--assets", AssetsFolder().string()});
    // The message is evaluated only when the check fails, so taking the error side does not throw
    // after a good parse.
    ASSERT_EQ(parsed.index(), 0u) << std::get<1>(parsed);
    const SimArguments& args = std::get<0>(parsed);
    // A byte order mark left in the script would come before the first command and break this
    // prefix.
    EXPECT_EQ(args.script.rfind("gate open\n", 0), 0u) << args.script;
    EXPECT_TRUE(args.haveScript);
}

}  // namespace
