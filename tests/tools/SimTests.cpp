// The headless simulator: state, determinism and bad input.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <sstream>

#include "platform/runtime/GameObject.h"
#include "tests/support/SimScript.h"
#include "tests/support/TestGame.h"
#include "tools/sim/Console.h"

using namespace Tillwick::Sim;
using Tillwick::Testing::TempFolder;

namespace {

// Drives whole games through console scripts and reads the results back from the text they print.
// RunSim starts a new game on the given data folder and returns one entry per command, so the
// tests pick results by position and parse those of "state" as JSON. Two calls on the same folder
// act as a restart, since the second finds the first one's saves; runs that must not affect each
// other get folders of their own. The later tests work on the console itself, its command list and
// its object names.
std::vector<std::string> RunSim(const std::filesystem::path& dir, const std::string& script, std::uint64_t seed = 1) {
    SimOptions options;
    options.dataDir = dir;
    options.seed = seed;
    return Tillwick::Testing::RunSimScript(options, script);
}

TEST(SimTest, FreshGameAndAFullOpenedDay) {
    TempFolder dir;
    // Entries count from 0 in script order, so out[0] and out[3] are the two states, before and
    // after the day.
    auto out = RunSim(dir.path(), "state; gate open; clock advance 420; state");
    auto first = nlohmann::json::parse(out[0]);
    EXPECT_EQ(first["UserCash"], 40.0);
    EXPECT_EQ(first["UserEnergy"], 100);
    EXPECT_EQ(first["UserLevel"], 1);
    EXPECT_EQ(first["DayCount"], 1);
    EXPECT_EQ(first["clock"], "09:00 AM");
    auto last = nlohmann::json::parse(out[3]);
    EXPECT_EQ(last["clock"], "09:00 PM");
    EXPECT_EQ(last["_dayEnded"], true);
    EXPECT_EQ(last["RemainingDayTime"], 0);
}

TEST(SimTest, SameSeedAndScriptPrintTheSameStateByteForByte) {
    // Two folders, so that the second run cannot load what the first one saved.
    TempFolder a, b;
    const std::string script = "clock advance 3; gate open; clock advance 100.5; gate toggle; clock frames 7; state";
    // The mix of whole seconds, half seconds and single frames makes both runs cut time in
    // different ways and still arrive at the same state.
    auto runA = RunSim(a.path(), script, 42);
    auto runB = RunSim(b.path(), script, 42);
    EXPECT_EQ(runA.back(), runB.back());
    EXPECT_NE(nlohmann::json::parse(runA.back())["checksum"], "");
}

// The store's own player on one seed, sent away and reopened in the middle of a newcomer's
// guided first day in both runs: the state's checksum every 600 frames, before and after the
// reload, is the same in each.
TEST(SimTest, TwoAutoplayedRunsReloadedAtTheSameFrameStayEqual) {
    TempFolder a, b;
    const std::string script = "day autoplay 1 checksums reload 6000 frames 15000";
    auto runA = RunSim(a.path(), script, 5);
    auto runB = RunSim(b.path(), script, 5);
    // The whole day is one command, so its many lines come back as a single entry.
    ASSERT_EQ(runA.size(), 1u);
    EXPECT_EQ(runA, runB);
    const std::string& sums = runA[0];
    EXPECT_EQ(sums.rfind("frame 600 checksum ", 0), 0u) << sums;
    // The reload comes at frame 6000 of 15000, which leaves 9000 / 600 = 15 checksums after it;
    // the count of line ends below looks for them.
    const auto reload = sums.find("reloaded, checksum ");
    ASSERT_NE(reload, std::string::npos) << sums;
    // The day goes on after the reload, a checksum every 600 frames.
    EXPECT_EQ(std::count(sums.begin() + static_cast<std::ptrdiff_t>(reload), sums.end(), '\n'), 15) << sums;
}

// Two days played with the checking mode on leave the second morning as the first: what the
// days started (pop-ups, customers, the counter, the cashier) has stopped by then, so
// nothing piles up over a long game. A delivery on its way has a clock of its own.
TEST(SimTest, AutoplayedDaysLeaveNoRoutineOrTweenBehindByMorning) {
    TempFolder dir;
    // The daily lines are printed while the command runs and are not part of its result, so
    // standard output has to be caught around the run.
    testing::internal::CaptureStdout();
    auto out = RunSim(dir.path(), "check start; tutorial skip; day autoplay 2 lines counts");
    const std::string printed = testing::internal::GetCapturedStdout();
    ASSERT_FALSE(out.empty());
    // The prefix must be absent: npos is what rfind gives when the text does not start with it.
    EXPECT_EQ(out.back().rfind("ERROR", 0), std::string::npos) << out.back();
    std::vector<std::pair<int, int>> mornings;  // routines less a delivery's clock, tweens
    std::istringstream lines(printed);
    for (std::string line; std::getline(lines, line);) {
        int routines = -1, tweens = -1, deliveries = -1;
        const auto at = line.find(", routines ");
        // Other printed lines carry no counts and are skipped; one that does must hold all three
        // numbers or the test stops.
        if (at == std::string::npos) continue;
        ASSERT_EQ(std::sscanf(line.c_str() + at, ", routines %d, tweens %d, deliveries %d", &routines, &tweens, &deliveries), 3) << line;
        // Deliveries may differ from one morning to the next, so they are taken off first: 12
        // routines with 2 deliveries count as 10.
        mornings.emplace_back(routines - deliveries, tweens);
    }
    // Guards the comparison below, which would read past the end if a morning's line were absent.
    ASSERT_EQ(mornings.size(), 2u) << printed;
    EXPECT_EQ(mornings[1], mornings[0]) << printed;
}

TEST(SimTest, BadCommandsAndArgumentsAreOneLineErrors) {
    TempFolder dir;
    // Covers an unknown command, a word and a negative number where seconds belong, a wrong choice
    // and an absent argument.
    auto out = RunSim(dir.path(), "jump; clock advance soon; clock advance -1; gate sideways; clock frames");
    for (auto& line : out) {
        EXPECT_EQ(line.rfind("ERROR ", 0), 0u) << line;
        EXPECT_EQ(line.find('\n'), std::string::npos) << line;
    }
    EXPECT_NE(out[0].find("unknown command 'jump'"), std::string::npos);
}

}  // namespace

