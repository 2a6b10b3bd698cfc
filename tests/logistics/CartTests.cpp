// The laptop cart in the store scene: shop row selectors, merging, cart rows, totals,
// refusals with their toasts, buying and the row filters.
#include <gtest/gtest.h>

#include "catalogue/ItemManager.h"
#include "catalogue/ShopManager.h"
#include "core/Prefs.h"
#include "logistics/CartSystem.h"
#include "logistics/OrderSystem.h"
#include "tests/support/GameFixture.h"
#include "ui/UIManager.h"

using namespace Tillwick::Quillfen;
using Tillwick::Testing::GameFixture;

namespace {

// The tests work the laptop cart as a player would, starting with 1000 in cash. Plus and minus set
// a count on a shop row, adding turns that count into an entry in ordersInCart with its own row in
// cartRows, and BuyClicked compares the total with the cash before it pays, queues the orders and
// empties the cart. Cash and spending totals live in Prefs, while prices come from the catalogue,
// which some tests change in place. Products are numbered from 1 and furniture from 0, so the two
// kinds of index must not be mixed.
constexpr int kApple = static_cast<int>(ItemType::Apple);  // $0.5 x 12 = $6 a box, starter licence

struct CartGame : GameFixture {
    CartGame() {
        PassSplash();
        cart = scene.cart;
        Prefs::SetUserCash(1000);
    }
    // Product numbers start at 1 and the rows at 0, hence the minus one. The number isn't checked
    // here, so it must lie between 1 and kItemTypeCount.
    ShopItem& Row(int itemType) { return cart->shopProductContainer[static_cast<std::size_t>(itemType - 1)]; }
    // A box costs the unit price times the unit count, so a count of 1 makes the unit price the
    // price of the whole box. This changes only the catalogue: texts and totals already worked out
    // stay as they are until they are recalculated.
    void SetBoxPrice(int itemType, float unitPrice, int unitCount) {
        Item& item = scene.items->product.items[static_cast<std::size_t>(itemType - 1)];
        item.unitPrice = unitPrice;
        item.unitCount = static_cast<std::uint8_t>(unitCount);
    }
    // Only ever raises the count. The target must not exceed the selector's maximum, or the loop
    // would never end.
    void Count(int itemType, int n) {
        while (Row(itemType).itemsCount < n) (void)cart->PlusProduct(itemType);
    }
    CartSystem* cart = nullptr;
};

}  // namespace

TEST(CartMoney, TextsShowAtMostTwoDecimals) {
    struct Case { float amount; const char* text; };
    // Values such as 0.1f + 0.2f and 6.6f * 3 have no exact binary form, so the text has to be
    // rounded. Trailing zeros go as well: 12.5 is not shown as 12.50.
    for (Case c : {Case{12.5f, "$12.5"}, Case{3, "$3"}, Case{187.5f, "$187.5"}, Case{0.1f + 0.2f, "$0.3"}, Case{6.6f * 3, "$19.8"}, Case{0, "$0"}})
        EXPECT_EQ(CartSystem::MoneyText(c.amount), c.text) << c.amount;
}

TEST(Cart, SelectorCountsStayBetweenOneAndTheMaximumAndShowTheirPrice) {
    CartGame g;
    struct Step { bool plus; int count; };
    ShopItem& row = g.Row(kApple);
    // The row starts at 1. The second minus in a row tests the lower end, where the count stays at
    // 1 instead of reaching 0.
    for (Step s : {Step{true, 2}, Step{false, 1}, Step{false, 1}, Step{true, 2}, Step{true, 3}, Step{false, 2}}) {
        (void)(s.plus ? g.cart->PlusProduct(kApple) : g.cart->MinusProduct(kApple));
        EXPECT_EQ(row.itemsCount, s.count);
        EXPECT_EQ(row.itemCountTxt->text, std::to_string(s.count));
        EXPECT_EQ(row.itemPriceText->text, CartSystem::MoneyText(6.0f * s.count));
    }
    // Twenty presses from 1 would give 21, but the count stops at 10, and ten racks at $50 make
    // $500.
    for (int i = 0; i < 20; ++i) (void)g.cart->PlusFurniture(0);
    EXPECT_EQ(g.cart->shopFurnitureContainer[0].itemsCount, 10);
    EXPECT_EQ(g.cart->shopFurnitureContainer[0].itemPriceText->text, "$500");
    // These are the nearest numbers outside each range: 0 and one past the last for products, -1
    // for furniture.
    EXPECT_FALSE(g.cart->PlusProduct(0));
    EXPECT_FALSE(g.cart->PlusProduct(kItemTypeCount + 1));
    EXPECT_FALSE(g.cart->MinusFurniture(-1));
}

