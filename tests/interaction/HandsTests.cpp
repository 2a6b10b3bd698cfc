// The player's hands: aiming, lifting, stocking, throwing, discarding and the fixtures'
// presses, played in a headless store through the console as a player would.
#include <gtest/gtest.h>

#include <cmath>

#include "catalogue/ShopManager.h"
#include "catalogue/ItemManager.h"
#include "core/Money.h"
#include "core/Prefs.h"
#include "core/StoreLayers.h"
#include "logistics/FurnitureBox.h"
#include "shelving/Rack.h"
#include "shelving/RackManager.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/Collider.h"
#include "platform/navigation/NavComponents.h"
#include "shelving/Shelf.h"
#include "shelving/Stocking.h"
#include "interaction/InteractionSystem.h"
#include "interaction/PlayerInteractionController.h"
#include "interaction/ShopLaptop.h"
#include "logistics/BoxManager.h"
#include "logistics/ProductBox.h"
#include "logistics/TrashBin.h"
#include "platform/runtime/GameObject.h"
#include "tests/support/TestGame.h"
#include "tools/sim/Console.h"
#include "ui/UIManager.h"

using namespace Tillwick::Quillfen;
using Tillwick::Engine::Vector3;
using Tillwick::Testing::TempFolder;

namespace {

// A store past its loading screen, driven by console lines.
struct Store {
    // Members are built in declaration order, so the folder exists before the game's initialiser
    // passes it to Options. They are destroyed in reverse, so the game ends while its folder is
    // still there. Keep dir above game.
    TempFolder dir;
    Tillwick::Sim::Console console;
    SimGame game{Options(dir)};

    static SimOptions Options(const TempFolder& dir) {
        SimOptions o;
        o.dataDir = dir.path();
        o.assets = Tillwick::Testing::AssetsFolder();
        return o;
    }
    // The game is already built when this body runs. The commands are registered before any test
    // can call Run, and the ten seconds carry the game past loading so that the first console line
    // acts on a running store.
    Store() {
        Tillwick::Sim::RegisterAllCommands(console);
        game.Seconds(10);
    }
    // A failed command comes back with "ERROR " in front, so comparing the result with the
    // expected text also catches failure. Where a caller drops the result, a failed line goes
    // unnoticed until a later check.
    std::string Run(const std::string& line) {
        auto r = console.Execute(game, line);
        return r.ok ? r.output : "ERROR " + r.output;
    }
    // Looked up on each call and dereferenced without a null check, so these are for use while the
    // store's game is alive.
    InteractionSystem& is() { return *InteractionSystem::Instance(); }
    UIManager& hud() { return *UIManager::Instance(); }
    // Null when the number is unknown or belongs to another kind of box, such as a furniture
    // crate, because the cast then fails.
    ProductBox* Box(int n) { return dynamic_cast<ProductBox*>(BoxManager::Instance()->FindBox(n)); }
    // The index counts from zero and is not range checked. FruitShelf(1) is the shelf the console
    // calls rack#1/shelf1, the one AtFruitRack aims at. Null means rack 1 is absent or is not a
    // product rack.
    ShelfProduct* FruitShelf(int k) {
        auto* rack = dynamic_cast<RackProduction*>(RackManager::Instance()->FindRack(1));
        return rack ? rack->shelves[static_cast<std::size_t>(k)] : nullptr;
    }
    // A box of the product lifted in the player's hands.
    void HoldNewBox(const std::string& product) {
        // Expects the number 1, so this must create the first box of a fresh store. A failed
        // ASSERT leaves only this helper: the test that called it carries on, and its own checks
        // then fail too.
        ASSERT_EQ(Run("box create " + product + " Delivery-Spawn-Point-0"), "box#1");
        game.Seconds(2);
        Run("hands walk box#1");
        ASSERT_EQ(Run("hands aim box#1"), "box#1");
        ASSERT_EQ(Run("hands press pick"), "ok");
    }
    void AtFruitRack() {
        Run("hands walk Default-Fruit-Rack");
        ASSERT_EQ(Run("hands aim rack#1/shelf1"), "rack#1/shelf1");
    }
};

}  // namespace

