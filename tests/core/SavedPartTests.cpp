// The saved managers' shared life cycle: a file read that comes back while the game is sent
// away is applied on its return, once, and not before.
#include <gtest/gtest.h>

#include <functional>

#include "catalogue/ItemManager.h"
#include "shelving/RackManager.h"
#include "tests/support/GameFixture.h"
#include "ui/SplashScreenManager.h"

namespace Tillwick::Quillfen {
namespace {

using Testing::GameFixture;

struct HeldCase {
    const char* manager;
    std::function<bool(GameFixture&)> applied;
};

TEST(SavedPart, AReadThatArrivesWhileAwayWaitsForTheReturn) {
    const HeldCase cases[] = {
        {"racks", [](GameFixture& g) { return g.scene.splash->rackDataLoaded; }},
        {"boxes", [](GameFixture& g) { return g.scene.splash->boxDataLoaded; }},
        {"shop", [](GameFixture& g) { return g.scene.items->isDataLoaded; }},
    };
    for (const HeldCase& c : cases) {
        SCOPED_TRACE(c.manager);
        GameFixture g;  // one frame: the reads have started
        ASSERT_FALSE(c.applied(g));
        g.runtime.SetPaused(true);
        g.runtime.FlushTasks();  // the reads come back meanwhile
        ASSERT_EQ(g.runtime.PendingTaskCount(), 0u);
        EXPECT_FALSE(c.applied(g)) << "a store built while the game is away";
        g.runtime.SetPaused(false);
        EXPECT_TRUE(c.applied(g));
        g.Frames(2);
        EXPECT_EQ(g.scene.racks->allRacks.size(), 2u) << "the default store, built once";
    }
}

TEST(SavedPart, AReadBackBeforeThePauseIsNotAppliedAgainOnTheReturn) {
    GameFixture g;
    g.Frames(1);
    ASSERT_TRUE(g.scene.splash->rackDataLoaded);
    ASSERT_EQ(g.scene.racks->allRacks.size(), 2u);
    g.runtime.SetPaused(true);
    g.Frames(1);
    g.runtime.SetPaused(false);
    g.Frames(1);
    EXPECT_EQ(g.scene.racks->allRacks.size(), 2u);
}

}  // namespace
}  // namespace Tillwick::Quillfen
