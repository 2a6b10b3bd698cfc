// The laptop's shop panel: opening and closing, its sections and tabs, the licence,
// expansion and cashier-licence rows with their level gates, what a row's button does and
// what a refusal leaves alone, the filters, the tutorial's hands and the unseen-unlock keys.
#include <gtest/gtest.h>

#include <set>

#include "catalogue/ItemManager.h"
#include "catalogue/ShopManager.h"
#include "core/Prefs.h"
#include "logistics/CartSystem.h"
#include "tests/support/GameFixture.h"
#include "ui/ServicesLicenseHolder.h"
#include "ui/UIManager.h"

using namespace Tillwick::Quillfen;
using Tillwick::Engine::Button;
using Tillwick::Engine::GameObject;
using Tillwick::Engine::Text;
using Tillwick::Testing::GameFixture;

namespace {

// Drives the shop panel inside a complete game fixture, pressing widgets by their canvas names and
// reading back what is shown, spent and stored. Each test builds its own game, sets cash,
// experience, energy or purchase flags, then opens the panel, since opening is what redraws the
// rows from those values. Two singletons carry the state between steps: the HUD holds the
// sections, tabs, toasts and growth rows, and the cart holds the product and furniture rows.
// Frames are run just where an animation, a level change or an object's removal needs time to
// finish.
constexpr int kLevel5Xp = 3000;

// The base fixture is constructed before these members, so both Instance() calls find the built
// game. PassSplash runs last, in the constructor body, which leaves a test to start with the
// loading screen behind it.
struct ShopPanelGame : GameFixture {
    UIManager* hud = UIManager::Instance();
    ItemManager* items = ItemManager::Instance();
    ShopPanelGame() { PassSplash(); }

