// The headless simulator: state, determinism and bad input.
#include <gtest/gtest.h>

#include "tests/support/TestGame.h"
#include "tools/sim/Console.h"

using namespace Tillwick::Sim;
using Tillwick::Testing::TempFolder;

namespace {

std::vector<std::string> RunSim(const std::filesystem::path& dir, const std::string& script, std::uint64_t seed = 1) {
    SimOptions options;
    options.dataDir = dir;
    options.assets = Tillwick::Testing::AssetsFolder();
    options.seed = seed;
    Console console;
    RegisterAllCommands(console);
    SimGame game(options);
    std::vector<std::string> out;
    for (auto& line : Console::SplitScript(script)) {
        CommandResult r = console.Execute(game, line);
        out.push_back(r.ok ? r.output : "ERROR " + r.output);
    }
    return out;
}

TEST(SimTest, FreshGameAndAFullOpenedDay) {
    TempFolder dir;
    auto out = RunSim(dir.path(), "state; gate open; wait 420; state");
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
    TempFolder a, b;
    const std::string script = "wait 3; gate open; wait 100.5; gate toggle; frames 7; state";
    auto runA = RunSim(a.path(), script, 42);
    auto runB = RunSim(b.path(), script, 42);
    EXPECT_EQ(runA.back(), runB.back());
    EXPECT_NE(nlohmann::json::parse(runA.back())["checksum"], "");
}

TEST(SimTest, BadCommandsAndArgumentsAreOneLineErrors) {
    TempFolder dir;
    auto out = RunSim(dir.path(), "jump; wait soon; wait -1; gate sideways; frames");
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
    auto first = RunSim(dir.path(), "wait 8; price Apple 0.95; buy licence 1; buy expansion 0; buy cashier; state");
    auto before = nlohmann::json::parse(first.back());
    EXPECT_EQ(before["salePrices"]["Apple"], 0.95);
    auto after = nlohmann::json::parse(RunSim(dir.path(), "wait 1; state").back());
    EXPECT_EQ(after["salePrices"], before["salePrices"]);
    EXPECT_EQ(after["licenses"], before["licenses"]);
    EXPECT_EQ(after["expansions"], nlohmann::json::array({0}));
    EXPECT_EQ(after["cashierLicense"], true);
}

TEST(SimTest, BadCatalogueArgumentsAreRefused) {
    TempFolder dir;
    auto out = RunSim(dir.path(), "price Unicorn 1; price Apple -1; buy licence 999; buy rocket 1");
    for (auto& line : out) EXPECT_EQ(line.rfind("ERROR ", 0), 0u) << line;
}

}  // namespace
