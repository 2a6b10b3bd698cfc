// The store's own player on a fresh player's first day: it follows Nolly's steps and walks and
// presses its way through ordering, stocking, pricing and serving, and the store's books come
// out whole.
#include <gtest/gtest.h>

#include <cmath>

#include "alerts/AlertSystem.h"
#include "autoplay/Autoplayer.h"
#include "catalogue/ItemManager.h"
#include "checkout/CashCounter.h"
#include "core/Prefs.h"
#include "diagnostics/Cheats.h"
#include "shelving/Rack.h"
#include "shelving/RackManager.h"
#include "shelving/Shelf.h"
#include "platform/runtime/GameObject.h"
#include "platform/services/HeadlessServices.h"
#include "scene/SimGame.h"
#include "store/DayClock.h"
#include "tests/support/TestGame.h"

namespace Tillwick::Testing {
namespace {

using namespace Quillfen;

struct PlayedDay {
    TempFolder folder;
    std::unique_ptr<SimGame> game;
    Autoplayer* bot = nullptr;
    float longestStep = 0;  // metres in one frame while walking on its own

    PlayedDay() {
        SimOptions o;
        o.dataDir = folder.path();
        o.assets = AssetsFolder();
        game = std::make_unique<SimGame>(o);
        bot = StartAutoplayer(game->runtime(), game->scene(), 1);
        Engine::Vector3 last = game->scene().player->transform.position();
        bool wasAtCounter = false;
        for (int frame = 0; frame < 60 * 3600 && !bot->finished(); ++frame) {
            game->Frames(1);
            const Engine::Vector3 at = game->scene().player->transform.position();
            // The counter places the player behind the register itself; everything else is walked.
            const bool atCounter = CashCounter::Instance()->isActivatedByUser;
            if (!atCounter && !wasAtCounter) longestStep = std::max(longestStep, std::hypot(at.x - last.x, at.z - last.z));
            wasAtCounter = atCounter;
            last = at;
        }
    }
};

std::vector<std::string> CompletedSteps(const std::vector<std::string>& lines) {
    std::vector<std::string> completed;
    const std::string mark = "\"AlertCompleted\",\"args\":{\"step\":\"";
    for (const std::string& line : lines)
        if (const auto p = line.find(mark); p != std::string::npos) {
            const auto from = p + mark.size();
            completed.push_back(line.substr(from, line.find('"', from) - from));
        }
    return completed;
}

TEST(Autoplayer, PlaysAFreshPlayersFirstDayThroughTheHands) {
    PlayedDay run;
    ASSERT_TRUE(run.bot->finished()) << "stuck " << run.bot->doing();
    ASSERT_EQ(run.bot->days().size(), 1u);
    const AutoplayedDay& day = run.bot->days()[0];
    EXPECT_EQ(day.day, 1);
    EXPECT_GE(day.served, 20);
    EXPECT_EQ(day.served, day.queued);
    EXPECT_EQ(day.wrongChange, 0);
    EXPECT_LE(day.longestQueueWait, 60);
    EXPECT_GT(day.incomeCents, 0);
    // The books: the start's $40 plus the day's profit is what the wallet holds.
    EXPECT_EQ(std::llround(Prefs::UserCash() * 100.0f), 4000 + day.profitCents);
    EXPECT_EQ(std::llround(day.balance * 100.0), 4000 + day.profitCents);
    // Walking speed, never a jump across the store.
    EXPECT_GT(run.longestStep, 0.0f);
    EXPECT_LT(run.longestStep, 0.2f);
    // The next morning has begun, and every product put on sale sells at its market price.
    EXPECT_EQ(Prefs::DayCount(), 2);
    EXPECT_FALSE(DayClock::Instance()->_dayEnded);
    int products = 0;
    for (const Item& item : ItemManager::Instance()->product.items) {
        if (item.salePrice == 0) continue;
        ++products;
        EXPECT_FLOAT_EQ(item.salePrice, item.marketPrice) << item.name;
    }
    EXPECT_GE(products, 3);
}

TEST(Autoplayer, FollowsNollysStepsInOrderAndOrdersOnlyOnceTheLaptopsStepCame) {
    PlayedDay run;
    ASSERT_TRUE(run.bot->finished()) << "stuck " << run.bot->doing();
    // The first day's guided steps are done by the day's own play, each in its turn.
    const AlertSystem* alerts = AlertSystem::Instance();
    ASSERT_NE(alerts, nullptr);
    EXPECT_GE(alerts->alertIndex, static_cast<int>(AlertName::NewLicencePurchase));
    const std::vector<std::string>& lines = run.game->platform().events.lines();
    const std::vector<std::string> completed = CompletedSteps(lines);
    long firstStockBought = -1, laptopStep = -1;
    for (long at = 0; at < static_cast<long>(lines.size()); ++at) {
        if (lines[static_cast<std::size_t>(at)].find("\"AlertCompleted\",\"args\":{\"step\":\"LaptopInteractToOpenShop\"") != std::string::npos) laptopStep = at;
        if (firstStockBought < 0 && lines[static_cast<std::size_t>(at)].find("\"currencySink\":\"stock\"") != std::string::npos) firstStockBought = at;
    }
    std::vector<std::string> expected;
    for (int i = 0; i < alerts->alertIndex; ++i) expected.push_back(std::string(ToString(static_cast<AlertName>(i))));
    EXPECT_EQ(completed, expected);
    ASSERT_GT(laptopStep, 0);
    EXPECT_GT(firstStockBought, laptopStep) << "nothing is ordered before Nolly sends the player to the laptop";
}

// A newcomer's store sent away in the middle of Nolly's first steps and opened again: the
// steps pick up at the first one not done, and the player goes on from there through all
// twenty, the last the expansion it saved for, each once and in order.
TEST(Autoplayer, ResumesNollysStepsAfterARestartAndCompletesAllTwenty) {
    TempFolder folder;
    SimOptions o;
    o.dataDir = folder.path();
    o.assets = AssetsFolder();
    o.seed = 2;
    auto game = std::make_unique<SimGame>(o);
    Autoplayer* bot = StartAutoplayer(game->runtime(), game->scene(), 20);
    const int middle = static_cast<int>(AlertName::SliderPriceChange);
    for (int frame = 0; frame < 60 * 1200 && AlertSystem::Instance()->alertIndex <= middle; ++frame) game->Frames(1);
    const int reached = AlertSystem::Instance()->alertIndex;
    ASSERT_GT(reached, middle) << "stuck " << bot->doing();
    game->runtime().Destroy(bot->gameObject());
    game->Frames(1);
    game->Restart();
    ASSERT_TRUE(game->scene().errors.empty()) << game->scene().errors.front();
    EXPECT_EQ(AlertSystem::Instance()->alertIndex, reached);
    bot = StartAutoplayer(game->runtime(), game->scene(), 20);
    // Days of play until the last step is done; a day with its morning takes well under an
    // hour of game time.
    for (int frame = 0; frame < 60 * 3600 * 12 && !AlertSystem::Instance()->Finished() && !bot->finished(); ++frame) game->Frames(1);
    ASSERT_TRUE(AlertSystem::Instance()->Finished()) << "at step " << AlertSystem::Instance()->alertIndex << ", " << bot->doing();
    std::vector<std::string> expected;
    for (int i = 0; i <= static_cast<int>(AlertName::NewShopSectionPurchase); ++i) expected.push_back(std::string(ToString(static_cast<AlertName>(i))));
    EXPECT_EQ(CompletedSteps(game->platform().events.lines()), expected);
    EXPECT_TRUE(ItemManager::Instance()->shop.shop.expansions[0].purchased);
    // While Nolly asked for the section the cash was kept for it: no licence in between.
    bool asking = false;
    for (const std::string& line : game->platform().events.lines()) {
        if (line.find("\"step\":\"NewFurniturePurchase\"") != std::string::npos && line.find("AlertCompleted") != std::string::npos) asking = true;
        if (line.find("\"step\":\"NewShopSectionPurchase\"") != std::string::npos && line.find("AlertCompleted") != std::string::npos) asking = false;
        if (asking) EXPECT_EQ(line.find("\"itemType\":\"license\""), std::string::npos) << line;
    }
}

// A store a level past the dairy's with the money to grow: the player opens the side room, buys a
// fridge at the laptop, carries it out of its crate onto a free spot there and sets it down
// facing the main hall, then buys the licence that waited for it and puts its products on sale.
TEST(Autoplayer, BuysAFridgeSetsItUpAndThenTheLicenceThatNeededIt) {
    TempFolder folder;
    SimOptions o;
    o.dataDir = folder.path();
    o.assets = AssetsFolder();
    auto game = std::make_unique<SimGame>(o);
    game->Seconds(8);
    ASSERT_TRUE(Cheats::SkipTutorial().ok);
    ASSERT_TRUE(Cheats::SetXp(4100).ok);  // a level past the dairy's: its licence need not wait for a rich day
    ASSERT_TRUE(Cheats::AddCash(1500).ok);
    Autoplayer* bot = StartAutoplayer(game->runtime(), game->scene(), 3);
    for (int frame = 0; frame < 60 * 3600 * 3 && !bot->finished(); ++frame) game->Frames(1);
    ASSERT_TRUE(bot->finished()) << "stuck " << bot->doing();
    const ItemManager* items = ItemManager::Instance();
    EXPECT_TRUE(items->shop.shop.expansions[0].purchased);
    std::vector<RackProduction*> fridges;
    for (Rack* r : RackManager::Instance()->allRacks)
        if (auto* sales = dynamic_cast<RackProduction*>(r); sales && sales->rackType == RackType::Fridge) fridges.push_back(sales);
    ASSERT_EQ(fridges.size(), 1u);
    const Engine::Transform& stands = fridges[0]->mainTransform->transform;
    EXPECT_GT(stands.position().x, 6.5f);  // in the side room, clear of its old wall
    EXPECT_LT(stands.position().x, 13.5f);
    EXPECT_NEAR(stands.eulerAngles().y, 270.0f, 1.0f);
    EXPECT_FALSE(fridges[0]->isInPlacingMode);
    int dairy = 0;
    for (std::size_t i = 0; i < items->shop.shop.licenses.size(); ++i)
        if (items->shop.shop.licenses[i].name == "Dairy") dairy = static_cast<int>(i) + 1;
    ASSERT_GT(dairy, 0);
    EXPECT_TRUE(items->shop.shop.licenses[static_cast<std::size_t>(dairy - 1)].purchased);
    // Its products went on sale there: stocked, and priced at the market.
    int priced = 0;
    for (const Item& item : items->product.items)
        if (item.license == dairy && item.salePrice > 0) {
            ++priced;
            EXPECT_EQ(item.rackType, RackType::Fridge);
            EXPECT_FLOAT_EQ(item.salePrice, item.marketPrice) << item.name;
        }
    EXPECT_GT(priced, 0);
}

TEST(Autoplayer, DescribesADayOnOneLine) {
    AutoplayedDay d;
    d.day = 3;
    d.served = 24;
    d.queued = 25;
    d.incomeCents = 8120;
    d.spendingCents = 4010;
    d.profitCents = 4110;
    d.balance = 96.5;
    d.level = 2;
    d.longestQueueWait = 12.4;
    EXPECT_EQ(DescribeDay(d), "Day 3: 24 served of 25 queued, income $81.20, spending $40.10, profit $41.10, balance $96.50, level 2; "
                              "longest queue wait 12 s, longest empty shelf with boxes 0 s, wrong change 0");
    d.profitCents = -5;
    d.bought = {"licence Pantry Basics"};
    d.wrongChange = 1;
    EXPECT_EQ(DescribeDay(d), "Day 3: 24 served of 25 queued, income $81.20, spending $40.10, profit -$0.05, balance $96.50, level 2, "
                              "bought licence Pantry Basics; longest queue wait 12 s, longest empty shelf with boxes 0 s, wrong change 1");
}

}  // namespace
}  // namespace Tillwick::Testing
