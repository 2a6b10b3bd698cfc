// The entrance gate and the day it starts.
#include <gtest/gtest.h>

#include "catalogue/ShopManager.h"
#include "core/Prefs.h"
#include "interaction/Gate.h"
#include "tests/support/GameFixture.h"
#include "ui/UIManager.h"

using namespace Tillwick::Quillfen;
using Tillwick::Testing::GameFixture;

// The gate, the shop manager, the day clock and the stored flag must agree on opening. Closing
// takes back all of them but the clock's hasShopOpened, so shutting the gate does not stop the
// day.
TEST(GateTest, OpeningStartsTheDayAndASecondTapClosesIt) {
    GameFixture g;
    Gate* gate = g.scene.gate;
    auto* clock = DayClock::Instance();
    EXPECT_FALSE(gate->isOpen);
    EXPECT_TRUE(gate->CloseMesh->activeSelf());
    gate->ShopOpenCloseClicked();
    EXPECT_TRUE(gate->isOpen);
    EXPECT_TRUE(clock->hasShopOpened);
    EXPECT_TRUE(ShopManager::Instance()->isOpened);
    EXPECT_TRUE(Prefs::ShopIsOpened());
    EXPECT_TRUE(gate->OpenMesh->activeSelf());
    EXPECT_FALSE(gate->CloseMesh->activeSelf());
    EXPECT_TRUE(gate->outlineShown);
    EXPECT_FALSE(gate->outlineRight);  // an open gate glows in the wrong colour
    gate->ShopOpenCloseClicked();
    EXPECT_FALSE(gate->isOpen);
    EXPECT_TRUE(clock->hasShopOpened);  // the day keeps running
    EXPECT_FALSE(ShopManager::Instance()->isOpened);
    EXPECT_FALSE(Prefs::ShopIsOpened());
}

TEST(GateTest, AfterTheDayEndedAnOpenGateClosesAndAClosedOneStaysClosed) {
    GameFixture g;
    Gate* gate = g.scene.gate;
    auto* clock = DayClock::Instance();
    gate->ShopOpenCloseClicked();
    // The end of the day is set by hand instead of running the clock out. From here a tap can only
    // close: the first shuts the open gate, and the second is refused where a day in progress
    // would let it open.
    clock->_dayEnded = true;
    clock->hasShopOpened = false;
    gate->ShopOpenCloseClicked();
    EXPECT_FALSE(gate->isOpen);
    gate->ShopOpenCloseClicked();
    EXPECT_FALSE(gate->isOpen);
    EXPECT_FALSE(Prefs::ShopIsOpened());
}

TEST(GateTest, TheOpenStateSurvivesARestart) {
    Tillwick::Testing::TempFolder dir;
    { GameFixture g(dir.path()); g.scene.gate->ShopOpenCloseClicked(); }
    // The first game is gone by now, so the open gate can only come from what it left in the
    // folder.
    GameFixture g(dir.path());
    EXPECT_TRUE(g.scene.gate->isOpen);
    EXPECT_TRUE(ShopManager::Instance()->isOpened);
    EXPECT_TRUE(DayClock::Instance()->hasShopOpened);
}