// Lifting swaps two states at once: the box moves from being in view to being picked. The outline
// goes with the view, while the throw button comes with the held box.
TEST(HandsTest, AimingAtABoxPromptsAndLiftingItClearsTheView) {
    Store s;
    s.Run("box create Apple Delivery-Spawn-Point-0");
    s.game.Seconds(2);
    s.Run("hands walk box#1");
    EXPECT_EQ(s.Run("hands aim box#1"), "box#1");
    EXPECT_EQ(s.hud().toastTerm, LocalizationType::InteractPickStock);
    EXPECT_TRUE(s.Box(1)->outlineShown);
    EXPECT_EQ(s.Run("hands press pick"), "ok");
    EXPECT_EQ(s.is().Picked(), s.Box(1));
    EXPECT_EQ(s.is().InView(), nullptr);
    EXPECT_FALSE(s.Box(1)->outlineShown);
    EXPECT_TRUE(s.hud().ThrowButton->activeSelf());
    // Held, it stays in the box list: a save now still has it.
    EXPECT_EQ(BoxManager::Instance()->boxesWeHave.size(), 1u);
}

TEST(HandsTest, StockingFromTheHandsFillsTheShelfUntilItRefusesAndTheItemGoesBack) {
    Store s;
    s.HoldNewBox("Apple");
    s.AtFruitRack();
    ProductBox* box = s.Box(1);
    ShelfProduct* shelf = s.FruitShelf(1);
    // Counts the clicks that succeeded. The limit of 100 keeps the loop finite if a click is never
    // refused; otherwise the first refusal ends it, and the count must equal the box's capacity.
    int placed = 0;
    while (placed < 100 && s.is().ActionClicked().ok) ++placed;
    EXPECT_EQ(placed, box->Capacity());  // one box of apples fits a fruit shelf
    EXPECT_EQ(shelf->ItemCount(), placed);
    EXPECT_FALSE(box->ItemsAvailable());
    // The emptied box of a never-priced product opened its price panel on the shelf's tag.
    EXPECT_TRUE(s.hud().PricePanelShown());
    EXPECT_EQ(s.is().InView(), shelf->priceTag);
}

// StockItem moves items straight from a box to the shelf without the hands, so the held box keeps
// its contents while the others fill the shelf. Each inner loop ends at the first item that is not
// placed.
TEST(HandsTest, AFullShelfRefusesWithItsToastAndTheItemStaysInTheBox) {
    Store s;
    s.HoldNewBox("Apple");
    s.AtFruitRack();
    ShelfProduct* shelf = s.FruitShelf(1);
    // Fill the shelf from other boxes so the held one still has items.
    for (int i = 0; i < 5; ++i) {
        ProductBox* other = BoxManager::Instance()->CreateImmediateBox(ItemType::Apple, 100, true);
        while (StockItem(*shelf, *other).placed()) {
        }
    }
    // The number of places is read from the filled shelf, so the test does not depend on the
    // shelf's layout. Without the check for more than zero, a shelf that took nothing would also
    // pass the final comparison.
    const int slots = shelf->ItemCount();
    ASSERT_GT(slots, 0);
    const int before = s.Box(1)->ItemsCount();
    // The refusal has to show in both the returned result and the screen's toast, and it must move
    // nothing: the counts on both sides are compared with those taken before the click.
    OperationResult r = s.is().PlaceClicked();
    EXPECT_EQ(r.toast, LocalizationType::NoSpace);
    EXPECT_EQ(s.hud().toastTerm, LocalizationType::NoSpace);
    EXPECT_FALSE(s.hud().toastPositive);
    EXPECT_EQ(s.Box(1)->ItemsCount(), before);
    EXPECT_EQ(shelf->ItemCount(), slots);
}