TEST(Cart, EqualEntriesMergeUpToTheMaximum) {
    CartGame g;
    g.Count(kApple, 7);
    ASSERT_TRUE(g.cart->AddProductToCart(kApple));
    // 7 + 7 would be 14, but the entry stops at 10. The second call still reports success even
    // though only three boxes were added.
    ASSERT_TRUE(g.cart->AddProductToCart(kApple));
    ASSERT_EQ(g.cart->ordersInCart.size(), 1u);
    EXPECT_EQ(g.cart->ordersInCart[0].quantity, 10);
    EXPECT_EQ(g.cart->cartRows[0]->itemCountTxt->text, "10");
    EXPECT_EQ(g.cart->cartRows[0]->itemTotalPriceText->text, "$60");
    EXPECT_EQ(g.Row(kApple).itemsCount, 7);  // the shop row keeps its count
}

TEST(Cart, AProductAndFurnitureOfTheSameIndexAreSeparateEntries) {
    CartGame g;
    ASSERT_TRUE(g.cart->AddProductToCart(1));
    ASSERT_TRUE(g.cart->AddFurnitureToCart(1));
    ASSERT_EQ(g.cart->ordersInCart.size(), 2u);
    EXPECT_EQ(g.cart->cartRows[1]->itemNameTxt->text, "Double Fruit Rack");
    // Both entries have index 1, so the row must find its own by order type as well. Matching on
    // the index alone would raise the product's quantity instead.
    ASSERT_TRUE(g.cart->cartRows[1]->PlusItem());
    EXPECT_EQ(g.cart->ordersInCart[0].quantity, 1);
    EXPECT_EQ(g.cart->ordersInCart[1].quantity, 2);
    EXPECT_EQ(g.cart->cartTotalText->text, "$186");
}

TEST(Cart, MinusOnARowOfOneRemovesItAndItsAmount) {
    CartGame g;
    (void)g.cart->AddProductToCart(kApple);
    (void)g.cart->AddFurnitureToCart(0);
    // One box of apples at 6 and one rack at 50.
    EXPECT_EQ(g.cart->cartTotalAmount, 56);
    CartItem* appleRow = g.cart->cartRows[0];
    ASSERT_TRUE(appleRow->MinusItem());
    ASSERT_EQ(g.cart->ordersInCart.size(), 1u);
    EXPECT_EQ(g.cart->ordersInCart[0].orderType, OrderType::Furniture);
    EXPECT_EQ(g.cart->cartTotalAmount, 50);
    // A frame passes before the children are counted, so that the removed row's object has gone
    // from the container.
    g.Frames(1);
    EXPECT_EQ(g.cart->cartItemsContainer->transform.childCount(), 1u);
}

TEST(Cart, ATotalAboveTheCashIsRefusedAndNothingChanges) {
    CartGame g;
    g.SetBoxPrice(kApple, 12.5f, 1);
    g.Count(kApple, 3);
    (void)g.cart->AddProductToCart(kApple);
    (void)g.cart->AddFurnitureToCart(g.scene.items->FindMeItemIndex(RackType::DryRack, VariationType::Single));
    // The price changes after the rack is already in the cart, so the total has to be recalculated
    // by hand: 3 * 12.5 + 150 = 187.5.
    g.scene.items->shop.shop.furnitures[2].unitPrice = 150;
    g.cart->CalculateTotalCartAmount();
    EXPECT_EQ(g.cart->cartTotalText->text, "$187.5");
    // Half a dollar short, which would pass if the total were cut to whole dollars before the
    // comparison.
    Prefs::SetUserCash(187);
    OperationResult r = g.cart->BuyClicked();
    EXPECT_EQ(r.toast, LocalizationType::NotEnoughCash);
    EXPECT_EQ(g.scene.hud->toastTerm, LocalizationType::NotEnoughCash);
    EXPECT_FALSE(g.scene.hud->toastPositive);
    EXPECT_EQ(Prefs::UserCash(), 187);
    EXPECT_EQ(g.cart->ordersInCart.size(), 2u);
    EXPECT_TRUE(g.scene.orders->orderedItems.empty());
    Prefs::SetUserCash(187.5f);
    EXPECT_TRUE(g.cart->BuyClicked());  // exactly the total is enough
    EXPECT_EQ(Prefs::UserCash(), 0);
}

TEST(Cart, AnEmptyCartIsRefused) {
    CartGame g;
    OperationResult r = g.cart->BuyClicked();
    EXPECT_EQ(r.toast, LocalizationType::EmptyCart);
    EXPECT_EQ(g.scene.hud->toastTerm, LocalizationType::EmptyCart);
    EXPECT_EQ(Prefs::UserCash(), 1000);
}

