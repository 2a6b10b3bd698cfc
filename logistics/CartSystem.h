// The laptop cart: the quantity selectors of the shop rows, the cart's entries and rows,
// their totals, row filters, and buying the cart (paid through the HUD, handed to the
// order system). Rows are logical UI objects that tests and the front-end press.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "catalogue/RackType.h"
#include "core/AbstractSingleton.h"
#include "core/Operation.h"
#include "logistics/OrderItem.h"
#include "platform/widgets/Layout.h"
#include "platform/widgets/Widgets.h"

namespace Tillwick::Quillfen {

class CartSystem;
class ItemManager;

// The quantity selector of one shop row.
struct ShopItem {
    Engine::Text* itemCountTxt = nullptr;
    Engine::Text* itemPriceText = nullptr;
    std::uint8_t itemsCount = 1;
    Engine::GameObject* row = nullptr;  // the row shown or hidden by the filters
};

// One visible row of the cart; its position among the rows is its entry's in ordersInCart.
class CartItem : public Engine::Component {
public:
    Engine::Text* itemNameTxt = nullptr;
    Engine::Text* itemCountTxt = nullptr;
    Engine::Text* itemTotalPriceText = nullptr;
    CartSystem* cart = nullptr;

    OperationResult PlusItem();
    OperationResult MinusItem();
};

class CartSystem : public AbstractSingleton<CartSystem> {
public:
    std::vector<ShopItem> shopProductContainer;    // row i: the product whose ItemType is i + 1
    std::vector<ShopItem> shopFurnitureContainer;  // row i: furniture i
    std::uint8_t maxItemCount = 10;
    std::vector<OrderItem> ordersInCart;
    Engine::GameObject* cartItemsContainer = nullptr;  // parent of the cart rows
    // The authored rows the shop and cart rows are made from, and the canvas they join;
    // without them the rows are bare objects (enough for the logic).
    Engine::UICanvas* canvas = nullptr;
    Engine::GameObject* productRowModel = nullptr;
    Engine::GameObject* furnitureRowModel = nullptr;
    Engine::GameObject* cartRowModel = nullptr;
    std::vector<CartItem*> cartRows;                   // in ordersInCart order
    Engine::Text* cartTotalText = nullptr;
    float cartTotalAmount = 0;
    float productCost = 0;
    float furnitureCost = 0;
    ItemManager* itemManager = nullptr;

    // Tutorial pointers and the alert system's steps ("AddProductToCart", "BuyProduct",
    // "NewFurniturePurchase"), from the alert system when it is built.
    Engine::GameObject* cartRowTutorialHand = nullptr;
    Engine::GameObject* buyButtonTutorialHand = nullptr;
    Engine::GameObject* closeShopTutorialHand = nullptr;
    std::function<bool(const std::string& alert)> isAlertActive = [](const std::string&) { return false; };
    std::function<void(const std::string& alert)> completeAlert = [](const std::string&) {};

    // Builds one selector row per product and per piece of furniture under the two parents,
    // with plus, minus and add buttons bound to the operations below.
    void BuildShopRows(ItemManager& items, Engine::GameObject* productParent, Engine::GameObject* furnitureParent);

    OperationResult PlusProduct(int itemType);
    OperationResult MinusProduct(int itemType);
    OperationResult PlusFurniture(int index);
    OperationResult MinusFurniture(int index);
    OperationResult AddProductToCart(int itemType);
    OperationResult AddFurnitureToCart(int index);
    OperationResult RemoveItemFromCart(int position);
    const OrderItem* GetOrderItemFromCart(int position) const;
    void UpdateOrderItemIntoCart(const OrderItem& entry);
    void CalculateTotalCartAmount();
    OperationResult BuyClicked();
    void ClearClicked();
    void Filter(RackType rackType);
    void FilterFurniture(RackType rackType, bool all);
    void OnLicensePurchased();
    void PlayTapSound();

    // A cart row's own entry changes (CartItem's buttons).
    OperationResult ChangeRowQuantity(const CartItem* row, int delta);
    int PositionOf(const CartItem* row) const;

    // "$12.5": the money texts of the cart and shop rows.
    static std::string MoneyText(float amount);
    float UnitPrice(const OrderItem& entry) const;

protected:
    void OnAwake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Start() override;

private:
    ShopItem* Selector(OrderType type, int index);
    std::string ItemName(OrderType type, int index) const;
    OperationResult ChangeSelector(OrderType type, int index, int delta);
    OperationResult AddToCart(OrderType type, int index);
    void WriteSelector(ShopItem& item, OrderType type, int index);
    void WriteRow(CartItem& row, const OrderItem& entry);
    CartItem* MakeRow(const OrderItem& entry, const std::string& priceText);
    void TutorialAfterAdd(OrderType type);
    void TutorialAfterBuy();
    bool ProductRowVisible(int position, const RackType* filter) const;
    Engine::GameObject* NewRow(Engine::GameObject* model, Engine::GameObject* parent, const std::string& name, int number);
    Engine::Text* RowText(Engine::GameObject* row, Engine::GameObject* model, const std::string& part, int number, const std::string& text = {});
    void RowButton(Engine::GameObject* row, Engine::GameObject* model, const std::string& part, int number, std::function<void()> onClick);
    void DestroyRow(CartItem* row);
    bool _listening = false;
    int _cartRowNumber = 0;
};

}  // namespace Tillwick::Quillfen
