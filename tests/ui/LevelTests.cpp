// The level bar and the level-up card: a gain landing on a level's first point presents the
// card with its unlocks; passing it moves the bar on without the card.
#include <gtest/gtest.h>

#include "core/Prefs.h"
#include "monetization/EventsTracking/EventsTracker.h"
#include "tests/support/GameFixture.h"
#include "store/Levels.h"
#include "ui/UIManager.h"

using namespace Tillwick::Quillfen;
using QuillfenMonetization::EventsTracking::EventsTracker;
using Tillwick::Engine::Text;
using Tillwick::Testing::GameFixture;

namespace {

std::vector<std::string> CardRows(UIManager* hud) {
    std::vector<std::string> rows;
    for (auto* row : hud->gridParent->children()) rows.push_back(row->GetComponentInChildren<Text>()->text);
    return rows;
}

struct LevelFixture : ::testing::Test {
    GameFixture g;
    UIManager* hud = UIManager::Instance();
    void SetUp() override {
        g.PassSplash();
        hud->AddUpdate_UserXp(590);  // level 2 starts at 600
        g.Seconds(1.5);
    }
};

TEST_F(LevelFixture, LandingOnALevelsFirstPointPresentsTheCard) {
    EXPECT_NEAR(hud->LevelFillShown(), 590.0f / 600.0f, 1e-3);
    hud->AddUpdate_UserXp(10);
    g.Seconds(0.5);
    EXPECT_NEAR(hud->LevelFillShown(), 1.0f, 0.02f);  // runs to full for level 1 first
    EXPECT_EQ(Prefs::UserLevel(), 2);
    g.Seconds(2);
    EXPECT_TRUE(hud->levelUpPanel->activeInHierarchy());
    EXPECT_TRUE(hud->fullScreenUIVisible);
    EXPECT_EQ(hud->levelNumberTextParam->gameObject()->GetComponent<Text>()->text, "You reached level 2");
    EXPECT_EQ(CardRows(hud), std::vector<std::string>{"New licence available"});
    EXPECT_FLOAT_EQ(hud->levelUpButton->transform.localScale().x, 1);
    EXPECT_FLOAT_EQ(hud->LevelFillShown(), 0);
    EXPECT_EQ(Prefs::GetInt("NEW_LICENSE_AVAILABLE"), 1);
    EXPECT_EQ(hud->confetti->playCount, 1);

    auto* tracker = EventsTracker::Instance();
    auto* completed = tracker->LastEvent("levelCompleted");
    ASSERT_NE(completed, nullptr);
    EXPECT_EQ(std::get<int>(*completed->Find("level")), 1);
    auto* started = tracker->LastEvent("levelProgression");
    EXPECT_EQ(std::get<std::string>(*started->Find("ProgressionType")), "Started");
    EXPECT_EQ(std::get<std::string>(*started->Find("LevelNumber")), "2");

    EXPECT_TRUE(hud->canvas->Get<Tillwick::Engine::Button>("LevelUpButton")->Press());
    g.Seconds(0.5);
    EXPECT_FALSE(hud->levelUpPanel->activeInHierarchy());
    EXPECT_FALSE(hud->fullScreenUIVisible);
}

// A second gain while the bar still runs to full keeps the level-up: the card comes, the
// licence notice is set, and the bar then shows the gain past the level's first point.
TEST_F(LevelFixture, ASecondGainDuringTheRunToFullStillPresentsTheCard) {
    hud->AddUpdate_UserXp(10);
    g.Seconds(0.3);
    hud->AddUpdate_UserXp(60);
    g.Seconds(3);
    ASSERT_TRUE(hud->levelUpPanel->activeInHierarchy());
    EXPECT_EQ(hud->levelNumberTextParam->gameObject()->GetComponent<Text>()->text, "You reached level 2");
    EXPECT_EQ(Prefs::GetInt("NEW_LICENSE_AVAILABLE"), 1);
    EXPECT_TRUE(hud->canvas->Get<Tillwick::Engine::Button>("LevelUpButton")->Press());
    g.Seconds(2);
    int min = 0, max = 0;
    EXPECT_EQ(Levels::Current(min, max), 2);
    EXPECT_NEAR(hud->LevelFillShown(), 60.0f / static_cast<float>(max - min), 0.02f);
}

TEST_F(LevelFixture, PassingTheFirstPointMovesTheBarWithoutTheCard) {
    hud->AddUpdate_UserXp(20);  // 610: ten points into level 2
    g.Seconds(3);
    EXPECT_FALSE(hud->levelUpPanel->activeInHierarchy());
    EXPECT_EQ(Prefs::UserLevel(), 2);
    EXPECT_NEAR(hud->LevelFillShown(), 10.0f / 700.0f, 1e-3);
}

TEST_F(LevelFixture, XpDuringTheCardWaitsAndTheCardStillGetsItsCloseButton) {
    hud->AddUpdate_UserXp(10);
    g.Seconds(1.3);  // the card is on its way
    ASSERT_TRUE(hud->LevelUpPresenting());
    hud->AddUpdate_UserXp(70);  // a cashier serves a customer meanwhile
    g.Seconds(3);
    EXPECT_FLOAT_EQ(hud->levelUpButton->transform.localScale().x, 1);
    EXPECT_NEAR(hud->LevelFillShown(), 70.0f / 700.0f, 1e-3);  // the bar caught up behind the card
}

}  // namespace
