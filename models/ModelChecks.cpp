// The model checks.
#include "models/ModelChecks.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <sstream>

#include "core/StoreLayers.h"

namespace Tillwick::Quillfen {

using Engine::Vector3;

namespace {

// Checks a loaded model library against the items and the shop's furniture and returns the
// complaints as text. CheckModels runs a Checker, which goes through furniture, racks, boxes,
// items, props and materials and adds to one list without stopping at the first problem. The
// helpers before it multiply the parts' local matrices down the tree, so that slots, stand points
// and drawn bounds can be compared in one space. A model that cannot be found is reported where it
// is looked up for its own sake, and the fitting checks pass over it.
constexpr float kEps = 1e-3f;

// Finds the target by address, not by name, so it must be the object in this tree and not a copy.
// On success path holds the parts below `from` down to the target; a branch that fails is popped
// again. When the target is `from` itself the path stays empty.
bool PathTo(const ModelPart& from, const ModelPart* target, std::vector<const ModelPart*>& path) {
    if (&from == target) return true;
    for (const ModelPart& c : from.children) {
        path.push_back(&c);
        if (PathTo(c, target, path)) return true;
        path.pop_back();
    }
    return false;
}

// Takes points from the part's space to the ancestor's. The matrices are multiplied from the
// outermost part inwards, and the ancestor's own position and rotation are left out. A part that
// is not below the ancestor gives the identity, so the callers here pass parts found in that same
// tree.
Engine::Matrix4 MatrixBetween(const ModelPart& ancestor, const ModelPart& part) {
    std::vector<const ModelPart*> path;
    Engine::Matrix4 m(1.0f);
    if (!PathTo(ancestor, &part, path)) return m;
    for (const ModelPart* p : path) m = m * LocalMatrix(*p);
    return m;
}

// m leads from this part's space to that of the part the walk began with. A rotated part is
// measured by the eight turned corners of its size box, so a sphere or cylinder counts as the box
// around it.
void AddDrawn(const ModelPart& part, const Engine::Matrix4& m, ModelBounds& b, bool solidOnly = false) {
    // Returning here leaves out whatever hangs below the safe area as well.
    if (solidOnly && part.role == PartRole::SafeArea) return;
    if (part.shape != PartShape::None) {
        Vector3 h = part.size * 0.5f;
        for (int i = 0; i < 8; ++i) {
            // The three bits of i choose the sign on each axis: i = 5 is binary 101 and gives +x,
            // -y, +z.
            Vector3 corner((i & 1) ? h.x : -h.x, (i & 2) ? h.y : -h.y, (i & 4) ? h.z : -h.z);
            b.Add(Vector3(m * Engine::Vector4(corner, 1)));
        }
    }
    for (const ModelPart& c : part.children) AddDrawn(c, m * LocalMatrix(c), b, solidOnly);
}

// Includes the starting part, which is how CheckRack finds a single rack's root as its own half.
// Parents come before their children.
void Collect(const ModelPart& part, PartRole role, std::vector<const ModelPart*>& out) {
    if (part.role == role) out.push_back(&part);
    for (const ModelPart& c : part.children) Collect(c, role, out);
}

std::vector<const ModelPart*> WithRole(const ModelPart& part, PartRole role) {
    std::vector<const ModelPart*> out;
    Collect(part, role, out);
    return out;
}

// Looks at direct children alone, so a tag or arrangement nested deeper does not count for the
// shelf.
std::vector<const ModelPart*> ChildrenWithRole(const ModelPart& part, PartRole role) {
    std::vector<const ModelPart*> out;
    for (const ModelPart& c : part.children)
        if (c.role == role) out.push_back(&c);
    return out;
}

// Layer and trigger flag must match on the same collider, on this part or anywhere below it.
bool HasCollider(const ModelPart& part, int layer, bool trigger) {
    if (part.collider && part.collider->layer == layer && part.collider->trigger == trigger) return true;
    return std::any_of(part.children.begin(), part.children.end(), [&](const ModelPart& c) { return HasCollider(c, layer, trigger); });
}

int SlotCount(const ModelPart& arrangement) { return static_cast<int>(ChildrenWithRole(arrangement, PartRole::Slot).size()); }

// Writes red, green and blue as whole numbers from 0 to 255 and leaves alpha out: (1, 0.5, 0)
// becomes "255,128,0,". Rounding keeps tiny float differences from making two equal colours look
// different.
std::string Hex(const Engine::Color& c) {
    std::ostringstream s;
    for (float v : {c.r, c.g, c.b}) s << static_cast<int>(std::lround(v * 255)) << ',';
    return s.str();
}

// Shapes and colours of the drawn parts, in a fixed order: two items alike in both look alike.
std::string Signature(const ModelPart& part) {
    std::vector<std::string> parts;
    std::vector<const ModelPart*> stack{&part};
    while (!stack.empty()) {
        const ModelPart* p = stack.back();
        stack.pop_back();
        if (p->shape != PartShape::None) parts.push_back(std::string(ToString(p->shape)) + ":" + Hex(p->color));
        for (const ModelPart& c : p->children) stack.push_back(&c);
    }
    // Sorting removes the effect of the tree's order. Repeated entries stay, so the number of
    // equal parts matters, while sizes, positions and materials do not: a small and a large red
    // box have the same signature.
    std::sort(parts.begin(), parts.end());
    std::string out;
    for (const std::string& s : parts) out += s + ";";
    return out;
}

int CountDrawn(const ModelPart& part) {
    int n = part.shape != PartShape::None ? 1 : 0;
    for (const ModelPart& c : part.children) n += CountDrawn(c);
    return n;
}

// Holds references to the library, items and shop, which must outlive it. It is meant for one run,
// since Run gives its message list away.
class Checker {
public:
    Checker(const ModelLibrary& lib, const ItemSO& items, const ShopData& shop) : _lib(lib), _items(items), _shop(shop) {}

