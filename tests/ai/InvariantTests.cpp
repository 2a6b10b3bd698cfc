// The checking mode through a whole busy day: customers shopping, queueing and served
// at the counter with nothing lost, doubled or stuck; and a unit taken off a shelf behind
// the game's back, someone held in place or a shopper put away inside stops the run naming
// the frame, the rule and who.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

#include "platform/physics/FirstPersonController.h"
#include "platform/runtime/GameObject.h"

#include "scene/StoreInvariants.h"
#include "shelving/Rack.h"
#include "shelving/RackManager.h"
#include "shelving/Shelf.h"
#include "tests/ai/StoreSession.h"

using namespace Tillwick::Quillfen;
using Tillwick::Testing::StoreSession;
using Tillwick::Quillfen::AI::Customer;
using Tillwick::Quillfen::AI::CustomerState;
using Vec3 = Tillwick::Engine::Vector3;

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

// Waiting where one means to be is not being stuck; trying to walk and staying put is, and so is
// a customer put back in the pool from inside the store.
TEST(Invariants, SomeoneStuckOrVanishedInsideStopsTheRunNamingThem) {
    struct Case {
        const char* name;
        // Every frame, with where the customer and the player began.
        std::function<void(StoreSession&, Customer*, Vec3, Vec3)> each;
        const char* rule;                                     // "" when everything holds
    };
    const std::vector<Case> cases = {
        {"a customer left waiting in the queue with no one at the counter", nullptr, ""},
        {"a customer held where it stands on its way", [](StoreSession&, Customer* c, Vec3 at, Vec3) { c->transform().SetPosition(at); },
         "no one stuck in one place: customer#"},
        {"the player pushing on and held in place",
         [](StoreSession& s, Customer*, Vec3, Vec3 at) {
             s.game.scene().player->GetComponent<Tillwick::Engine::FirstPersonController>()->SetMoveInput(Tillwick::Engine::Vector2(0, 1));
             s.game.scene().player->transform.SetPosition(at);
         },
         "no one stuck in one place: the player at "},
        {"a customer put back in the pool while shopping",
         [](StoreSession& s, Customer* c, Vec3, Vec3) {
             if (c->initialized && c->currentState == CustomerState::VisitingRack) s.customers().DeactivateCustomer(*c);
         },
         "every customer who went in comes out: customer#"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        StoreSession s;
        s.StockDefaultRacks();
        s.Run("gate open");
        StoreInvariants* check = StartCheckingInvariants(s.game.runtime());
        Customer* c = s.Named(s.Run("customer send"));
        ASSERT_TRUE(c);
        const Vec3 start = c->transform().position(), player = s.game.scene().player->transform.position();
        const double end = s.game.runtime().time().time + 150;
        while (s.game.runtime().time().time < end && check->violation.empty()) {
            if (k.each) k.each(s, c, start, player);
            s.game.Frames(1);
        }
        if (!*k.rule) {
            EXPECT_EQ(check->violation, "");
            const auto& queue = s.counter().enqueuedCustomers;
            EXPECT_NE(std::find(queue.begin(), queue.end(), c), queue.end()) << "waits at the counter all along";
            continue;
        }
        const std::string frame = "frame " + std::to_string(check->violationFrame) + ": ";
        EXPECT_EQ(check->violation.rfind(frame + k.rule, 0), 0u) << check->violation;
    }
}

}  // namespace