namespace {

TEST(SimTest, PricesAndPurchasesAfterTheLoadingGateSurviveARestart) {
    TempFolder dir;
    // The first 8 seconds take the game past the time in which saves are held back; purchases made
    // sooner might not reach the disk. The cash and experience come next because the purchases are
    // refused without enough money or level.
    auto first = RunSim(dir.path(), "clock advance 8; cheat cash 1000; cheat xp 3000; price set Apple 0.95; buy licence 1; buy expansion 0; buy cashier; state");
    auto before = nlohmann::json::parse(first.back());
    EXPECT_EQ(before["salePrices"]["Apple"], 0.95);
    // A new game starts with 40, so 1040 - 50 - 250 leaves 740.
    EXPECT_EQ(before["UserCash"], 1040 - 50 - 250);  // the licence and the expansion were paid for
    EXPECT_EQ(before["UserEnergy"], 100 - 30);       // the cashier licence costs energy
    // A new game on the same folder, so what it shows can come only from the saved files. It needs
    // no long wait, as it saves nothing the test looks at.
    auto after = nlohmann::json::parse(RunSim(dir.path(), "clock advance 1; state").back());
    EXPECT_EQ(after["salePrices"], before["salePrices"]);
    EXPECT_EQ(after["licenses"], before["licenses"]);
    EXPECT_EQ(after["expansions"], nlohmann::json::array({0}));
    EXPECT_EQ(after["cashierLicense"], true);
}

TEST(SimTest, BadCatalogueArgumentsAreRefused) {
    TempFolder dir;
    // An unknown product, a negative price, a licence number that does not exist and a thing that
    // cannot be bought.
    auto out = RunSim(dir.path(), "price set Unicorn 1; price set Apple -1; buy licence 999; buy rocket 1");
    for (auto& line : out) EXPECT_EQ(line.rfind("ERROR ", 0), 0u) << line;
}

}  // namespace

