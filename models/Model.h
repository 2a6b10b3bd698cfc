// Authored models: trees of named parts (boxes, cylinders, spheres, rounded boxes) with
// sizes, colours and materials, plus named points, colliders and the slot grids of shelves
// and boxes. Read from assets/models; the game takes colliders, anchors and points from the
// tree and the front-end draws the same parts.
#pragma once

#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "catalogue/RackType.h"
#include "catalogue/StorageType.h"
#include "platform/runtime/Math.h"

namespace Tillwick::Quillfen {

// A part's shape fills its `size` box, centred on the part's origin: a cylinder stands
// along y (size.x and size.z its two diameters), a sphere is the ellipsoid in the box.
enum class PartShape { None, Box, Cylinder, Sphere, RoundedBox };

// What the game looks a part up by. Parts without a role are only drawn.
enum class PartRole {
    None,
    Rack,         // a sales rack, or a storage rack: the root of a single rack, each half of a double
    Shelf,        // a shelf: its board is this part, its arrangements are its children
    Arrangement,  // one slot arrangement of a shelf, or the slot grid of a box
    Slot,         // a slot anchor (generated from its arrangement's grid)
    PriceTag,     // the price tag of a sales shelf
    ItemTag,      // the product label on a storage shelf's edge
    StandPoint,   // where a customer stands to browse a sales rack
    SafeArea,     // the floor kept free in front of a rack, shown while racks are placed
    Trigger,      // the volume that reports overlaps while a rack is moved
    Lid,          // a lid part of a box
    Face,         // the printed face of a coin or note, coloured by its denomination
};

struct ModelCollider {
    Engine::Vector3 size{0};
    Engine::Vector3 center{0};
    int layer = 0;
    bool trigger = false;
};

// A generated slot grid: counts across (x) x deep (z) x high (y), cells filling `area`
// (centred on the part in x and z, rising from the part's origin in y), slot i counting
// across first, then from the front (+z) backwards, then upwards.
struct SlotGrid {
    StorageType accepts = StorageType::None;  // mask of the storage types it takes
    ItemGrid counts;
    Engine::Vector3 area{0};
    Engine::Vector3 Cell() const {
        return {area.x / static_cast<float>(counts.a), area.y / static_cast<float>(counts.c), area.z / static_cast<float>(counts.b)};
    }
};

struct ModelPart {
    std::string name;
    PartShape shape = PartShape::None;
    Engine::Vector3 size{0};
    float radius = 0;  // corner radius of a rounded box
    Engine::Vector3 position{0};
    Engine::Vector3 rotation{0};  // Euler degrees
    Engine::Color color = Engine::kWhite;
    std::string material;
    PartRole role = PartRole::None;
    std::optional<ModelCollider> collider;  // in the part's own space
    std::optional<SlotGrid> slots;          // set on arrangements; their Slot children are generated
    float clearance = 0;                    // shelves: free height above the board
    std::vector<ModelPart> children;

    const ModelPart* Find(const std::string& childName) const;  // anywhere below, depth first
};

// Props are the checkout's moving things: coins, notes, the card and the bag.
enum class ModelKind { Rack, Box, Crate, Item, Prop };

struct Model {
    std::string name;
    std::string file;  // for messages
    ModelKind kind = ModelKind::Item;
    RackType rackType = RackType::VegetableRack;     // racks
    VariationType variationType = VariationType::Single;
    StorageType storageType = StorageType::None;     // boxes; Furniture for the crate
    bool closable = false;                           // boxes with a lid
    ModelPart root;                                  // named as the model
};

struct ModelMaterial {
    std::string name;
    float shininess = 0;  // 0 matte .. 1 glossy
    float metallic = 0;
    float opacity = 1;
};

struct ModelLibrary {
    std::vector<ModelMaterial> materials;
    std::vector<Model> models;  // in file order: racks, boxes, items, checkout props

    const Model* Find(const std::string& name) const;
    const ModelMaterial* FindMaterial(const std::string& name) const;
    // The box model for a storage type (Furniture gives the crate), or null.
    const Model* BoxFor(StorageType type) const;
    std::vector<const Model*> OfKind(ModelKind kind) const;
};

inline constexpr const char* kModelsFolder = "models";
// The checkout's props by name.
inline constexpr const char* kCoinModel = "props/coin";
inline constexpr const char* kNoteModel = "props/note";
inline constexpr const char* kCardModel = "props/card";
inline constexpr const char* kBagModel = "props/bag";
inline constexpr const char* kModelFiles[] = {"materials.json", "racks.json", "boxes.json", "items.json", "checkout.json"};

// Parses one file's models; wrong keys, types and values go to `errors` with the file,
// model and part path. Slot anchors are generated here.
std::vector<Model> ParseModels(const nlohmann::json& file, const std::string& fileName, std::vector<std::string>& errors);
std::vector<ModelMaterial> ParseMaterials(const nlohmann::json& file, const std::string& fileName, std::vector<std::string>& errors);
// Reads and parses assets/models; problems go to `errors`.
ModelLibrary LoadModelLibrary(const std::filesystem::path& assets, std::vector<std::string>& errors);

// The part's transform relative to its parent.
Engine::Matrix4 LocalMatrix(const ModelPart& part);
// Names used by the models and the game.
std::string_view ToString(PartShape shape);
std::string_view ToString(PartRole role);
std::string SlotName(int index);

}  // namespace Tillwick::Quillfen
