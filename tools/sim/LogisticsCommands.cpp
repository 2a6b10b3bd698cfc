// Console commands and state of the boxes in the store: create a box of a product at a
// named point, open and close it; `state` lists every loose box.
#include "catalogue/ItemManager.h"
#include "logistics/BoxManager.h"
#include "logistics/FurnitureBox.h"
#include "logistics/ProductBox.h"
#include "scene/world/StoreWorld.h"
#include "scene/world/WorldReport.h"
#include "tools/sim/Console.h"

namespace Tillwick::Sim {

using Quillfen::BoxManager;
using Quillfen::ProductBox;

namespace {

// The name has the form that the "box" kind registered below resolves, so what `box create`
// prints, such as box#7, can be passed straight to `box open`.
std::string NameOf(const Quillfen::Box& box) { return ObjectName{"box", box.boxId, {}}.ToString(); }

// box create PRODUCT [POINT]: a full box standing at the point (the first delivery point by default).
CommandResult Create(SimGame& game, const CommandArgs& args) {
    if (args.empty() || args.size() > 2) return CommandResult::Error("expects a product and optionally a point");
    auto type = Quillfen::ParseItemType(args[0]);
    // None is a value of the type but not a product, so no box can be made of it.
    if (!type || *type == Quillfen::ItemType::None) return CommandResult::Error("no product named '" + args[0] + "'");
    BoxManager* boxes = BoxManager::Instance();
    if (!boxes) return CommandResult::Error("the store has no box manager");
    // The origin is where the box goes if no store world is found; the point is looked up only
    // inside a store.
    Engine::Vector3 at(0);
    if (auto* world = game.runtime().FindObjectOfType<Quillfen::StoreWorld>(true)) {
        const std::string point = args.size() == 2 ? args[1] : "Delivery Spawn Point 0";
        Engine::GameObject* o = Quillfen::FindLoosely(*world, point);
        // The point is resolved before the box is created, so a mistyped name leaves no stray box
        // behind.
        if (!o) return CommandResult::Error("no point named '" + point + "'");
        at = o->transform.position();
    }
    ProductBox* box = boxes->CreateBoxWithItem(*type, 0);
    box->transform().SetPosition(at);
    return CommandResult::Ok(NameOf(*box));
}

void RegisterLogisticsCommands(Console& console) {
    // Resolves box#N by its number. A box has no named parts, so a longer path such as
    // box#3/shelf1 finds nothing, and neither does any name while there is no box manager.
    console.AddObjectKind("box", [](SimGame&, const ObjectName& name) -> Engine::Object* {
        BoxManager* boxes = BoxManager::Instance();
        return boxes && name.parts.empty() ? boxes->FindBox(name.number) : nullptr;
    });
    console.Register({"box", "create", "PRODUCT [POINT]", "a full box of PRODUCT standing at POINT (default: the first delivery point)", Create});
    // Makes one handler for each direction. The inner lambda copies `open`, because the outer call
    // has long returned when the command runs; the console is kept by reference and must outlive
    // the handler.
    auto openOrClose = [&console](bool open) {
        return [&console, open](SimGame& game, const CommandArgs& args) {
            if (args.size() != 1) return CommandResult::Error("expects a box (box#N)");
            std::string error;
            // Asking for a ProductBox narrows the search: the number of a furniture box ends in an
            // error, as only product boxes are opened and closed here.
            auto* box = console.Find<ProductBox>(game, args[0], error);
            if (!box) return CommandResult::Error(error);
            auto r = open ? box->Open() : box->Close();
            // Success prints nothing, and a refusal is printed as text without making the command
            // fail.
            return CommandResult::Ok(r.ok ? std::string() : r.Describe());
        };
    };
    console.Register({"box", "open", "BOX", "opens a lidded box (box#N)", openOrClose(true)});
    console.Register({"box", "close", "BOX", "closes a lidded box (box#N)", openOrClose(false)});
    console.AddStatePart([](SimGame&, nlohmann::ordered_json& s) {
        BoxManager* boxes = BoxManager::Instance();
        // No manager means no "boxes" key at all, while a manager without boxes gives an empty
        // list.
        if (!boxes) return;
        nlohmann::ordered_json list = nlohmann::ordered_json::array();
        for (const Quillfen::Box* b : boxes->boxesWeHave) {
            nlohmann::ordered_json e;
            e["name"] = NameOf(*b);
            // The fields depend on the kind: a product box has product, count and open, a
            // furniture box has one furniture string, and a box of neither kind is listed by name
            // alone.
            if (const auto* pb = dynamic_cast<const ProductBox*>(b)) {
                e["product"] = std::string(Quillfen::ToString(pb->type));
                e["count"] = pb->ItemsCount();
                e["open"] = pb->isOpen;
            } else if (const auto* crate = dynamic_cast<const Quillfen::FurnitureBox*>(b)) {
                // Rack type and variation are joined into one string with a space between them.
                e["furniture"] = std::string(Quillfen::ToString(crate->RackType)) + " " + std::string(Quillfen::ToString(crate->Variation));
            }
            list.push_back(std::move(e));
        }
        s["boxes"] = std::move(list);
    });
}

const ConsoleSection logisticsSection{40, "logistics", RegisterLogisticsCommands};

}  // namespace

}  // namespace Tillwick::Sim