namespace {

TEST(SimTest, OldCommandNamesPointToTheirNewOnes) {
    TempFolder dir;
    // The first two are former names, answered with the new one. The last two are the first word
    // of a longer command, answered with the words that may follow.
    auto out = RunSim(dir.path(), "wait 1; autoplay-day; gate; buy");
    EXPECT_NE(out[0].find("now 'clock advance'"), std::string::npos) << out[0];
    EXPECT_NE(out[1].find("now 'day autoplay'"), std::string::npos) << out[1];
    EXPECT_NE(out[2].find("gate open|close|toggle"), std::string::npos) << out[2];
    EXPECT_NE(out[3].find("buy licence|expansion|cashier"), std::string::npos) << out[3];
}

TEST(SimTest, EveryCommandIsListedWithItsArgumentsAndADescription) {
    Console console;
    RegisterAllCommands(console);
    std::string list = console.ListCommands();
    // Each usage ends in a space, so it must be followed by padding and cannot match as the
    // beginning of a longer word.
    for (const char* usage : {"state [KEY...] ", "help ", "clock advance SECONDS ", "gate open ", "day new ", "buy licence N ",
                              "price set PRODUCT DOLLARS ", "world path FROM TO "})
        EXPECT_NE(list.find(usage), std::string::npos) << usage;
    std::istringstream lines(list);
    // Two spaces in a row are what sets the description apart from the usage, since the usage
    // itself has single ones.
    for (std::string line; std::getline(lines, line);) EXPECT_NE(line.find("  "), std::string::npos) << "no description: " << line;
    // The result is true when there is something to complain about, so a known command and a
    // comment give false. "gate wide" shows that the second word is looked up too.
    EXPECT_FALSE(console.CheckKnown("gate open"));
    EXPECT_FALSE(console.CheckKnown("# a comment"));
    EXPECT_TRUE(console.CheckKnown("gate wide"));
    EXPECT_TRUE(console.CheckKnown("jump"));
}

// The last three fields matter only for valid names; for the others the loop stops after seeing
// that parsing failed.
struct ObjectNameCase {
    const char* text;
    bool valid;
    const char* kind;
    long long number;
    std::vector<std::string> parts;
};

TEST(SimTest, ObjectNamesParseAndPrintTheSame) {
    // A name is a kind, '#', a number and then parts after '/'. Each piece must be present and
    // nothing may trail the number, so "rack#3x" and the empty part in "rack#3//shelf" are
    // refused.
    const ObjectNameCase cases[] = {
        {"rack#3", true, "rack", 3, {}},
        {"box#17", true, "box", 17, {}},
        {"rack#3/shelf2", true, "rack", 3, {"shelf2"}},
        {"rack#3/shelf2/slot0", true, "rack", 3, {"shelf2", "slot0"}},
        {"rack", false, "", 0, {}},
        {"#3", false, "", 0, {}},
        {"rack#", false, "", 0, {}},
        {"rack#-1", false, "", 0, {}},
        {"rack#3x", false, "", 0, {}},
        {"rack#3/", false, "", 0, {}},
        {"rack#3//shelf", false, "", 0, {}},
    };
    for (auto& c : cases) {
        auto name = ObjectName::Parse(c.text);
        ASSERT_EQ(name.has_value(), c.valid) << c.text;
        if (!name) continue;
        EXPECT_EQ(name->kind, c.kind);
        EXPECT_EQ(name->number, c.number);
        EXPECT_EQ(name->parts, c.parts);
        // Printing must restore the exact text, so a name shown to the user can be typed back in.
        EXPECT_EQ(name->ToString(), c.text);
    }
}

TEST(SimTest, CommandsFindObjectsByTheirNames) {
    TempFolder dir;
    SimOptions options;
    options.dataDir = dir.path();
    options.assets = Tillwick::Testing::AssetsFolder();
    SimGame game(options);
    Console console;
    // The finder knows the number 1 alone and returns null for others, which the console turns
    // into "there is no player#2". A kind nobody registered gets a different message, so the two
    // mistakes can be told apart.
    console.AddObjectKind("player", [](SimGame& g, const ObjectName& name) -> Tillwick::Engine::Object* {
        return name.number == 1 ? g.scene().player : nullptr;
    });
    std::string error;
    EXPECT_EQ(console.Find<Tillwick::Engine::GameObject>(game, "player#1", error), game.scene().player);
    EXPECT_EQ(console.Find<Tillwick::Engine::GameObject>(game, "player#2", error), nullptr);
    EXPECT_EQ(error, "there is no player#2");
    EXPECT_EQ(console.Find<Tillwick::Engine::GameObject>(game, "rack#1", error), nullptr);
    EXPECT_EQ(error, "there are no objects of kind 'rack'");
    // Without a number the text is not an object name at all, and the search ends in null as well.
    EXPECT_EQ(console.Find<Tillwick::Engine::GameObject>(game, "player", error), nullptr);
}

TEST(SimTest, BuyPaysAndRefusesAsTheLaptopDoes) {
    TempFolder dir;
    // Starting from 40, licence 1 at 50 is refused twice and leaves the cash alone; 20 more makes
    // 60, and the purchase leaves 10.
    auto out = RunSim(dir.path(), "clock advance 8; buy licence 2; buy licence 1; buy licence 1; cheat cash 20; buy licence 1; state");
    EXPECT_EQ(out[1].rfind("refused", 0), 0u) << out[1];  // level 2 needed: silent
    EXPECT_EQ(out[2], "refused: NotEnoughCash (costs $50.00, have $40.00)");
    // A purchase that goes through prints nothing, so the empty text is the sign of success.
    EXPECT_EQ(out[5], "");
    auto state = nlohmann::json::parse(out.back());
    EXPECT_EQ(state["UserCash"], 10.0);
    // Licence 0 was not bought in this script, so a new game already holds it.
    EXPECT_EQ(state["licenses"], nlohmann::json::array({0, 1}));
}

TEST(SimTest, CheatsAddAndTakeAwayThroughTheHud) {
    TempFolder dir;
    // The sums are 40 + 12.5 = 52.5 cash, 100 - 30 = 70 energy and 700 - 100 = 600 experience. The
    // second round takes more than is left, and both cash and energy must stop at 0.
    auto out = RunSim(dir.path(), "cheat cash 12.5; cheat energy -30; cheat xp 700; cheat xp -100; state; cheat cash -1000; cheat energy -1000; state");
    auto s = nlohmann::json::parse(out[4]);
    EXPECT_EQ(s["UserCash"], 52.5);
    EXPECT_EQ(s["UserEnergy"], 70);
    EXPECT_EQ(s["UserXP"], 600);
    auto floor = nlohmann::json::parse(out[7]);
    EXPECT_EQ(floor["UserCash"], 0.0);
    EXPECT_EQ(floor["UserEnergy"], 0);
    // Experience takes whole numbers, so 1.5 is refused although cash accepts 12.5.
    for (auto bad : {"cheat gold 5", "cheat cash lots", "cheat xp 1.5", "cheat energy"})
        EXPECT_EQ(RunSim(dir.path(), bad)[0].rfind("ERROR ", 0), 0u) << bad;
}

}  // namespace

