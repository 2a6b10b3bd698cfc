// Reading, parsing and checking the authored store.
#include "scene/world/StoreScene.h"

#include "models/ModelChecks.h"
#include "platform/storage/JsonEntry.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <map>
#include <set>

namespace Tillwick::Quillfen {

using Engine::Vector2;
using Engine::Vector3;
using nlohmann::json;

namespace {

// Turns the store's four JSON files into a StoreSceneData and checks that it can be built.
// ReadStoreSceneFiles loads the files, ParseStoreScene converts them entry by entry, and
// CheckStoreScene tests the result for names, routes, sections and geometry; LoadStoreSceneData
// runs the three in that order and skips the check once an error exists. CheckDefaultRacks and
// CheckExpansionWalls are separate, as they also need the models or the catalogue. Problems are
// gathered as readable strings instead of stopping at the first, and the geometry checks reduce
// walls, fixtures and racks to boxes turned on the (x, z) plan.
std::string Named(const char* kind, std::size_t index, const json& j) {
    if (j.is_object() && j.contains("name") && j["name"].is_string()) return std::string(kind) + " '" + j["name"].get<std::string>() + "'";
    return std::string(kind) + " " + std::to_string(index + 1);
}

// Builds the prefix that leads an entry's messages. An entry without a text name is counted from
// 1, so index 1 in the walls list gives "store/building.json: wall 2".
std::string Label(const char* file, const char* kind, std::size_t index, const json& j) {
    return std::string(kStoreFolder) + "/" + file + ": " + Named(kind, index, j);
}

// The caller picks the onFloor default: true for loose points, the group's own flag for group
// members, false for points on a fixture. An explicit "onFloor" in the entry overrides it, and
// that flag decides whether CheckStoreScene tests the spot as somewhere to stand.
ScenePoint ReadPoint(const json& j, const std::string& label, std::vector<std::string>& errors, bool onFloorDefault) {
    Engine::JsonEntry e(j, label, errors, {"name", "position", "yaw", "onFloor"});
    ScenePoint p;
    p.name = e.Text("name");
    p.position = e.Vector<3>("position", Vector3(0), true);
    p.yaw = e.Number("yaw", 0);
    p.onFloor = e.Flag("onFloor", onFloorDefault);
    return p;
}

// Takes an entry that is already opened, because the list of allowed keys differs: a section also
// has "expansion", while floors and areas have just the rectangle. Whether max exceeds min is left
// to CheckStoreScene for floors and sections.
SceneRect ReadRect(const Engine::JsonEntry& e) {
    SceneRect r;
    r.name = e.Text("name");
    r.min = e.Vector<2>("min", Vector2(0), true);
    r.max = e.Vector<2>("max", Vector2(0), true);
    return r;
}

template <class F>
void EachIn(const json* list, const char* file, const char* kind, F&& f) {
    // A null list means there is nothing to visit, so callers can hand over the result of List()
    // unchecked.
    if (!list) return;
    for (std::size_t i = 0; i < list->size(); ++i) f((*list)[i], Label(file, kind, i, (*list)[i]));
}

// Entries inside another entry: labelled "<parent>, point 'x'".
template <class F>
void EachInside(const json* list, const std::string& parent, const char* kind, F&& f) {
    // Same null rule as EachIn; optional lists, such as a fixture's points, rely on it.
    if (!list) return;
    for (std::size_t i = 0; i < list->size(); ++i) f((*list)[i], parent + ", " + Named(kind, i, (*list)[i]));
}

// ---- geometry for the checks ----

// A box standing on the plan: centre, half sizes along its own axes, turned by yaw.
struct PlanBox {
    // Plan vectors hold z in their y member, so half.y is half the depth and not a height. Heights
    // are in minY and maxY.
    Vector2 c{0}, half{0};
    float yaw = 0;  // degrees
    float minY = 0, maxY = 0;
};

// The checks use this turn both ways: with yaw to take a box's own axes to the plan, with -yaw to
// bring a plan point into the box's axes. At 90 degrees (1, 0) becomes (0, -1) and (0, 1) becomes
// (1, 0).
Vector2 Rotate(const Vector2& v, float yawDeg) {
    // A turn about +y by yaw maps (x, z) to (x cos + z sin, -x sin + z cos).
    float r = glm::radians(yawDeg), c = std::cos(r), s = std::sin(r);
    // v.y is the plan's z here, hence its place in both sums.
    return {v.x * c + v.y * s, -v.x * s + v.y * c};
}

// Finds the yaw that lays a box's own x axis along the wall. The minus on d.y matches the sign in
// Rotate: a wall running towards +z has d = (0, 5), which gives -90 degrees, and Rotate({1, 0},
// -90) is (0, 1) again. BuildStoreScene uses the same formula, so the checked box and the built
// one agree.
float WallYaw(const SceneWall& w) {
    Vector2 d = w.to - w.from;
    return glm::degrees(std::atan2(-d.y, d.x));
}

// The wall's length lies along the box's x and its thickness along z, centred on the line from
// `from` to `to`. A wall from (0, 0) to (4, 0) with thickness 0.3 gets centre (2, 0), half sizes
// (2, 0.15) and yaw 0.
PlanBox BoxOf(const SceneWall& w) {
    PlanBox b;
    b.c = (w.from + w.to) * 0.5f;
    b.half = {glm::length(w.to - w.from) * 0.5f, w.thickness * 0.5f};
    b.yaw = WallYaw(w);
    b.minY = 0;
    b.maxY = w.height;
    return b;
}

// The box need not be centred on the fixture's origin. f.center is given in the fixture's own
// axes, so it has to be turned by yaw before it is added to the position; otherwise an off-centre
// box would be tested in the wrong place for a turned fixture.
PlanBox BoxOf(const SceneFixture& f) {
    PlanBox b;
    b.c = Vector2(f.position.x, f.position.z) + Rotate({f.center.x, f.center.z}, f.yaw);
    b.half = {f.size.x * 0.5f, f.size.z * 0.5f};
    b.yaw = f.yaw;
    // Yaw leaves heights alone, so these are plain sums. With position.y 0, center.y 0.5 and
    // size.y 1 the box spans 0 to 1.
    b.minY = f.position.y + f.center.y - f.size.y * 0.5f;
    b.maxY = f.position.y + f.center.y + f.size.y * 0.5f;
    return b;
}

// Brings the point into the box's own axes, where the test is a plain comparison with the half
// sizes. The comparison is strict, so with margin 0 a point exactly on a side is outside. Heights
// are not looked at: a point below a raised fixture still counts as inside it.
bool Inside(const PlanBox& b, const Vector2& p, float margin = 0) {
    Vector2 local = Rotate(p - b.c, -b.yaw);
    return std::fabs(local.x) < b.half.x + margin && std::fabs(local.y) < b.half.y + margin;
}

// Separating axes of two boxes on the plan, shrunk by `slack` so touching is allowed.
bool Overlap(const PlanBox& a, const PlanBox& b, float slack = 0.01f) {
    // Heights first: boxes stacked above one another share plan space without overlapping. A box
    // starting at y = 2 over one that ends at y = 2 passes.
    if (a.maxY - slack <= b.minY || b.maxY - slack <= a.minY) return false;
    // Two rectangles are apart exactly when a gap shows along one of their side directions, so the
    // two axes of each box are enough. A rotated pair needs both boxes' axes.
    Vector2 axes[4] = {Rotate({1, 0}, a.yaw), Rotate({0, 1}, a.yaw), Rotate({1, 0}, b.yaw), Rotate({0, 1}, b.yaw)};
    // Half the width of the box's shadow on the axis, the sum of what its two half sizes
    // contribute along it.
    auto radius = [](const PlanBox& box, const Vector2& axis) {
        Vector2 ux = Rotate({1, 0}, box.yaw), uz = Rotate({0, 1}, box.yaw);
        return box.half.x * std::fabs(glm::dot(ux, axis)) + box.half.y * std::fabs(glm::dot(uz, axis));
    };
    for (const Vector2& axis : axes) {
        float d = std::fabs(glm::dot(b.c - a.c, axis));
        // One axis with a gap settles it. Two boxes of half size 1 with centres 2 apart give 2 >=
        // 2 - 0.01, so they merely touch; at 1.98 apart the test fails on that axis and they count
        // as overlapping if the other axes agree.
        if (d >= radius(a, axis) + radius(b, axis) - slack) return false;
    }
    return true;
}

std::string Quote(const std::string& s) { return "'" + s + "'"; }

}  // namespace

// ---- lookups ----

const ScenePoint* StoreSceneData::FindPoint(const std::string& name) const {
    // Searches loose points, then group members, then fixture points, and the first match wins;
    // the name check in CheckStoreScene rules out a second one. A fixture point's position is in
    // the fixture's own space, unlike the other two kinds. The pointer leads into this object's
    // vectors, so it lasts no longer than they stay unchanged.
    for (auto& p : points)
        if (p.name == name) return &p;
    for (auto& g : groups)
        for (auto& p : g.points)
            if (p.name == name) return &p;
    for (auto& f : fixtures)
        for (auto& p : f.points)
            if (p.name == name) return &p;
    return nullptr;
}

const SceneGroup* StoreSceneData::FindGroup(const std::string& name) const {
    // Null when no group has the name; callers have to test for it.
    for (auto& g : groups)
        if (g.name == name) return &g;
    return nullptr;
}

const SceneFixture* StoreSceneData::FindFixture(const std::string& name) const {
    // Null when no fixture has the name.
    for (auto& f : fixtures)
        if (f.name == name) return &f;
    return nullptr;
}

int StoreSceneData::ExpansionCount() const {
    // The highest expansion number among the sections, not the number of sections. Starting from 0
    // gives 0 for an empty store; sections 0, 1 and 3 give 3, and CheckStoreScene then reports
    // that 2 is absent.
    int n = 0;
    for (auto& s : sections) n = std::max(n, s.expansion);
    return n;
}

// ---- reading and parsing ----

StoreSceneFiles ReadStoreSceneFiles(const std::filesystem::path& assets, std::vector<std::string>& errors) {
    StoreSceneFiles files;
    // A file that cannot be opened or parsed adds its error and becomes an empty object, so the
    // remaining files are still read and ParseStoreScene has something to work on. One run can
    // then report problems in several files.
    auto read = [&](const char* name, json& out) {
        std::filesystem::path path = assets / kStoreFolder / name;
        std::ifstream in(path);
        if (!in) {
            errors.push_back(std::string(kStoreFolder) + "/" + name + ": cannot be read (" + path.string() + ")");
            out = json::object();
            return;
        }
        try {
            out = json::parse(in);
        } catch (const json::exception& e) {
            // Keeps the library's own message, which describes what went wrong in the parse.
            errors.push_back(std::string(kStoreFolder) + "/" + name + ": not valid JSON: " + e.what());
            out = json::object();
        }
    };
    read("building.json", files.building);
    read("fixtures.json", files.fixtures);
    read("points.json", files.points);
    read("routes.json", files.routes);
    return files;
}

StoreSceneData ParseStoreScene(const StoreSceneFiles& files, std::vector<std::string>& errors) {
    StoreSceneData scene;
    const std::string folder = kStoreFolder;

    // The last argument lists the keys this level accepts. A new field in the file needs its key
    // added here as well as a read below, or it is reported as unknown.
    Engine::JsonEntry building(files.building, folder + "/building.json", errors, {"wallHeight", "wallThickness", "floors", "sections", "walls"});
    // Read before the walls, because these two are the defaults for a wall that gives no height or
    // thickness of its own.
    float wallHeight = building.Number("wallHeight", 3);
    float wallThickness = building.Number("wallThickness", 0.3f);
    EachIn(building.List("floors"), "building.json", "floor", [&](const json& j, const std::string& label) {
        Engine::JsonEntry e(j, label, errors, {"name", "min", "max"});
        scene.floors.push_back(ReadRect(e));
    });
    EachIn(building.List("sections"), "building.json", "section", [&](const json& j, const std::string& label) {
        Engine::JsonEntry e(j, label, errors, {"name", "expansion", "min", "max"});
        SceneSection s;
        s.area = ReadRect(e);
        // The final true makes the number required for a section; a wall may leave it out and then
        // has 0, which means it stands for good.
        s.expansion = e.Whole("expansion", 0, true);
        scene.sections.push_back(s);
    });
    EachIn(building.List("walls"), "building.json", "wall", [&](const json& j, const std::string& label) {
        Engine::JsonEntry e(j, label, errors, {"name", "from", "to", "expansion", "height", "thickness"});
        SceneWall w;
        w.name = e.Text("name");
        w.from = e.Vector<2>("from", Vector2(0), true);
        w.to = e.Vector<2>("to", Vector2(0), true);
        w.expansion = e.Whole("expansion", 0);
        w.height = e.Number("height", wallHeight);
        w.thickness = e.Number("thickness", wallThickness);
        scene.walls.push_back(w);
    });

    Engine::JsonEntry fixtures(files.fixtures, folder + "/fixtures.json", errors, {"fixtures"});
    EachIn(fixtures.List("fixtures"), "fixtures.json", "fixture", [&](const json& j, const std::string& label) {
        Engine::JsonEntry e(j, label, errors, {"name", "position", "yaw", "layer", "size", "center", "trigger", "obstacle", "points"});
        SceneFixture f;
        f.name = e.Text("name");
        f.position = e.Vector<3>("position", Vector3(0), true);
        f.yaw = e.Number("yaw", 0);
        f.layer = e.Whole("layer", 0);
        // Layers are used as bits of a 32-bit mask, as in StoreWorld.cpp's obstacle mask, so 31 is
        // the highest usable one. The value is kept in the fixture, but the error stops
        // LoadStoreSceneData from going on to the checks.
        if (f.layer < 0 || f.layer > 31) e.Error("'layer' must be 0 to 31");
        f.size = e.Vector<3>("size", Vector3(1), true);
        // Must follow the size: the default centre is half the height up, which stands the box on
        // the fixture's origin. Size y 2 gives centre y 1, a box from 0 to 2 above the origin.
        f.center = e.Vector<3>("center", Vector3(0, f.size.y * 0.5f, 0), false);
        f.trigger = e.Flag("trigger", false);
        // Solid fixtures are walked around by default and triggers are not; an explicit "obstacle"
        // can set either the other way.
        f.obstacle = e.Flag("obstacle", !f.trigger);
        EachInside(e.List("points", false), label, "point", [&](const json& pj, const std::string& pl) {
            // Fixture points default to not on the floor: they mark places on the fixture, and
            // CheckStoreScene does not test them as standing places.
            f.points.push_back(ReadPoint(pj, pl, errors, false));
        });
        scene.fixtures.push_back(f);
    });

    Engine::JsonEntry points(files.points, folder + "/points.json", errors, {"points", "groups", "areas"});
    EachIn(points.List("points"), "points.json", "point", [&](const json& j, const std::string& label) {
        scene.points.push_back(ReadPoint(j, label, errors, true));
    });
    EachIn(points.List("groups"), "points.json", "group", [&](const json& j, const std::string& label) {
        Engine::JsonEntry e(j, label, errors, {"name", "onFloor", "points"});
        SceneGroup g;
        g.name = e.Text("name");
        // Has to be read before the group's points, since each takes it as its default. A single
        // point can still differ from its group.
        g.onFloor = e.Flag("onFloor", true);
        EachInside(e.List("points"), label, "point", [&](const json& pj, const std::string& pl) {
            g.points.push_back(ReadPoint(pj, pl, errors, g.onFloor));
        });
        scene.groups.push_back(g);
    });
    EachIn(points.List("areas", false), "points.json", "area", [&](const json& j, const std::string& label) {
        Engine::JsonEntry e(j, label, errors, {"name", "min", "max"});
        scene.areas.push_back(ReadRect(e));
    });

    Engine::JsonEntry routes(files.routes, folder + "/routes.json", errors, {"buyers", "strollers", "cashiers"});
    EachIn(routes.List("buyers"), "routes.json", "buyer route", [&](const json& j, const std::string& label) {
        Engine::JsonEntry e(j, label, errors, {"spawn", "shop", "end"});
        scene.buyerRoutes.push_back({e.Text("spawn"), e.Text("shop"), e.Text("end")});
    });
    EachIn(routes.List("strollers"), "routes.json", "passer-by route", [&](const json& j, const std::string& label) {
        Engine::JsonEntry e(j, label, errors, {"spawn", "end"});
        // Passers-by have no shop stop. The empty string keeps them in the same SceneRoute type,
        // and BuildStoreScene puts a null there.
        scene.strollerRoutes.push_back({e.Text("spawn"), {}, e.Text("end")});
    });
    EachIn(routes.List("cashiers"), "routes.json", "cashier route", [&](const json& j, const std::string& label) {
        Engine::JsonEntry e(j, label, errors, {"spawn", "offer", "end"});
        scene.cashierRoutes.push_back({e.Text("spawn"), e.Text("offer"), e.Text("end")});
    });
    return scene;
}

// ---- checks ----

std::vector<std::string> CheckStoreScene(const StoreSceneData& s) {
    std::vector<std::string> errors;
    auto error = [&](const std::string& e) { errors.push_back(e); };

    // Names are how everything is found: no two things may share one.
    std::map<std::string, std::string> names;
    // emplace leaves an existing entry as it was, so a later duplicate is reported against the
    // first holder: a wall and then a point named 'A' give "is used by a wall and a point". Empty
    // names are passed over, otherwise two unnamed entries would clash with each other.
    auto claim = [&](const std::string& name, const std::string& what) {
        if (name.empty()) return;
        auto [it, fresh] = names.emplace(name, what);
        if (!fresh) error("the name " + Quote(name) + " is used by a " + it->second + " and a " + what);
    };
    for (auto& f : s.floors) claim(f.name, "floor");
    for (auto& sec : s.sections) claim(sec.area.name, "section");
    for (auto& w : s.walls) claim(w.name, "wall");
    for (auto& f : s.fixtures) {
        claim(f.name, "fixture");
        for (auto& p : f.points) claim(p.name, "point");
    }
    for (auto& p : s.points) claim(p.name, "point");
    for (auto& g : s.groups) {
        claim(g.name, "group");
        for (auto& p : g.points) claim(p.name, "point");
    }
    for (auto& a : s.areas) claim(a.name, "area");

    using namespace StoreNames;
    // FindPoint also looks in groups and fixtures, so these points may sit in any of the three
    // places.
    for (const char* name : {ShopDoorPoint, SleepingPoint, PlayerStart, PlayerPoint, CashierPoint, CardReader, BagPoint,
                             DefaultDryRack, DefaultFruitRack})
        if (!s.FindPoint(name)) error("missing point " + Quote(name));
    // A group name with the smallest number of points that will do. More are allowed.
    struct GroupNeed {
        const char* name;
        std::size_t least;
    };
    for (const GroupNeed& need : {GroupNeed{QueuePoints, 5}, GroupNeed{ItemPoints, 12}, GroupNeed{DeliverySpawnPoints, 3},
                                  GroupNeed{CashierOfferPoints, 1}, GroupNeed{LoadingSpawnPoints, 1}}) {
        const SceneGroup* g = s.FindGroup(need.name);
        if (!g)
            error("missing point group " + Quote(need.name));
        else if (g->points.size() < need.least)
            error("point group " + Quote(need.name) + " has " + std::to_string(g->points.size()) + " points, needs at least " +
                  std::to_string(need.least));
    }
    for (const char* name : {StoreNames::CashCounter, TrashBin, Laptop, EntranceGate})
        if (!s.FindFixture(name)) error("missing fixture " + Quote(name));
    // The point must belong to the bin itself, so its own list is searched; FindPoint would accept
    // one anywhere in the store. A missing bin was reported just above and is skipped here.
    if (const SceneFixture* bin = s.FindFixture(TrashBin))
        if (std::none_of(bin->points.begin(), bin->points.end(), [](auto& p) { return p.name == DumpTarget; }))
            error("fixture " + Quote(TrashBin) + " has no point " + Quote(DumpTarget));
    if (std::none_of(s.areas.begin(), s.areas.end(), [](auto& a) { return a.name == CounterSafeArea; }))
        error("missing area " + Quote(CounterSafeArea));

    // Routes name points that exist; applicants wait at offer points.
    auto route = [&](const std::string& what, const char* role, const std::string& name) {
        if (name.empty()) return;
        if (!s.FindPoint(name)) error(what + ": " + role + " " + Quote(name) + " is not a point of the store");
    };
    if (s.buyerRoutes.empty()) error("no buyer routes");
    if (s.strollerRoutes.empty()) error("no passer-by routes");
    if (s.cashierRoutes.empty()) error("no cashier routes");
    for (std::size_t i = 0; i < s.buyerRoutes.size(); ++i) {
        std::string what = "buyer route " + std::to_string(i + 1);
        route(what, "spawn point", s.buyerRoutes[i].spawn);
        route(what, "shop point", s.buyerRoutes[i].shop);
        route(what, "end point", s.buyerRoutes[i].end);
    }
    for (std::size_t i = 0; i < s.strollerRoutes.size(); ++i) {
        std::string what = "passer-by route " + std::to_string(i + 1);
        route(what, "spawn point", s.strollerRoutes[i].spawn);
        route(what, "end point", s.strollerRoutes[i].end);
    }
    // May be null when the group is missing. Then a route with a non-empty offer is reported,
    // since its point cannot be in the group.
    const SceneGroup* offers = s.FindGroup(CashierOfferPoints);
    for (std::size_t i = 0; i < s.cashierRoutes.size(); ++i) {
        std::string what = "cashier route " + std::to_string(i + 1);
        const SceneCashierRoute& r = s.cashierRoutes[i];
        route(what, "spawn point", r.spawn);
        route(what, "end point", r.end);
        // Stricter than route(): being a point of the store is not enough, it has to be a member
        // of the offer group.
        if (!r.offer.empty() && (!offers || std::none_of(offers->points.begin(), offers->points.end(),
                                                         [&](auto& p) { return p.name == r.offer; })))
            error(what + ": offer point " + Quote(r.offer) + " is not one of the " + Quote(CashierOfferPoints));
    }

    // Sections: one open from the start, then one per expansion, each walled off.
    int count = s.ExpansionCount();
    // Goes through the numbers up to the highest one in use, which also finds gaps. With sections
    // 0, 1 and 3, expansion 2 is reported as having 0 sections, and as having no walls if none
    // carries that number.
    for (int e = 0; e <= count; ++e) {
        int n = static_cast<int>(std::count_if(s.sections.begin(), s.sections.end(), [e](auto& sec) { return sec.expansion == e; }));
        if (n != 1)
            error(e == 0 ? "needs exactly one section open from the start (expansion 0), has " + std::to_string(n)
                         : "expansion " + std::to_string(e) + " has " + std::to_string(n) + " sections, needs exactly one");
        if (e > 0 && std::none_of(s.walls.begin(), s.walls.end(), [e](auto& w) { return w.expansion == e; }))
            error("expansion " + std::to_string(e) + " has no walls to take down");
    }
    for (auto& sec : s.sections) {
        // The loop above starts at 0 and would not see a negative number, so it is caught per
        // section.
        if (sec.expansion < 0) error("section " + Quote(sec.area.name) + ": expansion must be 0 or more");
        if (sec.area.max.x <= sec.area.min.x || sec.area.max.y <= sec.area.min.y)
            error("section " + Quote(sec.area.name) + " has no floor (max must exceed min)");
    }
    for (auto& f : s.floors)
        if (f.max.x <= f.min.x || f.max.y <= f.min.y) error("floor " + Quote(f.name) + " is empty (max must exceed min)");
    for (auto& w : s.walls) {
        // A wall's number must be one that a section can open with; 0 means it stays. With a
        // highest expansion of 3, a wall marked 4 is reported.
        if (w.expansion < 0 || w.expansion > count)
            error("wall " + Quote(w.name) + " comes down with expansion " + std::to_string(w.expansion) + ", which has no section");
        // Below a millimetre of length, in plan units of a metre, the two ends give no usable
        // direction for WallYaw.
        if (glm::length(w.to - w.from) < 1e-3f || w.height <= 0 || w.thickness <= 0) error("wall " + Quote(w.name) + " has no size");
    }

    // Solid things: fixtures may touch, not overlap, each other or a wall.
    std::vector<PlanBox> fixtureBoxes;
    for (auto& f : s.fixtures) {
        if (f.size.x <= 0 || f.size.y <= 0 || f.size.z <= 0) error("fixture " + Quote(f.name) + " has no size");
        // Pushed even when the size is bad, so that fixtureBoxes[i] stays the box of
        // s.fixtures[i]. The loops below depend on the matching indices.
        fixtureBoxes.push_back(BoxOf(f));
    }
    for (std::size_t i = 0; i < s.fixtures.size(); ++i) {
        // Starting at i + 1 tests a pair once and keeps a fixture from being compared with itself.
        for (std::size_t k = i + 1; k < s.fixtures.size(); ++k)
            if (Overlap(fixtureBoxes[i], fixtureBoxes[k]))
                error("fixtures " + Quote(s.fixtures[i].name) + " and " + Quote(s.fixtures[k].name) + " overlap");
        for (auto& w : s.walls)
            if (Overlap(fixtureBoxes[i], BoxOf(w))) error("fixture " + Quote(s.fixtures[i].name) + " overlaps wall " + Quote(w.name));
    }

    // Outdoor floors and building sections both count as ground, including sections that are not
    // open yet. Contains includes the edges, so a point on the line between two rectangles is on
    // both.
    auto onSomeFloor = [&](const Vector2& p) {
        return std::any_of(s.floors.begin(), s.floors.end(), [&](auto& f) { return f.Contains(p); }) ||
               std::any_of(s.sections.begin(), s.sections.end(), [&](auto& sec) { return sec.area.Contains(p); });
    };
    // Just the centre of the box is tested, and that is the turned centre from BoxOf, not the
    // fixture's origin.
    for (std::size_t i = 0; i < s.fixtures.size(); ++i)
        if (!onSomeFloor(fixtureBoxes[i].c)) error("fixture " + Quote(s.fixtures[i].name) + " stands off the floor");

    // Where people stand: on a floor, not inside anything solid.
    auto standing = [&](const ScenePoint& p) {
        // Points marked as not on the floor may be anywhere, inside a counter or up on a shelf.
        if (!p.onFloor) return;
        Vector2 at(p.position.x, p.position.z);
        if (!onSomeFloor(at)) {
            error("point " + Quote(p.name) + " is off the floor");
            // Off the floor is enough to know; going on could add a second message for the same
            // misplaced point.
            return;
        }
        for (std::size_t i = 0; i < s.fixtures.size(); ++i)
            if (!s.fixtures[i].trigger && Inside(fixtureBoxes[i], at))
                error("point " + Quote(p.name) + " is inside fixture " + Quote(s.fixtures[i].name));
        for (auto& w : s.walls)
            if (Inside(BoxOf(w), at)) error("point " + Quote(p.name) + " is inside wall " + Quote(w.name));
    };
    for (auto& p : s.points) standing(p);
    for (auto& g : s.groups)
        for (auto& p : g.points) standing(p);

    // The two racks of a new store stand in the first section, clear of the counter.
    const SceneSection* first = nullptr;
    for (auto& sec : s.sections)
        if (sec.expansion == 0) first = &sec;
    const SceneRect* safe = nullptr;
    for (auto& a : s.areas)
        if (a.name == CounterSafeArea) safe = &a;
    for (const char* name : {DefaultDryRack, DefaultFruitRack}) {
        const ScenePoint* p = s.FindPoint(name);
        // A missing rack point is already in the errors from the list of required names.
        if (!p) continue;
        Vector2 at(p->position.x, p->position.z);
        // Tests the rack's point alone. Whether the whole rack fits needs the model's size and is
        // left to CheckDefaultRacks.
        if (first && !first->area.Contains(at)) error("point " + Quote(name) + " is not in the section open from the start");
        if (safe && safe->Contains(at)) error("point " + Quote(name) + " is inside " + Quote(CounterSafeArea));
    }
    return errors;
}

// Puts a plan box the size of the drawn model at each default rack point and tests it against the
// first section, the walls, the solid fixtures and the rack before it. It does not repeat
// CheckStoreScene's work, so the section and points are looked up afresh here and may be absent.
std::vector<std::string> CheckDefaultRacks(const StoreSceneData& s, const ModelLibrary& models) {
    std::vector<std::string> errors;
    const SceneSection* first = nullptr;
    for (auto& sec : s.sections)
        if (sec.expansion == 0) first = &sec;
    // Boxes of the racks handled so far. A rack with no model or point never gets in, so it cannot
    // collide with the other.
    std::vector<PlanBox> placed;
    // Pairs the model's name with the point it stands on; both texts have to match exactly for the
    // lookups below.
    const std::pair<const char*, const char*> racks[] = {{"Single Dry Rack", StoreNames::DefaultDryRack}, {"Single Fruit Rack", StoreNames::DefaultFruitRack}};
    for (const auto& [modelName, pointName] : racks) {
        const Model* model = models.Find(modelName);
        const ScenePoint* p = s.FindPoint(pointName);
        if (!model || !p) {
            errors.push_back(std::string("default rack ") + Quote(modelName) + ": no model or no point " + Quote(pointName));
            continue;
        }
        // The whole rack with the floor it keeps free in front.
        const ModelBounds bounds = DrawnBounds(model->root);
        const Vector3 center = (bounds.min + bounds.max) * 0.5f, size = bounds.Size();
        PlanBox box;
        // The model's bounds may be off-centre from its origin, as with free floor kept on one
        // side only. The offset is turned with the rack, so the free strip ends up on the side the
        // rack faces. At yaw 90 an offset of (0, 0.5) becomes (0.5, 0).
        box.c = Vector2(p->position.x, p->position.z) + Rotate({center.x, center.z}, p->yaw);
        box.half = {size.x * 0.5f, size.z * 0.5f};
        box.yaw = p->yaw;
        // The box is taken to stand on the floor, whatever the height of the point or the lowest
        // part of the model.
        box.minY = 0;
        box.maxY = size.y;
        const std::string label = std::string("default rack ") + Quote(modelName) + " at " + Quote(pointName);
        for (float sx : {-1.0f, 1.0f})
            for (float sz : {-1.0f, 1.0f}) {
                // The section is a rectangle in line with the axes, so a turned box lies within it
                // exactly when its four corners do. The signs sx and sz pick the corner.
                const Vector2 corner = box.c + Rotate({sx * box.half.x, sz * box.half.y}, box.yaw);
                if (first && !first->area.Contains(corner)) {
                    errors.push_back(label + " does not fit the section open from the start");
                    sx = sz = 2;  // once is enough
                }
            }
        for (auto& w : s.walls)
            if (Overlap(box, BoxOf(w))) errors.push_back(label + " overlaps wall " + Quote(w.name));
        for (auto& f : s.fixtures)
            if (!f.trigger && Overlap(box, BoxOf(f))) errors.push_back(label + " overlaps fixture " + Quote(f.name));
        for (const PlanBox& other : placed)
            if (Overlap(box, other)) errors.push_back(label + " overlaps the other default rack");
        placed.push_back(box);
    }
    return errors;
}

// Compares the store and the catalogue in both directions: first that the walls named by the
// catalogue exist with the right number, then that the store's removable walls are listed. Either
// half alone would miss a wall known to one side only.
std::vector<std::string> CheckExpansionWalls(const StoreSceneData& s, const std::vector<ExpensionBlock>& blocks) {
    std::vector<std::string> errors;
    for (std::size_t i = 0; i < blocks.size(); ++i) {
        // Blocks are counted from 0 and expansions from 1: blocks[0] holds the walls of expansion
        // 1, as 0 means open from the start.
        int expansion = static_cast<int>(i) + 1;
        for (const std::string& name : blocks[i].walls) {
            auto it = std::find_if(s.walls.begin(), s.walls.end(), [&](auto& w) { return w.name == name; });
            if (it == s.walls.end())
                errors.push_back("expansion " + std::to_string(expansion) + " takes down wall " + Quote(name) + ", which the store does not have");
            else if (it->expansion != expansion)
                errors.push_back("wall " + Quote(name) + " comes down with expansion " + std::to_string(it->expansion) +
                                 " in the store, with expansion " + std::to_string(expansion) + " in the catalogue");
        }
    }
    for (auto& w : s.walls) {
        // Permanent walls do not belong in a block's list.
        if (w.expansion == 0) continue;
        // The size test comes first, so that the block is read only if there is one. With 2
        // blocks, a wall of expansion 3 stops here and is reported as not listed.
        bool listed = w.expansion <= static_cast<int>(blocks.size()) &&
                      std::count(blocks[static_cast<std::size_t>(w.expansion) - 1].walls.begin(),
                                 blocks[static_cast<std::size_t>(w.expansion) - 1].walls.end(), w.name) > 0;
        if (!listed) errors.push_back("wall " + Quote(w.name) + " of expansion " + std::to_string(w.expansion) + " is not in the catalogue's list for it");
    }
    return errors;
}

StoreSceneData LoadStoreSceneData(const std::filesystem::path& assets, std::vector<std::string>& errors) {
    StoreSceneFiles files = ReadStoreSceneFiles(assets, errors);
    StoreSceneData scene = ParseStoreScene(files, errors);
    // Checking a half-parsed store would bury the real error under follow-ups, such as missing
    // points after an unreadable file. Errors already in the vector on entry also switch the check
    // off, so callers should pass an empty one. The scene is returned either way and is fit to
    // build only when `errors` is empty.
    if (errors.empty()) {
        std::vector<std::string> more = CheckStoreScene(scene);
        errors.insert(errors.end(), more.begin(), more.end());
    }
    return scene;
}

}  // namespace Tillwick::Quillfen
