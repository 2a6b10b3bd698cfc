// The checkout through the simulator's console: a cash sale with extra change and a card
// sale typed on the keypad, each credited once after the customer's reaction.
#include <gtest/gtest.h>

#include "tests/support/SimScript.h"
#include "tests/support/TestGame.h"
#include "tools/sim/Console.h"

using namespace Tillwick::Sim;
using Tillwick::Testing::TempFolder;

namespace {

// Gives back the output with one entry per command, so a test finds a reply by the command's place
// in the script counted from 0. Adding or removing a command shifts each index after it.
std::vector<std::string> RunSim(const std::filesystem::path& dir, const std::string& script) {
    SimOptions options;
    options.dataDir = dir;
    return Tillwick::Testing::RunSimScript(options, script);
}

TEST(CounterConsole, ExtraChangeMakesAGoodReactionAndTheSaleIsCreditedAfterIt) {
    TempFolder dir;
    // The two literals join into one script, so the semicolon ending the first is needed to part
    // "counter leave" from "counter pay".
    auto out = RunSim(dir.path(),
                      "clock advance 9; state; counter take; counter customer 1.10 2.25 0.99; counter scan all; counter leave;"
                      "counter pay cash 10; counter tray 5 1 enter; state; counter tray enter; clock advance 2; state; counter leave; state");
    // Entry 1 is the state before the counter is touched, 8 the state right after Enter, and 11
    // the state once the clock has moved on 2.
    auto before = nlohmann::json::parse(out[1]);
    auto reacted = nlohmann::json::parse(out[8]);
    auto after = nlohmann::json::parse(out[11]);
    auto left = nlohmann::json::parse(out.back());
    const float cash = before["UserCash"].get<float>();
    EXPECT_NE(out[5].find("refused"), std::string::npos) << out[5];  // no leaving while serving
    EXPECT_NE(out[9].find("refused"), std::string::npos) << out[9];  // a second Enter
    EXPECT_EQ(reacted["counter"]["total"], "$4.34");
    EXPECT_EQ(reacted["counter"]["changeDue"], "$5.66");
    // The bill is 4.34, so 10.00 leaves 5.66 due, and the 5 and the 1 thrown are 0.34 too much.
    EXPECT_EQ(reacted["counter"]["changeGiven"], "$6.00");
    EXPECT_EQ(reacted["counter"]["reaction"], "Good");
    EXPECT_EQ(reacted["counter"]["prompt"], "ExtraChangeGiven");
    EXPECT_EQ(reacted["counter"]["canLeave"], false);
    // The excess leaves the cash on Enter. The 4.34 of the sale is still missing here because no
    // clock advance separates Enter from this state.
    EXPECT_FLOAT_EQ(reacted["UserCash"].get<float>(), cash - 0.34f);
    EXPECT_EQ(after["counter"]["stage"], "completed");
    // The repeated Enter took no second 0.34, and the credit came in once.
    EXPECT_FLOAT_EQ(after["UserCash"].get<float>(), cash - 0.34f + 4.34f);
    EXPECT_EQ(left["counter"]["taken"], false);
}

TEST(CounterConsole, CardTotalTypedWrongIsRefusedThenAccepted) {
    TempFolder dir;
    auto out = RunSim(dir.path(),
                      "clock advance 9; counter take; counter customer 10 2.50; counter scan 0; counter scan 1; counter pay card;"
                      "counter key 1 2 5 enter; counter key clear 1 2 . 5 enter; state");
    // The third entry from the end answers the first key command: 125 was typed against a bill of
    // 12.50.
    EXPECT_NE(out[out.size() - 3].find("WrongPaymentAmount"), std::string::npos) << out[out.size() - 3];
    auto s = nlohmann::json::parse(out.back());
    EXPECT_EQ(s["counter"]["display"], "12.5");
    EXPECT_EQ(s["counter"]["reaction"], "Normal");
    // The state is read with no time advanced after the accepted Enter, so the sale is still
    // waiting to be processed.
    EXPECT_EQ(s["counter"]["processPending"], true);
}

TEST(CounterConsole, TapsAwayFromTheCounterScanNothing) {
    TempFolder dir;
    auto out = RunSim(dir.path(), "counter customer 1; counter scan 0; counter tray 7; counter key x; state");
    EXPECT_NE(out[1].find("refused"), std::string::npos) << out[1];
    // A 7 is no piece of money and x is no key, so these replies begin with ERROR, while a
    // well-formed command that the counter turns down says "refused".
    EXPECT_EQ(out[2].rfind("ERROR ", 0), 0u) << out[2];
    EXPECT_EQ(out[3].rfind("ERROR ", 0), 0u) << out[3];
    auto s = nlohmann::json::parse(out.back());
    EXPECT_EQ(s["counter"]["scanned"], 0);
}

TEST(CounterConsole, TrayPressesGoThroughTheRegisterPanel) {
    TempFolder dir;
    auto out = RunSim(dir.path(),
                      "clock advance 9; cheat cash -30; counter take; counter customer 1.10 2.25 0.99; counter scan all; counter tray 5;"
                      "counter pay cash 10; counter tray 50; counter tray 5 0.5 0.1; state counter");
    // The tray opens with a cash payment, so the 5 pressed before it is not counted later.
    EXPECT_NE(out[5].find("the money tray is closed"), std::string::npos) << out[5];
    // With 5.66 due, a 50 is 44.34 too much, which is more than the lowered cash can pay.
    EXPECT_NE(out[7].find("NotEnoughCash"), std::string::npos) << out[7];
    auto panel = nlohmann::json::parse(out.back())["counter"]["panel"];
    EXPECT_EQ(panel["tray"], true);
    EXPECT_EQ(panel["terminal"], false);
    EXPECT_EQ(panel["leaveButton"], false);
    // Only the last tray command counts: 5 + 0.5 + 0.1 = 5.60, which is 0.06 short and so shown as
    // "less".
    EXPECT_EQ(panel["given"], "Given: $5.60");
    EXPECT_EQ(panel["givenColour"], "less");
}

}  // namespace
