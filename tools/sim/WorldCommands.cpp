// Console commands and state of the store's world: named points, the walkable mesh, a ray
// cast from a point, a path between two named points.
#include <cmath>

#include "scene/world/StoreWorld.h"
#include "scene/world/WorldReport.h"
#include "platform/navigation/NavigationSystem.h"
#include "tools/sim/Console.h"

namespace Tillwick::Sim {

using Quillfen::StoreWorld;

namespace {

// The store joins the simulated scene the first time it is asked about.
StoreWorld* Store(SimGame& game, std::string& error) {
    // A world already in the runtime is reused, so the load below happens only while none is found
    // there.
    if (auto* w = game.runtime().FindObjectOfType<StoreWorld>(true)) return w;
    std::vector<std::string> errors;
    // The folder from the game's options wins; the default is used only when that option is empty.
    StoreWorld* w = Quillfen::LoadStoreScene(game.runtime(), game.options().assets.empty() ? Quillfen::DefaultAssetsFolder() : game.options().assets, errors);
    // Only the first load error is passed on, with a general sentence when none was listed. On
    // success error is left as the caller had it.
    if (!w) error = errors.empty() ? "the store does not load" : errors.front();
    return w;
}

// Turns "0,10,16" into the union of those three layers' masks, or "all" into every layer. The mask
// is built up as the parts are read, so after a false answer it may hold only the earlier layers
// and must not be used.
bool ParseLayers(const std::string& text, Engine::LayerMask& mask) {
    if (text == "all") {
        mask = Engine::Layers::All;
        return true;
    }
    mask = 0;
    std::size_t start = 0;
    // The equal sign matters: an empty text, or the part after a closing comma, is still handed to
    // ParseInt instead of being passed over silently. substr allows a start equal to the size.
    while (start <= text.size()) {
        std::size_t comma = text.find(',', start);
        long long layer = 0;
        // ParseInt runs first, so the range test sees a parsed number. Layers run from 0 to 31.
        if (!ParseInt(text.substr(start, comma == std::string::npos ? std::string::npos : comma - start), layer) || layer < 0 || layer > 31)
            return false;
        mask |= Engine::Layers::Mask(static_cast<int>(layer));
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    return true;
}

// ray X Y Z DX DY DZ [LENGTH] [LAYERS] or ray POINT DX DY DZ [LENGTH] [LAYERS]
CommandResult Ray(SimGame& game, const CommandArgs& args) {
    std::string error;
    StoreWorld* world = Store(game, error);
    if (!world) return CommandResult::Error(error);
    Engine::Vector3 origin(0);
    std::size_t next = 0;
    double v[3];
    // The count alone cannot tell the two forms apart, because a named point with direction,
    // length and layers also has six arguments. The first three must parse as numbers too; `1 2 3
    // 0 -1 0` does and leaves next at 3, while a name fails and is looked up below.
    if (args.size() >= 6 && ParseDouble(args[0], v[0]) && ParseDouble(args[1], v[1]) && ParseDouble(args[2], v[2])) {
        origin = Engine::Vector3(v[0], v[1], v[2]);
        next = 3;
    } else if (!args.empty()) {
        Engine::GameObject* at = Quillfen::FindLoosely(*world, args[0]);
        if (!at) return CommandResult::Error("no point named '" + args[0] + "'");
        origin = at->transform.position();
        next = 1;
    }
    // next is where the direction starts, so three to five arguments must follow it. With no
    // arguments it is still 0 and the command is refused here.
    if (args.size() < next + 3 || args.size() > next + 5) return CommandResult::Error("expects a start and a direction");
    Engine::Vector3 dir(0);
    for (int i = 0; i < 3; ++i) {
        double d = 0;
        if (!ParseDouble(args[next + i], d)) return CommandResult::Error("direction must be three numbers");
        dir[i] = static_cast<float>(d);
    }
    // A direction this short points nowhere usable. Longer ones are passed on as typed, without
    // being scaled to length one.
    if (glm::length(dir) < 1e-6f) return CommandResult::Error("direction must not be zero");
    // The optional arguments go by position: LAYERS can be given only after a LENGTH. Without them
    // the ray is 30 long and tests all layers.
    double length = 30;
    if (args.size() > next + 3 && (!ParseDouble(args[next + 3], length) || length <= 0 || length > 10000))
        return CommandResult::Error("length must be a positive number");
    Engine::LayerMask mask = Engine::Layers::All;
    if (args.size() > next + 4 && !ParseLayers(args[next + 4], mask)) return CommandResult::Error("layers must be 'all' or numbers like 0,10,16");
    return CommandResult::Ok(Quillfen::DescribeRayHit(*world, origin, dir, static_cast<float>(length), mask));
}

CommandResult Path(SimGame& game, const CommandArgs& args) {
    if (args.size() != 2) return CommandResult::Error("expects two point names");
    std::string error;
    StoreWorld* world = Store(game, error);
    if (!world) return CommandResult::Error(error);
    // DescribePath gives its text either way; ok decides whether that text goes out as the answer
    // or as an error.
    bool ok = true;
    std::string line = Quillfen::DescribePath(*world, args[0], args[1], ok);
    return ok ? CommandResult::Ok(line) : CommandResult::Error(line);
}

CommandResult Rescan(SimGame& game, const CommandArgs& args) {
    if (!args.empty()) return CommandResult::Error("takes no arguments");
    std::string error;
    StoreWorld* world = Store(game, error);
    if (!world) return CommandResult::Error(error);
    world->navigation().Rescan();
    return CommandResult::Ok();
}

// Goes through Store like the commands do, so asking for the state can itself load the world.
void WorldState(SimGame& game, nlohmann::ordered_json& s) {
    std::string error;
    StoreWorld* world = Store(game, error);
    // A store that fails to load still gets its "world" key, holding the reason under "error", so
    // the rest of the state can be reported.
    s["world"] = world ? Quillfen::WorldStateJson(*world) : nlohmann::ordered_json{{"error", error}};
}

void RegisterWorldCommands(Console& console) {
    console.Register({"world", "ray", "X Y Z|POINT DX DY DZ [LENGTH] [LAYERS]", "casts a ray and names what it hits (LAYERS: all or 0,10,16)", Ray});
    console.Register({"world", "path", "FROM TO", "the walking path between two named points (case, spaces and '-' do not matter)", Path});
    console.Register({"world", "rescan", "", "rebuilds the walkable mesh", Rescan});
    console.AddStatePart(WorldState);
}

const ConsoleSection worldSection{30, "world", RegisterWorldCommands};

}  // namespace

}  // namespace Tillwick::Sim
