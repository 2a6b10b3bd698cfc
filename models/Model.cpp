// Reading the authored models and generating their slot anchors.
#include "models/Model.h"

#include <array>
#include <cmath>
#include <fstream>
#include <set>

#include "core/StoreLayers.h"
#include "platform/storage/JsonEntry.h"

namespace Tillwick::Quillfen {

using Engine::Vector3;
using nlohmann::json;

namespace {

// Turns the JSON model files into trees of parts with colliders and slot anchors, and looks models
// and materials up afterwards. LoadModelLibrary reads the files in a fixed order and hands each
// parsed one to ParseMaterials or ParseModels, which gives each model its own PartReader. The
// reader walks the tree recursively: shape before collider, children before generated slots.
// Problems are appended to one shared error list and reading goes on with fallback values, so a
// returned library can hold placeholders and has to be judged together with that list.
constexpr std::array<std::string_view, 5> kShapeNames{"none", "box", "cylinder", "sphere", "roundedBox"};
// The position in the table is the enumerator's value, both when a name is parsed and when
// ToString prints it, so table and enum must keep the same order. "shelf" is at index 2, which is
// PartRole::Shelf.
constexpr std::array<std::string_view, 12> kRoleNames{"none",     "rack",       "shelf",    "arrangement", "slot", "priceTag",
                                                      "itemTag",  "standPoint", "safeArea", "trigger",     "lid",  "face"};
constexpr std::array<std::string_view, 5> kKindNames{"rack", "box", "crate", "item", "prop"};

struct NamedLayer {
    std::string_view name;
    int layer;
};
// The layer names a collider may give in a file. Another spelling is reported by ReadCollider and
// leaves the collider on layer 0.
constexpr std::array<NamedLayer, 8> kLayers{{{"Default", StoreLayers::Default},
                                             {"IgnoreRaycast", StoreLayers::IgnoreRaycast},
                                             {"Player", StoreLayers::Player},
                                             {"Characters", StoreLayers::Characters},
                                             {"Shelves", StoreLayers::Shelves},
                                             {"RacksAndBoxes", StoreLayers::RacksAndBoxes},
                                             {"Held", StoreLayers::Held},
                                             {"Walls", StoreLayers::Walls}}};

// Matches by exact, case-sensitive text and casts the index to T, so T's values must run from 0 in
// the order of the table. "cylinder" at index 2 becomes PartShape::Cylinder; an unlisted name
// gives nullopt.
template <class T, std::size_t N>
std::optional<T> IndexOf(const std::array<std::string_view, N>& names, const std::string& name) {
    for (std::size_t i = 0; i < N; ++i)
        if (names[i] == name) return static_cast<T>(i);
    return std::nullopt;
}

// Accepts exactly "#" and six hex digits in either case; alpha is set to 1. In "#ff8000" the green
// pair is 8 and 0, so v is 8 * 16 + 0 = 128 and green is 128 / 255, about 0.5.
std::optional<Engine::Color> ParseColor(const std::string& text) {
    if (text.size() != 7 || text[0] != '#') return std::nullopt;
    float rgb[3];
    for (int i = 0; i < 3; ++i) {
        int v = 0;
        for (int k = 0; k < 2; ++k) {
            char c = text[static_cast<std::size_t>(1 + i * 2 + k)];
            int d = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
            if (d < 0) return std::nullopt;
            v = v * 16 + d;
        }
        rgb[i] = static_cast<float>(v) / 255.0f;
    }
    return Engine::Color{rgb[0], rgb[1], rgb[2], 1};
}

// A missing key and an unknown word give different messages, and both end in the fallback so that
// the rest of the model is still read. Testing for the key first keeps a missing one from being
// reported as unknown too.
template <class T>
T EnumFrom(const Engine::JsonEntry& e, const char* key, std::optional<T> (*parse)(std::string_view), T fallback) {
    if (!e.Has(key)) {
        e.Error(std::string("missing '") + key + "'");
        return fallback;
    }
    std::string text = e.Text(key);
    auto v = parse(text);
    if (!v) e.Error(std::string("unknown ") + key + " '" + text + "'");
    return v.value_or(fallback);
}

// Reads one model. The names seen so far live in the reader, so a fresh one is needed for each
// model: names must differ within a model but may repeat between models. The error list is
// borrowed and must outlive the reader.
class PartReader {
public:
    explicit PartReader(std::vector<std::string>& errors) : _errors(errors) {}

