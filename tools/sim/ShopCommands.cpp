// Console commands and state of the laptop's shop panel: opened, its sections, tabs and
// filters chosen, and its rows bought with their own buttons, as a player's taps would.
#include <cmath>

#include "catalogue/ItemManager.h"
#include "logistics/CartSystem.h"
#include "platform/widgets/Widgets.h"
#include "tools/sim/Console.h"
#include "ui/ServicesLicenseHolder.h"
#include "ui/UIManager.h"

namespace Tillwick::Sim {

namespace {

using Quillfen::ItemManager;
using Quillfen::License;
using Quillfen::UIManager;

// Asks whether the object is active along with all its parents, so a panel that is switched on
// inside a closed one doesn't count as shown. Null counts as not shown.
bool Shown(const Engine::GameObject* o) { return o && o->activeInHierarchy(); }

// Walks up the parents starting with the object itself, so `root` counts as below itself. A null
// object gives false at once.
bool Below(const Engine::GameObject* o, const Engine::GameObject* root) {
    for (; o; o = o->parentObject())
        if (o == root) return true;
    return false;
}

// Empty both for a missing object and for one without a Text component, so callers can pass on
// what they have without checking it.
std::string TextOf(const Engine::GameObject* o) {
    const auto* t = o ? o->GetComponent<Engine::Text>() : nullptr;
    return t ? t->text : std::string();
}

// Taps a widget as a player does: a hidden or covered one does nothing, and says so.
CommandResult Tap(Engine::GameObject* o, const std::string& what) {
    // A missing widget is an Error, since the name leads nowhere. A button that exists but doesn't
    // take the press gives an Ok answer with a note, because the player's tap did take place and
    // merely had no effect.
    auto* button = o ? o->GetComponent<Engine::Button>() : nullptr;
    if (!button) return CommandResult::Error("the shop panel has no " + what);
    return CommandResult::Ok(button->Press() ? "" : what + " is not pressable now");
}

// Looks the widget up by name under the HUD's canvas. It gives null without a HUD or canvas, which
// Tap and TapRow turn into their "has no" message.
Engine::GameObject* Widget(const std::string& name) {
    UIManager* hud = UIManager::Instance();
    return hud && hud->canvas ? hud->canvas->Find(name) : nullptr;
}

CommandResult Open(SimGame&, const CommandArgs& args) {
    if (!args.empty()) return CommandResult::Error("takes no arguments");
    auto r = UIManager::Instance()->OpenShopPanelFromLaptop();
    return CommandResult::Ok(r.ok ? std::string() : r.Describe());
}

CommandResult Close(SimGame&, const CommandArgs& args) {
    if (!args.empty()) return CommandResult::Error("takes no arguments");
    auto r = UIManager::Instance()->CloseStorePanel();
    return CommandResult::Ok(r.ok ? std::string() : r.Describe());
}

// The sections on the side bar, then the two tabs of each of the first two sections.
const std::vector<std::pair<std::string, std::string>>& Tabs() {
    // Built once, on the first call, and kept for the rest of the run, so the returned reference
    // stays valid. The order here is also the order of the names in the command's messages.
    static const std::vector<std::pair<std::string, std::string>> tabs{
        {"buy", "ShopBuyBar"},          {"growth", "ShopGrowthBar"},
        {"products", "ShopProductBar"}, {"furniture", "ShopFurnitureBar"},   {"licences", "ShopLicenseBar"},
        {"expansions", "ShopExpansionBar"}};
    return tabs;
}

CommandResult Tab(SimGame&, const CommandArgs& args) {
    // Joined from the table as "buy|growth|products|...", so a tab added there appears in the
    // messages by itself. The usage text given at registration is written out separately and has
    // to be changed by hand.
    std::string names;
    for (auto& [name, widget] : Tabs()) names += (names.empty() ? "" : "|") + name;
    if (args.size() != 1) return CommandResult::Error("expects " + names);
    for (auto& [name, widget] : Tabs())
        if (args[0] == name || (name == "licences" && args[0] == "licenses")) return Tap(Widget(widget), "the " + name + " tab");
    return CommandResult::Error("no tab '" + args[0] + "' (" + names + ")");
}

// The position is part of the widget's name: "chilled" is number 2 and leads to ProductFilter2 or
// FurnitureFilter2. Reordering the list would make the words tap the wrong filters.
const char* const kFilters[] = {"produce", "dry", "chilled", "frozen", "all"};

// The filter of the list shown: products or furniture.
CommandResult Filter(SimGame&, const CommandArgs& args) {
    UIManager* hud = UIManager::Instance();
    if (args.size() != 1) return CommandResult::Error("expects produce|dry|chilled|frozen|all");
    // The bound must match the length of kFilters.
    for (int i = 0; i < 5; ++i) {
        if (args[0] != kFilters[i]) continue;
        // Decided by whether the furniture list is visible, parents included. In any other case,
        // also when neither list is shown, the product filter is the one tapped.
        const bool furniture = Shown(hud->ShopFurniturePurchasePanel);
        return Tap(Widget((furniture ? "FurnitureFilter" : "ProductFilter") + std::to_string(i)), std::string("the ") + kFilters[i] + " filter");
    }
    return CommandResult::Error("no filter '" + args[0] + "' (produce|dry|chilled|frozen|all)");
}

// Accepts 0 up to count - 1, so four rows take 0 to 3. The comparison is made in long long before
// narrowing, and `index` is written only on success.
bool ParseRow(const std::string& text, std::size_t count, int& index) {
    long long n = 0;
    if (!ParseInt(text, n) || n < 0 || n >= static_cast<long long>(count)) return false;
    index = static_cast<int>(n);
    return true;
}

// What a tap on a row's button runs, when the button takes a tap now; the operation's answer
// is printed ("refused: NotEnoughCash (...)").
CommandResult TapRow(Engine::GameObject* o, const std::string& what, const std::function<Quillfen::OperationResult()>& operation) {
    // Unlike Tap, this doesn't call Press, which tells only whether the press was taken. It makes
    // the button's checks itself and runs the operation directly, so that the reason for a refusal
    // can be printed. The operation passed in must therefore stay the same as the one the button
    // is wired to.
    auto* button = o ? o->GetComponent<Engine::Button>() : nullptr;
    if (!button) return CommandResult::Error("the shop panel has no " + what);
    if (!button->interactable || !Engine::ReceivesInput(o)) return CommandResult::Ok(what + " is not pressable now");
    auto r = operation();
    return CommandResult::Ok(r.ok ? std::string() : r.Describe());
}

// shop buy licence N | expansion N | cashier | cart: the row's own button.
CommandResult Buy(SimGame&, const CommandArgs& args) {
    UIManager* hud = UIManager::Instance();
    const std::string usage = "expects licence N, expansion N, cashier or cart";
    if (args.empty()) return CommandResult::Error(usage);
    const std::string& what = args[0];
    // The cashier and the cart stand alone, so a further word is refused here. Licences and
    // expansions need exactly one more, which is checked once both single forms are out of the
    // way.
    if ((what == "cashier" || what == "cart") && args.size() != 1) return CommandResult::Error(usage);
    if (what == "cashier") {
        auto* holder = hud->cashierLicenseScript;
        if (!holder) return CommandResult::Error("the shop panel has no cashier licence row");
        // The lambda holds a plain pointer. That is enough because TapRow calls it before
        // returning and doesn't keep it.
        return TapRow(Widget("CashierLicenseAvailable"), "the cashier licence's buy button", [holder] { return holder->PurchaseLicense(); });
    }
    if (what == "cart")
        return TapRow(Widget("CartBuyButton"), "the cart's buy button", [] { return Quillfen::CartSystem::Instance()->BuyClicked(); });
    // Both spellings are accepted. Past this check `what` is a licence or an expansion with
    // exactly one argument, so args[1] can be read below.
    const bool licence = what == "licence" || what == "license";
    if ((!licence && what != "expansion") || args.size() != 2) return CommandResult::Error(usage);
    auto& rows = licence ? hud->licenseData : hud->expansionData;
    int index = 0;
    if (!ParseRow(args[1], rows.size(), index)) return CommandResult::Error("there is no " + what + " row " + args[1]);
    // A row without a button hands null to TapRow, which then reports that the panel has no such
    // button.
    const auto& row = rows[static_cast<std::size_t>(index)];
    return TapRow(row.button ? row.button->gameObject() : nullptr, "the " + what + " row's button",
                  [hud, licence, index] { return licence ? hud->PurchaseLicense(index) : hud->PurchaseExpansion(index); });
}

// Row i on the panel belongs to entry i of the catalogue; if the lists differ in length, the
// surplus is left out. `inOrder` adds the rule that an entry opens only once the one before it is
// owned.
nlohmann::ordered_json Rows(const std::vector<Quillfen::LicenseData>& rows, const std::vector<License>& list, bool inOrder, int level) {
    nlohmann::ordered_json out = nlohmann::ordered_json::array();
    for (std::size_t i = 0; i < rows.size() && i < list.size(); ++i) {
        const License& l = list[i];
        // Reaching the required level is enough: at level 5 an entry that asks for 5 is no longer
        // locked.
        const bool locked = level < l.level;
        // With the first expansion owned and two more within the player's level, the second is
        // available and the third isn't, as its predecessor hasn't been bought. The test for i ==
        // 0 comes first so that list[i - 1] is never read before the start. Without `inOrder` this
        // is true for each entry.
        const bool previous = !inOrder || i == 0 || list[i - 1].purchased;
        out.push_back({{"name", l.name},
                       {"locked", locked},
                       {"available", !locked && !l.purchased && previous},
                       {"owned", l.purchased},
                       {"price", StoredFloat(l.price)},
                       {"button", TextOf(rows[i].buttonType ? rows[i].buttonType->gameObject() : nullptr)}});
    }
    return out;
}

// Reports the shop panel both as the rules see it (locked, available, owned) and as its widgets
// show it (texts, dots, hands), so the two can be compared. Without the HUD, the item manager or
// the store panel, no "shop" key is written.
void ShopState(SimGame&, nlohmann::ordered_json& s) {
    UIManager* hud = UIManager::Instance();
    ItemManager* items = ItemManager::Instance();
    if (!hud || !items || !hud->StorePanel) return;
    const int level = items->FindMeLevel();
    nlohmann::ordered_json shop;
    shop["open"] = hud->StorePanelShown();
    shop["section"] = hud->currShopSubplIndex == 0 ? "buy" : "growth";
    // Looks at the object's own switch and ignores its parents, so the chosen tab of each section
    // is still reported while the other section is in front or the shop is closed.
    auto self = [](const Engine::GameObject* o) { return o && o->activeSelf(); };
    shop["tabs"] = {{"buy", self(hud->ShopProductPurchasePanel) ? "products" : "furniture"},
                    {"growth", self(hud->ShopLicensePurchasePanel) ? "licences" : "expansions"}};
    // Holds just the names of the dots that are switched on. One that is missing from the canvas
    // is left out in the same way as one that is off.
    nlohmann::ordered_json dots = nlohmann::ordered_json::array();
    for (const char* name : {"ShopBtnNotification", "ShopSideBarNotification1", "ShopLicenseTabNotification", "ShopExpansionTabNotification",
                             "ShopProductTabNotification"})
        if (auto* o = Widget(name); o && o->activeSelf()) dots.push_back(name);
    shop["notifications"] = dots;
    // Found by name: active widgets with "Hand" in it, capital H included, and placed somewhere
    // under the store panel. Hands elsewhere on the canvas are not listed.
    nlohmann::ordered_json hands = nlohmann::ordered_json::array();
    for (const auto* o : hud->canvas->widgets())
        if (o->name.find("Hand") != std::string::npos && o->activeSelf() && Below(o, hud->StorePanel)) hands.push_back(o->name);
    shop["hands"] = hands;
    // Licences can be bought in any order, hence false; expansions on the next line go one after
    // another, hence true.
    shop["licences"] = Rows(hud->licenseData, items->shop.shop.licenses, false, level);
    shop["expansions"] = Rows(hud->expansionData, items->shop.shop.expansions, true, level);
    const License& cashier = items->shop.shop.cashierHire;
    // The same level rule as in Rows, but the cashier is a single entry with no predecessor to
    // wait for.
    const bool cashierLocked = level < cashier.level;
    auto* holder = hud->cashierLicenseScript;
    // "locked", "available" and "owned" are worked out from the catalogue, whereas "shows" is the
    // status the row itself holds. "text" picks the label that goes with that status, the unlock
    // text when locked or the price when it can be bought, and is empty for any other status or a
    // missing label.
    shop["cashier"] = {{"locked", cashierLocked},
                       {"available", !cashierLocked && !cashier.purchased},
                       {"owned", cashier.purchased},
                       {"price", StoredFloat(cashier.price)},
                       {"shows", holder ? std::string(Quillfen::ToString(holder->_licenseStatus)) : ""},
                       {"text", !holder                                                          ? ""
                                : holder->_licenseStatus == Quillfen::LicenseStatus::Locked && holder->UnlockAtText ? holder->UnlockAtText->text
                                : holder->_licenseStatus == Quillfen::LicenseStatus::ToBePurchased && holder->PriceText ? holder->PriceText->text
                                                                                                                        : ""}};
    // Without a cart system the product rows, cart rows and cart total are left out, while the
    // rest of the shop is still reported.
    if (auto* cart = Quillfen::CartSystem::Instance()) {
        nlohmann::ordered_json products = nlohmann::ordered_json::array();
        // Slot i belongs to the product whose enum value is i + 1, the same shift that `cart add`
        // makes the other way. Only rows that exist and are switched on are named, whether or not
        // the panel is open.
        for (std::size_t i = 0; i < cart->shopProductContainer.size(); ++i)
            if (cart->shopProductContainer[i].row && cart->shopProductContainer[i].row->activeSelf())
                products.push_back(std::string(Quillfen::ToString(static_cast<Quillfen::ItemType>(i + 1))));
        shop["productRows"] = products;
        nlohmann::ordered_json rows = nlohmann::ordered_json::array();
        // These are the texts the cart's rows display; the numbers behind them are in the "cart"
        // part of the state.
        for (const auto* row : cart->cartRows)
            rows.push_back({{"name", row->itemNameTxt ? row->itemNameTxt->text : ""},
                            {"count", row->itemCountTxt ? row->itemCountTxt->text : ""},
                            {"total", row->itemTotalPriceText ? row->itemTotalPriceText->text : ""}});
        shop["cartRows"] = rows;
        shop["cartTotal"] = hud->cartTotalPriceText ? hud->cartTotalPriceText->text : "";
    }
    // Moved, not copied, as `shop` isn't used again after this.
    s["shop"] = std::move(shop);
}

void RegisterShopCommands(Console& console) {
    console.Register({"shop", "open", "", "opens the shop panel as the laptop does (the buy section)", Open});
    console.Register({"shop", "close", "", "closes the shop panel with its close button's operation", Close});
    console.Register({"shop", "tab", "buy|growth|products|furniture|licences|expansions", "taps a section or tab of the open shop panel", Tab});
    console.Register({"shop", "filter", "produce|dry|chilled|frozen|all", "taps a filter of the list shown (products or furniture)", Filter});
    console.Register({"shop", "buy", "licence N|expansion N|cashier|cart", "taps the buy button of a row of the open shop panel, or the cart's", Buy});
    console.AddStatePart(ShopState);
}

// Hands RegisterShopCommands to the console. Nothing else refers to that function, so the shop
// commands and their state part depend on this object.
const ConsoleSection shopSection{22, "shop", RegisterShopCommands};

}  // namespace

}  // namespace Tillwick::Sim
