// Console commands and state of prices and purchases.
#include <cmath>

#include "catalogue/ItemManager.h"
#include "tools/sim/Console.h"
#include "ui/UIManager.h"

namespace Tillwick::Sim {

using Quillfen::ItemManager;
using Quillfen::UIManager;

namespace {

// Changes sale prices and buys licences, expansions and the cashier licence from the console. A
// price goes straight to the item manager, followed by its change event; purchases go through the
// UI manager's operations, whose refusals are printed as text. Licences and expansions are chosen
// by position in the item manager's lists, counted from 0, and the state reports what is bought by
// those same positions.
CommandResult Price(SimGame&, const CommandArgs& args) {
    double price = 0;
    if (args.size() != 2) return CommandResult::Error("expects a product and a price");
    // None is a value of the enum and may parse like a product name, so it is refused separately.
    auto type = Quillfen::ParseItemType(args[0]);
    if (!type || *type == Quillfen::ItemType::None) return CommandResult::Error("no product named '" + args[0] + "'");
    if (!ParseDouble(args[1], price) || price < 0 || price > ItemManager::kMaxSalePrice) return CommandResult::Error("the price must be 0 to 100000 dollars");
    auto* items = ItemManager::Instance();
    items->ChangeItemPrice(*type, static_cast<float>(price));
    // Raised after the change, with the price read back from the manager, so listeners get the
    // price in force and not merely the one typed.
    items->OnItemPriceChanged.Raise(*type, items->FindMeItemActualSalePrice(*type));
    return CommandResult::Ok();
}

// Buys as the laptop's rows do: the same operations, paying and refusing the same way. A
// refusal shows its toast in the game and prints why ("refused: NotEnoughCash (...)").
CommandResult Purchased(const Quillfen::OperationResult& result) { return CommandResult::Ok(result.ok ? std::string() : result.Describe()); }

CommandResult BuyCashier(SimGame&, const CommandArgs& args) {
    if (!args.empty()) return CommandResult::Error("takes no arguments");
    return Purchased(UIManager::Instance()->PurchaseCashierLicense());
}

// Takes exactly one whole number below count: with 3 entries 0 to 2 pass, with none nothing does.
// The comparison is made in long long, before narrowing, so a huge number cannot wrap into range.
// The index is written only on success.
bool ParseIndex(const CommandArgs& args, std::size_t count, int& index) {
    long long n = 0;
    if (args.size() != 1 || !ParseInt(args[0], n) || n < 0 || n >= static_cast<long long>(count)) return false;
    index = static_cast<int>(n);
    return true;
}

CommandResult BuyLicence(SimGame&, const CommandArgs& args) {
    int index = 0;
    // The list's current size is the bound, so the index handed to the purchase always names an
    // entry. The message looks at args[0] only when there is one.
    if (!ParseIndex(args, ItemManager::Instance()->shop.shop.licenses.size(), index))
        return CommandResult::Error("there is no licence " + (args.empty() ? std::string("without a number") : args[0]));
    return Purchased(UIManager::Instance()->PurchaseLicense(index));
}

CommandResult BuyExpansion(SimGame&, const CommandArgs& args) {
    int index = 0;
    // Bounded by the expansions, a separate list with its own numbering: expansion 0 and licence 0
    // are unrelated.
    if (!ParseIndex(args, ItemManager::Instance()->shop.shop.expansions.size(), index))
        return CommandResult::Error("there is no expansion " + (args.empty() ? std::string("without a number") : args[0]));
    return Purchased(UIManager::Instance()->PurchaseExpansion(index));
}

void CatalogueState(SimGame&, nlohmann::ordered_json& s) {
    auto* items = ItemManager::Instance();
    if (!items) return;
    nlohmann::ordered_json prices = nlohmann::ordered_json::object();
    // Lists only prices that were really changed: a product with unit price 2 is left out at sale
    // price 0 or 2 and listed at 2.5.
    for (auto& item : items->product.items)
        if (item.salePrice != 0 && item.salePrice != item.unitPrice)
            prices[std::string(Quillfen::ToString(item.itemType))] = StoredFloat(item.salePrice);
    // Gives positions, not names, so the output can be fed back to the buy commands: with the
    // first and third bought the list is [0, 2].
    auto bought = [](const std::vector<Quillfen::License>& list) {
        nlohmann::ordered_json out = nlohmann::ordered_json::array();
        for (std::size_t i = 0; i < list.size(); ++i)
            if (list[i].purchased) out.push_back(i);
        return out;
    };
    s["salePrices"] = prices;
    s["licenses"] = bought(items->shop.shop.licenses);
    s["expansions"] = bought(items->shop.shop.expansions);
    // There is a single cashier licence, so this is a plain flag instead of a list.
    s["cashierLicense"] = items->shop.shop.cashierHire.purchased;
}

void RegisterCatalogueCommands(Console& console) {
    console.Register({"price", "set", "PRODUCT DOLLARS", "sets a product's sale price, as the price panel does", Price});
    console.Register({"buy", "licence", "N", "buys product licence N (0 is the first), paying as the laptop does", BuyLicence, {"license"}});
    console.Register({"buy", "expansion", "N", "buys store expansion N (0 is the first), paying as the laptop does", BuyExpansion});
    console.Register({"buy", "cashier", "", "buys the licence to hire cashiers with energy, as the laptop does", BuyCashier});
    console.AddStatePart(CatalogueState);
}

// Hands over the register function, which has no other user in this file; without this object the
// price and buy commands would not be registered.
const ConsoleSection catalogueSection{20, "catalogue", RegisterCatalogueCommands};

}  // namespace

}  // namespace Tillwick::Sim
