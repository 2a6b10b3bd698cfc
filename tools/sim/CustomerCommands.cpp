// Console commands and state of the customers: one sent into the store, a player serving
// at the counter, and each customer's state, place, basket and target.
#include <cmath>
#include <cstdio>

#include "ai/Customer.h"
#include "ai/CustomerManager.h"
#include "catalogue/ItemType.h"
#include "checkout/CashCounter.h"
#include "platform/runtime/GameObject.h"
#include "platform/runtime/Runtime.h"
#include "scene/StoreInvariants.h"
#include "tools/sim/Console.h"
#include "tools/sim/ServingPlayer.h"

namespace Tillwick::Sim {

namespace {

using Quillfen::AI::Customer;
using Quillfen::AI::CustomerManager;

// The value is widened to double before scaling, so the JSON shows two clean decimals instead of a
// float's stray digits: 3.14159f becomes 314.159, rounds to 314 and is returned as 3.14.
double Round2(float v) { return std::round(static_cast<double>(v) * 100.0) / 100.0; }

// Builds the name from the same kind word and customerId that the "customer" lookup below matches,
// so a name printed by `customer send` or `state` can be given back to the console as an argument.
std::string NameOf(const Customer& c) { return ObjectName{"customer", c.customerId, {}}.ToString(); }

// A refusal by the store is an Ok answer carrying the reason from SendBuyer; Error is kept for
// wrong arguments and for a store without a manager. A script must therefore read the text to
// learn whether somebody came.
CommandResult Send(SimGame&, const CommandArgs& args) {
    if (!args.empty()) return CommandResult::Error("takes no arguments");
    CustomerManager* m = CustomerManager::Instance();
    if (!m) return CommandResult::Error("the store has no customers");
    std::string why;
    Customer* c = m->SendBuyer(why);
    return CommandResult::Ok(c ? NameOf(*c) : "refused: " + why);
}

CommandResult Serve(SimGame& game, const CommandArgs& args) {
    double seconds = 0;
    using Restocking = ServingPlayer::Restocking;
    Restocking restocking = Restocking::Off;
    // An unknown second word leaves restocking at Off, and the next test uses that to reject it:
    // `60 restock` passes, `60 other` has two arguments with Off and fails. With one argument Off
    // is simply the normal mode.
    if (args.size() == 2) restocking = args[1] == "restock" ? Restocking::BringBoxes : args[1] == "shelve" ? Restocking::FromStoreBoxes : restocking;
    // The size tests stand before ParseDouble because args[0] may be read only once the list is
    // known not to be empty.
    if (args.empty() || args.size() > 2 || (args.size() == 2 && restocking == Restocking::Off) || !ParseDouble(args[0], seconds) || seconds < 0 ||
        seconds > 100000)
        return CommandResult::Error("expects the game seconds to play, 0 to 100000, and optionally 'restock' or 'shelve'");
    // A new player is made for each command, so the counts in the answer belong to this run. They
    // are read after Play has returned.
    ServingPlayer player;
    player.restocking = restocking;
    player.Play(game, seconds);
    std::string out = "served " + std::to_string(player.served) + ", longest queue " + std::to_string(player.peakQueue);
    if (restocking != Restocking::Off) out += ", " + std::to_string(player.boxesUsed) + " boxes shelved";
    return CommandResult::Ok(out);
}

// The checker object in the scene is itself the on/off state: Check and CheckState both look it up
// here, and null means checking was not started.
Quillfen::StoreInvariants* Checking(SimGame& game) { return game.runtime().FindObjectOfType<Quillfen::StoreInvariants>(); }

// Starting twice is harmless to the run: the second call finds the checker and answers Ok without
// adding another or replacing its handler.
CommandResult Check(SimGame& game, const CommandArgs& args) {
    if (!args.empty()) return CommandResult::Error("takes no arguments");
    if (Checking(game)) return CommandResult::Ok("already checking");
    // The handler set on this object captures nothing, so it can go on being called after this
    // command has returned.
    Quillfen::StoreInvariants* check = Quillfen::StartCheckingInvariants(game.runtime());
    // A broken rule is said at once, so a long run shows where it went wrong.
    check->onViolation = [](const std::string& what) { std::fprintf(stderr, "checking: %s\n", what.c_str()); };
    return CommandResult::Ok();
}

// Without a checker no "check" key is written, which lets a reader tell "not checking" from
// "checking, with no violation so far".
void CheckState(SimGame& game, nlohmann::ordered_json& s) {
    if (const Quillfen::StoreInvariants* check = Checking(game))
        s["check"] = {{"frames", check->framesChecked}, {"violation", check->violation}};
}

// The nested braces rely on the JSON library's rule that a list of pairs starting with a string
// becomes an object, while two plain numbers, as in "position", stay an array. The position is x
// and z; the height is left out.
nlohmann::ordered_json Describe(const Customer& c) {
    nlohmann::ordered_json basket = nlohmann::ordered_json::array();
    for (const auto& p : c.purchasedItems) basket.push_back({{"product", std::string(Quillfen::ToString(p.itemType))}, {"price", Round2(p.price)}});
    const Engine::Vector3 at = c.transform().position();
    // The target can be null, for which the state shows an empty name.
    Engine::GameObject* target = c.currentDestinationTarget.Get();
    return {{"name", NameOf(c)},
            {"state", Quillfen::AI::ToString(c.currentState)},
            {"buyer", c.customerType == Quillfen::AI::CustomerType::Buyers},
            {"gender", c.genderType == Quillfen::AI::GenderType::Female ? "Female" : "Male"},
            {"skin", c.skinIndex},
            {"position", {Round2(at.x), Round2(at.z)}},
            {"wants", c.itemCountToBuy},
            {"chosen", c.currentRackExploredItems.size()},
            {"basket", basket},
            {"target", target ? target->name : ""}};
}

void CustomersState(SimGame&, nlohmann::ordered_json& s) {
    const CustomerManager* m = CustomerManager::Instance();
    if (!m) return;
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    // Customers that are not initialized are left out of "walking", so its length need not match
    // the counters below, which are copied from the manager as they stand.
    for (const Customer* c : m->AllCustomers())
        if (c->initialized) list.push_back(Describe(*c));
    s["customers"] = {{"inShop", m->customerCountInShop},
                      {"population", m->existingPopulationCount},
                      {"spawned", m->totalSpawnedCount},
                      {"pooled", m->malePooledCustomers.size() + m->femalePooledCustomers.size()},
                      {"walking", list}};
}

void RegisterCustomerCommands(Console& console) {
    // A name with further parts, such as customer#3/x, finds nothing. The search does not test
    // `initialized`, so it can also find a customer that `state` leaves out.
    console.AddObjectKind("customer", [](SimGame&, const ObjectName& name) -> Engine::Object* {
        const CustomerManager* m = CustomerManager::Instance();
        if (!m || !name.parts.empty()) return nullptr;
        for (Customer* c : m->AllCustomers())
            if (c->customerId == name.number) return c;
        return nullptr;
    });
    console.Register({"customer", "send", "", "sends a customer into the open store at once (prints its name)", Send});
    console.Register({"counter", "serve", "SECONDS [restock|shelve]", "plays SECONDS with the player at the counter serving every customer (and filling low shelves from boxes brought for it, or with 'shelve' from the store's own boxes); prints how many were served and the longest queue", Serve});
    console.Register({"check", "start", "", "starts the checking mode: after every frame each unit in one place, cash, counts, queue and bill are checked; the first broken rule is printed", Check});
    console.AddStatePart(CustomersState);
    console.AddStatePart(CheckState);
}

}  // namespace

// Nothing else here refers to RegisterCustomerCommands; without this object the commands would not
// be registered.
const ConsoleSection customerSection{55, "customers", RegisterCustomerCommands};

}  // namespace Tillwick::Sim