    // The checks do not depend on one another; their order sets the order of the messages.
    std::vector<std::string> Run() {
        for (const Furniture& f : _shop.furnitures) CheckFurniture(f);
        for (const Model* m : _lib.OfKind(ModelKind::Rack)) CheckRack(*m);
        CheckBoxes();
        CheckItems();
        CheckProps();
        for (const Model& m : _lib.models) CheckMaterials(m, m.root);
        return std::move(_errors);
    }

private:
    // A null part or the root itself is reported under the model's name alone; another part is
    // named as well.
    void Error(const Model& m, const ModelPart* part, const std::string& what) {
        std::string where = m.file + ": model '" + m.name + "'";
        if (part && part != &m.root) where += ", part '" + part->name + "'";
        _errors.push_back(where + ": " + what);
    }

    // A model of another kind counts as missing. CheckItems reports the null, and CheckFits
    // ignores it so that one missing model does not bring a message for each shelf.
    const Model* ItemModel(const Item& item) const {
        const Model* m = _lib.Find(item.model);
        return m && m->kind == ModelKind::Item ? m : nullptr;
    }

    // An empty material name passes here; whether a drawn part must have one is settled while the
    // file is read.
    void CheckMaterials(const Model& m, const ModelPart& part) {
        if (!part.material.empty() && !_lib.FindMaterial(part.material)) Error(m, &part, "unknown material '" + part.material + "'");
        for (const ModelPart& c : part.children) CheckMaterials(m, c);
    }

    void CheckFurniture(const Furniture& f) {
        const Model* m = _lib.Find(f.model);
        if (!m || m->kind != ModelKind::Rack) {
            _errors.push_back("catalogue/furniture.json: '" + f.name + "': no rack model named '" + f.model + "'");
            return;
        }
        // A freezer's variation is not compared, so its furniture entry may differ from the model
        // in that respect.
        const bool variationFits = f.rackType == RackType::Freezer || m->variationType == f.variationType;
        if (m->rackType != f.rackType || !variationFits)
            _errors.push_back("catalogue/furniture.json: '" + f.name + "': model '" + f.model + "' is a " + std::string(ToString(m->rackType)) + " " +
                              std::string(ToString(m->variationType)));
    }

