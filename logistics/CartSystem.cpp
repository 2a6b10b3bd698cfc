// The laptop cart.
#include "logistics/CartSystem.h"

#include <algorithm>

#include "catalogue/ItemManager.h"
#include "core/Extensions.h"
#include "core/Format.h"
#include "core/Prefs.h"
#include "core/SoundManager.h"
#include "logistics/OrderSystem.h"
#include "platform/runtime/Runtime.h"
#include "platform/storage/KeyValueStore.h"
#include "ui/UIManager.h"

namespace Tillwick::Quillfen {

namespace {

// Rounds to 2 decimals. The totals and the spending counters in Prefs pass through here, so float
// sums do not pile up stray fractions of a cent.
float Cents(float amount) { return Extensions::RoundOff(amount, 2); }

}  // namespace

// ---- rows: cloned from the authored models, or bare objects ------------------------------

Engine::GameObject* CartSystem::NewRow(Engine::GameObject* model, Engine::GameObject* parent, const std::string& name, int number) {
    // A clone needs both the model and the canvas it joins; lacking either, a bare object called
    // name is made. The clone does not use name: its parts are later looked up by the model's
    // name, the part and number.
    if (model && canvas) {
        Engine::GameObject* row = Engine::CloneWidget(runtime(), *canvas, *model, parent, number);
        // The copy is switched on explicitly, so it shows even when the model itself is kept
        // hidden.
        row->SetActive(true);
        return row;
    }
    return runtime().CreateObject(name, parent);
}

// A part of a row: the model's child of that name, or a bare child named `part`. Names of
// products and racks are terms, so a localised part shows them in the player's language.
Engine::Text* CartSystem::RowText(Engine::GameObject* row, Engine::GameObject* model, const std::string& part, int number, const std::string& text) {
    Engine::GameObject* o = nullptr;
    // The lookup key is model name, part, "#" and number, so a model named Row gives "RowCount#3"
    // for the Count of row 3. The number must therefore be the one NewRow was given for this row.
    if (model && canvas) o = canvas->Find(model->name + part + "#" + std::to_string(number));
    if (!o) o = runtime().CreateObject(part, row);
    auto* t = o->GetComponent<Engine::Text>();
    if (!t) t = o->AddComponent<Engine::Text>();
    // An empty text is not a term. It goes to the plain text instead and blanks the part until a
    // later write, as with the Count and Total that BuildShopRows leaves for WriteSelector.
    if (auto* term = o->GetComponent<Engine::Localize>(); term && !text.empty()) term->SetTerm(text);
    else t->text = text;
    return t;
}

// Finds or creates the part the same way as RowText, then assigns onClick outright, so a button
// carries one handler and a second call replaces the first.
void CartSystem::RowButton(Engine::GameObject* row, Engine::GameObject* model, const std::string& part, int number, std::function<void()> onClick) {
    Engine::GameObject* o = nullptr;
    if (model && canvas) o = canvas->Find(model->name + part + "#" + std::to_string(number));
    if (!o) o = runtime().CreateObject(part, row);
    auto* b = o->GetComponent<Engine::Button>();
    if (!b) b = o->AddComponent<Engine::Button>();
    b->onClick = std::move(onClick);
}

void CartSystem::DestroyRow(CartItem* row) {
    Engine::GameObject* o = row->gameObject();
    // The canvas is told while the object still exists; Destroy comes last.
    if (canvas) canvas->ForgetTree(o);
    // Out of its list at once; the object goes at the end of the frame.
    o->SetActive(false);
    runtime().Destroy(o);
}

// ---- cart rows -------------------------------------------------------------------------

OperationResult CartItem::PlusItem() { return cart ? cart->ChangeRowQuantity(this, 1) : OperationResult::Silent("no cart"); }
// The result is ChangeRowQuantity's, and at a quantity of 1 that call removes this row. A row with
// no cart does nothing and reports a silent failure.
OperationResult CartItem::MinusItem() { return cart ? cart->ChangeRowQuantity(this, -1) : OperationResult::Silent("no cart"); }

// ---- set-up ----------------------------------------------------------------------------

void CartSystem::OnAwake() {
    if (!itemManager) itemManager = ItemManager::Instance();
}

void CartSystem::OnEnable() {
    // Looked up again here and in Start, because the manager may not have existed when OnAwake
    // ran. A manager that is already set is kept.
    if (!itemManager) itemManager = ItemManager::Instance();
    // _listening keeps a repeated enable from subscribing twice. If the HUD is not there yet the
    // flag stays false, and the next enable tries again.
    if (UIManager* hud = UIManager::Instance(); hud && !_listening) {
        hud->OnLicensePurchased.Subscribe(this, &CartSystem::OnLicensePurchased);
        _listening = true;
    }
}

void CartSystem::OnDisable() {
    if (UIManager* hud = UIManager::Instance(); hud && _listening) hud->OnLicensePurchased.Unsubscribe(this, &CartSystem::OnLicensePurchased);
    // Cleared even when the HUD is already gone, so the next enable subscribes afresh.
    _listening = false;
}

void CartSystem::Start() {
    if (!itemManager) itemManager = ItemManager::Instance();
    // Applies licence visibility to the rows that exist by now; BuildShopRows itself does not hide
    // products whose licence is not owned.
    OnLicensePurchased();
    CalculateTotalCartAmount();
}

// Fills both selector lists in catalogue order, which Selector and the filters rely on to match a
// row to its product or furniture by position. The manager passed in replaces any found earlier,
// since names, prices and icons are read through it.
void CartSystem::BuildShopRows(ItemManager& items, Engine::GameObject* productParent, Engine::GameObject* furnitureParent) {
    itemManager = &items;
    auto build = [&](Engine::GameObject* model, Engine::GameObject* parent, OrderType type, int index, const std::string& name) {
        Engine::GameObject* row = NewRow(model, parent, name, index);
        RowText(row, model, "Name", index, ItemName(type, index));
        // Every selector starts at a count of 1. Its two texts are still blank here and are filled
        // by WriteSelector once the item is in its list.
        ShopItem item{RowText(row, model, "Count", index), RowText(row, model, "Total", index), 1, row};
        // The handlers capture type and index rather than a pointer to the ShopItem, because the
        // list may move its items as it grows. Selector finds the item again at each press.
        RowButton(row, model, "Plus", index, [this, type, index] { (void)ChangeSelector(type, index, 1); });
        RowButton(row, model, "Minus", index, [this, type, index] { (void)ChangeSelector(type, index, -1); });
        RowButton(row, model, "AddToCart", index, [this, type, index] { (void)AddToCart(type, index); });
        if (model && canvas)
            if (Engine::GameObject* icon = canvas->Find(model->name + "Icon#" + std::to_string(index)))
                if (auto* image = icon->GetComponent<Engine::Image>())
                    image->sprite = type == OrderType::Furniture ? itemManager->shop.shop.furnitures[static_cast<std::size_t>(index)].icon
                                                                 : itemManager->product.items[static_cast<std::size_t>(index - 1)].icon;
        return item;
    };
    shopProductContainer.clear();
    for (std::size_t i = 0; i < itemManager->product.items.size(); ++i) {
        const Item& product = itemManager->product.items[i];
        // Products count from 1 to match ItemType values, while furniture below counts from 0. The
        // first product has index 1 and sits at position 0.
        const int index = static_cast<int>(i) + 1;
        shopProductContainer.push_back(build(productRowModel, productParent, OrderType::Product, index, "Product_" + std::string(ToString(product.itemType))));
        WriteSelector(shopProductContainer.back(), OrderType::Product, index);
        // The box's count of units beside the name.
        if (productRowModel && canvas)
            if (Engine::GameObject* box = canvas->Find(productRowModel->name + "InBox#" + std::to_string(index)))
                if (auto* term = box->GetComponent<Engine::Localize>()) term->SetParameterValue("VALUE", std::to_string(product.unitCount));
    }
    shopFurnitureContainer.clear();
    for (std::size_t i = 0; i < itemManager->shop.shop.furnitures.size(); ++i) {
        const int index = static_cast<int>(i);
        shopFurnitureContainer.push_back(build(furnitureRowModel, furnitureParent, OrderType::Furniture, index, "Furniture_" + std::to_string(i)));
        WriteSelector(shopFurnitureContainer.back(), OrderType::Furniture, index);
    }
}

// ---- prices and texts --------------------------------------------------------------------

std::string CartSystem::MoneyText(float amount) { return "$" + Format::UpTo2(amount); }

// The price of one unit, read from the catalogue at each call and not stored in the entry. The
// meaning of entry.index depends on the type: a furniture position or an ItemType value. Without
// an item manager the price is 0.
float CartSystem::UnitPrice(const OrderItem& entry) const {
    if (!itemManager) return 0;
    if (entry.orderType == OrderType::Furniture) return itemManager->FindMeFurniturePrice(entry.index);
    return itemManager->FindMeItemPrice(static_cast<ItemType>(entry.index));
}

std::string CartSystem::ItemName(OrderType type, int index) const {
    if (!itemManager) return {};
    return type == OrderType::Furniture ? itemManager->FindMeFurnitureName(index) : itemManager->FindMeItemName(static_cast<ItemType>(index));
}

// Turns a type and index into a list position: product 1 is position 0, furniture 1 is position 1.
// Product 0 becomes -1 and gives null, as does any index past the end. The pointer is good only
// until the list is rebuilt.
ShopItem* CartSystem::Selector(OrderType type, int index) {
    auto& rows = type == OrderType::Furniture ? shopFurnitureContainer : shopProductContainer;
    const int position = type == OrderType::Furniture ? index : index - 1;
    if (position < 0 || position >= static_cast<int>(rows.size())) return nullptr;
    return &rows[static_cast<std::size_t>(position)];
}

void CartSystem::WriteSelector(ShopItem& item, OrderType type, int index) {
    if (item.itemCountTxt) item.itemCountTxt->text = std::to_string(item.itemsCount);
    // The temporary entry exists only so that UnitPrice can be asked. The text shows the price for
    // the whole count: 3 units at 2.5 read "$7.5".
    if (item.itemPriceText) item.itemPriceText->text = MoneyText(UnitPrice(OrderItem{index, item.itemsCount, false, type}) * item.itemsCount);
}

void CartSystem::WriteRow(CartItem& row, const OrderItem& entry) {
    if (row.itemCountTxt) row.itemCountTxt->text = std::to_string(entry.quantity);
    if (row.itemTotalPriceText) row.itemTotalPriceText->text = MoneyText(UnitPrice(entry) * entry.quantity);
}

void CartSystem::PlayTapSound() {
    // A scene without a sound manager stays quiet, and the action that asked for the tap carries
    // on.
    if (SoundManager::Instance()) SoundManager::Instance()->PlaySound(SoundType::Tap, hapticForce::Light);
}

// ---- shop row selectors ------------------------------------------------------------------

OperationResult CartSystem::ChangeSelector(OrderType type, int index, int delta) {
    ShopItem* item = Selector(type, index);
    if (!item) return OperationResult::Silent("there is no " + std::string(type == OrderType::Furniture ? "furniture " : "product ") + std::to_string(index));
    PlayTapSound();
    if (delta > 0)
        item->itemsCount = std::min<std::uint8_t>(maxItemCount, static_cast<std::uint8_t>(item->itemsCount + 1));
    else
        item->itemsCount = item->itemsCount < 3 ? 1 : static_cast<std::uint8_t>(item->itemsCount - 1);
    WriteSelector(*item, type, index);
    return OperationResult::Ok();
}

OperationResult CartSystem::PlusProduct(int itemType) { return ChangeSelector(OrderType::Product, itemType, 1); }
OperationResult CartSystem::MinusProduct(int itemType) { return ChangeSelector(OrderType::Product, itemType, -1); }
OperationResult CartSystem::PlusFurniture(int index) { return ChangeSelector(OrderType::Furniture, index, 1); }
OperationResult CartSystem::MinusFurniture(int index) { return ChangeSelector(OrderType::Furniture, index, -1); }

// ---- the cart's entries ------------------------------------------------------------------

OperationResult CartSystem::AddProductToCart(int itemType) { return AddToCart(OrderType::Product, itemType); }
OperationResult CartSystem::AddFurnitureToCart(int index) { return AddToCart(OrderType::Furniture, index); }

// Puts the selector's current count into the cart, merging with an entry of the same type and
// index so that no product or furniture appears twice. The selector keeps its count afterwards.
OperationResult CartSystem::AddToCart(OrderType type, int index) {
    ShopItem* item = Selector(type, index);
    if (!item) return OperationResult::Silent("there is no " + std::string(type == OrderType::Furniture ? "furniture " : "product ") + std::to_string(index));
    PlayTapSound();
    // Checked before the tutorial step, so a press that adds nothing does not complete it.
    if (item->itemsCount == 0) return OperationResult::Silent("the row's count is 0");
    TutorialAfterAdd(type);
    OrderItem entry{index, std::min(item->itemsCount, maxItemCount), false, type};
    // Type and index are compared together, because product 2 and furniture 2 share a number but
    // are different goods.
    auto same = std::find_if(ordersInCart.begin(), ordersInCart.end(), [&](const OrderItem& o) { return o.index == index && o.orderType == type; });
    if (same != ordersInCart.end()) {
        // The sum is taken as int and capped before it is narrowed: 8 in the cart plus 5 more is
        // 13, stored as 10 with the default limit. The surplus is dropped and the call still
        // succeeds.
        same->quantity = static_cast<std::uint8_t>(std::min<int>(maxItemCount, same->quantity + entry.quantity));
        WriteRow(*cartRows[static_cast<std::size_t>(same - ordersInCart.begin())], *same);
    } else {
        // The entry and its row are appended together. Every change to one list must be matched in
        // the other, since a shared position is all that links them.
        ordersInCart.push_back(entry);
        cartRows.push_back(MakeRow(entry, item->itemPriceText ? item->itemPriceText->text : MoneyText(UnitPrice(entry) * entry.quantity)));
    }
    CalculateTotalCartAmount();
    return OperationResult::Ok();
}

CartItem* CartSystem::MakeRow(const OrderItem& entry, const std::string& priceText) {
    // Counts up for the life of the cart and is never reused, even after rows are removed or the
    // cart is cleared, so a new row's part names cannot match those of an earlier one.
    const int n = ++_cartRowNumber;
    Engine::GameObject* row = NewRow(cartRowModel, cartItemsContainer, "CartItem", n);
    CartItem* item = row->AddComponent<CartItem>();
    item->cart = this;
    item->itemNameTxt = RowText(row, cartRowModel, "Name", n, ItemName(entry.orderType, entry.index));
    item->itemCountTxt = RowText(row, cartRowModel, "Count", n, std::to_string(entry.quantity));
    item->itemTotalPriceText = RowText(row, cartRowModel, "Total", n, priceText);
    // The handler holds the row and not its position, which shifts when an earlier row is removed.
    // ChangeRowQuantity works out the position at the moment of the press.
    RowButton(row, cartRowModel, "Plus", n, [item] { (void)item->PlusItem(); });
    RowButton(row, cartRowModel, "Minus", n, [item] { (void)item->MinusItem(); });
    return item;
}

// Compares pointers only and never reads the row, so a row that has already left the cart simply
// gives -1.
int CartSystem::PositionOf(const CartItem* row) const {
    auto it = std::find(cartRows.begin(), cartRows.end(), row);
    return it == cartRows.end() ? -1 : static_cast<int>(it - cartRows.begin());
}

// Changes one cart entry by one unit, up to maxItemCount. Unlike a shop selector, which stops at
// 1, minus on a quantity of 1 takes the whole entry out.
OperationResult CartSystem::ChangeRowQuantity(const CartItem* row, int delta) {
    const int position = PositionOf(row);
    if (position < 0) return OperationResult::Silent("the row is not in the cart");
    PlayTapSound();
    OrderItem& entry = ordersInCart[static_cast<std::size_t>(position)];
    if (delta > 0) {
        entry.quantity = std::min<std::uint8_t>(maxItemCount, static_cast<std::uint8_t>(entry.quantity + 1));
    } else if (entry.quantity < 2) {
        // Returns straight away, because the removal erases the element that entry refers to.
        // RemoveItemFromCart also redoes the totals.
        return RemoveItemFromCart(position);
    } else {
        --entry.quantity;
    }
    WriteRow(*cartRows[static_cast<std::size_t>(position)], entry);
    UpdateOrderItemIntoCart(entry);
    return OperationResult::Ok();
}

OperationResult CartSystem::RemoveItemFromCart(int position) {
    if (position < 0 || position >= static_cast<int>(ordersInCart.size())) return OperationResult::Silent("there is no cart row " + std::to_string(position));
    PlayTapSound();
    ordersInCart.erase(ordersInCart.begin() + position);
    // The row is destroyed while cartRows still holds its pointer. Both erasures use the same
    // position, so the rows behind it move up in step with their entries.
    DestroyRow(cartRows[static_cast<std::size_t>(position)]);
    cartRows.erase(cartRows.begin() + position);
    CalculateTotalCartAmount();
    return OperationResult::Ok();
}

// The pointer leads into ordersInCart and is good only until an entry is added or removed. A
// position outside the cart gives null.
const OrderItem* CartSystem::GetOrderItemFromCart(int position) const {
    if (position < 0 || position >= static_cast<int>(ordersInCart.size())) return nullptr;
    return &ordersInCart[static_cast<std::size_t>(position)];
}

// The entry passed in is not read. The caller has already changed it in place, so only the totals
// need to follow.
void CartSystem::UpdateOrderItemIntoCart(const OrderItem&) { CalculateTotalCartAmount(); }

// Rebuilds the totals from the entries instead of adjusting the old ones. Each kind is rounded
// before the two are added: products at 2.5 and furniture at 40 give 42.5. BuyClicked books the
// two kinds separately, so the amount charged comes from the same rounded parts.
void CartSystem::CalculateTotalCartAmount() {
    productCost = 0;
    furnitureCost = 0;
    for (const OrderItem& o : ordersInCart) (o.orderType == OrderType::Furniture ? furnitureCost : productCost) += UnitPrice(o) * o.quantity;
    productCost = Cents(productCost);
    furnitureCost = Cents(furnitureCost);
    cartTotalAmount = Cents(productCost + furnitureCost);
    if (cartTotalText) cartTotalText->text = MoneyText(cartTotalAmount);
}

// Empties entries and rows together, then recalculates, which brings all three amounts to 0.
// BuyClicked relies on this as its last step.
void CartSystem::ClearClicked() {
    ordersInCart.clear();
    for (auto it = cartRows.rbegin(); it != cartRows.rend(); ++it) DestroyRow(*it);
    cartRows.clear();
    CalculateTotalCartAmount();
}

OperationResult CartSystem::BuyClicked() {
    UIManager* hud = UIManager::Instance();
    OrderSystem* orders = OrderSystem::Instance();
    if (!hud || !orders) return OperationResult::Silent("the HUD and the order system are not in the scene");
    // Recalculated at the moment of buying, so a price that changed since the last cart edit is
    // charged at its present value.
    CalculateTotalCartAmount();
    OperationResult check = hud->CanAffordCash(cartTotalAmount);
    // Cash is tested first, and the empty cart is reported only when that test passes. Either
    // refusal is shown on the HUD and leaves the cart as it was.
    if (check && ordersInCart.empty()) check = OperationResult::Refused(LocalizationType::EmptyCart, "the cart is empty");
    if (!check) {
        hud->ShowRefusal(check);
        return check;
    }
    TutorialAfterBuy();
    {
        // The payment, the day's spending and the queued orders reach the disk together.
        Engine::KeyValueStore::Batch batch(Prefs::Store());
        // Adds to the running figure already stored: 100 spent before and 2.5 now gives 102.5.
        // Furniture goes to its own counter on the next line.
        Prefs::SetProductPurchased(Cents(Prefs::ProductPurchased() + productCost));
        Prefs::SetNonProductPurchased(Cents(Prefs::NonProductPurchased() + furnitureCost));
        (void)hud->DeductCash(cartTotalAmount, CashSinkType::Stock);
        orders->OrderItems(ordersInCart);
    }
    if (SoundManager::Instance()) SoundManager::Instance()->PlaySound(SoundType::Order_Placed, hapticForce::Light);
    // Must come after the payment and the hand-over, because it empties ordersInCart and sets the
    // costs used above to 0.
    ClearClicked();
    return OperationResult::Ok();
}

// ---- tutorial ----------------------------------------------------------------------------

void CartSystem::TutorialAfterAdd(OrderType type) {
    if (type == OrderType::Furniture) {
        // The alert is completed only while it is active, but the flag is stored on every add.
        // With the default callbacks no alert is ever active, so just the flags are written.
        if (isAlertActive("NewFurniturePurchase")) completeAlert("NewFurniturePurchase");
        Prefs::SetFlag("NewFurniturePurchase", true);
        return;
    }
    if (isAlertActive("AddProductToCart")) {
        completeAlert("AddProductToCart");
        if (buyButtonTutorialHand) buyButtonTutorialHand->SetActive(true);
    }
    // The hand at the cart row goes away on any product added, whether or not the tutorial step
    // was active. Furniture has returned by now and leaves both hands alone.
    if (cartRowTutorialHand) cartRowTutorialHand->SetActive(false);
    Prefs::SetFlag("AddProductToCart", true);
}

void CartSystem::TutorialAfterBuy() {
    if (buyButtonTutorialHand) buyButtonTutorialHand->SetActive(false);
    // Read once, before completeAlert, because completing the step can change the answer and both
    // lines below depend on it.
    const bool buyStep = isAlertActive("BuyProduct");
    if (buyStep && closeShopTutorialHand && Prefs::GetInt("ShopCloseTutorialHand") == 0) closeShopTutorialHand->SetActive(true);
    if (buyStep) completeAlert("BuyProduct");
    Prefs::SetFlag("BuyProduct", true);
}

// ---- row visibility ----------------------------------------------------------------------

bool CartSystem::ProductRowVisible(int position, const RackType* filter) const {
    if (!itemManager || position < 0 || position >= static_cast<int>(itemManager->product.items.size())) return false;
    const Item& item = itemManager->product.items[static_cast<std::size_t>(position)];
    // Licence values count from 1 and the licence list from 0, so value 1 looks at entry 0. A
    // value of 0 becomes -1, counts as not owned, and the row stays hidden.
    const int licence = static_cast<int>(item.license) - 1;
    const auto& licences = itemManager->shop.shop.licenses;
    const bool owned = licence >= 0 && licence < static_cast<int>(licences.size()) && licences[static_cast<std::size_t>(licence)].purchased;
    // The licence is always required. A null filter means any rack; otherwise the rack type must
    // match as well.
    return owned && (!filter || item.rackType == *filter);
}

// Passes no rack filter, so besides revealing newly licensed products it also undoes an earlier
// call to Filter.
void CartSystem::OnLicensePurchased() {
    for (std::size_t i = 0; i < shopProductContainer.size(); ++i)
        if (Engine::GameObject* row = shopProductContainer[i].row) row->SetActive(ProductRowVisible(static_cast<int>(i), nullptr));
}

void CartSystem::Filter(RackType rackType) {
    for (std::size_t i = 0; i < shopProductContainer.size(); ++i)
        if (Engine::GameObject* row = shopProductContainer[i].row) row->SetActive(ProductRowVisible(static_cast<int>(i), &rackType));
}

// Furniture needs no licence, so only the rack type decides, and with all set not even that. The
// loop stops at the shorter of the two lists.
void CartSystem::FilterFurniture(RackType rackType, bool all) {
    if (!itemManager) return;
    const auto& furniture = itemManager->shop.shop.furnitures;
    for (std::size_t i = 0; i < shopFurnitureContainer.size() && i < furniture.size(); ++i)
        if (Engine::GameObject* row = shopFurnitureContainer[i].row) row->SetActive(all || furniture[i].rackType == rackType);
}

}  // namespace Tillwick::Quillfen