    // ReadPart calls this again for each child. The key list lacks the model's own keys such as
    // "kind", so those belong on the root alone.
    ModelPart Read(const json& j, const std::string& path) {
        Engine::JsonEntry e(j, path, _errors, {"name", "shape", "size", "radius", "position", "rotation", "color", "material", "role", "collider",
                                       "slots", "clearance", "children"});
        return ReadPart(e);
    }

    // A model is its root part with the model's own keys.
    Model ReadModel(const json& j, const std::string& path) {
        Engine::JsonEntry e(j, path, _errors, {"name", "shape", "size", "radius", "position", "rotation", "color", "material", "role", "collider",
                                       "slots", "clearance", "children", "kind", "rackType", "variationType", "storageType", "closable"});
        Model m;
        m.root = ReadPart(e);
        m.name = m.root.name;
        // An entry that is not ok comes back as a default model, and ParseModels still adds it to
        // its list.
        if (!e.ok()) return m;
        const std::string kind = e.Text("kind");
        // An unknown kind is reported and leaves the default, Item, so none of the rack, box or
        // crate keys below is read for it.
        if (auto k = IndexOf<ModelKind>(kKindNames, kind))
            m.kind = *k;
        else if (!kind.empty())
            e.Error("unknown kind '" + kind + "' (rack, box, crate, item, prop)");
        if (m.kind == ModelKind::Rack) {
            m.rackType = EnumFrom<RackType>(e, "rackType", ParseRackType, RackType::VegetableRack);
            m.variationType = EnumFrom<VariationType>(e, "variationType", ParseVariationType, VariationType::Single);
        }
        if (m.kind == ModelKind::Box) m.storageType = EnumFrom<StorageType>(e, "storageType", ParseStorageType, StorageType::None);
        // A crate's storage type is not read from the file. Setting it here is what lets BoxFor
        // find the crate under Furniture.
        if (m.kind == ModelKind::Crate) m.storageType = StorageType::Furniture;
        m.closable = e.Flag("closable", false);
        return m;
    }

private:
    ModelPart ReadPart(const Engine::JsonEntry& e) {
        ModelPart part;
        if (!e.ok()) return part;
        part.name = e.Text("name");
        // insert().second is false when the name was already taken. The part is kept all the same,
        // and an empty name is not counted as a duplicate.
        if (!part.name.empty() && !_names.insert(part.name).second) e.Error("a second part named '" + part.name + "'");
        // Must come before the collider is read, because ReadCollider falls back on the part's
        // size and asks whether it has a shape.
        ReadShape(e, part);
        part.position = e.Vector<3>("position", Vector3(0), false);
        part.rotation = e.Vector<3>("rotation", Vector3(0), false);
        if (e.Has("role")) {
            auto role = IndexOf<PartRole>(kRoleNames, e.Text("role"));
            // "none" and "slot" are in the table for ToString but are refused here: a part without
            // a role leaves the key out, and slots come from Generate.
            if (!role || *role == PartRole::Slot || *role == PartRole::None)
                e.Error("unknown role '" + e.Text("role") + "'");
            else
                part.role = *role;
        }
        part.clearance = e.Number("clearance", 0);
        if (e.Has("collider")) part.collider = ReadCollider(e.value().at("collider"), e.label() + ", collider", part);
        if (e.Has("slots")) part.slots = ReadSlots(e.value().at("slots"), e.label() + ", slots");
        if (const json* list = e.List("children", false))
            for (std::size_t i = 0; i < list->size(); ++i) {
                const json& c = (*list)[i];
                // The child's name is needed for its error path before its entry exists, so it is
                // taken from the raw JSON with type checks. A child without a usable name is
                // called by its position, counted from 1.
                std::string name = c.is_object() && c.contains("name") && c["name"].is_string() ? c["name"].get<std::string>() : "part " + std::to_string(i + 1);
                part.children.push_back(Read(c, e.label() + "/" + name));
            }
        // Runs after the authored children are in, so the slots follow them in the list. Their
        // names skip the duplicate check, since each arrangement starts again at "Slot 0".
        if (part.slots) Generate(part);
        return part;
    }

