// The item manager in a running store: restoring the shop file, the save gates, lookups.
#include <fstream>
#include <limits>
#include <sys/stat.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "ai/CashierManager.h"
#include "catalogue/ItemManager.h"
#include "catalogue/ShopManager.h"
#include "core/Prefs.h"
#include "platform/storage/AtomicFile.h"
#include "platform/storage/Log.h"
#include "tests/support/GameFixture.h"
#include "ui/SplashScreenManager.h"
#include "ui/UIManager.h"

namespace Tillwick::Quillfen {
namespace {

using QuillfenMonetization::AdsManagement::SplashScreenManager;
using Testing::GameFixture;
using Testing::TempFolder;
using ::testing::ElementsAre;
using ::testing::Pair;

// Only builds the path and creates nothing, so each test decides what lies there before the game
// starts.
std::filesystem::path ShopFile(const TempFolder& folder) { return folder.path() / "shop.dat"; }

// The fixture has run one frame: the manager has started its read, not yet applied it.
struct StartedGame : Testing::SavedStore {
    // The base is built before the member, so the game already exists when items is bound to its
    // manager. The reference is good only as long as this struct lives.
    explicit StartedGame(const TempFolder& folder) : SavedStore(folder), items(*game.scene.items) {}
    ItemManager& items;
};

// A missing file still counts as a finished load: one more frame sets both loaded flags. The
// catalogue's own values stand, except for the cashier licence, which is forced to not owned.
TEST(ItemManager, FirstLaunchSellsAtCostAndOwnsNoCashierLicence) {
    TempFolder folder;
    StartedGame g(folder);
    EXPECT_FALSE(g.items.isDataLoaded);
    EXPECT_FALSE(g.game.scene.splash->shopDatalLoaded);
    g.items.shop.shop.cashierHire.purchased = true;  // authored as owned: the missing file wins

    g.game.Frames(1);

    EXPECT_TRUE(g.items.isDataLoaded);
    EXPECT_TRUE(g.game.scene.splash->shopDatalLoaded);
    EXPECT_FALSE(g.items.GetCashierLicense().purchased);
    for (int i = 0; i < kItemTypeCount; ++i) {
        const ItemType t = ItemTypeAt(i);
        // No price has been set yet, which is where the two lookups differ: this one falls back to
        // the unit price, while FindMeItemActualSalePrice answers the bare 0.
        EXPECT_EQ(g.items.FindMeItemSalePrice(t), g.items.FindMeItem(t).unitPrice);
        EXPECT_EQ(g.items.FindMeItemActualSalePrice(t), 0);
    }
    EXPECT_TRUE(g.items.FindMeLicense(0).purchased) << "authored licences stand without saved flags";
    EXPECT_FALSE(std::filesystem::exists(ShopFile(folder))) << "nothing is saved while starting";
}

// Each saved list is applied from index 0 up to its own length. Entries past its end keep what
// they had, whether that came from the catalogue or from a change made before the load was
// applied.
TEST(ItemManager, ShortSavedListsApplyAsFarAsTheyReach) {
    TempFolder folder;
    ShopSaveData saved;
    // Index 0 is Apple and index 1 is Orange. The 0 for Orange is applied and raised as an event
    // like any other price, yet the sale price then reads as the unit price.
    saved.salePrices = std::vector<float>{2.5f, 0};
    saved.licenses = std::vector<bool>{false, true};
    saved.expends = std::vector<bool>{true, false, true};
    saved.cashierHire = true;
    ASSERT_TRUE(WriteShopSaveFile(ShopFile(folder), saved));

    StartedGame g(folder);
    g.items.ChangeItemPrice(ItemType::Cereal_Fruit_Loops, 4.0f);  // not in the file: kept
    std::vector<std::pair<ItemType, float>> raised;
    // Subscribed after the cereal price was changed, so an event from that call cannot end up in
    // the list. The exact match below then also shows that the load raises nothing for items
    // beyond the two saved ones.
    g.items.OnItemPriceChanged.Subscribe([&](ItemType t, float p) { raised.emplace_back(t, p); });
    int licenceEvents = 0;
    // Created before the frame that applies the file, so that hasLicense below shows the saved
    // licence reaching an object that already exists.
    auto* cashiers = g.game.runtime.CreateObject("CashierManager")->AddComponent<Tillwick::Quillfen::AI::CashierManager>();
    UIManager::Instance()->OnLicensePurchased.Subscribe([&] { ++licenceEvents; });
    // The first section's walls stand until the saved purchase opens it; the third is not
    // opened because the second was never bought.
    std::vector<Tillwick::Engine::GameObject*> walls;
    for (int block : {0, 2})
        for (auto& name : ShopManager::Instance()->ShopExpensionBlocks.at(block).walls) walls.push_back(g.game.runtime.Find(name, true));
    // The checks below index this list: 0 and 1 are the walls of block 0, 2 and 3 those of block
    // 2. They depend on there being two walls per block.
    ASSERT_EQ(walls.size(), 4u);
    for (auto* wall : walls) ASSERT_NE(wall, nullptr);

    g.game.Frames(1);

    EXPECT_THAT(raised, ElementsAre(Pair(ItemType::Apple, 2.5f), Pair(ItemType::Orange, 0.0f)));
    EXPECT_EQ(g.items.FindMeItemSalePrice(ItemType::Apple), 2.5f);
    EXPECT_EQ(g.items.FindMeItemSalePrice(ItemType::Orange), g.items.FindMeItem(ItemType::Orange).unitPrice);
    EXPECT_EQ(g.items.FindMeItemSalePrice(ItemType::Cereal_Fruit_Loops), 4.0f);

    // The catalogue has licence 0 as owned, but a saved false takes it away. With licence 1
    // granted by the file, one owned licence remains.
    EXPECT_FALSE(g.items.FindMeLicense(0).purchased);
    EXPECT_TRUE(g.items.FindMeLicense(1).purchased);
    EXPECT_FALSE(g.items.FindMeLicense(2).purchased);  // beyond the saved list: as authored
    EXPECT_EQ(g.items.PurchasedProductLicenseCount(), 1);
    // Unlocking depends on the owned licences and, when a rack type is given, on that too: the
    // same Sugar index is unlocked for DryRack and refused for VegetableRack.
    EXPECT_FALSE(g.items.FindMeUnlockItem(ItemIndex(ItemType::Apple)));
    EXPECT_TRUE(g.items.FindMeUnlockItem(ItemIndex(ItemType::Sugar), RackType::DryRack));
    EXPECT_FALSE(g.items.FindMeUnlockItem(ItemIndex(ItemType::Sugar), RackType::VegetableRack));

    // The saved flags are true, false, true. The gap at index 1 tells the two counts apart: this
    // one answers 1, while PurchasedExpansionsCount includes the third flag and answers 2.
    EXPECT_EQ(g.items.TotalPurchasedExpensions(), 1);
    EXPECT_EQ(g.items.PurchasedExpansionsCount(), 2);
    EXPECT_TRUE(g.items.GetCashierLicense().purchased);
    EXPECT_TRUE(cashiers->hasLicense);
    EXPECT_FALSE(walls[0]->activeSelf());  // while loading: gone at once, no sinking
    EXPECT_FALSE(walls[1]->activeSelf());
    EXPECT_TRUE(walls[2]->activeSelf());
    EXPECT_TRUE(walls[3]->activeSelf());
    // The whole load raises the event once, although it applies two licence flags and the cashier.
    EXPECT_EQ(licenceEvents, 1);
}

TEST(ItemManager, UnreadableFileStartsFromTheAuthoredCatalogue) {
    TempFolder folder;
    // The stream is a temporary, so it is flushed and closed at the end of this statement, and the
    // text is complete before the game starts its read.
    std::ofstream(ShopFile(folder), std::ios::binary) << "not a shop file";
    StartedGame g(folder);
    g.game.Frames(1);
    EXPECT_TRUE(g.items.isDataLoaded);
    EXPECT_FALSE(g.items.GetCashierLicense().purchased);
    // The one licence is the one the catalogue itself marks as owned, so this is the same state as
    // after a first launch.
    EXPECT_EQ(g.items.PurchasedProductLicenseCount(), 1);
}

// Whatever sits where the shop file should be, the game starts, finishes loading and
// keeps the player's old file for support instead of overwriting it on the next save.
struct DamagedShopFile {
    // Becomes the last part of the test's name through the generator at the end of the suite, so
    // it must be unique and made of letters, digits or underscores.
    const char* name;
    // Puts the damage at the given path. It is a plain function pointer, so the lambdas below
    // cannot capture anything.
    void (*make)(const std::filesystem::path&);
};

class DamagedShopFiles : public ::testing::TestWithParam<DamagedShopFile> {};

// Follows one session past the damage: loading ends, the old file turns up under a new name, and a
// purchase made once saves are allowed writes a readable shop file beside it.
TEST_P(DamagedShopFiles, AreKeptAsideLoggedAndNeverStopTheGame) {
    TempFolder folder;
    GetParam().make(ShopFile(folder));
    StartedGame g(folder);
    g.game.PassSplash();
    EXPECT_TRUE(g.items.isDataLoaded);
    EXPECT_EQ(g.items.PurchasedProductLicenseCount(), 1) << "the authored catalogue";
    ASSERT_FALSE(SplashScreenManager::isLoading) << "the loading screen finished";
    EXPECT_TRUE(g.game.platform.log->Contains("shop.dat: ")) << "the reason is logged";

    std::vector<std::filesystem::path> kept;
    // Searching backwards from position 0 can match only at the start of the name, so this is a
    // prefix test; whatever follows the prefix is left open.
    for (auto& e : std::filesystem::directory_iterator(folder.path()))
        if (e.path().filename().string().rfind("shop.dat.broken-", 0) == 0) kept.push_back(e.path());
    ASSERT_EQ(kept.size(), 1u);
    // Waiting the full window after the splash puts the clock past it, however little time the
    // splash itself took.
    g.game.Seconds(ItemManager::kNoSaveSeconds);
    // Licence 1 is not owned in the catalogue, so finding its flag set in the fresh file shows
    // that this purchase was written.
    g.items.PurchaseLicense(1);
    g.game.Frames(1);  // the save queue has written it by the next frame
    auto fresh = ReadShopSaveFile(ShopFile(folder));
    ASSERT_TRUE(fresh) << fresh.error().ToString();
    EXPECT_TRUE(fresh->licenses->at(1));
    EXPECT_TRUE(std::filesystem::exists(kept[0])) << "the old file outlives the next save";
}

INSTANTIATE_TEST_SUITE_P(Cases, DamagedShopFiles,
    ::testing::Values(
        DamagedShopFile{"folder", [](const std::filesystem::path& f) { std::filesystem::create_directories(f / "x"); }},
        DamagedShopFile{"pipe", [](const std::filesystem::path& f) { ASSERT_EQ(::mkfifo(f.c_str(), 0600), 0); }},
        DamagedShopFile{"truncated", [](const std::filesystem::path& f) {
            // Half of a valid encoding starts like a real shop file and ends too soon, so it tests
            // the decoder further in than plain garbage does.
            auto bytes = EncodeShopSaveData(ShopSaveData{std::vector<float>{1.5f, 2}, std::vector<bool>{true, true}, std::vector<bool>{true}, true});
            bytes.resize(bytes.size() / 2);
            ASSERT_TRUE(Tillwick::Engine::WriteFileAtomically(f, bytes));
        }},
        DamagedShopFile{"empty", [](const std::filesystem::path& f) { std::ofstream{f}; }}),
    [](const auto& info) { return std::string(info.param.name); });

// The reason has to reach the loading screen as well as the log. The loaded flag is set all the
// same, because loading could not end without it.
TEST(ItemManager, LoadingScreenHearsOfTheFileItCouldNotUse) {
    TempFolder folder;
    std::ofstream(ShopFile(folder), std::ios::binary) << "not a shop file";
    StartedGame g(folder);
    auto* splash = g.game.scene.splash;
    g.game.Frames(1);
    ASSERT_EQ(splash->unreadableFiles.size(), 1u);
    EXPECT_NE(splash->unreadableFiles[0].find("shop.dat: cannot decode"), std::string::npos) << splash->unreadableFiles[0];
    EXPECT_TRUE(splash->shopDatalLoaded);
}

TEST(ItemManager, StoredPricesComeBackInTheRangeThePricePanelWrites) {
    TempFolder folder;
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    // Read side by side with the next list. NaN, both infinities and the negative price become 0,
    // so infinity is dropped and not capped; 3.4e38 is cut to the maximum; the tiniest float
    // rounds to 0 cents. Only 2.25 passes unchanged, which gives the 7 in the log line.
    const std::vector<float> stored{nan, inf, -inf, -2.5f, 3.4e38f, std::numeric_limits<float>::denorm_min(), 1.005f, 2.25f};
    // The float nearest to 1.005 lies just below it. Multiplied by 100 as a float it becomes 100.5
    // and rounds up to 1.01; widened to double first, it would be 100.4999995 and round down to
    // 1.00.
    const std::vector<float> expected{0, 0, 0, 0, ItemManager::kMaxSalePrice, 0, 1.01f, 2.25f};
    ShopSaveData saved;
    saved.salePrices = stored;
    ASSERT_TRUE(WriteShopSaveFile(ShopFile(folder), saved));
    StartedGame g(folder);
    g.game.Frames(1);
    // Reads the field itself, because FindMeItemSalePrice would answer the unit price wherever 0
    // is stored.
    for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(g.items.product.items[i].salePrice, expected[i]) << "price " << i;
    EXPECT_TRUE(g.game.platform.log->Contains("7 sale prices in the shop file were out of range")) << "logged once";

    g.game.PassSplash();
    g.game.Seconds(ItemManager::kNoSaveSeconds);
    // A price change alone writes nothing, so it comes before the licence purchase, whose save
    // carries it to the disk.
    g.items.ChangeItemPrice(ItemType::Apple, 1.234f);
    g.items.PurchaseLicense(1);
    g.game.Frames(1);  // the save queue has written it by the next frame
    auto resaved = ReadShopSaveFile(ShopFile(folder));
    ASSERT_TRUE(resaved);
    EXPECT_EQ(resaved->salePrices->at(0), 1.23f) << "prices are kept to the cent";
    // Starts at 1 because Apple was just changed. The other prices must come through a save as
    // they were loaded, for example 1.01 at index 6, without being moved by another rounding.
    for (std::size_t i = 1; i < expected.size(); ++i) EXPECT_EQ(resaved->salePrices->at(i), expected[i]) << "price " << i;
}

// A purchase in the first seconds is kept in memory and reaches the disk, with the money
// paid for it, as soon as saves are allowed.
TEST(ItemManager, PurchasesDuringStartUpWaitUntilSavesAreAllowed) {
    TempFolder folder;
    StartedGame g(folder);
    g.game.Frames(1);
    g.items.PurchaseLicense(1);  // within 7 seconds: in memory only
    EXPECT_TRUE(g.items.FindMeLicense(1).purchased);
    EXPECT_FALSE(std::filesystem::exists(ShopFile(folder)));

    g.game.PassSplash();
    g.game.Seconds(1);
    // Guards the wait above: if the splash and one second did not reach the limit, the read below
    // would come too early to prove anything.
    ASSERT_GE(g.game.runtime.time().realTime, ItemManager::kNoSaveSeconds);
    // Nothing has asked for a save since the purchase that was held back, so a file here shows
    // that it was written without a second request once the limit had passed.
    auto early = ReadShopSaveFile(ShopFile(folder));
    ASSERT_TRUE(early) << early.error().ToString();
    EXPECT_TRUE(early->licenses->at(1));
    const auto before = std::filesystem::last_write_time(ShopFile(folder));
    g.items.ChangeItemPrice(ItemType::Milk, 2.25f);
    g.game.Frames(2);
    EXPECT_EQ(std::filesystem::last_write_time(ShopFile(folder)), before) << "a price change alone does not save";
    // A save writes the whole state. This one therefore also carries the Milk price that was
    // waiting in memory and the licence bought earlier, which is why the file is compared with a
    // full BuildSaveData.
    g.items.PurchaseExpension(0);
    g.game.Frames(1);  // the save queue has written it by the next frame

    auto saved = ReadShopSaveFile(ShopFile(folder));
    ASSERT_TRUE(saved) << saved.error().ToString();
    EXPECT_EQ(*saved, g.items.BuildSaveData());
    EXPECT_EQ(saved->salePrices->at(ItemIndex(ItemType::Milk)), 2.25f);
    EXPECT_TRUE(saved->licenses->at(1));
    EXPECT_TRUE(saved->expends->at(0));
}

// Time is not the only gate: well past the first seconds, a save is still refused while a file the
// splash waits for has not reported.
TEST(ItemManager, NoSaveWhileTheSplashWaitsForAFile) {
    TempFolder folder;
    StartedGame g(folder);
    g.game.Frames(1);                            // the box file's reader has reported
    g.game.scene.splash->boxDataLoaded = false;  // as if it were still reading
    g.game.Seconds(10);
    g.items.PurchaseCashier();
    g.game.Frames(1);
    EXPECT_FALSE(std::filesystem::exists(ShopFile(folder)));
    g.game.scene.splash->boxDataLoaded = true;
    // No new purchase is needed here. With the flag back, a plain SaveData writes the file, so the
    // flag was what had held the save back.
    g.items.SaveData();
    g.game.Frames(1);  // written on the save queue by the next frame
    EXPECT_TRUE(std::filesystem::exists(ShopFile(folder)));
}

TEST(ItemManager, ASavedStoreComesBackTheSameInTheNextSession) {
    TempFolder folder;
    ShopSaveData before;
    {
        // The inner scope ends the first session completely before the second one opens the same
        // folder.
        StartedGame g(folder);
        g.game.PassSplash();
        g.game.Seconds(1);
        // A price in whole cents, so that rounding to the cent cannot make the comparison at the
        // end fail.
        g.items.ChangeItemPrice(ItemType::Broccoli, 2.4f);
        g.items.PurchaseLicense(3);
        g.items.PurchaseExpension(0);
        g.items.PurchaseCashier();
        // Copied out because the manager goes away with the session. No frame runs after the last
        // purchase, so the test relies on the queued save being on the disk once the scope has
        // closed.
        before = g.items.BuildSaveData();
    }
    StartedGame next(folder);
    next.game.Frames(1);
    EXPECT_EQ(next.items.BuildSaveData(), before);
    EXPECT_EQ(next.items.FindMeItemSalePrice(ItemType::Broccoli), 2.4f);
}

// Each level covers the XP from its start up to, but not including, its end: firstEnd - 1 is still
// level 1, and firstEnd is level 2.
TEST(ItemManager, LevelFollowsTheStoredXp) {
    GameFixture g;
    ItemManager& items = *g.scene.items;
    const auto& levels = items.shop.shop.levels;
    const int firstEnd = static_cast<int>(levels[0].xps.y);
    // Starts at -1 because 0 is an expected answer; a range that was never filled in would
    // otherwise pass for a correct one.
    int min = -1, max = -1;

    Prefs::SetUserXp(firstEnd - 1);
    EXPECT_EQ(items.FindMeLevel(min, max), 1);
    EXPECT_EQ(min, 0);
    EXPECT_EQ(max, firstEnd);

    Prefs::SetUserXp(firstEnd);  // exactly at the end: already the next level
    EXPECT_EQ(items.FindMeLevel(), 2);

    Prefs::SetUserXp(static_cast<int>(levels.back().xps.y));
    // Beyond the last range the level is one more than the list holds, and the range comes back as
    // 0 to 0. A caller working out progress must not divide by that width.
    EXPECT_EQ(items.FindMeLevel(min, max), static_cast<int>(levels.size()) + 1);
    EXPECT_EQ(min, 0);
    EXPECT_EQ(max, 0);

    // This overload goes by the level it is given and not by the stored XP, which still stands at
    // the end of the last level. Levels count from 1, so level 2 is levels[1], and it starts where
    // the first one ends.
    items.FindMeLevel(2, min, max);
    EXPECT_EQ(min, firstEnd);
    EXPECT_EQ(max, static_cast<int>(levels[1].xps.y));
}

TEST(ItemManager, FurnitureLookups) {
    GameFixture g;
    ItemManager& items = *g.scene.items;
    const int freezer = items.FindMeItemIndex(RackType::Freezer, VariationType::Double);
    ASSERT_GE(freezer, 0);
    EXPECT_EQ(items.FindMeFurniture(RackType::Freezer, VariationType::Double), items.FindMeFurniture(freezer));
    EXPECT_EQ(items.FindMeFurnitureIndex(items.FindMeFurniture(freezer)), freezer);
    // For a combination that is not in the catalogue the index is -1 and the furniture itself is a
    // default-built one, so callers have to check before they use either.
    EXPECT_EQ(items.FindMeItemIndex(RackType::Storage, VariationType::Double), -1);
    EXPECT_EQ(items.FindMeFurniture(RackType::Storage, VariationType::Double), Furniture{});
    EXPECT_EQ(items.FindMeFurniturePrice(freezer), items.FindMeFurniture(freezer).unitPrice);
    EXPECT_EQ(items.GetServicesLicense(7), items.GetCashierLicense());
    // This price covers unitCount units, unlike the sale price, which falls back to the price of a
    // single one.
    EXPECT_FLOAT_EQ(items.FindMeItemPrice(ItemType::Apple),
                    items.FindMeItem(ItemType::Apple).unitPrice * items.FindMeItem(ItemType::Apple).unitCount);
}

}  // namespace
}  // namespace Tillwick::Quillfen