TEST(Cart, BuyingPaysCountsTheSpendingQueuesTheOrdersAndEmptiesTheCart) {
    CartGame g;
    // Starting at 4 rather than 0 shows that buying adds to the earlier spending and doesn't
    // replace it.
    Prefs::SetProductPurchased(4);
    g.Count(kApple, 2);
    (void)g.cart->AddProductToCart(kApple);
    (void)g.cart->AddProductToCart(static_cast<int>(ItemType::Orange));
    (void)g.cart->AddFurnitureToCart(0);
    g.Seconds(3);  // the order system's loading gate has passed
    ASSERT_TRUE(g.cart->BuyClicked());
    // Two boxes of apples cost 12, the oranges 6.6 and the rack 50. The first two go to the
    // product spending, 4 + 18.6 = 22.6, and the rack is counted apart.
    EXPECT_FLOAT_EQ(Prefs::UserCash(), 1000 - 12 - 6.6f - 50);
    EXPECT_FLOAT_EQ(Prefs::ProductPurchased(), 4 + 18.6f);
    EXPECT_FLOAT_EQ(Prefs::NonProductPurchased(), 50);
    // One order for each cart entry, not for each box: the two boxes of apples stay together as a
    // quantity of 2.
    ASSERT_EQ(g.scene.orders->orderedItems.size(), 3u);
    EXPECT_EQ(g.scene.orders->orderedItems[0].order.quantity, 2);
    EXPECT_EQ(g.scene.orders->orderedItems[2].order.type, OrderType::Furniture);
    EXPECT_TRUE(g.cart->ordersInCart.empty());
    EXPECT_EQ(g.cart->cartTotalText->text, "$0");
    EXPECT_EQ(Prefs::GetInt("BuyProduct"), 1);
}

TEST(Cart, OnlyLicensedProductRowsShowAndTheFilterNarrowsThem) {
    CartGame g;
    auto visible = [&] {
        int n = 0;
        for (auto& row : g.cart->shopProductContainer) n += row.row->activeSelf() ? 1 : 0;
        return n;
    };
    int starter = 0;
    for (auto& item : g.scene.items->product.items) starter += item.license == 1 ? 1 : 0;
    EXPECT_EQ(visible(), starter);
    EXPECT_TRUE(g.Row(kApple).row->activeSelf());
    EXPECT_FALSE(g.Row(static_cast<int>(ItemType::Coffee_Medium)).row->activeSelf());
    g.cart->Filter(RackType::VegetableRack);
    EXPECT_TRUE(g.Row(kApple).row->activeSelf());
    EXPECT_FALSE(g.Row(static_cast<int>(ItemType::Cereal_Fruit_Loops)).row->activeSelf());
    // Setting the flag alone doesn't refresh the rows; raising the event does. It also drops the
    // vegetable filter, which is why the cereal row shows again below.
    g.scene.items->shop.shop.licenses[2].purchased = true;
    g.scene.hud->OnLicensePurchased.Raise();
    EXPECT_TRUE(g.Row(static_cast<int>(ItemType::Coffee_Medium)).row->activeSelf());
    EXPECT_TRUE(g.Row(static_cast<int>(ItemType::Cereal_Fruit_Loops)).row->activeSelf());
    // With false only furniture of the given rack type stays visible, which hides the fruit rack.
    // With true the rack type no longer narrows the list.
    g.cart->FilterFurniture(RackType::DryRack, false);
    EXPECT_FALSE(g.cart->shopFurnitureContainer[0].row->activeSelf());
    g.cart->FilterFurniture(RackType::DryRack, true);
    EXPECT_TRUE(g.cart->shopFurnitureContainer[0].row->activeSelf());
}

TEST(Cart, TheRowsButtonsCallTheSameOperations) {
    CartGame g;
    auto* row = g.Row(kApple).row;
    g.scene.shop->ShopUIPanel->SetActive(true);  // the laptop's shop panel is open
    auto press = [&](const std::string& part) {
        // Widgets are found by a name made of the part and the product number. The parent check
        // then makes sure the button belongs to this row.
        auto* widget = g.scene.hud->canvas->Find("ProductRow" + part + "#" + std::to_string(kApple));
        return widget && widget->transform.parent() == &row->transform && widget->GetComponent<Tillwick::Engine::Button>()->Press();
    };
    EXPECT_TRUE(press("Plus"));
    EXPECT_TRUE(press("AddToCart"));
    ASSERT_EQ(g.cart->ordersInCart.size(), 1u);
    EXPECT_EQ(g.cart->ordersInCart[0].quantity, 2);
    EXPECT_FALSE(g.platform.audio.plays.empty());
}