    void CheckRack(const Model& m) {
        const auto halves = WithRole(m.root, PartRole::Rack);
        const bool isDouble = m.variationType == VariationType::Double;
        if (m.rackType == RackType::Storage && isDouble) Error(m, nullptr, "a storage rack is always Single");
        if (isDouble) {
            // Exactly one half may have "Left" in its name; the other is then known without a word
            // of its own. Two halves both named "Left" count 2 and are reported, and so are two
            // without it.
            const auto left = std::count_if(halves.begin(), halves.end(), [](const ModelPart* h) { return h->name.find("Left") != std::string::npos; });
            if (halves.size() != 2 || left != 1) Error(m, nullptr, "a double rack has two rack halves, one with 'Left' in its name");
            if (m.root.role == PartRole::Rack) Error(m, nullptr, "a double rack's root is the fixture, not a half");
        } else if (halves.size() != 1 || halves[0] != &m.root) {
            Error(m, nullptr, "a single rack's root is its only rack part");
        }
        const auto triggers = WithRole(m.root, PartRole::Trigger);
        // The count is tested before triggers[0] is touched, and the collider before its flag is
        // read. A second trigger part is also an error.
        if (triggers.size() != 1 || !triggers[0]->collider || !triggers[0]->collider->trigger)
            Error(m, nullptr, "needs one trigger part with a trigger collider");
        if (WithRole(m.root, PartRole::SafeArea).size() != 1) Error(m, nullptr, "needs one safe area");
        if (!HasCollider(m.root, StoreLayers::RacksAndBoxes, false)) Error(m, nullptr, "needs a collider on RacksAndBoxes");
        for (const ModelPart* half : halves) CheckHalf(m, *half);
    }

    // The storage types a shelf must offer arrangements for.
    StorageType Required(RackType rack) const {
        // A storage rack must offer every type its family takes, whatever is sold. A sales rack
        // needs just the types of the items sold from it, and with no such items nothing is
        // required.
        if (rack == RackType::Storage) return StorageTypesOf(rack);
        StorageType out = StorageType::None;
        for (const Item& i : _items.items)
            if (i.rackType == rack) out = out | i.storageType;
        return out;
    }

    void CheckHalf(const Model& m, const ModelPart& half) {
        const auto shelves = WithRole(half, PartRole::Shelf);
        if (shelves.empty()) Error(m, &half, "has no shelves");
        const bool sales = IsSalesRack(m.rackType);
        if (sales && WithRole(half, PartRole::StandPoint).empty()) Error(m, &half, "has no stand points");
        for (const ModelPart* sp : WithRole(half, PartRole::StandPoint)) {
            // The stand point's origin is carried into the rack root's space, because its own
            // position is relative to its parent. The floor is y = 0 there. Points on a storage
            // rack are checked too if it has some, though they are not required.
            Vector3 p(MatrixBetween(m.root, *sp) * Engine::Vector4(0, 0, 0, 1));
            if (std::fabs(p.y) > kEps) Error(m, sp, "stand points are on the floor");
        }
        for (const ModelPart* shelf : shelves) CheckShelf(m, *shelf, sales);
    }

