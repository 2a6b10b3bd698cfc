// The box manager: deliveries at the spawn points in turn and stacked, the world list,
// the box file written behind the gates and read back, damaged files set aside, and orders
// marked only once their boxes are on disk.
#include <gtest/gtest.h>

#include "catalogue/ItemManager.h"
#include "logistics/BoxManager.h"
#include "logistics/FurnitureBox.h"
#include "logistics/OrderSystem.h"
#include "logistics/ProductBox.h"
#include "platform/runtime/GameObject.h"
#include "platform/storage/AtomicFile.h"
#include "tests/support/GameFixture.h"
#include "ui/SplashScreenManager.h"

namespace Tillwick::Quillfen {
namespace {

using Engine::Vector3;
using Testing::GameFixture;
using Testing::TempFolder;

// The tests build a store scene over a temporary folder, move it on by frames or seconds, and
// compare the live list in boxesWeHave with what box.dat holds. A box made for an order carries
// that order's number in PrefSavingIndex. Saving hands the list to a background write, and the
// number turns to -1 only in a later frame, once the write has succeeded. Tests that expect a file
// call Ready before making boxes, because early saves are held back. Building a second Store over
// the same folder stands for the next start of the game.
struct Store : Testing::SavedStore {
    explicit Store(const TempFolder& folder) : SavedStore(folder), boxes(*game.scene.boxes) {}
    BoxManager& boxes;
    std::filesystem::path BoxFile() { return File("box.dat"); }
};

// A file that can't be read fails the test here and comes back as an empty list, so the test
// carries on. Callers that index the result must therefore assert its size first. The error text
// is only evaluated when the expectation fails, which keeps error() from being called on a good
// result.
std::vector<BoxData> ReadBack(const std::filesystem::path& file) {
    auto read = ReadBoxFile(file);
    EXPECT_TRUE(read) << read.error().ToString();
    return read ? *read : std::vector<BoxData>{};
}

TEST(BoxDelivery, UsesTheSpawnPointsInTurnAndStacksEachDelivery) {
    TempFolder folder;
    Store s(folder);
    s.game.Frames(1);
    ASSERT_EQ(s.boxes.spawnPoints.size(), 3u);
    for (int delivery = 0; delivery < 4; ++delivery) s.boxes.CreateBoxWithItem(ItemType::Apple, 3, delivery);
    ASSERT_EQ(s.boxes.boxesWeHave.size(), 12u);
    // With three spawn points the fourth delivery wraps round to point 0.
    const int expectedPoint[] = {0, 1, 2, 0};
    for (int delivery = 0; delivery < 4; ++delivery)
        for (int i = 0; i < 3; ++i) {
            // Boxes are listed in the order they were made, three to a delivery: box 1 of delivery
            // 2 is at 2 * 3 + 1 = 7.
            Box* b = s.boxes.boxesWeHave[static_cast<std::size_t>(delivery * 3 + i)];
            const Vector3 p = b->transform().position();
            const auto& sp = s.boxes.spawnPoints[static_cast<std::size_t>(expectedPoint[delivery])];
            EXPECT_FLOAT_EQ(p.x, sp.x);
            // A spawn point has two coordinates on the floor plane, so its y is compared with the
            // world z.
            EXPECT_FLOAT_EQ(p.z, sp.y);
            // The stack starts at height 10 with 1.2 between boxes, giving 10, 11.2 and 12.4. No
            // frame runs between making the boxes and this check, so they haven't begun to fall.
            EXPECT_NEAR(p.y, 10 + 1.2f * static_cast<float>(i), 1e-4f);
            EXPECT_EQ(b->PrefSavingIndex, delivery);
        }
    auto* first = dynamic_cast<ProductBox*>(s.boxes.boxesWeHave[0]);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->ItemsCount(), 12);  // a fresh full box of the product's grid
    EXPECT_TRUE(first->isOpen);           // vegetable crates have no lid
}

TEST(BoxFile, NothingIsWrittenInTheFirstSevenSeconds) {
    TempFolder folder;
    Store s(folder);
    s.game.PassSplash(5);
    s.game.Seconds(1);
    // Guards the test itself: had the clock already reached seven seconds, the save would be
    // allowed and the checks below would say nothing about the gate.
    ASSERT_LT(s.game.runtime.time().realTime, 7.0);
    s.boxes.CreateBoxWithItem(ItemType::Milk, 1, 0);
    s.game.Frames(2);
    EXPECT_FALSE(std::filesystem::exists(s.BoxFile()));
    EXPECT_EQ(s.boxes.boxesWeHave[0]->PrefSavingIndex, 0) << "kept until a later save writes it";
}

TEST(BoxFile, BoxesAreMarkedSavedOnlyOnceTheyAreOnDisk) {
    TempFolder folder;
    Store s(folder);
    s.Ready();
    s.boxes.CreateBoxWithItem(ItemType::Cereal_Fruit_Loops, 2, 4);
    EXPECT_EQ(s.boxes.boxesWeHave[0]->PrefSavingIndex, 4) << "the write is still on its way";
    // The two cereal boxes take places 0 and 1, so this milk box is at place 2 in the checks
    // below.
    s.boxes.CreateBoxWithItem(ItemType::Milk, 1, 5);  // a second save while the first is written
    s.game.Frames(1);
    EXPECT_EQ(s.boxes.boxesWeHave[0]->PrefSavingIndex, -1);
    // The first write was taken from the list before the milk was made, so its success must not
    // mark the milk. Marking it early would lose the box if the second write then failed.
    EXPECT_EQ(s.boxes.boxesWeHave[2]->PrefSavingIndex, 5) << "its own write follows";
    // The worker may already have written the second save too; the mark waits for the frame.
    EXPECT_GE(ReadBack(s.BoxFile()).size(), 2u);
    s.game.Frames(1);
    EXPECT_EQ(s.boxes.boxesWeHave[2]->PrefSavingIndex, -1);
    EXPECT_EQ(ReadBack(s.BoxFile()).size(), 3u);
}

TEST(BoxFile, AFailedWriteLeavesTheBoxWaitingForTheNextSave) {
    TempFolder folder;
    Store s(folder);
    s.Ready();
    std::filesystem::create_directory(s.BoxFile());  // a folder where the file goes: the rename fails
    s.boxes.CreateBoxWithItem(ItemType::Milk, 1, 2);
    s.game.Frames(2);
    EXPECT_EQ(s.boxes.boxesWeHave[0]->PrefSavingIndex, 2);
    EXPECT_TRUE(s.game.platform.log->Contains("box.dat could not be written"));
    // The folder is still empty, so a plain remove is enough to free the name. No new box is made
    // after this, so the save has to be asked for by hand.
    std::filesystem::remove(s.BoxFile());
    s.boxes.SaveData(false);
    s.game.Frames(1);
    EXPECT_EQ(s.boxes.boxesWeHave[0]->PrefSavingIndex, -1);
}

TEST(BoxFile, BoxesComeBackAsTheyWereSaved) {
    TempFolder folder;
    {
        // The inner scope ends the first store before the next one opens the same folder, so the
        // two never work on box.dat together.
        Store s(folder);
        s.Ready();
        s.boxes.CreateBoxWithItem(ItemType::Milk, 1, 0);
        auto* milk = dynamic_cast<ProductBox*>(s.boxes.boxesWeHave[0]);
        milk->OpenBox();
        Engine::GameObject* item = nullptr;
        bool last = false;
        // A full milk box holds 12, so four taken out leave the 8 expected in the file.
        for (int i = 0; i < 4; ++i) ASSERT_TRUE(milk->GetNextItem(item, last));
        const int crateIndex = s.game.scene.items->FindMeItemIndex(RackType::DryRack, VariationType::Double);
        s.boxes.CreateBoxWithFurniture(crateIndex, 1, 1);
        s.game.Seconds(3);  // the boxes land on the floor
        s.game.runtime.SetPaused(true);  // sent away: saved before the pause returns
        // No frame runs after the pause, so this read only succeeds if pausing waits for the write
        // to finish.
        const auto onDisk = ReadBack(s.BoxFile());
        ASSERT_EQ(onDisk.size(), 2u);
        EXPECT_EQ(onDisk[0].quantity, 8);
        EXPECT_TRUE(onDisk[0].isOpen);
        EXPECT_EQ(onDisk[0].itemIndex, static_cast<int>(ItemType::Milk));
        EXPECT_EQ(onDisk[1].orderType, OrderType::Furniture);
        EXPECT_EQ(onDisk[1].itemIndex, crateIndex);
        // The quantity counts the items inside a box, not the boxes ordered, so a furniture box is
        // stored with 0.
        EXPECT_EQ(onDisk[1].quantity, 0);
    }
    Store next(folder);
    next.game.Frames(2);
    ASSERT_EQ(next.boxes.boxesWeHave.size(), 2u);
    auto* milk = dynamic_cast<ProductBox*>(next.boxes.boxesWeHave[0]);
    ASSERT_TRUE(milk);
    EXPECT_EQ(milk->ItemsCount(), 8);
    EXPECT_TRUE(milk->isOpen);
    // The index is the first slot still filled: 12 slots less 8 items gives 4, so slots 0 to 3 are
    // empty.
    EXPECT_EQ(milk->index, 4);
    ASSERT_EQ(milk->items.size(), 12u);
    EXPECT_EQ(milk->items[3], nullptr);  // the emptied slots stay empty
    EXPECT_NE(milk->items[4], nullptr);  // the 8 left fill the last 8
    auto* crate = dynamic_cast<FurnitureBox*>(next.boxes.boxesWeHave[1]);
    ASSERT_TRUE(crate);
    EXPECT_EQ(crate->RackType, RackType::DryRack);
    EXPECT_EQ(crate->Variation, VariationType::Double);
}

TEST(BoxFile, ADamagedFileIsSetAsideAndTheStoreStillLoads) {
    TempFolder folder;
    const auto file = folder.path() / "box.dat";
    // The bad file must be in place before the store is built, since loading happens in the
    // store's first frames.
    ASSERT_TRUE(Engine::WriteFileAtomically(file, std::string("not a box file")));
    Store s(folder);
    s.game.Frames(2);
    EXPECT_TRUE(s.game.scene.splash->boxDataLoaded);
    EXPECT_TRUE(s.boxes.boxesWeHave.empty());
    EXPECT_NE(s.boxes.loadProblem.find("box.dat"), std::string::npos) << s.boxes.loadProblem;
    EXPECT_FALSE(std::filesystem::exists(file));
    bool kept = false;
    // The kept copy is looked for by the start of its name, as the rest of the name isn't fixed.
    for (const auto& e : std::filesystem::directory_iterator(folder.path()))
        kept = kept || e.path().filename().string().rfind("box.dat.broken-", 0) == 0;
    EXPECT_TRUE(kept);
}

TEST(BoxFile, ValuesOutOfRangeAreRepairedOrLeftOut) {
    TempFolder folder;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    std::vector<BoxData> saved = {
        {{1, 0.2f, 9}, {0, 0, 0, 0}, static_cast<int>(ItemType::Apple), OrderType::Product, 99, false},   // too many, no rotation
        {{nan, 0, 0}, {0, 0, 0, 1}, static_cast<int>(ItemType::Milk), OrderType::Product, -5, true},      // nowhere, fewer than none
        {{0, 0, 0}, {0, 0, 0, 1}, 999, OrderType::Product, 3, false},                                    // no such product
        {{0, 0, 0}, {0, 0, 0, 1}, 77, OrderType::Furniture, 0, false},                                   // no such furniture
    };
    ASSERT_TRUE(WriteBoxFile(folder.path() / "box.dat", saved));
    Store s(folder);
    s.game.Frames(2);
    // The unknown product and the unknown furniture are dropped, and the two repaired boxes keep
    // their order from the file.
    ASSERT_EQ(s.boxes.boxesWeHave.size(), 2u);
    auto* apples = dynamic_cast<ProductBox*>(s.boxes.boxesWeHave[0]);
    auto* milk = dynamic_cast<ProductBox*>(s.boxes.boxesWeHave[1]);
    // The count is brought into the range 0 to 12: 99 becomes 12 here, and -5 becomes 0 for the
    // milk below.
    EXPECT_EQ(apples->ItemsCount(), 12);
    EXPECT_TRUE(apples->isOpen) << "a vegetable crate is always open";
    EXPECT_EQ(milk->ItemsCount(), 0);
    EXPECT_TRUE(std::isfinite(milk->transform().position().x));
}

TEST(BoxList, ThrowingAwayAndShelvingTakeBoxesOutOfTheFile) {
    TempFolder folder;
    Store s(folder);
    s.Ready();
    s.boxes.CreateBoxWithItem(ItemType::Milk, 3, 0);
    s.game.Frames(1);
    Box* thrown = s.boxes.boxesWeHave[0];
    s.boxes.RemoveBox(thrown);
    EXPECT_TRUE(thrown->isDumping);
    // Place 0 now holds the second box, because removing the first closed the list up. Three made
    // less two removed leaves the one expected in the file.
    s.boxes.RemoveBox(dynamic_cast<ProductBox*>(s.boxes.boxesWeHave[0]));  // stood on a shelf
    s.boxes.SaveData(false);
    s.game.Frames(1);
    EXPECT_EQ(ReadBack(s.BoxFile()).size(), 1u);
}

TEST(BoxList, ClearingEmptyBoxesKeepsCratesAndBoxesWithItems) {
    TempFolder folder;
    Store s(folder);
    s.game.Frames(1);
    ProductBox* empty = s.boxes.CreateBoxWithItem(ItemType::Apple, 0);
    ProductBox* full = s.boxes.CreateBoxWithItem(ItemType::Apple, 0);
    s.boxes.CreateBoxWithFurniture(0, 1, 0);
    Engine::GameObject* item = nullptr;
    bool last = false;
    // Takes items until the box refuses, which is how it becomes empty without the test knowing
    // its size.
    while (empty->GetNextItem(item, last)) {
    }
    s.boxes.ClearBoxesEmpty();
    s.game.Frames(1);
    ASSERT_EQ(s.boxes.boxesWeHave.size(), 2u);
    // The survivors move up but keep their order, so the full box goes from place 1 to 0 and the
    // crate from 2 to 1.
    EXPECT_EQ(s.boxes.boxesWeHave[0], full);
    EXPECT_TRUE(dynamic_cast<FurnitureBox*>(s.boxes.boxesWeHave[1]));
    s.boxes.ClearBoxes();
    s.game.Frames(1);
    EXPECT_TRUE(s.boxes.boxesWeHave.empty());
}

TEST(BoxList, BulkBoxesMakesAHundredOfTheFirstThirtyFourProducts) {
    GameFixture g;
    g.Frames(1);
    g.scene.boxes->BulkBoxes();
    ASSERT_EQ(g.scene.boxes->boxesWeHave.size(), 100u);
    auto typeOf = [&](std::size_t i) { return dynamic_cast<ProductBox*>(g.scene.boxes->boxesWeHave[i])->type; };
    EXPECT_EQ(typeOf(0), ItemTypeAt(0));
    EXPECT_EQ(typeOf(33), ItemTypeAt(33));
    // The products repeat after 34 boxes: box 33 is the last of the first round and box 34 starts
    // again at product 0.
    EXPECT_EQ(typeOf(34), ItemTypeAt(0));
}

TEST(BoxModels, EveryStorageTypeFindsItsModelByBitPosition) {
    GameFixture g;
    // The index is the position of the single bit set in the storage type, so a value of 1 << 15
    // gives 15. The loop below relies on the same rule to build a type for each model.
    EXPECT_EQ(BoxManager::GetIndex(StorageType::Furniture), 15);
    EXPECT_EQ(BoxManager::GetIndex(StorageType::FR_3x2x1_B2_3x2x1), 16);
    EXPECT_EQ(BoxManager::GetIndex(StorageType::FR_4x3x1_B1_4x3x1), 0);
    for (int bit = 0; bit < kBoxModelCount; ++bit) EXPECT_TRUE(g.scene.boxes->BoxModel(static_cast<StorageType>(1 << bit))) << bit;
}

}  // namespace
}  // namespace Tillwick::Quillfen
