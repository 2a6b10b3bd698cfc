// Models built into the scene: one object per part, carrying what the front-end draws and
// the role the game finds it by, with the part's collider on the part's object.
#pragma once

#include "models/Model.h"
#include "platform/runtime/Component.h"
#include "platform/runtime/Runtime.h"

namespace Tillwick::Quillfen {

// On every object built from a part. A drawn part has a shape; the front-end draws it at
// the object's world transform (scale included) while the object is active.
class ModelPiece : public Engine::Component {
public:
    PartRole role = PartRole::None;
    PartShape shape = PartShape::None;
    Engine::Vector3 size{0};
    float radius = 0;
    Engine::Color color = Engine::kWhite;
    std::string material;
    StorageType accepts = StorageType::None;  // arrangements
    float clearance = 0;                      // shelves
};

// Builds the model's tree under `parent` and returns its root (named as the model). The
// creation steps run once the whole tree is wired.
Engine::GameObject* BuildModel(Engine::Runtime& runtime, const Model& model, Engine::GameObject* parent = nullptr);
// The same as a template for Runtime::Instantiate.
Engine::Prefab ModelPrefab(const Model& model);

// Objects below `root` (itself included) whose part has `role`, depth first in authored order.
std::vector<Engine::GameObject*> FindByRole(Engine::GameObject* root, PartRole role);
// The nearest such object, or null.
Engine::GameObject* FirstByRole(Engine::GameObject* root, PartRole role);

}  // namespace Tillwick::Quillfen

namespace Tillwick::Quillfen {
// The named model from `library`, or an empty object of that name when there is none (a
// game run without content still counts its units).
Engine::GameObject* BuildNamedModel(Engine::Runtime& runtime, const ModelLibrary* library, const std::string& name, Engine::GameObject* parent);
}  // namespace Tillwick::Quillfen