// This cereal box arrives closed, unlike the apple boxes that the other tests stock from without
// opening. Placing is refused, yet the toast is positive, whereas a full shelf gives a negative
// one.
TEST(HandsTest, AClosedBoxAsksToBeOpenedFirstAsAPositivePrompt) {
    Store s;
    s.HoldNewBox("Cereal_Fruit_Loops");
    ASSERT_FALSE(s.Box(1)->isOpen);
    EXPECT_TRUE(s.hud().OpenButton->activeSelf());
    s.Run("hands walk Default-Dry-Rack");
    // Looks for part of the name, so any shelf of rack 2 will do, or anything named beneath it.
    // The refusal that follows depends on the closed box and not on which shelf was hit.
    ASSERT_NE(s.Run("hands aim rack#2/shelf1").find("rack#2/shelf"), std::string::npos);
    EXPECT_EQ(s.is().PlaceClicked().toast, LocalizationType::OpenBoxFirst);
    EXPECT_TRUE(s.hud().toastPositive);
    EXPECT_EQ(s.Run("hands press open"), "ok");
    EXPECT_TRUE(s.hud().CloseButton->activeSelf());
    EXPECT_TRUE(s.is().PlaceClicked().ok);
}

TEST(HandsTest, AThrownBoxFliesForwardAndUpwardAt45Degrees) {
    Store s;
    Tillwick::Engine::GameObject* camera = s.game.runtime().CreateObject("camera");
    camera->transform.SetRotation(Tillwick::Engine::EulerDegrees(Vector3(0, 90, 0)));  // looking along +x
    // The camera's forward (1, 0, 0) and straight up (0, 1, 0) in equal parts give (1, 1, 0), of
    // length √2. At unit length that is about (0.707, 0.707, 0), and 0.707 is the root of 0.5.
    const Vector3 d = PlayerInteractionController::ThrowDirection(camera->transform);
    EXPECT_NEAR(d.x, std::sqrt(0.5f), 1e-4f);
    EXPECT_NEAR(d.y, std::sqrt(0.5f), 1e-4f);
    EXPECT_NEAR(d.z, 0, 1e-4f);

    s.HoldNewBox("Apple");
    s.Run("hands aim 0 0 1");  // level with the floor
    ASSERT_EQ(s.Run("hands press throw"), "ok");
    EXPECT_EQ(s.is().Picked(), nullptr);
    // While it is kinematic a body is not moved by forces, so the throw must turn that off for the
    // box to fly. The aim was level, so the upward speed comes from the throw's own tilt.
    EXPECT_FALSE(s.Box(1)->rb->isKinematic());
    EXPECT_GT(s.Box(1)->rb->velocity().y, 0.5f);
}

// The depth is 5 up to level, 1.5 from 45 degrees on, and linear between. At 22.5 degrees,
// halfway, it is 5 - 0.5 * 3.5 = 3.25. The cases at -30 and 80 show that it is held at both ends.
TEST(HandsTest, TheCarriedRackDepthFollowsThePitch) {
    struct Case {
        float pitch, depth;
    } cases[] = {{-30, 5}, {0, 5}, {22.5f, 3.25f}, {45, 1.5f}, {80, 1.5f}};
    for (const Case& c : cases) EXPECT_FLOAT_EQ(PlayerInteractionController::RackDepthForPitch(c.pitch), c.depth) << c.pitch;
}

// The toast about items left is a warning and not a refusal: the press still succeeds. The box
// leaves the list at once, while the lookup by number is checked a second later.
TEST(HandsTest, TrashingAHeldBoxWithItemsWarnsAndTheBoxIsGone) {
    Store s;
    s.HoldNewBox("Apple");
    s.Run("hands walk Trash-Bin");
    ASSERT_EQ(s.Run("hands aim Trash-Bin"), "Trash Bin");
    EXPECT_EQ(s.Run("hands press trash"), "ok");
    EXPECT_EQ(s.hud().toastTerm, LocalizationType::ItemsLeftInBox);
    EXPECT_TRUE(BoxManager::Instance()->boxesWeHave.empty());
    s.game.Seconds(1);
    EXPECT_EQ(BoxManager::Instance()->FindBox(1), nullptr);
}