    void CheckShelf(const Model& m, const ModelPart& shelf, bool sales) {
        if (shelf.shape == PartShape::None || shelf.clearance <= 0) Error(m, &shelf, "a shelf is a drawn board with a clearance above it");
        if (!HasCollider(shelf, StoreLayers::Shelves, false)) Error(m, &shelf, "needs a collider on Shelves");
        const PartRole tag = sales ? PartRole::PriceTag : PartRole::ItemTag;
        if (ChildrenWithRole(shelf, tag).size() != 1) Error(m, &shelf, std::string("needs one ") + std::string(ToString(tag)));
        const auto arrangements = ChildrenWithRole(shelf, PartRole::Arrangement);
        const StorageType allowed = StorageTypesOf(m.rackType);
        StorageType offered = StorageType::None;
        for (const ModelPart* a : arrangements) {
            if (!a->slots) {
                Error(m, a, "an arrangement needs slots");
                // Without a grid there is nothing to check, and CheckArrangement reads slots
                // without testing. The arrangement also adds nothing to the types on offer.
                continue;
            }
            if (!MaskAccepts(allowed, a->slots->accepts)) Error(m, a, "accepts storage types this rack does not take");
            offered = offered | a->slots->accepts;
            CheckArrangement(m, shelf, *a, sales);
        }
        // Each shelf has to cover the types by itself, though several arrangements may share them.
        // If 0111 is required and 0101 offered, 0010 is left and brings one message.
        const StorageType missing = Required(m.rackType) & ~offered;
        for (const StorageTypeInfo& info : ProductStorageTypes())
            if ((missing & info.type) != StorageType::None) Error(m, &shelf, "no arrangement for " + std::string(ToString(info.type)));
    }

    void CheckArrangement(const Model& m, const ModelPart& shelf, const ModelPart& a, bool sales) {
        const SlotGrid& g = *a.slots;
        // The board is centred on its origin, so its top is at +half.y. With a board 0.04 thick
        // and a clearance of 0.35, a slot's y may run from 0.02 to 0.37.
        const Vector3 half = shelf.size * 0.5f;
        const auto slots = SlotPositions(shelf, a);
        for (std::size_t i = 0; i < slots.size(); ++i) {
            const Vector3& p = slots[i];
            // The small tolerance lets a slot lie exactly on the board or at its edge despite
            // float rounding.
            const bool inside = std::fabs(p.x) <= half.x + kEps && std::fabs(p.z) <= half.z + kEps && p.y >= half.y - kEps &&
                                p.y <= half.y + shelf.clearance + kEps;
            if (!inside) Error(m, &a, SlotName(static_cast<int>(i)) + " is outside its shelf");
        }
        const Vector3 origin(MatrixBetween(shelf, a) * Engine::Vector4(0, 0, 0, 1));
        // The slots' points are cell middles, so a grid can overhang while they are all inside. On
        // a shelf 1.0 wide, a centred grid 1.2 wide with three across has slots at -0.4, 0 and
        // 0.4, but reaches 0.6, past the edge at 0.5.
        if (origin.y + g.area.y > half.y + shelf.clearance + kEps || std::fabs(origin.x) + g.area.x * 0.5f > half.x + kEps ||
            std::fabs(origin.z) + g.area.z * 0.5f > half.z + kEps)
            Error(m, &a, "the slot grid does not fit its shelf");
        for (const StorageTypeInfo& info : ProductStorageTypes()) {
            if ((g.accepts & info.type) == StorageType::None) continue;
            // A sales shelf shows loose items, so its slots must match the shelf grid of each type
            // it accepts. A storage shelf holds boxes; its number of slots is free and the type's
            // box is fitted instead.
            if (sales && SlotCount(a) != info.shelfGrid.Count())
                Error(m, &a, "has " + std::to_string(SlotCount(a)) + " slots, " + std::string(ToString(info.type)) + " needs " +
                                 std::to_string(info.shelfGrid.Count()));
            if (sales)
                for (const Item& item : _items.items)
                    if (item.storageType == info.type && item.rackType == m.rackType) CheckFits(m, a, g, ItemModel(item), item.name);
            if (!sales) CheckFits(m, a, g, _lib.BoxFor(info.type), "the " + std::string(ToString(info.type)) + " box");
        }
    }

