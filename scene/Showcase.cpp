// The showcase store.
#include "scene/Showcase.h"

#include <cmath>
#include <vector>

#include "catalogue/ItemManager.h"
#include "core/Format.h"
#include "models/ModelObject.h"
#include "platform/animation/Animator.h"
#include "platform/runtime/GameObject.h"
#include "platform/runtime/Runtime.h"
#include "scene/GameScene.h"
#include "scene/world/StoreWorld.h"
#include "shelving/Rack.h"

namespace Tillwick::Quillfen {

using Engine::Vector3;

namespace {

// Walks a closed loop of corners at a steady pace, facing the way it goes.
class LoopWalker : public Engine::Component {
public:
    // The last corner joins back to the first, so it is not repeated in the list. With fewer than
    // two corners the walker stays where it is.
    std::vector<Vector3> corners;
    float speed = 1.3f;
    // Distance covered so far, in the same units as the corners. It is not wrapped when a lap
    // ends, and a starting value places the walker part of the way round.
    float travelled = 0;

    // Position comes from the distance alone: take it modulo the loop's length, then subtract legs
    // until the rest fits in one. On a loop with legs of 10.7, 8.8, 10.7 and 8.8 the length is 39,
    // so 54 travelled leaves 15; the first leg takes 10.7 and the walker stands 4.3 along the
    // second.
    void Update() override {
        if (corners.size() < 2) return;
        travelled += speed * runtime().time().deltaTime;
        float length = 0;
        for (std::size_t i = 0; i < corners.size(); ++i) length += glm::length(corners[(i + 1) % corners.size()] - corners[i]);
        float d = std::fmod(travelled, length);
        for (std::size_t i = 0; i < corners.size(); ++i) {
            Vector3 a = corners[i], b = corners[(i + 1) % corners.size()];
            float leg = glm::length(b - a);
            if (d <= leg) {
                // The lower bound keeps two equal corners from dividing by zero. The yaw is
                // measured from +z towards +x, so a leg along +x gives 90 degrees.
                Vector3 dir = (b - a) / std::max(leg, 1e-4f);
                transform().SetPositionAndRotation(a + dir * d, Engine::EulerDegrees({0, glm::degrees(std::atan2(dir.x, dir.z)), 0}));
                return;
            }
            d -= leg;
        }
    }
};

// The catalogue's products a shelf arrangement takes, in catalogue order.
std::vector<const Item*> ProductsFor(const ItemManager& items, StorageType accepts,
                                               const ModelLibrary& models) {
    // The pointers lead into the item manager's own list, so they hold only while that list is
    // unchanged. Products without a model are left out here, which is why Stock can use the model
    // it finds without a check.
    std::vector<const Item*> out;
    for (const Item& item : items.product.items)
        if (item.storageType != StorageType::None && MaskAccepts(accepts, item.storageType) && models.Find(item.model))
            out.push_back(&item);
    return out;
}

// Fills the first arrangement of every shelf with one product each.
int Stock(Engine::Runtime& rt, Engine::GameObject* rack, const ItemManager& items,
          const ModelLibrary& models, int seed) {
    // The index moves on only for shelves that get a product, so skipped shelves leave no gap in
    // the sequence. With seed 3 and four products accepted on each shelf, the shelves take
    // products 3, 0 and 1.
    int placed = 0, shelfIndex = 0;
    for (Engine::GameObject* shelf : FindByRole(rack, PartRole::Shelf)) {
        Engine::GameObject* arrangement = FirstByRole(shelf, PartRole::Arrangement);
        auto* piece = arrangement ? arrangement->GetComponent<ModelPiece>() : nullptr;
        if (!piece) continue;
        auto products = ProductsFor(items, piece->accepts, models);
        if (products.empty()) continue;
        const Item* product = products[static_cast<std::size_t>(seed + shelfIndex++) % products.size()];
        const Model* model = models.Find(product->model);
        // The shelf's tag reads the product's price, as a stocked shelf's does.
        if (Engine::GameObject* tag = FirstByRole(shelf, PartRole::PriceTag)) {
            auto* price = tag->AddComponent<PriceTag>();
            price->itemType = product->itemType;
            price->price3DText = "$" + Format::UpTo2(items.FindMeItemSalePrice(product->itemType));
        }
        // Every slot of the arrangement gets its own copy of the one model, and the returned count
        // is of these copies, not of shelves.
        for (Engine::GameObject* slot : FindByRole(arrangement, PartRole::Slot)) {
            BuildModel(rt, *model, slot);
            ++placed;
        }
    }
    return placed;
}

}  // namespace

// Returns the number of products placed, or 0 with nothing built when the store, models or items
// are missing. All expansions are opened first, because the rows are laid out for the whole floor.
int BuildShowcase(const GameScene& scene, const ShowcaseSize& size) {
    if (!scene.store || !scene.models || !scene.items) return 0;
    Engine::Runtime& rt = Engine::Runtime::Current();
    scene.store->OpenSections(scene.store->data().ExpansionCount());
    static const char* kRacks[] = {"Single Dry Rack", "Single Fridge", "Single Fruit Rack", "Single Dry Rack", "Freezer"};
    int placed = 0;
    // Back-to-back pairs of rows, in two blocks either side of the middle aisle.
    const float rows[] = {13.6f, 22.6f, 28.6f};
    // Sixteen racks make a row, eight on each side of the aisle. Rack 21 has column 5 and pair 1,
    // so x is -12.4 + 5 * 1.25 = -6.15, z is 13.6 + 0.76 = 14.36, the yaw is 0 and the kind is the
    // fruit rack. Six rows give 96 distinct places.
    for (int i = 0; i < size.racks; ++i) {
        int column = i % 16, pair = i / 16;
        float x = column < 8 ? -12.4f + column * 1.25f : 5.8f + (column - 8) * 1.25f;
        float z = rows[(pair / 2) % 3] + (pair % 2 ? 0.76f : 0.0f);
        const Model* model = scene.models->Find(kRacks[(column / 2) % 5]);
        // The place depends on i alone, so an absent model leaves a gap and the other racks do not
        // shift.
        if (!model) continue;
        Engine::GameObject* rack = BuildModel(rt, *model);
        rack->transform.SetPositionAndRotation({x, 0, z}, Engine::EulerDegrees({0, pair % 2 ? 0.0f : 180.0f, 0}));
        placed += Stock(rt, rack, *scene.items, *scene.models, i);
    }
    auto controller = scene.animations.Find("Customer");
    // Without the Customer controller no characters are made, but the racks stay.
    for (int i = 0; i < size.characters && controller; ++i) {
        Engine::GameObject* o = rt.CreateObject("Showcase Customer " + std::to_string(i));
        auto* animator = o->AddComponent<Engine::Animator>(controller);
        auto* walker = o->AddComponent<LoopWalker>();
        // Loops around the rack blocks, each walker its own start and pace; a few stand.
        float x0 = i % 2 ? -13.2f : 4.9f, x1 = i % 2 ? -2.4f : 15.6f;
        // Neighbouring numbers alternate between the two blocks, and the remainder by three shifts
        // the loop by 0.4, so walkers use three lanes.
        float z0 = 11.8f + (i % 3) * 0.4f, z1 = 20.6f + (i % 3) * 0.4f;
        walker->corners = {{x0, 0, z0}, {x1, 0, z0}, {x1, 0, z1}, {x0, 0, z1}};
        walker->travelled = static_cast<float>(i) * 3.7f;
        // Every fifth walker has speed 0 and stands where its starting distance puts it; the
        // others go at 1.1, 1.18, 1.26 or 1.34.
        walker->speed = i % 5 == 4 ? 0.0f : 1.1f + 0.08f * static_cast<float>(i % 5);
        animator->SetFloat("GenderType", static_cast<float>(i % 2));
        // Read from the speed just set, so the animation matches the movement: 1 for those who
        // walk, 3 for those who stand.
        animator->SetInteger("MainState", walker->speed > 0 ? 1 : 3);
    }
    return placed;
}

}  // namespace Tillwick::Quillfen