TEST(HandsTest, ABusyBinRefusesTheNextBoxAndItStaysInTheStore) {
    Store s;
    s.HoldNewBox("Apple");
    s.Run("hands walk Trash-Bin");
    ASSERT_EQ(s.Run("hands aim Trash-Bin"), "Trash Bin");
    auto* bin = dynamic_cast<TrashBin*>(s.is().InView());
    ASSERT_NE(bin, nullptr);
    // Set by hand to stand for a bin still busy with an earlier box. The refusal must leave the
    // box both in the hands and in the list, or it would be lost from the store.
    bin->isInTransition = true;
    EXPECT_FALSE(s.is().TrashClicked().ok);
    EXPECT_EQ(s.is().Picked(), s.Box(1));
    EXPECT_EQ(BoxManager::Instance()->boxesWeHave.size(), 1u);
}

TEST(HandsTest, ClearingEmptyBoxesCostsTenEnergy) {
    struct Case {
        int energy;
        bool cleared;
    } cases[] = {{10, true}, {9, false}};
    // Each case gets its own store so that boxes and energy do not carry over. With 10 energy the
    // clearing leaves 0 and one box; with 9 it is refused, and both the energy and the two boxes
    // stay.
    for (const Case& c : cases) {
        Store s;
        BoxManager* boxes = BoxManager::Instance();
        ProductBox* empty = boxes->CreateBoxWithItem(ItemType::Apple, 0);
        // An index equal to the capacity is what makes the box count as empty. The next box keeps
        // the index it was created with and so survives the clearing.
        empty->index = empty->Capacity();
        boxes->CreateBoxWithItem(ItemType::Apple, 0);  // a full one stays
        // The call takes a change and not a new value, so the current energy is subtracted from
        // the target. From 50, for example, a target of 9 would pass -41.
        s.hud().AddUpdate_UserEnergy(c.energy - Prefs::UserEnergy());
        OperationResult r = DeleteExtraEmptyBoxes();
        EXPECT_EQ(r.ok, c.cleared) << c.energy;
        EXPECT_EQ(Prefs::UserEnergy(), c.cleared ? 0 : c.energy);
        EXPECT_EQ(boxes->boxesWeHave.size(), c.cleared ? 1u : 2u);
        if (!c.cleared) {
            EXPECT_EQ(s.hud().toastTerm, LocalizationType::NotEnoughEnergy);
        }
    }
}

// The game clock is advanced between press and release, and the release decides by the time held.
// The two cases place the limit between 0.3 and 0.6 seconds without fixing it more closely.
TEST(HandsTest, ALaptopTapOpensTheShopAndALongTouchDoesNot) {
    struct Case {
        double seconds;
        bool opens;
    } cases[] = {{0.3, true}, {0.6, false}};
    for (const Case& c : cases) {
        Store s;
        s.Run("hands walk Laptop-Desk");
        ASSERT_EQ(s.Run("hands aim Laptop"), "Laptop");
        auto* laptop = dynamic_cast<ShopLaptop*>(s.is().InView());
        ASSERT_NE(laptop, nullptr);
        laptop->OnPointerDown();
        s.game.Seconds(c.seconds);
        OperationResult r = laptop->OnPointerUp();
        EXPECT_EQ(r.ok, c.opens) << c.seconds << " " << r.Describe();
        EXPECT_EQ(ShopManager::Instance()->ShopUIPanel->activeSelf(), c.opens);
    }
}

// The aim stays the same throughout and only the panel changes, so the second click's success
// shows that the open panel caused the first refusal.
TEST(HandsTest, TheFixturesPressesAreRefusedWhileAPanelIsOpen) {
    Store s;
    s.Run("hands walk Laptop-Desk");
    ASSERT_EQ(s.Run("hands aim Laptop"), "Laptop");
    s.hud().PriceChangePanel->SetActive(true);
    EXPECT_FALSE(s.is().ActionClicked().ok);
    EXPECT_FALSE(ShopManager::Instance()->ShopUIPanel->activeSelf());
    s.hud().PriceChangePanel->SetActive(false);
    EXPECT_TRUE(s.is().ActionClicked().ok);
    EXPECT_TRUE(ShopManager::Instance()->ShopUIPanel->activeSelf());
}