    // What stands on a slot must fit its cell, so neighbours never overlap.
    void CheckFits(const Model& m, const ModelPart& a, const SlotGrid& g, const Model* what, const std::string& label) {
        if (!what) return;  // reported with the items and boxes
        ModelBounds b = DrawnBounds(what->root);
        Vector3 cell = g.Cell();
        // The model's origin is put on the slot, in the middle of the cell's floor, so the larger
        // reach to either side counts and not the width. An item from x = -0.04 to 0.06 is 0.10
        // wide, yet its reach of 0.06 is too much for a cell 0.10 wide, which has 0.05 on each
        // side.
        const bool fits = b.min.y >= -kEps && b.max.y <= cell.y + kEps && std::max(-b.min.x, b.max.x) <= cell.x * 0.5f + kEps &&
                          std::max(-b.min.z, b.max.z) <= cell.z * 0.5f + kEps;
        if (!fits) {
            // For a model that is off centre or below its origin, the size in the message can be
            // smaller than the cell.
            Vector3 s = b.Size();
            std::ostringstream msg;
            msg << label << " (" << s.x << " x " << s.y << " x " << s.z << ") does not fit a slot (" << cell.x << " x " << cell.y << " x " << cell.z
                << ")";
            Error(m, &a, msg.str());
        }
    }

    void CheckBoxes() {
        for (int bit = 0; bit < kBoxModelCount; ++bit) {
            // Each storage type is one bit, so bit 3 stands for the value 8. BoxFor gives null for
            // anything but a single bit.
            const auto type = static_cast<StorageType>(1 << bit);
            const Model* box = _lib.BoxFor(type);
            if (!box) {
                _errors.push_back(std::string(kModelsFolder) + "/boxes.json: no box model for " + std::string(ToString(type)));
                continue;
            }
            if (!HasCollider(box->root, StoreLayers::RacksAndBoxes, false)) Error(*box, nullptr, "needs a collider on RacksAndBoxes");
            // BoxFor accepts a box or a crate, so the kind is tested here. The rest is skipped
            // because the product checks expect a slot grid of items.
            if (bit == kFurnitureBoxModel) {
                if (box->kind != ModelKind::Crate) Error(*box, nullptr, "the Furniture box is the crate");
                continue;
            }
            CheckProductBox(*box, type);
        }
    }

    void CheckProductBox(const Model& box, StorageType type) {
        const auto lids = WithRole(box.root, PartRole::Lid);
        // Both sides are yes or no, so this catches a closable box without lids as well as lids on
        // a box that is not closable.
        if (box.closable != !lids.empty()) Error(box, nullptr, "a closable box has lid parts, and only then");
        if (RackFamilyOf(type) == RackType::VegetableRack && box.closable) Error(box, nullptr, "vegetable crates have no lid");
        const auto grids = WithRole(box.root, PartRole::Arrangement);
        // The checks below use the grid, so they need exactly one with slots. Testing the count
        // first keeps grids[0] from being read in an empty list.
        if (grids.size() != 1 || !grids[0]->slots) {
            Error(box, nullptr, "needs one slot grid");
            return;
        }
        const SlotGrid& g = *grids[0]->slots;
        if (!MaskAccepts(g.accepts, type)) Error(box, grids[0], "the slot grid does not accept the box's storage type");
        if (SlotCount(*grids[0]) != BoxItemCount(type))
            Error(box, grids[0], "has " + std::to_string(SlotCount(*grids[0])) + " slots, the box holds " + std::to_string(BoxItemCount(type)));
        for (const Item& item : _items.items)
            if (item.storageType == type) CheckFits(box, *grids[0], g, ItemModel(item), item.name);
    }

