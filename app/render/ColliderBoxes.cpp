// Collider boxes.
#include "app/render/ColliderBoxes.h"

#include <algorithm>
#include <functional>

#include "app/render/CharacterDrawing.h"
#include "core/StoreLayers.h"
#include "models/ModelObject.h"
#include "platform/animation/Animator.h"
#include "scene/world/StoreScene.h"
#include "interaction/Gate.h"
#include "interaction/Interactable.h"
#include "platform/physics/Collider.h"
#include "platform/runtime/GameObject.h"
#include "platform/runtime/Runtime.h"

namespace Tillwick::App {

using Engine::Vector3;

namespace {

// Appends a tinted, patterned cube to `out` for each collider that passes a chain of filters.
// CollectColliderBoxes finds the Interactable that owns the collider, LookOf picks colour and
// surface from that owner, the name, the group, the layer or the size, and the cube is fitted to
// the box shape or, for other shapes, to the bounds. No scene state is kept between calls, so
// gates and highlights are read afresh.
bool Below(const Engine::GameObject* o, const Engine::GameObject* root) {
    // The walk starts at `o` itself, so the root counts as below itself. A null root matches
    // nothing, and an unset `skip` therefore leaves nothing out.
    for (; o; o = o->parentObject())
        if (o == root) return true;
    return false;
}

// A soft palette for fixtures, picked by name so each keeps its colour between runs.
Vector3 FixtureColor(const std::string& name) {
    static const Vector3 kPalette[] = {{0.55f, 0.38f, 0.24f}, {0.36f, 0.5f, 0.62f}, {0.6f, 0.58f, 0.36f},
                                       {0.45f, 0.58f, 0.42f}, {0.64f, 0.42f, 0.42f}, {0.5f, 0.46f, 0.6f},
                                       {0.7f, 0.55f, 0.35f}, {0.4f, 0.42f, 0.45f}};
    return kPalette[std::hash<std::string>{}(name) % (sizeof kPalette / sizeof kPalette[0])];
}

// The added 0.12 lifts even black, and the min caps each channel: 0.5 becomes 0.77, 0.8 stops at
// 1.
Vector3 Highlight(Vector3 c, bool on) { return on ? glm::min(c * 1.3f + 0.12f, Vector3(1.0f)) : c; }

bool InGroup(const Engine::GameObject& o, const char* group) {
    // Only the direct parent counts; an object nested deeper is not in the group.
    const Engine::GameObject* parent = o.parentObject();
    return parent && parent->name == group;
}

struct Look {
    Vector3 color;
    Surface surface = Surface::Plain;
};

// The store's own fixtures by name; shapes alone for anything else.
Look LookOf(const Engine::Collider& collider, const Quillfen::Interactable* target) {
    const Engine::GameObject& o = *collider.gameObject();
    if (dynamic_cast<const Quillfen::Gate*>(target)) return {{0.62f, 0.64f, 0.66f}, Surface::Shutter};
    if (o.name == Quillfen::StoreNames::CashCounter) return {{0.55f, 0.38f, 0.24f}, Surface::Wood};
    if (o.name == "Laptop Desk") return {{0.62f, 0.46f, 0.3f}, Surface::Wood};
    if (o.name == Quillfen::StoreNames::Laptop) return {{0.2f, 0.21f, 0.23f}, Surface::Metal};
    if (o.name == Quillfen::StoreNames::TrashBin) return {{0.25f, 0.42f, 0.3f}, Surface::Metal};
    Vector3 size = collider.bounds().Size();
    // A thin, wide slab passes for a floor whatever its name: 5 by 4 m covers 20 and does, 4 by 4
    // m covers exactly 16 and does not. This comes before the wall test and wins over it.
    if (InGroup(o, "Floors") || (size.y < 0.6f && size.x * size.z > 16)) return {{0.72f, 0.7f, 0.66f}, Surface::FloorTiles};
    if (o.layer() == Quillfen::StoreLayers::Walls || InGroup(o, "Walls")) return {{0.86f, 0.83f, 0.76f}, Surface::WallPaint};
    return {FixtureColor(o.name), Surface::Plain};
}

}  // namespace

bool CollectColliderBoxes(Engine::Runtime& runtime, const ColliderDrawing& how, std::vector<DrawInstance>& out) {
    bool solid = false;
    for (Engine::Collider* c : runtime.FindObjectsOfType<Engine::Collider>()) {
        if (!c->enabled() || Below(c->gameObject(), how.skip)) continue;
        // The invisible walls that keep thrown things in the store.
        if (c->gameObject()->layer() == Quillfen::StoreLayers::Bounds) continue;
        if (c->gameObject()->layer() == Quillfen::StoreLayers::Bounds) continue;  // never seen
        auto* target = c->gameObject()->GetComponentInParent<Quillfen::Interactable>();
        if (c->isTrigger() && !target) continue;
        // Noted before the skips below, so geometry drawn elsewhere still counts as a store to
        // stand in. An interactable's trigger is drawn but does not count.
        solid = solid || !c->isTrigger();
        // Models and characters are drawn from their parts.
        if (c->gameObject()->GetComponentInParent<Quillfen::ModelPiece>()) continue;
        if (IsCharacter(c->gameObject()->GetComponentInParent<Engine::Animator>())) continue;
        if (how.skipFloors && InGroup(*c->gameObject(), "Floors")) continue;
        Look look = LookOf(*c, target);
        DrawInstance box;
        box.mesh = how.cube;
        box.tint = Highlight(look.color, target && target->outlineShown);
        box.surface = static_cast<float>(look.surface);
        if (auto* b = dynamic_cast<Engine::BoxCollider*>(c)) {
            Vector3 center = c->center(), size = b->size();
            // An open gate is a shutter rolled up under the lintel.
            if (auto* gate = dynamic_cast<Quillfen::Gate*>(target); gate && gate->isOpen) {
                // The top edge stays put: a 2.4 high gate shrinks to 0.3 and its centre rises by
                // 1.05. The min keeps a very low gate from growing.
                float rolled = std::min(0.3f, size.y);
                center.y += (size.y - rolled) * 0.5f;
                size.y = rolled;
                size.z = std::max(size.z, rolled);
            } else if (dynamic_cast<Quillfen::Gate*>(target)) {
                size.z = std::min(size.z, 0.08f);  // a thin shutter in the door's opening
            }
            // Read from the right: the cube is sized, moved to the collider's centre, then placed
            // by the object, so the box turns with it.
            box.model = c->gameObject()->transform.localToWorldMatrix() * glm::translate(Engine::Matrix4(1.0f), center) *
                        glm::scale(Engine::Matrix4(1.0f), size);
        } else {
            // Round shapes (people, loose props) as the box around them.
            Engine::Bounds bounds = c->bounds();
            // The bounds are already in world space, so the object's matrix must not be applied
            // again; this box stays aligned to the world axes.
            box.model = glm::translate(Engine::Matrix4(1.0f), bounds.Center()) * glm::scale(Engine::Matrix4(1.0f), bounds.Size());
        }
        out.push_back(box);
    }
    return solid;
}

}  // namespace Tillwick::App