    void ReadShape(const Engine::JsonEntry& e, ModelPart& part) {
        if (e.Has("shape")) {
            auto shape = IndexOf<PartShape>(kShapeNames, e.Text("shape"));
            if (!shape || *shape == PartShape::None)
                e.Error("unknown shape '" + e.Text("shape") + "' (box, cylinder, sphere, roundedBox)");
            else
                part.shape = *shape;
        }
        // A shape makes size, colour and material required. A part without one is just a point or
        // a group and may leave them out.
        const bool drawn = part.shape != PartShape::None;
        part.size = e.Vector<3>("size", Vector3(0), drawn);
        if (drawn && (part.size.x <= 0 || part.size.y <= 0 || part.size.z <= 0)) e.Error("'size' must be positive");
        part.radius = e.Number("radius", 0, part.shape == PartShape::RoundedBox);
        // The rounding takes the radius from both ends of a side, so twice the radius must fit the
        // smallest one: a size of 0.3 x 0.2 x 0.4 allows at most 0.1.
        if (part.shape == PartShape::RoundedBox && (part.radius <= 0 || part.radius * 2 > std::min({part.size.x, part.size.y, part.size.z})))
            e.Error("'radius' must be above 0 and at most half the smallest side");
        if (e.Has("color")) {
            auto c = ParseColor(e.Text("color"));
            if (!c)
                e.Error("'color' must be #rrggbb");
            else
                part.color = *c;
        } else if (drawn) {
            e.Error("missing 'color'");
        }
        part.material = e.Text("material", drawn);
    }

    std::optional<ModelCollider> ReadCollider(const json& j, const std::string& label, const ModelPart& part) {
        Engine::JsonEntry e(j, label, _errors, {"size", "center", "layer", "trigger"});
        if (!e.ok()) return std::nullopt;
        ModelCollider c;
        // A drawn part collides as its own box unless told otherwise.
        c.size = e.Vector<3>("size", part.size, part.shape == PartShape::None);
        if (c.size.x <= 0 || c.size.y <= 0 || c.size.z <= 0) e.Error("'size' must be positive");
        c.center = e.Vector<3>("center", Vector3(0), false);
        c.trigger = e.Flag("trigger", false);
        const std::string layer = e.Text("layer");
        bool found = false;
        for (const NamedLayer& l : kLayers)
            if (l.name == layer) {
                c.layer = l.layer;
                found = true;
            }
        if (!layer.empty() && !found) e.Error("unknown layer '" + layer + "'");
        return c;
    }

    std::optional<SlotGrid> ReadSlots(const json& j, const std::string& label) {
        Engine::JsonEntry e(j, label, _errors, {"accepts", "grid", "area"});
        if (!e.ok()) return std::nullopt;
        SlotGrid g;
        if (const json* list = e.List("accepts")) {
            for (const json& n : *list) {
                // The type test must come first, because get<std::string>() throws on a value that
                // is not a string. dump() in the message can print a value of another type.
                auto t = n.is_string() ? ParseStorageType(n.get<std::string>()) : std::nullopt;
                if (!t || *t == StorageType::None)
                    e.Error("unknown storage type " + n.dump());
                else
                    g.accepts = g.accepts | *t;
            }
            if (list->empty()) e.Error("'accepts' is empty");
        }
        g.area = e.Vector<3>("area", Vector3(0), true);
        if (g.area.x <= 0 || g.area.y <= 0 || g.area.z <= 0) e.Error("'area' must be positive");
        // Has to follow "accepts", since "shelf" and "box" look their grid up by the mask gathered
        // above.
        g.counts = ReadCounts(e, g.accepts);
        return g;
    }

