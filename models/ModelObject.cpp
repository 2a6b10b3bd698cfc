// Building model trees into scene objects.
#include "models/ModelObject.h"

#include "platform/physics/Collider.h"
#include "platform/runtime/GameObject.h"

namespace Tillwick::Quillfen {

using Engine::GameObject;

namespace {

// Copies a tree of model parts into scene objects and finds those objects again by role. BuildPart
// makes one object per part, copies the part's data into its ModelPiece, adds a collider where
// there is one and then recurses, so children keep their authored order. The searches read only
// the role stored in ModelPiece, so they need no access to the model.
GameObject* BuildPart(Engine::Runtime& rt, const ModelPart& part, GameObject* parent) {
    GameObject* o = rt.CreateObject(part.name, parent);
    o->transform.SetLocalPosition(part.position);
    o->transform.SetLocalRotation(Engine::EulerDegrees(part.rotation));
    auto* piece = o->AddComponent<ModelPiece>();
    piece->role = part.role;
    piece->shape = part.shape;
    piece->size = part.size;
    piece->radius = part.radius;
    piece->color = part.color;
    piece->material = part.material;
    piece->clearance = part.clearance;
    if (part.slots) piece->accepts = part.slots->accepts;
    if (part.collider) {
        o->SetLayer(part.collider->layer);
        o->AddComponent<Engine::BoxCollider>(part.collider->size, part.collider->center)->SetTrigger(part.collider->trigger);
    }
    for (const ModelPart& c : part.children) BuildPart(rt, c, o);
    return o;
}

// A parent is tested before its children. With firstOnly, the check at the top also stops the
// remaining siblings once a match is in out.
void Collect(GameObject* o, PartRole role, std::vector<GameObject*>& out, bool firstOnly) {
    if (firstOnly && !out.empty()) return;
    if (auto* p = o->GetComponent<ModelPiece>(); p && p->role == role) {
        out.push_back(o);
        if (firstOnly) return;
    }
    for (GameObject* c : o->children()) Collect(c, role, out, firstOnly);
}

}  // namespace

GameObject* BuildModel(Engine::Runtime& rt, const Model& model, GameObject* parent) {
    // Held until BuildPart has returned, so that the whole tree exists before creation steps run.
    Engine::Runtime::BuildScope scope(rt);
    return BuildPart(rt, model.root, parent);
}

Engine::Prefab ModelPrefab(const Model& model) {
    // The model is captured by reference and must outlive the prefab.
    return [&model](Engine::Runtime& rt) { return BuildPart(rt, model.root, nullptr); };
}

std::vector<GameObject*> FindByRole(GameObject* root, PartRole role) {
    std::vector<GameObject*> out;
    if (root) Collect(root, role, out, false);
    return out;
}

GameObject* FirstByRole(GameObject* root, PartRole role) {
    std::vector<GameObject*> out;
    if (root) Collect(root, role, out, true);
    return out.empty() ? nullptr : out.front();
}

}  // namespace Tillwick::Quillfen

namespace Tillwick::Quillfen {

GameObject* BuildNamedModel(Engine::Runtime& rt, const ModelLibrary* library, const std::string& name, GameObject* parent) {
    // A missing library and an unknown name both lead to the empty object.
    if (const Model* m = library ? library->Find(name) : nullptr) return BuildModel(rt, *m, parent);
    return rt.CreateObject(name, parent);
}

}  // namespace Tillwick::Quillfen
