// Checks of the models against the catalogue and the fixtures' rules: every furniture entry
// has its rack, every shelf offers an arrangement for each storage type its rack takes, slot
// anchors sit inside their shelves and hold their products without overlapping, every
// storage type has its box, every product its item model.
#pragma once

#include <string>
#include <vector>

#include "catalogue/Item.h"
#include "catalogue/ShopData.h"
#include "models/Model.h"

namespace Tillwick::Quillfen {

// An axis-aligned box in a part's space.
struct ModelBounds {
    Engine::Vector3 min{0}, max{0};
    bool empty = true;
    Engine::Vector3 Size() const { return empty ? Engine::Vector3(0) : max - min; }
    void Add(const Engine::Vector3& p);
};

// What the drawn parts of `part` and below cover, in `part`'s own space.
ModelBounds DrawnBounds(const ModelPart& part);
// The same without the floor markers (a rack's keep-clear area): what people walk around.
ModelBounds SolidBounds(const ModelPart& part);
// Where the slot anchors of an arrangement are, in the space of `relativeTo` (an ancestor
// of the arrangement), in slot order.
std::vector<Engine::Vector3> SlotPositions(const ModelPart& relativeTo, const ModelPart& arrangement);

std::vector<std::string> CheckModels(const ModelLibrary& models, const ItemSO& items, const ShopData& shop);

}  // namespace Tillwick::Quillfen