namespace {

// The fruit rack lifted by holding the action button on it for `seconds`.
Rack* HoldOnFruitRack(Store& s, double seconds) {
    s.Run("hands walk Default-Fruit-Rack");
    // Null means either that the aim missed the rack or that the button was released before the
    // rack was lifted.
    if (s.Run("hands aim rack#1") != "rack#1") return nullptr;
    s.Run("hands hold");
    s.game.Seconds(seconds);
    s.Run("hands release");
    return dynamic_cast<Rack*>(s.is().Picked());
}

}  // namespace

TEST(HandsRacks, AHoldShorterThanTheRingLeavesTheRackAndALongerOneLiftsIt) {
    {
        Store s;
        EXPECT_EQ(HoldOnFruitRack(s, 1.0), nullptr);
        EXPECT_FALSE(s.is().RackHoldRunning());
        EXPECT_FALSE(s.is().holdFillRing->gameObject()->activeSelf());
        EXPECT_FALSE(s.is().storeBuildPanel->activeSelf());
    }
    // The first store ended with the block above. The managers are reached through single
    // instances, so two stores should not be alive together.
    Store s;
    Rack* rack = HoldOnFruitRack(s, 1.4);
    ASSERT_NE(rack, nullptr);
    EXPECT_TRUE(s.is().storeBuildPanel->activeSelf());
    EXPECT_EQ(rack->mainTransform->layer(), StoreLayers::Held);  // out of the walkable mesh while carried
}

TEST(HandsRacks, TwoQuickTurnsEaseToHalfARoundAndThePlacedRackIsSavedWhereItStands) {
    Store s;
    Rack* rack = HoldOnFruitRack(s, 1.4);
    ASSERT_NE(rack, nullptr);
    auto* hands = s.game.scene().player->GetComponent<PlayerInteractionController>();
    // Turns are measured from the yaw at pickup, whatever it was. Each press adds 90 degrees to
    // the goal, so a second press during the first turn must add to it and not replace it.
    const float startYaw = hands->RackYRot;
    s.Run("hands press rotate-left");
    s.Run("hands press rotate-left");
    s.game.Frames(2);
    EXPECT_LT(std::fabs(hands->RackYRot - startYaw), 180.0f);  // still easing
    s.game.Seconds(2);
    EXPECT_NEAR(hands->RackYRot - startYaw, 180.0f, 0.5f);
    s.Run("hands aim 0 0 1");
    ASSERT_EQ(s.Run("hands press place"), "ok");
    EXPECT_EQ(s.is().Picked(), nullptr);
    EXPECT_FALSE(s.is().storeBuildPanel->activeSelf());
    EXPECT_EQ(rack->mainTransform->layer(), StoreLayers::RacksAndBoxes);
    // Taken right after placing, as the position to look for in the file. The second that follows
    // gives the save time to be written before it is read.
    const Vector3 at = rack->mainTransform->transform.position();
    s.game.Seconds(1);
    // The layout on disk has the rack where it now stands.
    RackFileLoad saved = RackManager::ReadSaveData(RackManager::Instance()->SaveFilePath());
    ASSERT_TRUE(saved.data);
    bool found = false;
    // Scans the whole layout, so the rack's place in the saved order does not matter. Floor
    // position within 0.01 on x and z is enough for a match.
    for (const RackObjectData& e : saved.data->objectDatas)
        found = found || (std::fabs(e.position.x - at.x) < 0.01f && std::fabs(e.position.z - at.z) < 0.01f);
    EXPECT_TRUE(found);
}

