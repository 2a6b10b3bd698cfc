// Console commands and state of the cart, the order queue, the delivery pop-up and the
// device clock.
#include <cmath>

#include "catalogue/ItemManager.h"
#include "core/Prefs.h"
#include "logistics/CartSystem.h"
#include "logistics/NextDeliveryPopUp.h"
#include "logistics/OrderSystem.h"
#include "tools/sim/Console.h"

namespace Tillwick::Sim {

namespace {

using Quillfen::CartSystem;
using Quillfen::OrderSystem;
using Quillfen::OrderType;

// Rounds to two decimals, halves away from zero, so 3.14159 becomes 314.159, then 314, then 3.14.
// It serves the printed state alone; the cart's own amounts are left unrounded.
double Round2(double v) { return std::round(v * 100.0) / 100.0; }

// A refusal by the game still counts as a command that ran: it comes back as Ok carrying the
// operation's own description. CommandResult::Error is kept for arguments the command can't use.
// Success prints nothing.
CommandResult Answer(const Quillfen::OperationResult& r) { return CommandResult::Ok(r.ok ? std::string() : r.Describe()); }

// COUNT in 1..the cart's maximum; absent reads as 1.
bool ParseCount(const CommandArgs& args, std::size_t at, int max, int& count, std::string& error) {
    // Set before anything is checked, so that an absent count leaves 1 behind for the caller.
    count = 1;
    if (args.size() <= at) return true;
    long long n = 0;
    // The count has to be the last word, so a word after it is refused as well. For `furniture 3
    // 2` the caller passes `at` 2 and there are three words, which fits; a fourth would fail. The
    // range is tested on the long long, before the cast below narrows it.
    if (args.size() > at + 1 || !ParseInt(args[at], n) || n < 1 || n > max) {
        error = "the count must be a whole number from 1 to " + std::to_string(max);
        return false;
    }
    count = static_cast<int>(n);
    return true;
}

// Sets the shop row's selector to `count` with its own plus and minus, then adds the row.
Quillfen::OperationResult AddRow(CartSystem& cart, OrderType type, int index, int count) {
    // The two lists count differently: furniture N sits in slot N, while a product's enum value k
    // sits in slot k - 1. The cart's plus, minus and add methods take the number as given, so only
    // this lookup subtracts one. The reference lets the loops see each press: a row standing at 3
    // with 5 wanted gets two plus presses and no minus. `count` must already lie within the cart's
    // limits, as ParseCount ensures, because the loops stop only on an exact match.
    Quillfen::ShopItem& row = type == OrderType::Furniture ? cart.shopFurnitureContainer[static_cast<std::size_t>(index)]
                                                           : cart.shopProductContainer[static_cast<std::size_t>(index - 1)];
    while (row.itemsCount < count) (void)(type == OrderType::Furniture ? cart.PlusFurniture(index) : cart.PlusProduct(index));
    while (row.itemsCount > count) (void)(type == OrderType::Furniture ? cart.MinusFurniture(index) : cart.MinusProduct(index));
    // The add calls take no quantity; the row's selector carries it, which is why it has to be set
    // first.
    return type == OrderType::Furniture ? cart.AddFurnitureToCart(index) : cart.AddProductToCart(index);
}

// Handles both forms of the command. Names, numbers, the count and the licence are all checked
// before AddRow presses anything, so a refused command leaves the row's selector and the cart as
// they were.
CommandResult CartAdd(SimGame&, const CommandArgs& args) {
    CartSystem* cart = CartSystem::Instance();
    const Quillfen::ItemManager* items = Quillfen::ItemManager::Instance();
    if (args.empty()) return CommandResult::Error("expects a product name, or 'furniture N', and a count");
    std::string error;
    int count = 1;
    if (args[0] == "furniture") {
        long long index = -1;
        // Held as a signed number so that it compares properly with a negative index, and so that
        // `furniture - 1` in the message can't wrap round when the list is empty.
        const auto furniture = static_cast<long long>(cart->shopFurnitureContainer.size());
        // The size test comes first because args[1] exists only when it passes; the message below
        // makes the same distinction.
        if (args.size() < 2 || !ParseInt(args[1], index) || index < 0 || index >= furniture)
            return CommandResult::Error("there is no furniture " + (args.size() < 2 ? std::string("without a number") : args[1]) + " (0 to " +
                                        std::to_string(furniture - 1) + ")");
        if (!ParseCount(args, 2, cart->maxItemCount, count, error)) return CommandResult::Error(error);
        return Answer(AddRow(*cart, OrderType::Furniture, static_cast<int>(index), count));
    }
    auto type = Quillfen::ParseItemType(args[0]);
    // An unknown name gives 0, which is outside the valid range. That range runs from 1 up to and
    // including the container's size, since value k uses slot k - 1: with 20 products, 20 is still
    // valid and 21 is not.
    const int index = type ? static_cast<int>(*type) : 0;
    if (!type || index < 1 || index > static_cast<int>(cart->shopProductContainer.size()))
        return CommandResult::Error("no product named '" + args[0] + "'");
    // A product takes one word, so its count is looked for at position 1; furniture takes two and
    // has it at 2.
    if (!ParseCount(args, 1, cart->maxItemCount, count, error)) return CommandResult::Error(error);
    // The shop shows no row for a product whose licence is not owned.
    if (!items->FindMeUnlockItem(index - 1)) return CommandResult::Error("the licence for " + args[0] + " is not owned");
    return Answer(AddRow(*cart, OrderType::Product, index, count));
}

CommandResult CartBuy(SimGame&, const CommandArgs& args) {
    if (!args.empty()) return CommandResult::Error("takes no arguments");
    return Answer(CartSystem::Instance()->BuyClicked());
}

CommandResult CartClear(SimGame&, const CommandArgs& args) {
    if (!args.empty()) return CommandResult::Error("takes no arguments");
    CartSystem::Instance()->ClearClicked();
    return CommandResult::Ok();
}

// Without an argument the command acts as `energy`, because the flag handed to the pop-up is true
// for `ad` alone.
CommandResult OrderSkip(SimGame& game, const CommandArgs& args) {
    if (args.size() > 1 || (args.size() == 1 && args[0] != "energy" && args[0] != "ad"))
        return CommandResult::Error("expects nothing, 'energy' or 'ad'");
    return Answer(game.scene().deliveryPopUp->SpendEnergyClicked(args.size() == 1 && args[0] == "ad"));
}

CommandResult DeviceAdvance(SimGame& game, const CommandArgs& args) {
    long long seconds = 0;
    // The limit is 100 * 365 * 86400 = 3,153,600,000 seconds, which doesn't fit a signed 32-bit
    // integer, so the product is computed as long long. It applies in both directions.
    if (args.size() != 1 || !ParseInt(args[0], seconds) || std::llabs(seconds) > 100LL * 365 * 86400)
        return CommandResult::Error("expects whole seconds, negative to turn the clock back (at most 100 years)");
    game.platform().clock.Advance(std::chrono::seconds(seconds));
    return CommandResult::Ok();
}

// Adds the "cart" part of the state. When there is no cart the key is left out altogether, so a
// reader must not count on it being there.
void CartState(SimGame&, nlohmann::ordered_json& s) {
    CartSystem* cart = CartSystem::Instance();
    if (!cart) return;
    // Made an array explicitly, so an empty cart prints as [] and not as null.
    nlohmann::ordered_json entries = nlohmann::ordered_json::array();
    for (const auto& e : cart->ordersInCart)
        entries.push_back({{"index", e.index}, {"type", std::string(ToString(e.orderType))}, {"quantity", e.quantity}});
    // The total appears twice, as the cart's number and as the text its label shows, so a label
    // that lags behind can be noticed. The amounts spent today come from the stored preferences
    // and not from the cart.
    s["cart"] = {{"entries", entries},
                 {"total", Round2(cart->cartTotalAmount)},
                 {"totalText", cart->cartTotalText ? cart->cartTotalText->text : ""},
                 {"spentToday", {{"product", Round2(Prefs::ProductPurchased())}, {"other", Round2(Prefs::NonProductPurchased())}}}};
}

void OrderState(SimGame& game, nlohmann::ordered_json& s) {
    OrderSystem* orders = OrderSystem::Instance();
    if (!orders) return;
    nlohmann::ordered_json queue = nlohmann::ordered_json::array();
    for (std::size_t i = 0; i < orders->orderedItems.size(); ++i) {
        const auto& o = orders->orderedItems[i].order;
        // "index" is the position in the queue, whereas "item" is the index the order itself
        // carries for what was bought.
        queue.push_back({{"index", i}, {"quantity", o.quantity}, {"type", std::string(ToString(o.type))}, {"item", o.index},
                         {"delivered", o.delivered}, {"timer", o.timer}});
    }
    const Quillfen::NextDeliveryPopUp* pop = game.scene().deliveryPopUp;
    s["orders"] = {{"queue", queue},
                   {"orderIndex", orders->orderIndex},
                   {"queueItems", orders->queueItems},
                   {"secondsLeft", Round2(orders->SecondsLeft())},
                   {"deviceTime", Quillfen::FormatOrderTime(orders->LocalNow())}};
    // The pop-up is reported apart from the queue, so its absence drops only this key. The badge
    // text is given only while the label's parent object is switched on; otherwise it reads as
    // empty, and text left over in a hidden badge isn't mistaken for a visible one.
    if (pop)
        s["deliveryPopUp"] = {{"shown", pop->IsPopIn()},
                              {"time", pop->nextDelivryTimeTxt ? pop->nextDelivryTimeTxt->text : ""},
                              {"energy", pop->speedupEnergyTxt ? pop->speedupEnergyTxt->text : ""},
                              {"badge", pop->deliveriesInQueueTxt && pop->deliveriesInQueueTxt->gameObject()->transform.parent()->gameObject()->activeSelf()
                                            ? pop->deliveriesInQueueTxt->text
                                            : ""}};
}

void RegisterOrderCommands(Console& console) {
    console.Register({"cart", "add", "PRODUCT [COUNT] | furniture N [COUNT]", "adds COUNT (1 to 10) boxes of a product or pieces of furniture N to the cart", CartAdd});
    console.Register({"cart", "buy", "", "buys the cart (pays through the HUD and queues the orders)", CartBuy});
    console.Register({"cart", "clear", "", "empties the cart", CartClear});
    console.Register({"order", "skip", "[energy|ad]", "delivers the running order now, for energy or a rewarded advertisement", OrderSkip});
    console.Register({"device", "advance", "SECONDS", "moves the device clock (negative: back), as time away with the game paused", DeviceAdvance});
    console.AddStatePart(CartState);
    console.AddStatePart(OrderState);
}

// RegisterOrderCommands has internal linkage and nothing else refers to it, so this object is the
// one way for the console to reach it. Without it neither the commands nor the two state parts
// would be registered.
const ConsoleSection orderSection{40, "orders", RegisterOrderCommands};

}  // namespace

}  // namespace Tillwick::Sim
