// The box manager.
#include "logistics/BoxManager.h"

#include "ai/UnpaidUnits.h"

#include <algorithm>
#include <cmath>

#include "catalogue/ItemManager.h"
#include "core/LoadingScreen.h"
#include "core/StoreLayers.h"
#include "logistics/FurnitureBox.h"
#include "logistics/OrderQueue.h"
#include "logistics/OrderSystem.h"
#include "logistics/ProductBox.h"
#include "models/ModelObject.h"
#include "platform/animation/Animator.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/runtime/GameObject.h"
#include "platform/runtime/Runtime.h"
#include "platform/storage/Log.h"
#include "platform/storage/StoredFile.h"

namespace Tillwick::Quillfen {

using Engine::GameObject;
using Engine::Quaternion;
using Engine::Vector3;

namespace {

constexpr float kBoxMass = 2.0f;
const Quaternion kUnturned(1, 0, 0, 0);

bool Finite(const Vector3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// Saved rotations come from an untrusted file: a broken one stands the box upright.
Quaternion ToRotation(const SerializableQuaternion& q) {
    // The engine quaternion takes w first while the file keeps it last: a stored (0, 1, 0, 0)
    // becomes Quaternion(0, 0, 1, 0).
    Quaternion r(q.w, q.x, q.y, q.z);
    const float len = glm::length(r);
    // A length near zero has no direction to keep, and dividing by it would give huge or
    // non-finite parts. Any other length is scaled to 1.
    if (!std::isfinite(len) || len < 1e-4f) return kUnturned;
    return r / len;
}

}  // namespace

// Entry i belongs to the storage type whose value is 1 << i, the same numbering GetIndex gives
// back. A null library still fills the table, with null models, so boxes are then built without
// one.
void BoxManager::SetModels(std::shared_ptr<const ModelLibrary> library) {
    models = std::move(library);
    boxes.assign(kBoxModelCount, {});
    for (int bit = 0; bit < kBoxModelCount; ++bit) {
        const auto type = static_cast<StorageType>(1 << bit);
        boxes[static_cast<std::size_t>(bit)] = {type, models ? models->BoxFor(type) : nullptr};
    }
}

// The place of the highest set bit: 1 gives 0, 8 gives 3, and 10 (binary 1010) also gives 3. Zero
// has no bit set and gives -1, which BoxModel answers with null.
int BoxManager::GetIndex(StorageType type) {
    const auto v = static_cast<std::uint32_t>(type);
    if (v == 0) return -1;
    int bit = 0;
    while ((v >> (bit + 1)) != 0) ++bit;
    return bit;
}

// Null for a type without an entry, and for every type until SetModels has filled the table.
// MakeBoxObject accepts a null model.
const Model* BoxManager::BoxModel(StorageType type) const {
    const int i = GetIndex(type);
    return i >= 0 && i < static_cast<int>(boxes.size()) ? boxes[static_cast<std::size_t>(i)].box : nullptr;
}

const Model* BoxManager::BoxModel(ItemType type) const {
    const ItemManager* items = ItemManager::Instance();
    return items ? BoxModel(items->FindMeItemStorage(type)) : nullptr;
}

// Spawn points are read before the load, because PopulateData drops boxes with impossible
// positions at the first of them.
void BoxManager::Start() {
    _file.Join({[this] { return SaveAllowed(); }, [this] { return BuildSaveFile(); }});
    ReadSpawnPoints();
    LoadData();
}

// The callbacks handed over in Start capture this, so they are withdrawn before the manager goes.
void BoxManager::OnDestroy() {
    _file.Leave();
}

// Keeps only x and z; the methods that drop boxes choose the height. Without a holder the list
// stays empty, and NextSpawnPoint then answers with the origin.
void BoxManager::ReadSpawnPoints() {
    spawnPoints.clear();
    if (!SpawnPointsHolder) return;
    for (GameObject* c : SpawnPointsHolder->children()) {
        const Vector3 p = c->transform.position();
        spawnPoints.emplace_back(p.x, p.z);
    }
}

// Steps first and wraps after, which is why pointindex starts at -1: three points are used as 0,
// 1, 2, 0.
Engine::Vector2 BoxManager::NextSpawnPoint() {
    ++pointindex;
    if (pointindex >= static_cast<int>(spawnPoints.size())) pointindex = 0;
    return spawnPoints.empty() ? Engine::Vector2(0) : spawnPoints[static_cast<std::size_t>(pointindex)];
}

// The name is used only when there is no model. Such a bare object gets its collider here.
GameObject* BoxManager::MakeBoxObject(const Model* model, const std::string& name, const Vector3& position, const Quaternion& rotation) {
    Engine::Runtime& rt = runtime();
    GameObject* o = model ? BuildModel(rt, *model) : rt.CreateObject(name);
    if (!model) o->AddComponent<Engine::BoxCollider>(Vector3(0.4f), Vector3(0, 0.2f, 0));
    o->SetLayer(StoreLayers::RacksAndBoxes);
    o->transform.SetPositionAndRotation(position, rotation);
    return o;
}

// Gives a box with its parts in place but no stock and no entry in the world list: the caller must
// still call SetBox, and List if the box is to be saved.
ProductBox* BoxManager::MakeProductBox(ItemType type, const Vector3& position, const Quaternion& rotation) {
    Engine::Runtime::BuildScope scope(runtime());
    const ItemManager* items = ItemManager::Instance();
    const StorageType storage = items ? items->FindMeItemStorage(type) : StorageType::None;
    const Model* model = BoxModel(storage);
    GameObject* o = MakeBoxObject(model, "Box " + std::string(ToString(storage)), position, rotation);
    auto* box = o->AddComponent<ProductBox>();
    box->rb = o->AddComponent<Engine::Rigidbody>(kBoxMass);
    box->interactionType = InteractionType::Box;
    box->isPickable = true;
    // Numbers come from one counter shared with the crates and are not part of BoxData, so a box
    // loaded from disk gets a new one.
    box->boxId = _nextBoxId++;
    // Item places come from the model's arrangement when it has one; otherwise one empty child is
    // made for each item the storage type holds.
    if (GameObject* grid = FirstByRole(o, PartRole::Arrangement)) {
        box->itemPosition = FindByRole(grid, PartRole::Slot);
    } else {
        for (int i = 0; i < BoxItemCount(storage); ++i) box->itemPosition.push_back(runtime().CreateObject(SlotName(i), o));
    }
    box->leaf = FindByRole(o, PartRole::Lid);
    // Without a model the rack family decides: everything but the vegetable family can be closed.
    // A box that cannot close counts as open from the start.
    box->isClosable = model ? model->closable : RackFamilyOf(storage) != RackType::VegetableRack;
    box->isOpen = !box->isClosable;
    if (box->isClosable && lidController) box->anim = o->AddComponent<Engine::Animator>(lidController);
    return box;
}

FurnitureBox* BoxManager::MakeCrate(const Vector3& position, const Quaternion& rotation) {
    Engine::Runtime::BuildScope scope(runtime());
    GameObject* o = MakeBoxObject(BoxModel(StorageType::Furniture), "Furniture Crate", position, rotation);
    auto* crate = o->AddComponent<FurnitureBox>();
    crate->rb = o->AddComponent<Engine::Rigidbody>(kBoxMass * 5);
    crate->isPickable = true;
    crate->boxId = _nextBoxId++;
    return crate;
}

void BoxManager::List(Box* box) { boxesWeHave.Add(box); }

// Drops the whole order at one spawn point as a column, 1.2 apart so the boxes don't start inside
// each other: three boxes start at heights 10, 11.2 and 12.4.
void BoxManager::CreateBoxWithItem(ItemType type, int count, int orderPosition) {
    const Engine::Vector2 at = NextSpawnPoint();
    doWeHaveChange = true;
    for (int i = 0; i < count; ++i) {
        ProductBox* box = MakeProductBox(type, Vector3(at.x, 10 + 1.2f * static_cast<float>(i), at.y), kUnturned);
        box->SetBox(type);
        // Ties the box to its order until the box file is written; the done callback of
        // BuildSaveFile sets it back to -1.
        box->PrefSavingIndex = orderPosition;
        List(box);
        // Raised after SetBox and List, so a listener sees a filled box that is already in the
        // world list.
        OnStockEntered.Raise(*box);
    }
    // Not forced, but it gets past the early return in SaveData because doWeHaveChange was set
    // above.
    SaveData(false);
}

// Drops crates in the same column as product boxes, but raises no OnStockEntered. Without an
// ItemManager the crates are still made and listed, with no furniture set.
void BoxManager::CreateBoxWithFurniture(int furnitureIndex, int count, int orderPosition) {
    const Engine::Vector2 at = NextSpawnPoint();
    doWeHaveChange = true;
    const ItemManager* items = ItemManager::Instance();
    for (int i = 0; i < count; ++i) {
        FurnitureBox* crate = MakeCrate(Vector3(at.x, 10 + 1.2f * static_cast<float>(i), at.y), kUnturned);
        if (items) crate->SetBox(items->FindMeFurniture(furnitureIndex));
        crate->PrefSavingIndex = orderPosition;
        List(crate);
    }
    SaveData(false);
}

// The second parameter is unused and only tells this overload apart. The change is flagged but not
// saved here; it waits for the next SaveData.
ProductBox* BoxManager::CreateBoxWithItem(ItemType type, int) {
    ProductBox* box = MakeProductBox(type, Vector3(0), kUnturned);
    box->SetBox(type);
    List(box);
    doWeHaveChange = true;
    OnStockEntered.Raise(*box);
    return box;
}

// Being unlisted, this box is not found by FindBox, not saved by BuildSaveData and not removed by
// ClearBoxes. AddProductionBox puts it in the list.
ProductBox* BoxManager::CreateImmediateBox(ItemType type, int count, bool isOpen) {
    ProductBox* box = MakeProductBox(type, Vector3(0), kUnturned);
    box->SetBox(type, count, isOpen);
    return box;
}

FurnitureBox* BoxManager::CreateImmediateBox(RackType rackType, VariationType variation, Vector3 position, Vector3 rotationDegrees) {
    FurnitureBox* crate = MakeCrate(position + Vector3(0, 2, 0), Engine::EulerDegrees(rotationDegrees));
    crate->SetBox(variation, rackType);
    List(crate);
    doWeHaveChange = true;
    return crate;
}

// The pointer's static type picks the overload: a ProductBox* goes to the one below, which does
// not set isDumping, so a product box being thrown away must be passed as Box*. Neither overload
// destroys the box. Null or an unlisted box returns before anything is touched.
void BoxManager::RemoveBox(Box* box) {
    if (!boxesWeHave.Remove(box)) return;
    box->isDumping = true;
    doWeHaveChange = true;
}

void BoxManager::RemoveBox(ProductBox* box) {
    if (boxesWeHave.Remove(box)) doWeHaveChange = true;
}

void BoxManager::AddProductionBox(ProductBox* box) {
    List(box);
    doWeHaveChange = true;
}

// Reached from Box::OnDestroy, and does nothing for a box already taken out. It leaves
// doWeHaveChange alone, so a destroyed box does not by itself count as a change.
void BoxManager::Forget(Box* box) { boxesWeHave.Remove(box); }

void BoxManager::ClearBoxes() {
    for (Box* b : boxesWeHave) runtime().Destroy(b->gameObject());
    boxesWeHave.Clear();
    doWeHaveChange = true;
}

void BoxManager::ClearBoxesEmpty() {
    // Walks a copy, because Remove may close up the list and shift the places under a walk of the
    // list itself. Crates fail the cast and are kept.
    for (Box* b : boxesWeHave.ToVector()) {
        auto* pb = dynamic_cast<ProductBox*>(b);
        if (!pb || pb->ItemsCount() > 0) continue;
        runtime().Destroy(b->gameObject());
        boxesWeHave.Remove(b);
    }
    doWeHaveChange = true;
}

void BoxManager::BulkBoxes() {
    // With two arguments this calls the overload that makes one listed box. The types run from 1
    // to 34 and start over: i = 33 gives 34, i = 34 gives 1.
    for (int i = 0; i < 100; ++i) CreateBoxWithItem(static_cast<ItemType>(i % 34 + 1), 0);
}

Box* BoxManager::FindBox(long long id) const {
    for (Box* b : boxesWeHave)
        if (b->boxId == id) return b;
    return nullptr;
}

// ---- the box file ----

std::filesystem::path BoxManager::SaveFilePath() const { return runtime().services().dataFolder / kBoxFileName; }

bool BoxManager::SaveAllowed() const { return StoreSaver::SavesAllowed(runtime()); }

// Listed boxes come first, in listing order, then boxes that exist only in the file for customers'
// unpaid units. After a load those are ordinary boxes.
std::vector<BoxData> BoxManager::BuildSaveData() const {
    std::vector<BoxData> out;
    out.reserve(boxesWeHave.size());
    const ItemManager* items = ItemManager::Instance();
    for (const Box* b : boxesWeHave) {
        BoxData d;
        const Vector3 p = b->transform().position();
        const Quaternion q = b->transform().rotation();
        d.position = {p.x, p.y, p.z};
        d.rotation = {q.x, q.y, q.z, q.w};
        if (const auto* pb = dynamic_cast<const ProductBox*>(b)) {
            d.itemIndex = static_cast<std::int32_t>(pb->type);
            d.orderType = OrderType::Product;
            d.quantity = pb->ItemsCount();
            d.isOpen = pb->isOpen;
        } else if (const auto* crate = dynamic_cast<const FurnitureBox*>(b)) {
            // PopulateData leaves out a crate with a negative index, so a rack the catalogue
            // doesn't find is saved as furniture 0 instead. Quantity stays at its default of 0.
            d.itemIndex = items ? std::max(0, items->FindMeItemIndex(crate->RackType, crate->Variation)) : 0;
            d.orderType = OrderType::Furniture;
        }
        out.push_back(d);
    }
    // Units customers hold unpaid that no shelf takes back wait in boxes at a delivery point.
    const UnpaidUnitsPlacement unpaid = PlaceUnpaidUnits();
    if (!unpaid.boxes.empty()) {
        const GameObject* point = SpawnPointsHolder && !SpawnPointsHolder->children().empty() ? SpawnPointsHolder->children().front() : nullptr;
        const Vector3 p = point ? point->transform.position() : Vector3(0);
        // Stacks the extra boxes above the point at 0.5, 1.0, 1.5 and so on, so that they don't
        // load into one another.
        float lift = 0.5f;
        for (const UnpaidUnitsPlacement::Box& b : unpaid.boxes) {
            BoxData d;
            d.position = {p.x, p.y + lift, p.z};
            d.itemIndex = static_cast<std::int32_t>(b.type);
            d.orderType = OrderType::Product;
            d.quantity = b.quantity;
            d.isOpen = true;
            out.push_back(d);
            lift += 0.5f;
        }
    }
    return out;
}

void BoxManager::SaveData(bool forced) {
    OrderSystem* orders = OrderSystem::Instance();
    // Boxes of customers' unpaid units come and go without a box of the world changing.
    int unpaidInBoxes = 0;
    for (const UnpaidUnitsPlacement::Box& box : PlaceUnpaidUnits().boxes) unpaidInBoxes += box.quantity;
    // A different total of unpaid units is enough to write: if 5 went into the last file and 3 are
    // held now, the file is built again even with no change flagged.
    if (unpaidInBoxes != _unpaidInBoxesWritten) forced = true;
    // With nothing to write for the boxes, the order queue is still saved. No method of this class
    // sets doWeHaveChange back to false, so once a change is flagged later calls go on to the box
    // file.
    if (!forced && !doWeHaveChange) {
        if (orders) orders->SaveData(true);
        return;
    }
    // In the store the boxes go to disk only with the racks and the money they go with.
    _file.Save(runtime());
}

StoreSaver::File BoxManager::BuildSaveFile() {
    OrderSystem* orders = OrderSystem::Instance();
    int unpaidInBoxes = 0;
    for (const UnpaidUnitsPlacement::Box& box : PlaceUnpaidUnits().boxes) unpaidInBoxes += box.quantity;
    // Notes each waiting box with its position at this moment, since the box may be destroyed or
    // marked anew before the write ends. Positions can repeat: three boxes from order 2 give 2, 2,
    // 2.
    std::vector<std::pair<Engine::Ref<Box>, int>> marks;
    std::vector<int> positions;
    for (Box* b : boxesWeHave)
        if (b->PrefSavingIndex >= 0) {
            marks.emplace_back(Engine::Ref<Box>(b), b->PrefSavingIndex);
            positions.push_back(b->PrefSavingIndex);
        }
    std::vector<std::uint8_t> bytes = EncodeBoxFile(BuildSaveData());
    _unpaidInBoxesWritten = unpaidInBoxes;
    // The digest is taken over the very bytes that will be written, so it must come before they
    // are moved out below. The number returned is handed back in BoxFileWritten to name this
    // write.
    const int write = orders ? orders->BoxFileWriting(positions, Digest(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()))) : 0;
    // Orders count as delivered, and boxes as saved, only once the file is on disk.
    auto done = [this, self = Engine::Ref<BoxManager>(this), write, marks = std::move(marks)](bool ok) {
        // The order system hears of failure as well as success, and even when this manager is
        // gone. The lines after the self check use the manager and must stay behind it.
        if (OrderSystem* o = OrderSystem::Instance()) o->BoxFileWritten(write, ok);
        if (!self.Get()) return;
        if (ok)
            for (const auto& [ref, position] : marks)
                if (Box* b = ref.Get(); b && b->PrefSavingIndex == position) b->PrefSavingIndex = -1;
        if (!ok)
            if (auto* log = runtime().services().log) log->Error("save", "box.dat could not be written; the previous file stands");
    };
    return {{SaveFilePath(), std::move(bytes)}, std::move(done)};
}

// Static and given all it needs, so it reads without touching the manager. A missing file leaves
// both fields empty, which sets a new game apart from an unreadable file, where problem is filled.
BoxFileLoad BoxManager::ReadSaveData(const std::filesystem::path& path, Engine::Log* log) {
    BoxFileLoad out;
    if (path.empty()) return out;  // a game kept in memory
    auto read = Engine::LoadStoredFile<std::vector<BoxData>>(path, [](std::span<const std::uint8_t> bytes) { return DecodeBoxFile(bytes); }, log);
    if (read)
        out.boxes = std::move(read).value();
    else if (!read.error().IsMissing())
        out.problem = read.error().ToString();
    return out;
}

void BoxManager::LoadData() {
    Engine::Runtime& rt = runtime();
    // With no data folder, SaveFilePath would give a bare file name in the working directory; the
    // empty path makes ReadSaveData return at once instead.
    const std::filesystem::path path = rt.services().dataFolder.empty() ? std::filesystem::path{} : SaveFilePath();
    _file.Load(
        *this, [path, log = rt.services().log] { return ReadSaveData(path, log); },
        [this](BoxFileLoad& load) { loadProblem = load.problem; }, [this](BoxFileLoad& load) { PopulateData(load.boxes); });
}

void BoxManager::PopulateData(const std::optional<std::vector<BoxData>>& data) {
    const ItemManager* items = ItemManager::Instance();
    // Stays 0 without an ItemManager, so every crate then fails the range test below and items is
    // not used while null.
    const int furnitureCount = items ? static_cast<int>(items->shop.shop.furnitures.size()) : 0;
    if (data) {
        for (const BoxData& d : *data) {
            Vector3 position(d.position.x, d.position.y, d.position.z);
            // A box saved somewhere impossible drops in at the first delivery point.
            if (!Finite(position) || glm::length(position) > 1e4f) {
                // Uses the first point without moving pointindex, so the turn of later deliveries
                // is unchanged.
                const Engine::Vector2 at = spawnPoints.empty() ? Engine::Vector2(0) : spawnPoints[0];
                position = Vector3(at.x, 10, at.y);
            }
            const Quaternion rotation = ToRotation(d.rotation);
            // Product indexes begin at 1, so index 0 means furniture 0 whatever the order type
            // says.
            if (d.itemIndex == 0 || d.orderType != OrderType::Product) {
                if (d.itemIndex < 0 || d.itemIndex >= furnitureCount) continue;  // no such furniture: the crate is left out
                FurnitureBox* crate = MakeCrate(position, rotation);
                crate->SetBox(items->FindMeFurniture(d.itemIndex));
                List(crate);
                continue;
            }
            if (d.itemIndex < 1 || d.itemIndex > kItemTypeCount || !items) continue;
            ProductBox* box = MakeProductBox(static_cast<ItemType>(d.itemIndex), position, rotation);
            box->SetBox(static_cast<ItemType>(d.itemIndex), d.quantity, d.isOpen);
            // List alone flags no change and no stock event is raised: loaded boxes are neither
            // new stock nor a reason to write the file again.
            List(box);
        }
    }
    // Told even when there was no file or it could not be used, so the loading screen is not left
    // waiting for the boxes.
    if (auto* screen = LoadingScreen::Current()) screen->DataLoaded(StoredData::Boxes);
}

void BoxManager::OnApplicationPause(bool paused) { _file.Pause(paused); }

}  // namespace Tillwick::Quillfen
