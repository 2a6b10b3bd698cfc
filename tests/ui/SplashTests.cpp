// The loading gate and its bar.
#include <gtest/gtest.h>

#include "tests/support/GameFixture.h"
#include "ui/SplashScreenManager.h"

using QuillfenMonetization::AdsManagement::SplashScreenManager;
using Tillwick::Testing::GameFixture;

namespace {

// Seconds of frames until the splash has ended.
double TimeToEnd(GameFixture& g, double limit = 60) {
    double start = g.runtime.time().time;
    while (SplashScreenManager::isLoading && g.runtime.time().time - start < limit) g.Frames(1);
    return g.runtime.time().time - start;
}

TEST(SplashTest, WithEveryFileAppliedTheBarFillsInAboutSixAndTwoThirdSeconds) {
    GameFixture g;
    EXPECT_TRUE(SplashScreenManager::isLoading);
    double t = TimeToEnd(g) + 1.0 / 60;  // the fixture already ran one frame
    EXPECT_NEAR(t, 6.65, 0.05);
    EXPECT_EQ(SplashScreenManager::Instance(), nullptr);
    g.Seconds(1.3);  // the fade covers, then the splash object goes
    EXPECT_EQ(g.runtime.Find("SplashScreen", true), nullptr);
}

TEST(SplashTest, FastFillRunsFifteenTimesFasterUpTo0925) {
    GameFixture g;
    auto* s = SplashScreenManager::Instance();
    while (s->_lastFill < 0.5f) g.Frames(1);
    SplashScreenManager::FillImmediately();
    double start = g.runtime.time().time;
    while (s->_lastFill < 0.7f) g.Frames(1);
    EXPECT_NEAR(g.runtime.time().time - start, 0.2 / (2.0 / 7 * 15), 0.03);
    start = g.runtime.time().time;
    while (s->_lastFill < 0.925f) g.Frames(1);
    EXPECT_NEAR(g.runtime.time().time - start, 0.225 / (0.5 / 7 * 15), 0.03);
    start = g.runtime.time().time;
    TimeToEnd(g);
    EXPECT_NEAR(g.runtime.time().time - start, 0.075 / (0.5 / 7), 0.05);
}

TEST(SplashTest, AFileNeverAppliedHoldsTheBarFull) {
    GameFixture g;
    auto* s = SplashScreenManager::Instance();
    g.Frames(2);  // the box file's reader has reported; act as if it never had
    s->boxDataLoaded = false;
    g.Seconds(60);
    EXPECT_TRUE(SplashScreenManager::isLoading);
    EXPECT_GE(s->_lastFill, 1.0f);
    EXPECT_FALSE(s->AllDataLoaded());
    s->boxDataLoaded = true;
    g.Frames(1);
    EXPECT_FALSE(SplashScreenManager::isLoading);
}

TEST(SplashTest, AFileStillLoadingMakesTheBarCrawlAtAFifth) {
    GameFixture slow;
    auto* s2 = SplashScreenManager::Instance();
    while (s2->_lastFill < 0.9f) slow.Frames(1);
    s2->shopDatalLoaded = false;
    float before = s2->_lastFill;
    slow.Seconds(1);
    EXPECT_NEAR(s2->_lastFill - before, 0.5f / 7 * 0.2f, 0.002f);
}

TEST(SplashTest, EndCallbacksRunOnTheFirstLoadOnly) {
    GameFixture g;
    int ended = 0;
    SplashScreenManager::Instance()->onSplashScreenEnded.push_back([&] { ++ended; });
    TimeToEnd(g);
    EXPECT_EQ(ended, 1);
}

}  // namespace

namespace {

// Sound, the store clock and the save files see the splash through core's LoadingScreen.
TEST(SplashTest, TheLoadingScreenTheSubsystemsSeeEndsWithTheSplash) {
    using Tillwick::Quillfen::LoadingScreen;
    {
        GameFixture g;
        ASSERT_EQ(LoadingScreen::Current(), static_cast<Tillwick::Quillfen::ILoadingScreen*>(g.scene.splash));
        EXPECT_TRUE(LoadingScreen::isLoading);
        TimeToEnd(g);
        EXPECT_EQ(LoadingScreen::Current(), nullptr);
        EXPECT_FALSE(LoadingScreen::isLoading);
    }
    GameFixture g;
    g.runtime.Destroy(g.scene.splash->gameObject());
    g.Frames(1);
    EXPECT_EQ(LoadingScreen::Current(), nullptr);
    EXPECT_FALSE(LoadingScreen::isLoading);
}

}  // namespace

namespace {

// A data folder whose player data cannot be written: the loading screen says so before play.
TEST(SplashTest, TellsThePlayerWhenProgressCannotBeSaved) {
    Tillwick::Testing::TempFolder dir;
    { Tillwick::Testing::GameFixture first(dir.path()); }
    std::filesystem::create_directory(dir.path() / "prefs.db-wal");
    GameFixture g(dir.path());
    ASSERT_EQ(g.scene.splash->saveProblems.size(), 1u);
    EXPECT_NE(g.scene.splash->saveProblems[0].find("cannot be saved"), std::string::npos) << g.scene.splash->saveProblems[0];
}

}  // namespace