    GameObject* Widget(const std::string& name) const { return hud->canvas->Find(name); }
    // Reads the whole parent chain, so a widget that is switched on inside a hidden section still
    // counts as hidden. A name the canvas does not have gives false as well.
    bool Shown(const std::string& name) const {
        GameObject* o = Widget(name);
        return o && o->activeInHierarchy();
    }
    // False means either that no such widget exists or that its button did not take the press. The
    // named object must carry a Button, because the component is used without a null check.
    bool Press(const std::string& name) {
        GameObject* o = Widget(name);
        return o && o->GetComponent<Button>()->Press();
    }
    std::string ButtonText(const LicenseData& row) const { return row.buttonType->gameObject()->GetComponent<Text>()->text; }
    // Reads each row's own switch and not its parents', so the product list can be checked while
    // another section covers it.
    std::set<std::string> ProductRows() const {
        std::set<std::string> shown;
        auto* cart = CartSystem::Instance();
        // Rows are stored by item number less one: index 0 holds the row of the ItemType with
        // value 1, hence the i + 1 below.
        for (std::size_t i = 0; i < cart->shopProductContainer.size(); ++i)
            if (cart->shopProductContainer[i].row->activeSelf()) shown.insert(std::string(ToString(static_cast<ItemType>(i + 1))));
        return shown;
    }
};

TEST(ShopPanel, TheLaptopOpensTheBuySectionAndTheCloseButtonGivesTheControlsBack) {
    ShopPanelGame g;
    std::vector<bool> controls;
    // Subscribed before the panel opens so that the switch-off on opening is recorded too.
    g.hud->OnControlsStatusChange.Subscribe([&](bool on) { controls.push_back(on); });
    EXPECT_FALSE(g.Press("CartBuyButton"));  // closed: nothing of it takes a press
    ASSERT_TRUE(g.hud->OpenShopPanelFromLaptop());
    EXPECT_TRUE(g.Shown("ShopBuySection"));
    EXPECT_TRUE(g.Shown("ShopProductPurchasePanel"));
    EXPECT_FALSE(g.Shown("ShopGrowthSection"));
    EXPECT_TRUE(g.scene.shop->ShopUIPanel->activeInHierarchy());  // the panel the walls wait for
    EXPECT_TRUE(g.Press("ShopGrowthBar"));
    EXPECT_TRUE(g.Shown("ShopLicensePurchasePanel"));
    // Each bar has its own selected colour, looked up by the bar's index, while the unselected
    // colour is shared.
    EXPECT_EQ(g.hud->ShopSubPanelsBars[1]->color, g.hud->BarSelectColers[1]);
    EXPECT_EQ(g.hud->ShopSubPanelsBars[0]->color, g.hud->BarUnSelectColer);
    EXPECT_TRUE(g.Press("ShopExpansionBar"));
    EXPECT_TRUE(g.Shown("ShopExpansionPurchasePanel"));
    EXPECT_FLOAT_EQ(g.hud->ShopLicenseBtnImg->color.a, g.hud->btnDisableColorAlpha);
    EXPECT_TRUE(g.Press("ShopCloseButton"));
    EXPECT_FALSE(g.hud->StorePanelShown());
    // One switch-off at opening and one switch-on at closing. The presses on the section and tab
    // bars in between must add nothing to this list.
    EXPECT_EQ(controls, (std::vector<bool>{false, true}));
}

// The HUD's button asks for a section past the panel's last; it shows the last, not nothing.
TEST(ShopPanel, ASectionPastTheLastShowsTheLast) {
    ShopPanelGame g;
    ASSERT_TRUE(g.hud->OpenShopPanel());
    EXPECT_EQ(g.hud->currShopSubplIndex, 1);
    EXPECT_TRUE(g.Shown("ShopGrowthSection"));
    EXPECT_FALSE(g.Shown("ShopBuySection"));
}

TEST(ShopPanel, OpeningTheLicenceTabClearsTheNewLicenceKeyWithoutBuying) {
    ShopPanelGame g;
    Prefs::SetFlag("NEW_LICENSE_AVAILABLE", true);
    Prefs::SetFlag("NEW_EXPANSION_AVAILABLE", true);
    g.hud->OpenShopPanelFromLaptop();
    EXPECT_TRUE(Prefs::GetFlag("NEW_LICENSE_AVAILABLE"));  // the buy section shows neither
    // Section 1 opens on its licence tab, so the licence key goes at once. The expansion key stays
    // until its own tab is clicked, which keeps the hint for a tab the player has not looked at
    // yet.
    g.hud->ShowShopSubPanel(1);
    EXPECT_FALSE(Prefs::GetFlag("NEW_LICENSE_AVAILABLE"));
    EXPECT_TRUE(Prefs::GetFlag("NEW_EXPANSION_AVAILABLE"));
    g.hud->ShopExpensionPurchaseBarClicked();
    EXPECT_FALSE(Prefs::GetFlag("NEW_EXPANSION_AVAILABLE"));
}

TEST(ShopPanel, GrowthRowsShowTheirLevelTheirPriceAndWhetherTheyAreOwned) {
    ShopPanelGame g;
    struct Case {
        int xp;
        bool firstExpansionOwned;
        const char* licence2;     // Breakfast Table, level 2
        const char* expansion0;   // level 4
        const char* expansion1;   // level 9
    };
    for (Case c : {Case{0, false, "Lvl 2", "Lvl 4", "Lvl 9"}, Case{kLevel5Xp, false, "Purchase", "Purchase", "Lvl 9"},
                   Case{100000, false, "Purchase", "Purchase", "Requires the previous expansion"},
                   Case{100000, true, "Purchase", "Owned", "Purchase"}}) {
        // The panel is opened again for each case without being closed. The last two cases share
        // the same experience and differ in a flag written straight into the shop data, so the new
        // label can come just from the redraw on opening.
        Prefs::SetUserXp(c.xp);
        g.items->shop.shop.expansions[0].purchased = c.firstExpansionOwned;
        g.hud->OpenShopPanelFromLaptop();
        EXPECT_EQ(g.ButtonText(g.hud->licenseData[2]), c.licence2) << c.xp;
        EXPECT_EQ(g.ButtonText(g.hud->expansionData[0]), c.expansion0) << c.xp;
        // The level gate is named before the order gate: at 3000 experience the first expansion is
        // not owned either, yet the row says "Lvl 9". Once the level is reached, the missing
        // earlier expansion becomes the reason.
        EXPECT_EQ(g.ButtonText(g.hud->expansionData[1]), c.expansion1) << c.xp << " " << c.firstExpansionOwned;
    }
    EXPECT_EQ(g.ButtonText(g.hud->licenseData[0]), "Owned");
    EXPECT_EQ(g.hud->licenseData[2].price->text, "$90");
    EXPECT_EQ(g.hud->expansionData[3].price->text, "$1,100");
}

TEST(ShopPanel, ALicenceRowBoughtShowsItsProductsInTheBuyList) {
    ShopPanelGame g;
    Prefs::SetUserCash(100);
    g.hud->OpenShopPanelFromLaptop();
    g.hud->ShowShopSubPanel(1);
    // Before the purchase the list holds the four products of the licence owned from the start,
    // and it is already filled although the growth section is the one on show.
    EXPECT_EQ(g.ProductRows(), (std::set<std::string>{"Apple", "Orange", "Cereal_Fruit_Loops", "Bottled_Water"}));
    ASSERT_TRUE(g.hud->licenseData[1].button->Press());
    // The licence costs 50, so 100 leaves 50.
    EXPECT_FLOAT_EQ(Prefs::UserCash(), 50);
    EXPECT_TRUE(g.items->shop.shop.licenses[1].purchased);
    EXPECT_EQ(g.ButtonText(g.hud->licenseData[1]), "Owned");
    EXPECT_TRUE(g.hud->ShopProductTabNotification->activeSelf());
    // The four new products appear without a return to the buy section, so the purchase itself
    // must refresh the list.
    EXPECT_EQ(g.ProductRows(),
              (std::set<std::string>{"Apple", "Orange", "Cereal_Fruit_Loops", "Bottled_Water", "Sugar", "Flour", "Pasta_Penne", "Tomato"}));
}

// A lack of cash answers its toast; a level too low is silent; neither changes anything.
TEST(ShopPanel, RefusedRowsChangeNothing) {
    ShopPanelGame g;
    // One cent short of the licence's price of 50.
    Prefs::SetUserCash(49.99f);
    g.hud->OpenShopPanelFromLaptop();
    g.hud->ShowShopSubPanel(1);
    // Press is true even for a refused purchase: the button stays clickable and the refusal
    // happens in its handler.
    ASSERT_TRUE(g.hud->licenseData[1].button->Press());
    EXPECT_TRUE(g.hud->toastVisible);
    EXPECT_EQ(g.hud->toastTerm, LocalizationType::NotEnoughCash);
    EXPECT_FALSE(g.hud->toastPositive);
    g.hud->PopOutToastMsg();
    // Cleared by hand so that the check for a silent refusal further down cannot pick up the toast
    // from the cash refusal. The 1000 set next rules out cash as the reason for what follows.
    g.hud->toastVisible = false;
    Prefs::SetUserCash(1000);
    ASSERT_TRUE(g.hud->licenseData[2].button->Press());  // level 2
    g.hud->ShopExpensionPurchaseBarClicked();
    ASSERT_TRUE(g.hud->expansionData[0].button->Press());  // level 4
    EXPECT_FALSE(g.hud->toastVisible);
    EXPECT_FLOAT_EQ(Prefs::UserCash(), 1000);
    EXPECT_FALSE(g.items->shop.shop.licenses[1].purchased || g.items->shop.shop.licenses[2].purchased);
    EXPECT_FALSE(g.items->shop.shop.expansions[0].purchased);
    EXPECT_FALSE(g.hud->ShopProductTabNotification->activeSelf());
    EXPECT_EQ(Prefs::NonProductPurchased(), 0);
}

TEST(ShopPanel, TheCashierLicenceRowGoesFromLockedToForSaleToOwned) {
    ShopPanelGame g;
    ServicesLicenseHolder* row = g.hud->cashierLicenseScript;
    ASSERT_NE(row, nullptr);
    g.hud->OpenShopPanel();
    EXPECT_EQ(row->_licenseStatus, LicenseStatus::Locked);
    EXPECT_EQ(row->UnlockAtText->text, "Unlocks At Level 5");
    EXPECT_TRUE(row->LockedObject->activeSelf());
    Prefs::SetUserXp(kLevel5Xp);
    g.Seconds(1.5);  // the level bar runs and the card refreshes the row
    // The price is written straight into the shop data, which tells nobody, so SetLicenseStatus
    // has to be called for the row to show it.
    g.items->shop.shop.cashierHire.price = 12.5f;
    row->SetLicenseStatus();
    EXPECT_EQ(row->_licenseStatus, LicenseStatus::ToBePurchased);
    EXPECT_EQ(row->PriceText->text, "12.5");
    // This licence is paid for in energy. 12 falls short of the price of 12.5 and must stay
    // untouched; 13 covers it and leaves 0, so no half point remains.
    Prefs::SetUserEnergy(12);
    EXPECT_TRUE(g.Press("CashierLicenseAvailable"));
    EXPECT_EQ(g.hud->toastTerm, LocalizationType::NotEnoughEnergy);
    EXPECT_EQ(Prefs::UserEnergy(), 12);
    EXPECT_FALSE(g.items->shop.shop.cashierHire.purchased);
    Prefs::SetUserEnergy(13);
    EXPECT_TRUE(g.Press("CashierLicenseAvailable"));
    EXPECT_EQ(Prefs::UserEnergy(), 0);
    EXPECT_EQ(row->_licenseStatus, LicenseStatus::Purchased);
    EXPECT_TRUE(row->UnlockedObject->activeSelf());
    EXPECT_FALSE(row->AvailableObject->activeSelf());
}

TEST(ShopPanel, FiltersShowOneRackTypeOfOwnedProductsOrEverything) {
    ShopPanelGame g;
    g.items->shop.shop.licenses[1].purchased = true;  // sugar, flour, penne (dry) and tomato (fruit)
    g.hud->OpenShopPanelFromLaptop();
    g.hud->ToggleFilter();
    // Gives the unfolding animation time to reach its full height before the scale is read.
    g.Seconds(0.3);
    EXPECT_FLOAT_EQ(g.hud->filterPanel->transform.localScale().y, 1);
    EXPECT_TRUE(g.Press("ProductFilter1"));
    // Filter 1 leaves the five dry-rack products out of the eight owned; apple, orange and tomato
    // drop out. Filter 4, pressed below, brings back the full eight.
    EXPECT_EQ(g.ProductRows(), (std::set<std::string>{"Cereal_Fruit_Loops", "Sugar", "Bottled_Water", "Flour", "Pasta_Penne"}));
    EXPECT_EQ(g.hud->filters[1]->color, g.hud->selected);
    EXPECT_EQ(g.hud->filters[4]->color, g.hud->nonSelected);
    EXPECT_TRUE(g.Press("ProductFilter4"));
    EXPECT_EQ(g.ProductRows().size(), 8u);
    // Changing section collapses the product filter at once.
    g.hud->ShowShopSubPanel(0);
    EXPECT_FLOAT_EQ(g.hud->filterPanel->transform.localScale().y, 0);

    g.hud->ShopFurniturePurchaseBarClicked();
    g.hud->ChangeFilterFurniture(static_cast<int>(RackType::Fridge));
    const auto& furniture = g.items->shop.shop.furnitures;
    auto* cart = CartSystem::Instance();
    // Furniture rows share their index with the catalogue's furniture list, without the shift by
    // one that product rows have.
    for (std::size_t i = 0; i < furniture.size(); ++i)
        EXPECT_EQ(cart->shopFurnitureContainer[i].row->activeSelf(), furniture[i].rackType == RackType::Fridge) << i;
    // As with products, the value 4 stands for no filtering.
    g.hud->ChangeFilterFurniture(4);
    for (const auto& row : cart->shopFurnitureContainer) EXPECT_TRUE(row.row->activeSelf());
}

// The laptop's own tutorial step points at the cart's rows; a licence step points the way
// to the growth section, and reaching the licence panel marks the step's hint as seen.
TEST(ShopPanel, TheTutorialsHandsPointTheWayToTheStepsPanel) {
    ShopPanelGame g;
    std::string active = "LaptopInteractToOpenShop";
    std::vector<std::string> completed;
    // Captures the step's name by reference, so assigning to active later moves the tutorial on
    // without installing the hook again. Completing a step is merely recorded and does not change
    // which one is active.
    g.hud->isAlertActive = [&](const std::string& step) { return step == active; };
    g.hud->completeAlert = [&](const std::string& step) { completed.push_back(step); };
    g.hud->OpenShopPanelFromLaptop();
    EXPECT_TRUE(g.Shown("StoreCartItemTutorialHand"));
    EXPECT_EQ(completed, std::vector<std::string>{"LaptopInteractToOpenShop"});
    EXPECT_TRUE(Prefs::GetFlag("LaptopInteractToOpenShop"));
    g.hud->CloseStorePanel();

    active = "NewLicencePurchase";
    g.hud->OpenShopPanelFromLaptop();
    EXPECT_TRUE(g.hud->TutorialsShopSubPanelsHands[1]->activeSelf());
    // Switched on already although the growth section is still hidden, which is why activeSelf is
    // read here. The step's seen flag must wait until that section is really reached.
    EXPECT_TRUE(g.hud->SecondLicenseTutorialHand->activeSelf());
    EXPECT_FALSE(Prefs::GetFlag("NewLicencePurchaseShown"));
    EXPECT_TRUE(g.Press("ShopGrowthBar"));
    EXPECT_FALSE(g.hud->TutorialsShopSubPanelsHands[1]->activeSelf());
    EXPECT_TRUE(Prefs::GetFlag("NewLicencePurchaseShown"));
    Prefs::SetUserCash(100);
    EXPECT_TRUE(g.hud->licenseData[1].button->Press());
    EXPECT_FALSE(g.hud->SecondLicenseTutorialHand->activeSelf());
    EXPECT_EQ(completed.back(), "NewLicencePurchase");
}

TEST(ShopPanel, TheCartsRowsAndTotalAreThePanels) {
    ShopPanelGame g;
    g.hud->OpenShopPanelFromLaptop();
    // Row widgets are named by their purpose, a '#' and the item's number.
    const std::string apple = std::to_string(static_cast<int>(ItemType::Apple));
    EXPECT_TRUE(g.Press("ProductRowPlus#" + apple));
    EXPECT_TRUE(g.Press("ProductRowAddToCart#" + apple));
    auto* cart = CartSystem::Instance();
    ASSERT_EQ(cart->cartRows.size(), 1u);
    EXPECT_EQ(cart->cartRows[0]->itemNameTxt->text, "Apple");
    EXPECT_EQ(g.hud->cartTotalPriceText->text, "$12");
    EXPECT_TRUE(cart->cartRows[0]->gameObject()->activeInHierarchy());
    EXPECT_TRUE(g.Press("CartBuyButton"));
    EXPECT_FLOAT_EQ(Prefs::UserCash(), 28);
    EXPECT_EQ(g.hud->cartTotalPriceText->text, "$0");
    // The total drops to zero within the press itself, but the row's objects need a frame before
    // the canvas lookup stops finding them.
    g.Frames(1);
    EXPECT_EQ(g.Widget("CartRowName#1"), nullptr);  // the bought row left the canvas too
}

}  // namespace

namespace {

// The walls of a bought section sink once the laptop closes; the walkable graph is made
// anew after they are down, however long the laptop stayed open.
TEST(ShopPanel, TheWalkableGraphIsRemadeAfterTheWallsHaveSunk) {
    ShopPanelGame g;
    Prefs::SetUserCash(1000);
    Prefs::SetUserXp(100000);
    int rescans = 0;
    g.hud->OnRescanPath.Subscribe([&] { ++rescans; });
    g.hud->OpenShopPanel();
    g.hud->ShopExpensionPurchaseBarClicked();
    ASSERT_TRUE(g.hud->expansionData[0].button->Press());
    // Six seconds with the laptop open must not start the countdown. It runs from the closing, and
    // the two waits below place the single rescan between 4.0 and 4.2 seconds after it.
    g.Seconds(6);
    EXPECT_EQ(rescans, 0);
    g.hud->CloseStorePanel();
    g.Seconds(4);
    EXPECT_EQ(rescans, 0);
    g.Seconds(0.2);
    EXPECT_EQ(rescans, 1);
}

}  // namespace