    // "shelf" and "box" take the grid of the accepted storage types (which must agree);
    // three numbers give it outright.
    ItemGrid ReadCounts(const Engine::JsonEntry& e, StorageType accepts) {
        if (!e.Has("grid")) {
            e.Error("missing 'grid'");
            // The fallback is one cell, not zero, because SlotGrid::Cell divides by these counts.
            return {1, 1, 1};
        }
        const json& v = e.value().at("grid");
        // The integer test guards the get and also turns away numbers such as 2.0, which JSON
        // holds as floating point.
        if (v.is_array() && v.size() == 3 && std::all_of(v.begin(), v.end(), [](const json& n) { return n.is_number_integer() && n.get<int>() > 0; }))
            return {v[0].get<int>(), v[1].get<int>(), v[2].get<int>()};
        if (!v.is_string() || (v != "shelf" && v != "box")) {
            e.Error("'grid' must be \"shelf\", \"box\" or three whole numbers above 0");
            return {1, 1, 1};
        }
        const bool shelf = v == "shelf";
        std::optional<ItemGrid> grid;
        for (const StorageTypeInfo& info : ProductStorageTypes()) {
            if ((accepts & info.type) == StorageType::None) continue;
            ItemGrid g = shelf ? info.shelfGrid : info.boxGrid;
            // Each accepted type is compared with the one before it. If one wants 4 x 3 x 2 and
            // the next 4 x 2 x 2, the clash is reported and the first grid is kept.
            if (grid && (grid->a != g.a || grid->b != g.b || grid->c != g.c)) {
                e.Error("the accepted storage types have different grids");
                return *grid;
            }
            grid = g;
        }
        if (!grid) {
            e.Error("no product storage type to take the grid from");
            return {1, 1, 1};
        }
        return *grid;
    }

    // Adds one Slot child per cell, placed in the arrangement's own space. With counts 2, 2, 1 and
    // an area of 0.4 x 0.3 x 0.2 a cell is 0.2 x 0.3 x 0.1: Slot 0 is at (-0.1, 0, 0.05), Slot 1
    // at (0.1, 0, 0.05) and Slot 2 at (-0.1, 0, -0.05). The nesting of the loops sets the
    // numbering, so changing it renumbers the slots.
    static void Generate(ModelPart& part) {
        const SlotGrid& g = *part.slots;
        const Vector3 cell = g.Cell();
        int index = 0;
        for (int up = 0; up < g.counts.c; ++up)
            for (int deep = 0; deep < g.counts.b; ++deep)
                for (int across = 0; across < g.counts.a; ++across) {
                    ModelPart slot;
                    slot.name = SlotName(index++);
                    slot.role = PartRole::Slot;
                    // x and z are the middle of the cell, but y is its floor, so that a model
                    // whose origin is at its base stands on the slot.
                    slot.position = Vector3(-g.area.x * 0.5f + cell.x * (static_cast<float>(across) + 0.5f), cell.y * static_cast<float>(up),
                                            g.area.z * 0.5f - cell.z * (static_cast<float>(deep) + 0.5f));
                    part.children.push_back(slot);
                }
    }

    std::vector<std::string>& _errors;
    std::set<std::string> _names;
};

// Tests a child, then everything below it, before the next sibling. The starting part itself is
// not tested. The pointer leads into the tree and lasts as long as that tree is left unchanged.
const ModelPart* FindIn(const ModelPart& part, const std::string& name) {
    for (const ModelPart& c : part.children) {
        if (c.name == name) return &c;
        if (const ModelPart* f = FindIn(c, name)) return f;
    }
    return nullptr;
}

std::optional<json> ReadJson(const std::filesystem::path& path, std::vector<std::string>& errors, const std::string& label) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        errors.push_back(label + ": cannot be read");
        return std::nullopt;
    }
    // The last argument turns exceptions off, so bad text yields a discarded value that is
    // reported like other errors.
    json j = json::parse(in, nullptr, false);
    if (j.is_discarded()) {
        errors.push_back(label + ": not valid JSON");
        return std::nullopt;
    }
    return j;
}

}  // namespace

const ModelPart* ModelPart::Find(const std::string& childName) const { return FindIn(*this, childName); }

// With two models of one name the first wins. The pointer is into the vector, so adding models can
// invalidate it.
const Model* ModelLibrary::Find(const std::string& name) const {
    for (const Model& m : models)
        if (m.name == name) return &m;
    return nullptr;
}

