// Ordering through the simulator's console: the purchase the player makes first, a
// restart after an absence, and bad input that changes nothing.
#include <gtest/gtest.h>

#include "logistics/OrderQueue.h"
#include "tests/support/SimScript.h"
#include "tests/support/TestGame.h"
#include "tools/sim/Console.h"

using namespace Tillwick::Sim;
using Tillwick::Testing::TempFolder;

namespace {

// Runs the script in one session on `dir` and returns the answers, one per command, so tests index
// them by the command's place in the script. A device time must be a real "YYYY-MM-DD HH:MM:SS"
// moment, since the parse result is dereferenced unchecked; its seconds are taken as UTC.
std::vector<std::string> RunSim(const std::filesystem::path& dir, const std::string& script, const char* deviceTime = nullptr) {
    SimOptions options;
    options.dataDir = dir;
    if (deviceTime) options.deviceTime = std::chrono::system_clock::time_point(Tillwick::Quillfen::ParseOrderTime(deviceTime)->time_since_epoch());
    return Tillwick::Testing::RunSimScript(options, script);
}

}  // namespace

// The second entry is timed with the first already ahead of it, hence 75 s and not the 55 s of a
// lone box. The pop-up shows the running order, 69 s as 01:09, and its badge the one order behind
// it.
TEST(OrderConsole, TwoBoxesAndOneTime69Then75AndThePopUpShowsTheSpeedUp) {
    TempFolder dir;
    auto out = RunSim(dir.path(), "clock advance 9; cart add Apple 2; cart add Orange; cart buy; state", "2026-03-01 10:00:00");
    auto s = nlohmann::json::parse(out.back());
    EXPECT_EQ(s["orders"]["queue"][0]["timer"], 69);
    EXPECT_EQ(s["orders"]["queue"][1]["timer"], 75);
    EXPECT_EQ(s["deliveryPopUp"]["time"], "01:09");
    EXPECT_EQ(s["deliveryPopUp"]["badge"], "+1");
    EXPECT_EQ(s["deliveryPopUp"]["energy"], "4");
    EXPECT_FLOAT_EQ(s["UserCash"].template get<float>(), 40 - 12 - 6.6f);
    EXPECT_EQ(s["orders"]["deviceTime"], "2026-03-01 10:00:09");
}

TEST(OrderConsole, ARestartAHundredSecondsLaterDeliversWhatFellDueAndTimesTheRest) {
    TempFolder dir;
    // Only the folder links the two runs: this one's answers are dropped, and the next reads what
    // it saved there.
    RunSim(dir.path(), "clock advance 9; cart add Apple 2; cart add Orange; cart buy; clock advance 29", "2026-03-01 10:00:00");
    // quit at 10:00:38 with 40 s left of the first; back 100 s later, the loading included
    auto out = RunSim(dir.path(), "clock advance 9; state", "2026-03-01 10:02:09");
    auto s = nlohmann::json::parse(out.back());
    EXPECT_EQ(s["orders"]["orderIndex"], 1);
    // Of the 100 s away, 40 finish the first order and 60 run into the second: 75 - 60 = 15.
    // Stamps hold whole seconds, so about one may be lost.
    EXPECT_NEAR(s["orders"]["secondsLeft"].template get<double>(), 15, 1.01);
}

TEST(OrderConsole, APurchaseInTheFirstSecondIsShownAndDeliveredForEnergyAtOnce) {
    TempFolder dir;
    auto out = RunSim(dir.path(), "tutorial skip; clock advance 1; cart add Apple; cart buy; clock advance 0.1; state; order skip energy; "
                                  "clock advance 0.1; state; clock advance 12; state");
    // Eleven commands give eleven answers: 5, 8 and 10 are the states, and 6 is the skip, which
    // answers with an empty line when it succeeds.
    ASSERT_EQ(out.size(), 11u);
    auto bought = nlohmann::json::parse(out[5]);
    EXPECT_EQ(bought["deliveryPopUp"]["shown"], true);
    EXPECT_EQ(bought["deliveryPopUp"]["time"], "00:55");
    EXPECT_EQ(out[6], "");
    auto skipped = nlohmann::json::parse(out[8]);
    EXPECT_EQ(skipped["UserEnergy"], bought["UserEnergy"].get<int>() - 2);
    ASSERT_EQ(skipped["boxes"].size(), 1u);
    EXPECT_EQ(skipped["deliveryPopUp"]["shown"], false);
    // Twelve more seconds take the session past its loading delay, where a second start of the
    // queue would drop the box again.
    auto later = nlohmann::json::parse(out.back());
    EXPECT_EQ(later["boxes"].size(), 1u) << "delivered once";
}

TEST(OrderConsole, BadInputIsAClearErrorAndChangesNothing) {
    TempFolder dir;
    auto out = RunSim(dir.path(),
                   "cart add Nothing 2; cart add Apple 0; cart add Apple 11; cart add Apple two; cart add furniture 99; cart add furniture -1;"
                   "cart add Coffee_Medium; order skip later; device advance soon; state");
    // The last answer is the state and is left out; `i + 1 < size` also holds up when there are no
    // answers, where `size - 1` would wrap around.
    for (std::size_t i = 0; i + 1 < out.size(); ++i) EXPECT_EQ(out[i].rfind("ERROR ", 0), 0u) << out[i];
    auto s = nlohmann::json::parse(out.back());
    EXPECT_TRUE(s["cart"]["entries"].empty());
    EXPECT_TRUE(s["orders"]["queue"].empty());
}

TEST(OrderConsole, RefusalsAreAnsweredNotFailed) {
    TempFolder dir;
    auto out = RunSim(dir.path(), "clock advance 9; cart buy; cart add furniture 7 10; cart buy; order skip");
    // Well-formed commands the game turns down answer "refused:", not "ERROR ".
    EXPECT_EQ(out[1], "refused: EmptyCart (the cart is empty)");
    EXPECT_EQ(out[3].rfind("refused: NotEnoughCash", 0), 0u) << out[3];
    EXPECT_EQ(out[4], "refused: no delivery is on its way");
}