namespace {

// A fresh player's first day and the start of the second, all through the HUD's operations
// and widgets as the console drives them.
TEST(SimTest, AScriptedDayFromTheFirstOpeningIntoDayTwo) {
    TempFolder dir;
    // The waits between commands let panels open and close before the next press. Adding or
    // removing a command shifts the positions used below: the states are entries 9, 14, 21, 25 and
    // the last.
    auto out = RunSim(dir.path(),
                      "clock frames 1; ui press LanguageConfirmButton; clock advance 8; gate open;"
                      "cheat cash 120.5; cheat xp 590; clock advance 2; cheat xp 10; clock advance 3; state;"
                      "ui press LevelUpButton; clock advance 1;"
                      "price open Apple; ui slide PriceSlider 1.01; state; ui press PriceConfirmButton; clock advance 1;"
                      "price open Apple; ui slide PriceSlider 0.7; ui press PriceConfirmButton; clock advance 1; state;"
                      "clock advance 420; day end; clock advance 4; state; ui press NewDayButton; clock advance 1; state");
    auto levelled = nlohmann::json::parse(out[9]);
    // 590 + 10 = 600 experience brings level 2, and 40 + 120.5 is the cash shown.
    EXPECT_EQ(levelled["UserLevel"], 2);
    EXPECT_EQ(levelled["hud"]["levelUp"]["rows"], nlohmann::json::array({"New licence available"}));
    EXPECT_EQ(levelled["hud"]["cash"], "$160.5");

    auto pricing = nlohmann::json::parse(out[14]);
    EXPECT_EQ(pricing["hud"]["pricePanel"]["energy"], "6");  // $1.01 against a market of $0.80: 26 % over
    auto priced = nlohmann::json::parse(out[21]);
    // 100 - 6 = 94, the cost shown on the panel before the price was confirmed.
    EXPECT_EQ(priced["UserEnergy"], 94);  // charged once; lowering the price was free
    EXPECT_EQ(priced["salePrices"]["Apple"], 0.7);

    auto summary = nlohmann::json::parse(out[25]);
    // The balance of 160.5 appears here without its cents.
    EXPECT_EQ(summary["hud"]["summary"]["balance"], "$160");
    EXPECT_EQ(summary["hud"]["summary"]["profit"], "+$0");
    EXPECT_EQ(summary["hud"]["summary"]["newDayButton"], true);

    auto dayTwo = nlohmann::json::parse(out.back());
    EXPECT_EQ(dayTwo["DayCount"], 2);
    EXPECT_EQ(dayTwo["clock"], "09:00 AM");
    EXPECT_EQ(dayTwo["hud"]["day"], "Day 2");
    EXPECT_EQ(dayTwo["_dayEnded"], false);
    // The summary's key must be gone, not just empty, once the new day has begun.
    EXPECT_FALSE(dayTwo["hud"].contains("summary"));
}

}  // namespace
