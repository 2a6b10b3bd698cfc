// Product boxes: restored boxes open with exactly the items they hold, items leave from the
// lowest filled slot and come back into the highest empty one, an emptied box saves the store
// once and asks for an interstitial each time, and refusals change nothing.
#include <gtest/gtest.h>

#include "logistics/BoxManager.h"
#include "logistics/ProductBox.h"
#include "monetization/AdsManagement/AdsCaller.h"
#include "platform/animation/Animator.h"
#include "platform/runtime/GameObject.h"
#include "shelving/Shelf.h"
#include "tests/support/GameFixture.h"

namespace Tillwick::Quillfen {
namespace {

using Engine::GameObject;
using Testing::GameFixture;
using Testing::TempFolder;

// The list of plays grows for the whole run, so a caller compares this count with one taken
// earlier. The clip is matched by a part of its name.
int Plays(GameFixture& g, const std::string& clip) {
    int n = 0;
    for (auto& p : g.platform.audio.plays) n += p.clip.find(clip) != std::string::npos;
    return n;
}

// The items list has an entry for each slot and empty slots are null, so its size is the capacity
// and not the content. Before the box is opened this gives 0 although ItemsCount() is already
// right.
int LiveItems(const ProductBox& box) {
    int n = 0;
    for (GameObject* o : box.items) n += o != nullptr;
    return n;
}

TEST(ProductBox, AClosedRestoredBoxShowsNothingUntilOpenedThenExactlyWhatItHolds) {
    GameFixture g;
    g.PassSplash();
    ProductBox* box = g.scene.boxes->CreateImmediateBox(ItemType::Cereal_Fruit_Loops, 5, false);
    g.Frames(1);
    EXPECT_FALSE(box->isOpen);
    EXPECT_EQ(LiveItems(*box), 0);
    EXPECT_EQ(box->ItemsCount(), 5);
    const int before = Plays(g, "BoxOpening");
    box->OpenBox();
    EXPECT_TRUE(box->isOpen);
    EXPECT_EQ(Plays(g, "BoxOpening"), before + 1);
    // Stops the test here if the list is shorter, since the loop below reads entries up to 11.
    ASSERT_EQ(box->items.size(), 12u);
    EXPECT_EQ(LiveItems(*box), 5);
    // Five items in twelve slots fill from the top: 12 - 5 = 7, so slots 7 to 11 are filled and 0
    // to 6 stay empty.
    for (std::size_t i = 7; i < 12; ++i) EXPECT_NE(box->items[i], nullptr) << i;
    ASSERT_TRUE(box->anim);
    EXPECT_TRUE(box->anim->GetBool("Open"));
    box->CloseBox();
    EXPECT_FALSE(box->anim->GetBool("Open"));
    EXPECT_EQ(LiveItems(*box), 5) << "a closed box keeps its items";
}

TEST(ProductBox, AVegetableBoxRestoredClosedComesBackOpen) {
    GameFixture g;
    ProductBox* box = g.scene.boxes->CreateImmediateBox(ItemType::Tomato, 3, false);
    EXPECT_TRUE(box->isOpen);
    EXPECT_FALSE(box->isClosable);
    EXPECT_EQ(LiveItems(*box), 3);
    box->CloseBox();
    EXPECT_TRUE(box->isOpen) << "a crate without a lid cannot close";
}

TEST(ProductBox, AClosedBoxGivesNothing) {
    GameFixture g;
    ProductBox* box = g.scene.boxes->CreateImmediateBox(ItemType::Milk, 12, false);
    GameObject* item = nullptr;
    // Starts as true so that the refusal is seen to write false, rather than leave the flag as it
    // was.
    bool last = true;
    EXPECT_FALSE(box->GetNextItem(item, last));
    EXPECT_EQ(item, nullptr);
    EXPECT_FALSE(last);
    EXPECT_EQ(box->ItemsCount(), 12);
}

TEST(ProductBox, TheLastItemSaysSoAndAnEmptiedBoxSavesOnceButAsksForAnAdEachTime) {
    TempFolder folder;
    // The fixture gets a real folder so that saves land on disk and box.dat can be watched.
    GameFixture g(folder.path());
    g.PassSplash();
    while (g.runtime.time().realTime < 7) g.Frames(1);
    auto* ads = QuillfenMonetization::AdsManagement::AdsCaller::Instance();
    ASSERT_TRUE(ads);
    const int before = ads->autoInterstitialRequests;  // the start-up's own ad moment
    ProductBox* box = g.scene.boxes->CreateBoxWithItem(ItemType::Apple, 0);
    GameObject* item = nullptr;
    bool last = false;
    for (int i = 0; i < 12; ++i) {
        ASSERT_TRUE(box->GetNextItem(item, last));
        // The comparison comes after the take: the slot's entry still points at the item that was
        // handed out. What moves on is the box's index.
        EXPECT_EQ(item, box->items[static_cast<std::size_t>(i)]) << "the lowest filled slot goes first";
        EXPECT_EQ(last, i == 11);
    }
    g.Frames(1);
    const auto boxFile = folder.path() / "box.dat";
    EXPECT_FALSE(std::filesystem::exists(boxFile));
    // The twelfth take only reported the last item. It is this thirteenth, refused take that asks
    // for the ad and the save.
    EXPECT_FALSE(box->GetNextItem(item, last));
    EXPECT_FALSE(last);
    EXPECT_EQ(item, nullptr);
    EXPECT_EQ(ads->autoInterstitialRequests, before + 1);
    g.Frames(2);  // the racks are written first, then the boxes
    ASSERT_TRUE(std::filesystem::exists(boxFile)) << "the emptied box asked for a full save";
    // With the first save's file gone, a file found later could only come from a second save.
    std::filesystem::remove(boxFile);
    EXPECT_FALSE(box->GetNextItem(item, last));
    EXPECT_EQ(ads->autoInterstitialRequests, before + 2);
    g.Frames(2);
    EXPECT_FALSE(std::filesystem::exists(boxFile)) << "no second save until an item is taken again";
}

TEST(ProductBox, ItemsComeBackIntoTheHighestEmptySlotAndRefusalsChangeNothing) {
    GameFixture g;
    ProductBox* box = g.scene.boxes->CreateImmediateBox(ItemType::Milk, 12, true);
    GameObject* item = nullptr;
    bool last = false;
    // A full box has index 0 and no empty slot, so even its own kind of product is refused.
    EXPECT_EQ(box->PlaceItem(ItemType::Milk, box->items[0]), PlacementResult::NoSpaceAvailable);
    ASSERT_TRUE(box->GetNextItem(item, last));
    ASSERT_TRUE(box->GetNextItem(item, last));
    // The index is the lowest filled slot: after two takes slots 0 and 1 are empty.
    EXPECT_EQ(box->index, 2);
    // There is room for two items now, so a refusal can only be about the product.
    GameObject* stranger = g.runtime.CreateObject("Apple");
    EXPECT_EQ(box->PlaceItem(ItemType::Apple, stranger), PlacementResult::ProductNotSame);
    EXPECT_EQ(box->index, 2);
    // Slots 0 and 1 are empty and the higher one is used, so the index drops from 2 to 1.
    EXPECT_EQ(box->PlaceItem(ItemType::Milk, item), PlacementResult::Success);
    EXPECT_EQ(box->index, 1);
    // The parent changes at once, while the position reaches the slot over the following frames.
    EXPECT_EQ(item->transform.parent(), &box->itemPosition[1]->transform);
    g.Seconds(0.5);
    EXPECT_NEAR(glm::length(item->transform.localPosition()), 0.0f, 1e-5f) << "it flew into its slot";
}

TEST(ProductBox, AReturnedTakeStillHasItsItem) {
    GameFixture g;
    ProductBox* box = g.scene.boxes->CreateImmediateBox(ItemType::Milk, 12, true);
    GameObject* first = nullptr;
    bool last = false;
    ASSERT_TRUE(box->GetNextItem(first, last));
    // Undoes the latest take without being given the item, so the next take hands out the same
    // object.
    box->ReturnObject();  // the shelf refused it
    GameObject* again = nullptr;
    ASSERT_TRUE(box->GetNextItem(again, last));
    EXPECT_EQ(again, first);
}

TEST(ProductBox, HeldBoxesAndTheirItemsGoOnTheHeldLayer) {
    GameFixture g;
    // Six of twelve items sit in slots 6 to 11, so slot 11 read below is filled.
    ProductBox* box = g.scene.boxes->CreateImmediateBox(ItemType::Milk, 6, true);
    box->ApplyHoldingLayer(15);
    EXPECT_EQ(box->gameObject()->layer(), 15);
    for (GameObject* lid : box->leaf) EXPECT_EQ(lid->layer(), 15);
    EXPECT_EQ(box->items[11]->layer(), 15);
    // Layer 0 means put down: the box itself goes back to its own layer 11, while its items do go
    // to 0.
    box->ApplyHoldingLayer(0);
    EXPECT_EQ(box->gameObject()->layer(), 11);
    EXPECT_EQ(box->items[11]->layer(), 0);
    box->isDumping = true;
    box->ApplyHoldingLayer(15);
    EXPECT_EQ(box->gameObject()->layer(), 11) << "a box on its way to the bin keeps its layer";
}

}  // namespace
}  // namespace Tillwick::Quillfen