const ModelMaterial* ModelLibrary::FindMaterial(const std::string& name) const {
    for (const ModelMaterial& m : materials)
        if (m.name == name) return &m;
    return nullptr;
}

// A mask of several types has no one box and gives null.
const Model* ModelLibrary::BoxFor(StorageType type) const {
    if (!IsSingleBit(type)) return nullptr;
    for (const Model& m : models)
        if ((m.kind == ModelKind::Box || m.kind == ModelKind::Crate) && m.storageType == type) return &m;
    return nullptr;
}

std::vector<const Model*> ModelLibrary::OfKind(ModelKind kind) const {
    std::vector<const Model*> out;
    for (const Model& m : models)
        if (m.kind == kind) out.push_back(&m);
    return out;
}

std::vector<Model> ParseModels(const json& file, const std::string& fileName, std::vector<std::string>& errors) {
    std::vector<Model> out;
    Engine::JsonEntry top(file, fileName, errors, {"models"});
    const json* list = top.ok() ? top.List("models") : nullptr;
    if (!list) return out;
    for (std::size_t i = 0; i < list->size(); ++i) {
        const json& j = (*list)[i];
        std::string name = j.is_object() && j.contains("name") && j["name"].is_string() ? j["name"].get<std::string>() : std::to_string(i + 1);
        std::string label = fileName + ": model '" + name + "'";
        PartReader reader(errors);
        Model m = reader.ReadModel(j, label);
        m.file = fileName;
        out.push_back(std::move(m));
    }
    return out;
}

std::vector<ModelMaterial> ParseMaterials(const json& file, const std::string& fileName, std::vector<std::string>& errors) {
    std::vector<ModelMaterial> out;
    Engine::JsonEntry top(file, fileName, errors, {"materials"});
    const json* list = top.ok() ? top.List("materials") : nullptr;
    if (!list) return out;
    for (std::size_t i = 0; i < list->size(); ++i) {
        Engine::JsonEntry e((*list)[i], fileName + ": material " + std::to_string(i + 1), errors, {"name", "shininess", "metallic", "opacity"});
        if (!e.ok()) continue;
        ModelMaterial m;
        m.name = e.Text("name");
        e.Rename(fileName + ": material '" + m.name + "'");
        m.shininess = e.Number("shininess", 0);
        m.metallic = e.Number("metallic", 0);
        m.opacity = e.Number("opacity", 1);
        // A value outside the range is reported but not clamped, and the material is still added.
        for (float v : {m.shininess, m.metallic, m.opacity})
            if (v < 0 || v > 1) e.Error("values must be from 0 to 1");
        out.push_back(m);
    }
    return out;
}

ModelLibrary LoadModelLibrary(const std::filesystem::path& assets, std::vector<std::string>& errors) {
    ModelLibrary lib;
    for (const char* name : kModelFiles) {
        std::string label = std::string(kModelsFolder) + "/" + name;
        auto j = ReadJson(assets / kModelsFolder / name, errors, label);
        // ReadJson has already reported the problem; the other files are still loaded.
        if (!j) continue;
        if (std::string_view(name) == "materials.json") {
            lib.materials = ParseMaterials(*j, label, errors);
            continue;
        }
        for (Model& m : ParseModels(*j, label, errors)) {
            // Must come before the push, or the model would find itself. A duplicate is still
            // added, but Find keeps returning the earlier one.
            if (lib.Find(m.name)) errors.push_back(label + ": a second model named '" + m.name + "'");
            lib.models.push_back(std::move(m));
        }
    }
    return lib;
}

// The part is turned about its own origin first and then moved to its place in the parent. Size is
// not in the matrix, so it does not scale the children.
Engine::Matrix4 LocalMatrix(const ModelPart& part) {
    return glm::translate(Engine::Matrix4(1.0f), part.position) * glm::mat4_cast(Engine::EulerDegrees(part.rotation));
}

std::string_view ToString(PartShape shape) { return kShapeNames[static_cast<std::size_t>(shape)]; }
std::string_view ToString(PartRole role) { return kRoleNames[static_cast<std::size_t>(role)]; }
std::string SlotName(int index) { return "Slot " + std::to_string(index); }

}  // namespace Tillwick::Quillfen