    void CheckItems() {
        // Maps a signature to the name of the first item that had it.
        std::map<std::string, std::string> looks;
        for (const Item& item : _items.items) {
            const Model* m = ItemModel(item);
            if (!m) {
                _errors.push_back("catalogue/items.json: '" + item.name + "': no item model named '" + item.model + "'");
                continue;
            }
            if (CountDrawn(m->root) < 3) Error(*m, nullptr, "an item has at least three parts");
            ModelBounds b = DrawnBounds(m->root);
            // The lowest drawn point must be at y = 0, because a slot puts the model's origin on
            // the cell's floor: a higher base would float and a lower one sink in.
            if (std::fabs(b.min.y) > kEps) Error(*m, nullptr, "an item stands on its origin");
            // emplace leaves an existing entry alone, so later lookalikes are all reported against
            // the first item. Two items with different names that share one model are reported
            // too.
            auto [it, fresh] = looks.emplace(Signature(m->root), item.name);
            if (!fresh && it->second != item.name) Error(*m, nullptr, "looks exactly like " + it->second);
        }
    }

    // The coin, the note, the card and the bag; a coin and a note show their denomination on
    // one face part.
    void CheckProps() {
        for (const char* name : {kCoinModel, kNoteModel, kCardModel, kBagModel}) {
            const Model* m = _lib.Find(name);
            if (!m || m->kind != ModelKind::Prop) {
                _errors.push_back(std::string("models/checkout.json: no prop model named '") + name + "'");
                continue;
            }
            if (CountDrawn(m->root) < 3) Error(*m, nullptr, "a prop has at least three parts");
            if (std::fabs(DrawnBounds(m->root).min.y) > kEps) Error(*m, nullptr, "a prop lies on its origin");
            // The string_view makes this a comparison of the text; two plain char pointers would
            // be compared by address.
            const bool money = std::string_view(name) == kCoinModel || std::string_view(name) == kNoteModel;
            const auto faces = WithRole(m->root, PartRole::Face);
            // The count comes first so that front() is not called on an empty list. The face must
            // be drawn, as a part without a shape has nothing to show the denomination on.
            if (money && (faces.size() != 1 || faces.front()->shape == PartShape::None))
                Error(*m, nullptr, "money shows its face on exactly one drawn part with the role face");
            if (!money && !faces.empty()) Error(*m, faces.front(), "only coins and notes have a face");
        }
    }

    const ModelLibrary& _lib;
    const ItemSO& _items;
    const ShopData& _shop;
    std::vector<std::string> _errors;
};

}  // namespace

// The first point becomes both corners. Starting from zero instead would stretch the box to the
// origin even when no part is near it.
void ModelBounds::Add(const Vector3& p) {
    if (empty) {
        min = max = p;
        empty = false;
        return;
    }
    min = glm::min(min, p);
    max = glm::max(max, p);
}

// Measured in the part's own space, without its own position and rotation. A drawn safe area is
// included.
ModelBounds DrawnBounds(const ModelPart& part) {
    ModelBounds b;
    AddDrawn(part, Engine::Matrix4(1.0f), b);
    return b;
}

// As DrawnBounds, but without the safe area, so that the free floor in front of a rack does not
// count as part of its body.
ModelBounds SolidBounds(const ModelPart& part) {
    ModelBounds b;
    AddDrawn(part, Engine::Matrix4(1.0f), b, true);
    return b;
}

// The positions keep the order of the children. Since slots are generated in number order, index i
// here belongs to SlotName(i), which CheckArrangement uses in its messages. The 1 in the fourth
// place makes the matrix's translation apply.
std::vector<Vector3> SlotPositions(const ModelPart& relativeTo, const ModelPart& arrangement) {
    std::vector<Vector3> out;
    const Engine::Matrix4 m = MatrixBetween(relativeTo, arrangement);
    for (const ModelPart& c : arrangement.children)
        if (c.role == PartRole::Slot) out.push_back(Vector3(m * Engine::Vector4(c.position, 1)));
    return out;
}

// An empty result means that no check had a complaint. Problems found while the files were read
// are in the loader's own list and are not repeated here.
std::vector<std::string> CheckModels(const ModelLibrary& models, const ItemSO& items, const ShopData& shop) {
    return Checker(models, items, shop).Run();
}

}  // namespace Tillwick::Quillfen
