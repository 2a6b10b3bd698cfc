// Console commands and state of prices and purchases.
#include <cmath>

#include "catalogue/ItemManager.h"
#include "tools/sim/Console.h"
#include "ui/UIManager.h"

namespace Tillwick::Sim {

using Quillfen::ItemManager;
using Quillfen::UIManager;

namespace {

CommandResult Price(SimGame&, const std::vector<std::string>& args) {
    double price = 0;
    if (args.size() != 2) return CommandResult::Error("expects a product and a price");
    auto type = Quillfen::ParseItemType(args[0]);
    if (!type || *type == Quillfen::ItemType::None) return CommandResult::Error("no product named '" + args[0] + "'");
    if (!ParseDouble(args[1], price) || price < 0 || price > 100000) return CommandResult::Error("the price must be 0 to 100000 dollars");
    auto* items = ItemManager::Instance();
    items->ChangeItemPrice(*type, static_cast<float>(price));
    items->OnItemPriceChanged.Raise(*type, static_cast<float>(price));
    return CommandResult::Ok();
}

// Buys without paying, as a test or script needs; the shop panels charge the player.
CommandResult Buy(SimGame&, const std::vector<std::string>& args) {
    auto* items = ItemManager::Instance();
    auto* hud = UIManager::Instance();
    if (args.size() == 1 && args[0] == "cashier") {
        items->PurchaseCashier();
        return CommandResult::Ok();
    }
    long long index = 0;
    if (args.size() != 2 || !ParseInt(args[1], index) || index < 0) return CommandResult::Error("expects 'licence N', 'expansion N' or 'cashier'");
    if (args[0] == "licence" || args[0] == "license") {
        if (index >= static_cast<long long>(items->shop.shop.licenses.size())) return CommandResult::Error("there is no licence " + args[1]);
        items->PurchaseLicense(static_cast<int>(index));
        hud->OnLicensePurchased.Raise();
    } else if (args[0] == "expansion") {
        if (index >= static_cast<long long>(items->shop.shop.expansions.size())) return CommandResult::Error("there is no expansion " + args[1]);
        items->PurchaseExpension(static_cast<int>(index));
        hud->OnExpensionPurchased.Raise();
    } else {
        return CommandResult::Error("cannot buy '" + args[0] + "'");
    }
    return CommandResult::Ok();
}

void CatalogueState(SimGame&, nlohmann::ordered_json& s) {
    auto* items = ItemManager::Instance();
    if (!items) return;
    nlohmann::ordered_json prices = nlohmann::ordered_json::object();
    for (auto& item : items->product.items)
        if (item.salePrice != 0 && item.salePrice != item.unitPrice)
            prices[std::string(Quillfen::ToString(item.itemType))] = std::round(static_cast<double>(item.salePrice) * 100.0) / 100.0;
    auto bought = [](const std::vector<Quillfen::License>& list) {
        nlohmann::ordered_json out = nlohmann::ordered_json::array();
        for (std::size_t i = 0; i < list.size(); ++i)
            if (list[i].purchased) out.push_back(i);
        return out;
    };
    s["salePrices"] = prices;
    s["licenses"] = bought(items->shop.shop.licenses);
    s["expansions"] = bought(items->shop.shop.expansions);
    s["cashierLicense"] = items->shop.shop.cashierHire.purchased;
}

}  // namespace

void RegisterCatalogueCommands(Console& console) {
    console.Register("price", "price PRODUCT DOLLARS", Price);
    console.Register("buy", "buy licence N | buy expansion N | buy cashier", Buy);
    console.AddStatePart(CatalogueState);
}

}  // namespace Tillwick::Sim
