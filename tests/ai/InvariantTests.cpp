// The checking mode through a whole busy day: customers shopping, queueing and served
// at the counter with nothing lost, doubled or stuck; and a unit taken off a shelf behind
// the game's back stops the run naming the frame, the rule and the product.
#include <gtest/gtest.h>

#include "scene/StoreInvariants.h"
#include "shelving/Rack.h"
#include "shelving/RackManager.h"
#include "shelving/Shelf.h"
#include "tests/ai/StoreSession.h"

using namespace Tillwick::Quillfen;
using Tillwick::Testing::StoreSession;

namespace {

TEST(Invariants, HoldThroughAWholeBusyDayServedPromptly) {
    StoreSession s;
    s.StockDefaultRacks();
    StoreInvariants* check = StartCheckingInvariants(s.game.runtime());
    s.Run("gate open");
    Tillwick::Sim::ServingPlayer player;
    player.restocking = Tillwick::Sim::ServingPlayer::Restocking::BringBoxes;
    const double end = s.game.runtime().time().time + 7 * 60;
    while (s.game.runtime().time().time < end && check->violation.empty()) {
        player.Step(s.game);
        s.game.Frames(1);
    }
    EXPECT_EQ(check->violation, "");
    EXPECT_GT(check->framesChecked, 25000u);
    EXPECT_EQ(s.State("RemainingDayTime")["RemainingDayTime"], 0);
    // A stocked store kept stocked is busy: a steady stream served and a queue at the counter.
    EXPECT_GE(player.served, 30);
    EXPECT_GE(player.peakQueue, 3);
    EXPECT_GT(player.boxesUsed, 0);
    const nlohmann::json counter = s.State("counter")["counter"];
    EXPECT_EQ(counter["servedToday"], player.served);
}

TEST(Invariants, AUnitLostStopsTheRunNamingTheFrameRuleAndProduct) {
    StoreSession s;
    s.StockDefaultRacks();
    StoreInvariants* check = StartCheckingInvariants(s.game.runtime());
    s.Seconds(1);
    ASSERT_EQ(check->violation, "");
    ShelfProduct* shelf = dynamic_cast<RackProduction*>(RackManager::Instance()->allRacks[0])->shelves[0];
    Tillwick::Engine::GameObject* unit = shelf->GetItem();  // off the shelf, and nobody has it
    s.game.runtime().Destroy(unit);
    s.Seconds(1);
    const std::string frame = "frame " + std::to_string(check->violationFrame) + ": ";
    EXPECT_EQ(check->violation, frame + "units of Apple conserved: 11 on shelves, in boxes, with customers and sold; 12 expected");
}

// Boxes made while checking are stock entering, however soon they are emptied: stocked from
// in the frame they were made, emptied onto a shelf at once, or left as they are.
TEST(Invariants, ABoxMadeWhileCheckingBringsItsUnitsWhateverIsTakenFromItAtOnce) {
    for (const char* take : {"shelf stock rack#1/shelf1 box#1 5", "shelf stock rack#1/shelf1 box#1 12", ""}) {
        SCOPED_TRACE(take);
        StoreSession s;
        StoreInvariants* check = StartCheckingInvariants(s.game.runtime());
        s.Seconds(1);
        s.Run("box create Apple");
        if (*take) s.Run(take);
        s.Seconds(1);
        EXPECT_EQ(check->violation, "");
        s.Run("box create Apple");  // and one more after it, seen the ordinary way
        s.Seconds(1);
        EXPECT_EQ(check->violation, "");
    }
}

}  // namespace