TEST(HandsRacks, CancellingPutsAnExistingRackBackAndANewOneBackInItsCrate) {
    Store s;
    Rack* rack = HoldOnFruitRack(s, 1.4);
    ASSERT_NE(rack, nullptr);
    // Walking off first takes the carried rack away from its old place, so finding it at z 14.5
    // afterwards shows that the cancel moved it back.
    s.Run("hands walk Player-Start");
    ASSERT_EQ(s.Run("hands press cancel"), "ok");
    s.game.Seconds(1);
    EXPECT_NEAR(rack->mainTransform->transform.position().z, 14.5f, 0.01f);

    // A crate opened in the hands becomes a rack; cancelled, a crate is back 2 above.
    FurnitureBox* crate = BoxManager::Instance()->CreateImmediateBox(RackType::DryRack, VariationType::Single, Vector3(-2, 0, 8.2f), Vector3(0));
    s.game.Seconds(2);
    s.Run("hands walk Delivery-Spawn-Point-1");
    ASSERT_EQ(s.Run("hands aim box#" + std::to_string(crate->boxId)), "box#" + std::to_string(crate->boxId));
    ASSERT_EQ(s.Run("hands press pick"), "ok");
    ASSERT_EQ(s.Run("hands press open"), "ok");
    auto* made = dynamic_cast<Rack*>(s.is().Picked());
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->rackType, RackType::DryRack);
    auto* hands = s.game.scene().player->GetComponent<PlayerInteractionController>();
    // Read before the cancel because the crate's expected height comes from it: a start at height
    // 0 puts the crate at 2. Only two frames are run, so any fall stays well inside the 0.3
    // tolerance.
    const Vector3 start = hands->startRackPos;
    ASSERT_EQ(s.Run("hands press cancel"), "ok");
    s.game.Frames(2);
    // Exactly one box: the opened crate is gone from the list and the cancel added one back, not
    // two.
    ASSERT_EQ(BoxManager::Instance()->boxesWeHave.size(), 1u);
    auto* back = dynamic_cast<FurnitureBox*>(BoxManager::Instance()->boxesWeHave[0]);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->RackType, RackType::DryRack);
    EXPECT_NEAR(back->transform().position().y, start.y + 2, 0.3f);
}

TEST(HandsRacks, SellingTheCarriedRackCreditsFortyPercentAndRemovesIt) {
    Store s;
    Furniture* furniture = nullptr;
    for (Furniture& f : ItemManager::Instance()->shop.shop.furnitures)
        if (f.rackType == RackType::VegetableRack && f.variationType == VariationType::Single) furniture = &f;
    ASSERT_NE(furniture, nullptr);
    // The fruit rack sells by the price of the single VegetableRack entry. Forty percent of 125.55
    // is 50.22, which needs no rounding to whole cents.
    furniture->unitPrice = 125.55f;
    Rack* rack = HoldOnFruitRack(s, 1.4);
    ASSERT_NE(rack, nullptr);
    const float cash = Prefs::UserCash();
    // Selling takes two presses. The first shows the price and leaves the cash alone; the second
    // pays it out.
    ASSERT_EQ(s.Run("hands press sell"), "ok");
    EXPECT_EQ(s.hud().selPrice->text, "$50.22");
    EXPECT_FLOAT_EQ(Prefs::UserCash(), cash);  // offered, not yet sold
    ASSERT_EQ(s.Run("hands press sell"), "ok");
    EXPECT_FLOAT_EQ(Prefs::UserCash(), Money::Add(cash, 50.22f));
    s.game.Seconds(1);
    EXPECT_EQ(RackManager::Instance()->FindRack(1), nullptr);
    EXPECT_FALSE(s.hud().SellRackPanel->activeSelf());
}

