// Console commands and state of the checkout counter: taking and leaving it, a customer's
// units laid out, scanning, the payment, and the register panel's keypad, money tray and
// leave button, pressed as the player presses them.
#include <cmath>
#include <functional>
#include <string>

#include "ai/Customer.h"
#include "ai/CustomerManager.h"
#include "checkout/CashCounter.h"
#include "core/Prefs.h"
#include "checkout/CheckoutPanel.h"
#include "checkout/CustomerCash.h"
#include "core/Extensions.h"
#include "platform/widgets/Widgets.h"
#include "tools/sim/Console.h"

namespace Tillwick::Sim {

namespace {

using Quillfen::CashCounter;
using Quillfen::CheckoutPanel;
using Quillfen::CheckoutSale;
using Quillfen::CurrencyPanelButtonType;
using Quillfen::OperationResult;
using Quillfen::PaymentMethod;
using Quillfen::PosKeyType;

// Runs a sale at the counter step by step: units are laid out, scanned, paid for, and finished on
// the card terminal or the money tray. Keys, tray pieces and the leave button go through the
// register panel's real buttons where they exist, and straight to the counter otherwise. The
// customer may be a real one from the store or one invented by the customer command, and
// StoreHasCustomers keeps the two from mixing. Refusals by the game come back as printed text,
// malformed words as errors, and the state part only reads.
CommandResult Answer(const OperationResult& r) { return CommandResult::Ok(r.ok ? std::string() : r.Describe()); }

// The scene's counter; the simulator brings one in on first use where the scene has none.
CashCounter& Counter(SimGame& game) {
    // Only commands come through here. CounterState asks for the instance itself, so printing the
    // state never creates a counter.
    if (CashCounter* counter = CashCounter::Instance()) return *counter;
    return *game.runtime().CreateObject("CashCounter")->AddComponent<CashCounter>();
}

// The register panel's button of that name pressed as a tap presses it: a hidden or closed
// one takes nothing. Without a panel in the scene the counter is asked directly.
OperationResult PressPanelButton(const std::string& name, const char* whenClosed, const std::function<OperationResult()>& withoutPanel) {
    CheckoutPanel* panel = CheckoutPanel::Instance();
    // No panel, no canvas and no button of that name all end as null and lead to the direct call.
    // A button that exists but cannot be pressed does not: that is a refusal.
    Engine::Button* button = panel && panel->canvas() ? panel->canvas()->Get<Engine::Button>(name) : nullptr;
    if (!button) return withoutPanel();
    // Press tells only whether the tap was taken; the outcome is read from lastResult. It is reset
    // first, or a tap that sets nothing would repeat the refusal of an earlier one.
    panel->lastResult = OperationResult::Ok();
    if (!button->Press()) return OperationResult::Silent(whenClosed);
    return panel->lastResult;
}

CommandResult Take(SimGame& game, const CommandArgs&) { return Answer(Counter(game).Activate()); }
CommandResult Leave(SimGame& game, const CommandArgs&) {
    CashCounter& counter = Counter(game);
    // The lambda holds counter by reference, which is fine because it runs, if at all, before
    // PressPanelButton returns.
    return Answer(PressPanelButton("LeaveCounterButton", "the leave button is hidden", [&] { return counter.LeaveCounter(); }));
}

// Real customers in the store: no customer may be invented beside them.
bool StoreHasCustomers() {
    const auto* m = Quillfen::AI::CustomerManager::Instance();
    const CashCounter* counter = CashCounter::Instance();
    // Customers can be in the shop, in the queue or at the counter, and any one of these is
    // enough. The manager and the counter are tested separately because a scene may lack either.
    return (m && m->HasCustomersInShop()) || (counter && (counter->HasCustomersInQueue() || counter->CurrentCustomer()));
}

CommandResult Customer(SimGame& game, const CommandArgs& args) {
    if (args.empty() || args.size() > 100) return CommandResult::Error("expects 1 to 100 unit prices in dollars");
    if (StoreHasCustomers()) return CommandResult::Ok("refused: customers of the store are inside; serve them");
    // Every price is checked before the counter hears of any, so "2.5 x" lays out nothing.
    std::vector<float> prices;
    for (const auto& a : args) {
        double price = 0;
        if (!ParseDouble(a, price) || price < 0 || price > 100000) return CommandResult::Error("'" + a + "' is not a price from 0 to 100000");
        prices.push_back(static_cast<float>(price));
    }
    return Answer(Counter(game).ReadyToBeProcessed(std::move(prices)));
}

CommandResult Scan(SimGame& game, const CommandArgs& args) {
    CashCounter& counter = Counter(game);
    if (args.size() == 1 && args[0] == "all") {
        // Stands as the answer when there is nothing left to scan. Otherwise each scan overwrites
        // it: with item 0 done and items 1 and 2 open, the result of item 2 is printed.
        OperationResult last = OperationResult::Silent("nothing to scan");
        for (int i = 0; i < counter.sale.bill.ItemCount(); ++i)
            if (!counter.sale.bill.IsScanned(i)) last = counter.ScanItem(i, true);
        return Answer(last);
    }
    long long index = 0;
    // The limit of 1000 only keeps the number sensible for the cast; whether the bill has such an
    // item is left to ScanItem.
    if (args.size() != 1 || !ParseInt(args[0], index) || index < 0 || index > 1000) return CommandResult::Error("expects an item index or 'all'");
    return Answer(counter.ScanItem(static_cast<int>(index), true));
}

CommandResult Pay(SimGame& game, const CommandArgs& args) {
    CashCounter& counter = Counter(game);
    // Comes before the refusal below, since a real customer at the counter also counts as one in
    // the store. Without arguments the counter takes the payment that customer chose.
    if (args.empty() && counter.CurrentCustomer()) return Answer(counter.PaymentReceived());
    // Reached with a real customer when a method was typed, or when nobody is at the counter yet.
    // In both cases a payment must not be made up.
    if (StoreHasCustomers()) return CommandResult::Ok("refused: the customer at the counter pays as it chose; 'counter pay' takes it");
    if (args.size() == 1 && args[0] == "card") return Answer(counter.PaymentReceived(PaymentMethod::Card, 0));
    // The empty test guards args[0]. "card" with a further word was not matched above and ends
    // here as a mistake.
    if (args.empty() || args[0] != "cash" || args.size() > 2) return CommandResult::Error("expects 'card' or 'cash [DOLLARS]'");
    double cash = 0;
    if (args.size() == 2) {
        if (!ParseDouble(args[1], cash) || cash < 0 || cash > 1000000) return CommandResult::Error("the cash must be dollars from 0 to 1000000");
    } else {
        // Draws from the game's own random numbers, so paying without an amount moves the seeded
        // sequence on and can change what follows; naming an amount draws nothing here. The order
        // of the two draws matters for repeating a run.
        auto& random = game.runtime().random();
        bool exact = random.Chance(50);
        // The sum comes from the bill's total and the tray's denominations, and the flag drawn
        // above says whether it is to be exact.
        cash = Quillfen::DetermineCashFromCustomer(counter.TotalBillAmount(), exact, counter.sale.tray.cashValues, random);
    }
    return Answer(counter.PaymentReceived(PaymentMethod::Cash, static_cast<float>(cash)));
}

bool ParseKey(const std::string& word, PosKeyType& key) {
    // The comma sets the key and then returns true. A digit's value is cast directly, '7' to 7, so
    // the enum must keep the digit keys at 0 to 9.
    if (word.size() == 1 && word[0] >= '0' && word[0] <= '9') return key = static_cast<PosKeyType>(word[0] - '0'), true;
    if (word == "." || word == "point") return key = PosKeyType::Point, true;
    if (word == "back") return key = PosKeyType::BackSpace, true;
    if (word == "clear") return key = PosKeyType::Clear, true;
    if (word == "enter") return key = PosKeyType::Enter, true;
    return false;
}

// Each word one press; the answer of the last press that was refused, if any.
CommandResult Keys(SimGame& game, const CommandArgs& args) {
    if (args.empty() || args.size() > 100) return CommandResult::Error("expects 1 to 100 keys: 0-9 . back clear enter");
    // All words become keys before the first press, so a typing mistake in "1 2 x" presses
    // nothing.
    std::vector<PosKeyType> keys;
    for (const auto& a : args) {
        PosKeyType key{};
        if (!ParseKey(a, key)) return CommandResult::Error("'" + a + "' is not a key (0-9 . back clear enter)");
        keys.push_back(key);
    }
    // Fetched after the words are checked, so a mistyped command does not bring a counter into the
    // scene.
    CashCounter& counter = Counter(game);
    OperationResult answer;
    for (auto key : keys) {
        // The button is looked up and tested anew for each key. If one press closes the terminal,
        // the keys after it are refused instead of reaching a panel no longer shown.
        OperationResult r = PressPanelButton(CheckoutPanel::PosKeyName(static_cast<int>(key)), "the card terminal is closed",
                                             [&] { return counter.PosKeyPressed(key); });
        // A refused press does not stop the rest, and a later success does not clear the refusal.
        if (!r) answer = r;
    }
    return Answer(answer);
}

bool ParseButton(const CashCounter& counter, const std::string& word, CurrencyPanelButtonType& button) {
    if (word == "undo") return button = CurrencyPanelButtonType::Undo, true;
    if (word == "clear") return button = CurrencyPanelButtonType::Clear, true;
    if (word == "enter") return button = CurrencyPanelButtonType::Enter, true;
    double value = 0;
    if (!ParseDouble(word, value) || value <= 0 || value > 1000) return false;
    // Compared in whole cents because amounts like 0.1 have no exact binary form; both sides
    // become 10. The position of the match is also the button's number, so the tray's values must
    // stay in the order of the enum.
    for (int i = 0; i < Quillfen::kDenominationCount; ++i)
        if (Quillfen::ToCents(counter.sale.tray.cashValues[static_cast<std::size_t>(i)]) == std::llround(value * 100))
            return button = static_cast<CurrencyPanelButtonType>(i), true;
    return false;
}

CommandResult Tray(SimGame& game, const CommandArgs& args) {
    // Needed before the words are read, unlike in Keys, because ParseButton compares them with
    // this counter's tray values.
    CashCounter& counter = Counter(game);
    if (args.empty() || args.size() > 200) return CommandResult::Error("expects 1 to 200 pieces or buttons: 0.01 ... 50 undo clear enter");
    // As with the keys, one unknown word stops the command before any piece is moved.
    std::vector<CurrencyPanelButtonType> buttons;
    for (const auto& a : args) {
        CurrencyPanelButtonType button{};
        if (!ParseButton(counter, a, button)) return CommandResult::Error("'" + a + "' is not a denomination or undo, clear, enter");
        buttons.push_back(button);
    }
    OperationResult answer;
    for (auto button : buttons) {
        // Pieces and the undo, clear and enter buttons share one numbering, so a single name
        // lookup serves them all.
        OperationResult r = PressPanelButton(CheckoutPanel::CashButtonName(static_cast<int>(button)), "the money tray is closed",
                                             [&] { return counter.CashPanelTapped(button); });
        if (!r) answer = r;
    }
    return Answer(answer);
}

CommandResult ByPass(SimGame& game, const CommandArgs&) {
    CashCounter& counter = Counter(game);
    // Prefers the panel's own method and falls back on the counter's. Neither goes through
    // PressPanelButton, so its test for a hidden button plays no part here.
    if (CheckoutPanel* panel = CheckoutPanel::Instance()) return Answer(panel->ProcessCustomerByPasss());
    return Answer(counter.ProcessCustomerByPass());
}

// Works back from the colour on screen to its meaning by comparing it with the panel's settings.
// If two settings hold the same colour, the first in the order exact, extra, less wins; any other
// colour or a missing text gives an empty string.
const char* ChangeColourName(const CheckoutPanel& panel) {
    if (!panel.givenCashChangeText) return "";
    const auto* text = panel.givenCashChangeText->gameObject()->GetComponent<Engine::Text>();
    if (!text) return "";
    if (text->color == panel.settings.exactChangeTextColor) return "exact";
    if (text->color == panel.settings.extraChangeTextColor) return "extra";
    if (text->color == panel.settings.lessChangeTextColor) return "less";
    return "";
}

// Accepts any component and reads the Text on the same object; a null part or an object without
// Text gives an empty string.
std::string TextOf(const Engine::Component* part) {
    const auto* text = part ? part->gameObject()->GetComponent<Engine::Text>() : nullptr;
    return text ? text->text : std::string();
}

// What the register panel shows: which parts are up and their texts.
nlohmann::ordered_json PanelState(const CheckoutPanel& panel) {
    // Texts are reported only while their part is up, since a hidden part may still hold those of
    // an earlier sale. The display and card total follow the terminal, the cash texts the tray.
    return {{"terminal", panel.POSShown()},
            {"tray", panel.CashPanelShown()},
            {"leaveButton", panel.LeaveButtonShown()},
            {"display", panel.POSShown() ? TextOf(panel.displayedNumText) : ""},
            {"cardTotal", panel.POSShown() ? TextOf(panel.cardTotalText) : ""},
            {"received", panel.CashPanelShown() ? TextOf(panel.cashReceivedText) : ""},
            {"changeDue", panel.CashPanelShown() ? TextOf(panel.cashChangeToGiveText) : ""},
            {"given", panel.CashPanelShown() ? TextOf(panel.givenCashChangeText) : ""},
            {"givenColour", panel.CashPanelShown() ? ChangeColourName(panel) : ""},
            {"prompt", panel.PromptTextShown()}};
}

const char* StageName(CheckoutSale::Stage stage) {
    // Without a default label a compiler can warn when a stage is added and not named here; the
    // return below covers values outside the enum.
    switch (stage) {
        case CheckoutSale::Stage::Idle: return "idle";
        case CheckoutSale::Stage::Scanning: return "scanning";
        case CheckoutSale::Stage::AwaitingPayment: return "awaitingPayment";
        case CheckoutSale::Stage::Paying: return "paying";
        case CheckoutSale::Stage::Reacted: return "reacted";
        case CheckoutSale::Stage::Completed: return "completed";
    }
    return "";
}

// These words appear in the printed state, so changing one changes the output that scripts
// compare.
const char* ReactionName(Quillfen::CustomerReactionType reaction) {
    switch (reaction) {
        case Quillfen::CustomerReactionType::Bad: return "Bad";
        case Quillfen::CustomerReactionType::Normal: return "Normal";
        case Quillfen::CustomerReactionType::Good: return "Good";
    }
    return "";
}

void CounterState(SimGame&, nlohmann::ordered_json& s) {
    const CashCounter* counter = CashCounter::Instance();
    if (!counter) return;
    const CheckoutSale& sale = counter->sale;
    // The payment method means something only in these two stages; in the others it is printed as
    // empty.
    const bool paying = sale.stage() == CheckoutSale::Stage::Paying || sale.stage() == CheckoutSale::Stage::Reacted;
    nlohmann::ordered_json queue = nlohmann::ordered_json::array();
    // Uses the same "customer#ID" form as the "customer" entry below, so one customer can be
    // followed from the queue to the counter.
    for (const auto* c : counter->enqueuedCustomers) queue.push_back("customer#" + std::to_string(c->customerId));
    // These values come from the sale and the counter themselves. "display" is what the keypad
    // holds, while the panel's own "display" is the text on screen, so the two can be compared.
    s["counter"] = {{"taken", counter->isActivatedByUser},
                    {"canLeave", counter->canLeave},
                    {"stage", StageName(sale.stage())},
                    {"items", sale.bill.ItemCount()},
                    {"scanned", sale.bill.ScannedCount()},
                    {"total", sale.bill.TotalText()},
                    {"payment", paying ? (sale.paymentMethod() == PaymentMethod::Card ? "card" : "cash") : ""},
                    {"received", "$" + Extensions::ToString_F2_InvariantCulture(sale.ReceivedFromCustomerCash())},
                    {"changeDue", sale.ChangeDueText()},
                    {"changeGiven", sale.GivenChangeText()},
                    {"display", sale.keypad.POSDisplayString()},
                    {"reaction", ReactionName(sale.lastReactionType())},
                    {"prompt", std::string(Quillfen::TermName(sale.lastPrompt()))},
                    {"processPending", counter->ProcessPending()},
                    {"customer", counter->CurrentCustomer() ? "customer#" + std::to_string(counter->CurrentCustomer()->customerId) : ""},
                    {"presented", counter->CurrentCustomer() && counter->CurrentCustomer()->presentingPayment
                                      ? (counter->CurrentCustomer()->paymentMethod == PaymentMethod::Card ? "card" : "cash")
                                      : ""},
                    {"onCounter", counter->ItemsOnCounter()},
                    {"queue", queue},
                    {"waiting", counter->waitingCustomers},
                    {"capacity", counter->MaxCustomerCapacity()},
                    {"servedToday", Prefs::InDayServedCustomerCount()},
                    {"incomeToday", StoredFloat(Prefs::InDayCustomerIncome())}};
    // Added after the assignment above, which replaces the whole "counter" object and would wipe
    // out a panel entry made earlier.
    if (const CheckoutPanel* panel = CheckoutPanel::Instance()) s["counter"]["panel"] = PanelState(*panel);
}

}  // namespace

// Stands outside the unnamed namespace, so it can be linked to by name from elsewhere, while the
// handlers stay private and are reached only through the console.
void RegisterCheckoutCommands(Console& console) {
    console.Register({"counter", "take", "", "the player takes the counter", Take});
    console.Register({"counter", "leave", "", "the player leaves the counter (not while a customer is served)", Leave});
    console.Register({"counter", "customer", "PRICE...", "a customer at the service point lays out units at these prices", Customer});
    console.Register({"counter", "scan", "INDEX|all", "taps an item on the counter (or every one) to scan it", Scan});
    console.Register({"counter", "pay", "[card | cash [DOLLARS]]", "takes what the customer at the counter presents; with an invented customer, a card or cash (drawn when no amount is given)", Pay});
    console.Register({"counter", "key", "KEY...", "presses card terminal keys: 0-9 . back clear enter", Keys});
    console.Register({"counter", "tray", "PIECE...", "presses money tray buttons: 0.01 0.05 0.1 0.25 0.5 1 5 10 20 50 undo clear enter", Tray});
    console.Register({"counter", "bypass", "", "completes the scanned customer's sale at once", ByPass});
    console.AddStatePart(CounterState);
}

// Passes the register function on, so the counter commands and their state part join the console
// without a call in this file.
const ConsoleSection checkoutSection{50, "checkout", RegisterCheckoutCommands};

}  // namespace Tillwick::Sim
