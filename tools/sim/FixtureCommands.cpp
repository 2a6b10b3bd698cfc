// Console commands and state of the racks: create, place and sell racks, stock a shelf
// from a box and take back, save the store; `state` lists every rack with its shelves.
#include <cmath>

#include "catalogue/ItemManager.h"
#include "logistics/ProductBox.h"
#include "platform/runtime/GameObject.h"
#include "shelving/Rack.h"
#include "shelving/RackManager.h"
#include "shelving/Shelf.h"
#include "shelving/Stocking.h"
#include "tools/sim/Console.h"

namespace Tillwick::Sim {

using namespace Quillfen;
using nlohmann::ordered_json;

namespace {

// Every rack made so far, held ones too; `half` picks a side of a double rack.
Rack* FindAnyRack(SimGame& game, long long id, const std::string& half) {
    // Both halves of a double rack are separate Rack objects with the same rackId, so the id alone
    // does not settle the match and the loop goes on until the side fits too.
    for (Rack* r : game.runtime().FindObjectsOfType<Rack>(true)) {
        if (r->rackId != id) continue;
        // Only a RackProduction can be double here; a storage rack fails the cast and is treated
        // as single.
        const auto* sales = dynamic_cast<RackProduction*>(r);
        const bool isDouble = sales && sales->variationType == VariationType::Double;
        // With no side given, a single rack matches at once and a double rack answers with its
        // left half, so plain rack#N means the left one.
        if (half.empty() && (!isDouble || r->IsLeftHalf())) return r;
        // A named side matches double racks only; rack#3/left on a single rack finds nothing. For
        // rack#3/right the comparison gives false, which equals IsLeftHalf() on the right half
        // alone.
        if (isDouble && !half.empty() && ((half == "left") == r->IsLeftHalf())) return r;
    }
    return nullptr;
}

// rack#N, rack#N/shelfK, rack#N/left/shelfK, rack#N/right/shelfK.
Engine::Object* FindRackOrShelf(SimGame& game, const ObjectName& name) {
    std::string half;
    std::size_t next = 0;
    // `next` steps past the side if there is one, so the rest reads alike for both forms: in
    // rack#3/left/shelf2 it is 1, in rack#3/shelf2 it stays 0.
    if (!name.parts.empty() && (name.parts[0] == "left" || name.parts[0] == "right")) half = name.parts[next++];
    Rack* rack = FindAnyRack(game, name.number, half);
    // If the name ends here, the rack itself is the answer; a null rack is returned the same way.
    if (!rack || next == name.parts.size()) return rack;
    // Exactly one part must remain and it must begin with "shelf"; anything after the shelf makes
    // the name invalid.
    if (next + 1 != name.parts.size() || name.parts[next].rfind("shelf", 0) != 0) return nullptr;
    long long index = -1;
    // The number follows the five letters of "shelf", so "shelf2" gives 2. Numbering starts at 0,
    // and an index at or past the end of the rack's shelves falls through to null below.
    if (!ParseInt(name.parts[next].substr(5), index) || index < 0) return nullptr;
    if (auto* sales = dynamic_cast<RackProduction*>(rack); sales && index < static_cast<long long>(sales->shelves.size()))
        return sales->shelves[static_cast<std::size_t>(index)];
    if (auto* storage = dynamic_cast<RackStorage*>(rack); storage && index < static_cast<long long>(storage->shelves.size()))
        return storage->shelves[static_cast<std::size_t>(index)];
    return nullptr;
}

// Carries no side, so both halves of a double rack print the same name, which FindAnyRack then
// resolves to the left half.
std::string RackName(const Rack& r) { return ObjectName{"rack", r.rackId, {}}.ToString(); }

// Keeps three decimals: 1.23456 becomes 1234.56, rounds to 1235 and is returned as 1.235.
double Rounded(double v) { return std::round(v * 1000.0) / 1000.0; }

// The shelves are listed in rack order with none skipped, so an entry's place in the array is the
// K of shelfK in a command. The rack is either a production or a storage rack; one that is neither
// gives an empty array.
ordered_json ShelvesState(const Rack& rack) {
    ordered_json list = ordered_json::array();
    if (const auto* sales = dynamic_cast<const RackProduction*>(&rack))
        for (const ShelfProduct* s : sales->shelves) {
            ordered_json e;
            e["product"] = std::string(ToString(s->itemType));
            e["count"] = s->ItemCount();
            // "tag" is written only for a shelf that has a product type and a price tag, so its
            // absence is normal on an unassigned shelf.
            if (s->itemType != ItemType::None && s->priceTag) e["tag"] = s->priceTag->price3DText;
            list.push_back(std::move(e));
        }
    if (const auto* storage = dynamic_cast<const RackStorage*>(&rack))
        for (const ShelfStorage* s : storage->shelves) {
            ordered_json e;
            e["product"] = std::string(ToString(s->itemType));
            e["count"] = s->ItemCount();
            ordered_json boxes = ordered_json::array();
            // One number for each box, the items inside it, in the order the shelf holds the
            // boxes.
            for (const ProductBox* b : s->prodBoxes) boxes.push_back(b->ItemsCount());
            e["boxes"] = std::move(boxes);
            list.push_back(std::move(e));
        }
    return list;
}

ordered_json RacksState(const RackManager& racks) {
    ordered_json list = ordered_json::array();
    const Engine::GameObject* last = nullptr;
    for (const Rack* r : racks.allRacks) {
        const Engine::GameObject* root = r->mainTransform;
        // Two halves of a double rack share one root object, and the second is merged into the
        // entry made for the first. This compares with the previous rack only, so the halves must
        // be neighbours in allRacks; with another rack between them, the double rack would be
        // listed twice.
        if (root == last && !list.empty()) {
            list.back()[r->IsLeftHalf() ? "left" : "right"] = ShelvesState(*r);
            continue;
        }
        last = root;
        const auto* sales = dynamic_cast<const RackProduction*>(r);
        const bool isDouble = sales && sales->variationType == VariationType::Double;
        ordered_json e;
        e["name"] = RackName(*r);
        e["type"] = std::string(ToString(r->rackType));
        // A storage rack has no variation of its own and is reported as Single.
        e["variation"] = std::string(ToString(sales ? sales->variationType : VariationType::Single));
        const Engine::Vector3 p = root->transform.position();
        e["position"] = {Rounded(p.x), Rounded(p.z)};
        e["yaw"] = Rounded(root->transform.eulerAngles().y);
        // Only the half met first is written here; the other is added by the merge above. The key
        // comes from the half itself, so either may come first in the list.
        if (isDouble)
            e[r->IsLeftHalf() ? "left" : "right"] = ShelvesState(*r);
        else
            e["shelves"] = ShelvesState(*r);
        list.push_back(std::move(e));
    }
    return list;
}

// A missing count is valid and means 1. A given one must parse and lie from 1 to 1000, so 0 and
// 1001 are refused.
bool ParseCountArg(const CommandArgs& args, std::size_t at, long long& n) {
    n = 1;
    return args.size() <= at || (ParseInt(args[at], n) && n >= 1 && n <= 1000);
}

// rack create TYPE VARIATION: a new rack, as a crate opens into, not yet set down.
CommandResult Create(SimGame&, const CommandArgs& args) {
    if (args.size() != 2) return CommandResult::Error("expects a rack type and a variation");
    auto type = ParseRackType(args[0]);
    auto variation = ParseVariationType(args[1]);
    if (!type) return CommandResult::Error("no rack type '" + args[0] + "'");
    if (!variation) return CommandResult::Error("no variation '" + args[1] + "'");
    RackManager* racks = RackManager::Instance();
    // Storage racks come from a different overload that takes no variation, although the argument
    // must still be a valid one. The cast brings both branches to the common type Rack*.
    Rack* rack = *type == RackType::Storage ? static_cast<Rack*>(racks->CreateRack(*type)) : racks->CreateRack(*type, *variation);
    if (!rack) return CommandResult::Error("no rack model for that type and variation");
    // PickRack is called on each rack under the root, so both halves of a double rack become held,
    // not just the one whose name is printed.
    for (Rack* r : racks->RacksOf(rack->mainTransform)) r->PickRack();
    return CommandResult::Ok(RackName(*rack));
}

CommandResult Save(SimGame&, const CommandArgs& args) {
    if (!args.empty()) return CommandResult::Error("takes no arguments");
    RackManager::Instance()->SaveRack();
    return CommandResult::Ok();
}

void RegisterFixtureCommands(Console& console) {
    console.AddObjectKind("rack", FindRackOrShelf);
    console.Register({"rack", "create", "TYPE VARIATION", "a new rack (VegetableRack, DryRack, Fridge, Freezer, Storage; Single or Double), held, not yet set down", Create});
    // The handler keeps a reference to the console for its lookups, so the console must live as
    // long as its registered commands.
    console.Register({"rack", "place", "RACK X Z [YAW]", "sets the rack down at X Z turned YAW degrees; it joins the store and the layout is saved",
                      [&console](SimGame& game, const CommandArgs& args) {
                          double x = 0, z = 0, yaw = 0;
                          // The count is tested first, since the following tests index args.
                          // Without a fourth argument yaw keeps its 0; X and Z may each be at most
                          // 10000 either way.
                          if (args.size() < 3 || args.size() > 4 || !ParseDouble(args[1], x) || !ParseDouble(args[2], z) ||
                              (args.size() == 4 && !ParseDouble(args[3], yaw)) || std::fabs(x) > 1e4 || std::fabs(z) > 1e4)
                              return CommandResult::Error("expects a rack and X Z [YAW]");
                          std::string error;
                          Rack* rack = console.Find<Rack>(game, args[0], error);
                          if (!rack) return CommandResult::Error(error);
                          RackManager* racks = RackManager::Instance();
                          const Engine::Vector3 position(static_cast<float>(x), 0, static_cast<float>(z));
                          const Engine::Quaternion rotation = Engine::EulerDegrees(Engine::Vector3(0, static_cast<float>(yaw), 0));
                          // The place is checked before anything changes, so a refused rack stays
                          // where it was and still held. The refusal is an Ok answer with its
                          // reason.
                          if (auto check = racks->CanPlaceRack(*rack, position, rotation); !check) return CommandResult::Ok(check.Describe());
                          rack->mainTransform->transform.SetPositionAndRotation(position, rotation);
                          // The order matters: the root is moved first, then each half is set down
                          // at the new place, and only then is the rack added to the layout data,
                          // which would otherwise be given a rack not yet in position.
                          for (Rack* r : racks->RacksOf(rack->mainTransform)) r->PlaceRack();
                          racks->AddRackData(rack->mainTransform);
                          return CommandResult::Ok();
                      }});
    console.Register({"rack", "sell", "RACK", "sells an empty rack for 40% of its price",
                      [&console](SimGame& game, const CommandArgs& args) {
                          if (args.size() != 1) return CommandResult::Error("expects a rack");
                          std::string error;
                          Rack* rack = console.Find<Rack>(game, args[0], error);
                          if (!rack) return CommandResult::Error(error);
                          auto r = RackManager::Instance()->SellRack(*rack);
                          return CommandResult::Ok(r.ok ? std::string() : r.Describe());
                      }});
    // Makes the handlers for both `shelf stock` and `shelf takeback`. The inner lambda copies
    // `back`, because the outer call has ended by the time the command runs.
    auto stocking = [&console](bool back) {
        return [&console, back](SimGame& game, const CommandArgs& args) {
            long long n = 1;
            if (args.size() < 2 || args.size() > 3 || !ParseCountArg(args, 2, n)) return CommandResult::Error("expects a shelf, a box and optionally a count 1 to 1000");
            std::string error;
            auto* shelf = console.Find<Shelf>(game, args[0], error);
            if (!shelf) return CommandResult::Error(error);
            auto* box = console.Find<ProductBox>(game, args[1], error);
            if (!box) return CommandResult::Error(error);
            std::string out;
            // A refusal does not end the loop: a count of 3 gives three answers, and items moved
            // before a refusal stay moved.
            for (long long i = 0; i < n; ++i) {
                StockingResult r;
                // The kind of shelf picks the operation. Storage shelves deal in whole boxes, so
                // taking items back from one is answered with a fixed text and changes nothing.
                // Any other shelf is cast to ShelfProduct without a test, so a third kind of shelf
                // would need its own branch here.
                if (auto* storage = dynamic_cast<ShelfStorage*>(shelf))
                    r = back ? StockingResult{OperationResult::Silent("a storage shelf gives back boxes, not items"), PlacementResult::Success} : StandBox(*storage, *box);
                else
                    r = back ? TakeBackItem(*static_cast<ShelfProduct*>(shelf), *box) : StockItem(*static_cast<ShelfProduct*>(shelf), *box);
                // The placement result is printed if the item was placed or if the placement
                // itself names a reason. When it says Success although nothing was placed, that
                // word would mislead, so the operation's own description is printed instead.
                const bool placementAnswer = r.placed() || r.placement != PlacementResult::Success;
                out += (out.empty() ? "" : "\n") + (placementAnswer ? std::string(ToString(r.placement)) : r.result.Describe());
            }
            return CommandResult::Ok(out);
        };
    };
    console.Register({"shelf", "stock", "SHELF BOX [N]", "N items from the open box onto the shelf (a storage shelf takes the box), one answer a line", stocking(false)});
    console.Register({"shelf", "takeback", "SHELF BOX [N]", "N items from the shelf back into the open box, one answer a line", stocking(true)});
    console.Register({"store", "save", "", "the full save: racks, boxes, then the shop", Save});
    // The "racks" key is written only while a RackManager exists.
    console.AddStatePart([](SimGame&, ordered_json& s) {
        if (RackManager* racks = RackManager::Instance()) s["racks"] = RacksState(*racks);
    });
}

// Ties the rack, shelf and store commands to the console; RegisterFixtureCommands is reached
// through this object alone.
const ConsoleSection fixtureSection{35, "fixtures", RegisterFixtureCommands};

}  // namespace

}  // namespace Tillwick::Sim