TEST(HandsRacks, APauseWhileCarryingARackPutsItBackBeforeTheSave) {
    Store s;
    Rack* rack = HoldOnFruitRack(s, 1.4);
    ASSERT_NE(rack, nullptr);
    s.Run("hands walk Player-Start");
    s.game.runtime().SetPaused(true);
    // Finishes the queued tasks before the layout is read back, so the file holds what the pause
    // saved. The check below takes the first entry to be the fruit rack.
    s.game.runtime().FlushTasks();
    EXPECT_EQ(s.is().Picked(), nullptr);
    EXPECT_NEAR(rack->mainTransform->transform.position().z, 14.5f, 0.01f);
    RackFileLoad saved = RackManager::ReadSaveData(RackManager::Instance()->SaveFilePath());
    ASSERT_TRUE(saved.data);
    ASSERT_FALSE(saved.data->objectDatas.empty());
    EXPECT_NEAR(saved.data->objectDatas[0].position.z, 14.5f, 0.01f);
}

// A walker crossing the store where the carried rack is set down goes around it from the
// next frame and never through it.
TEST(HandsRacks, AWalkerReroutesAroundTheRackSetDownAcrossItsWay) {
    Store s;
    // Each line needs the ones before it: cash to buy, a delivery before box#1 exists, and the box
    // in the hands before it opens into a rack. A result starting with ERROR stops the test there.
    for (const char* line : {"cheat cash 500", "cart add furniture 0", "cart buy", "order skip energy", "clock advance 14",
                             "hands walk box#1", "hands aim box#1", "hands press pick", "hands press open", "clock advance 1",
                             "hands walk Shop-Door-Point", "hands aim 0 0 1", "clock advance 1"})
        ASSERT_NE(s.Run(line).rfind("ERROR", 0), 0u) << line;
    auto* rack = dynamic_cast<Rack*>(s.is().Picked());
    ASSERT_NE(rack, nullptr);
    Tillwick::Engine::GameObject* root = rack->mainTransform;
    // The way runs along the rack's forward axis, flattened to the floor and scaled to length 1.
    // Starting 2 before the rack and ending 2 behind it, the straight line of 4 passes through its
    // position.
    Vector3 at = root->transform.position(), across = root->transform.forward();
    at.y = across.y = 0;
    across = glm::normalize(across);
    const Vector3 from = at - across * 2.0f, to = at + across * 2.0f;
    auto flat = [](Vector3 a, Vector3 b) { return glm::length(Tillwick::Engine::Vector2(a.x - b.x, a.z - b.z)); };
    Tillwick::Engine::GameObject* walker = s.game.runtime().CreateObject("Walker");
    walker->transform.SetPosition(from);
    auto* agent = walker->AddComponent<Tillwick::Engine::NavAgent>();
    agent->SetDestination(to);
    s.game.Frames(2);
    ASSERT_TRUE(agent->hasPath());
    // A remaining way equal to the straight distance means there is no detour yet. This is the
    // baseline that makes the longer way after placing meaningful.
    ASSERT_NEAR(agent->remainingDistance(), flat(walker->transform.position(), to), 0.05f) << "the carried rack is not in the way";
    ASSERT_EQ(s.Run("hands press place"), "ok");
    s.game.Frames(1);
    EXPECT_GT(agent->remainingDistance(), flat(walker->transform.position(), to) + 0.2f) << "its way now goes around the rack";
    auto* collider = root->GetComponentInChildren<Tillwick::Engine::Collider>();
    ASSERT_NE(collider, nullptr);
    // Taken after placing, so the box is where the rack finally stands.
    const Tillwick::Engine::Bounds b = collider->bounds();
    // At most 900 frames, 15 seconds at 60 a second. The loop also ends on that limit, so arrival
    // is checked again after it.
    for (int i = 0; i < 60 * 15 && !agent->reachedDestination(); ++i) {
        s.game.Frames(1);
        const Vector3 p = walker->transform.position();
        // The rack's box is shrunk by 0.1 on each side, so brushing an edge passes. With x from 1
        // to 2, only positions between 1.1 and 1.9 count as inside, and z must be inside as well.
        ASSERT_FALSE(p.x > b.min.x + 0.1f && p.x < b.max.x - 0.1f && p.z > b.min.z + 0.1f && p.z < b.max.z - 0.1f)
            << "walked through the rack at " << p.x << ", " << p.z;
    }
    EXPECT_TRUE(agent->reachedDestination());
}
