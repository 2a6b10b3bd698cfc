// Collider boxes.
#include "app/render/ColliderBoxes.h"

#include <algorithm>
#include <functional>

#include "core/StoreLayers.h"
#include "interaction/Gate.h"
#include "interaction/Interactable.h"
#include "platform/physics/Collider.h"
#include "platform/runtime/GameObject.h"
#include "platform/runtime/Runtime.h"

namespace Tillwick::App {

using Engine::Vector3;

namespace {

bool Below(const Engine::GameObject* o, const Engine::GameObject* root) {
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

Vector3 Highlight(Vector3 c, bool on) { return on ? glm::min(c * 1.3f + 0.12f, Vector3(1.0f)) : c; }

Vector3 FloorColor(const std::string& name) {
    static const Vector3 kPalette[] = {{0.72f, 0.68f, 0.6f}, {0.62f, 0.6f, 0.57f}, {0.7f, 0.62f, 0.5f}, {0.66f, 0.66f, 0.62f}};
    return kPalette[std::hash<std::string>{}(name) % (sizeof kPalette / sizeof kPalette[0])];
}

bool InGroup(const Engine::GameObject& o, const char* group) {
    const Engine::GameObject* parent = o.parentObject();
    return parent && parent->name == group;
}

Vector3 ColorOf(const Engine::Collider& collider, const Quillfen::Interactable* target) {
    if (auto* gate = dynamic_cast<const Quillfen::Gate*>(target))
        return Highlight(gate->isOpen ? Vector3(0.25f, 0.7f, 0.3f) : Vector3(0.8f, 0.25f, 0.2f), gate->outlineShown);
    const Engine::GameObject& o = *collider.gameObject();
    Vector3 size = collider.bounds().Size();
    Vector3 base;
    // The store's own groups first; shapes alone for anything else.
    if (InGroup(o, "Floors") || (size.y < 0.6f && size.x * size.z > 16))
        base = FloorColor(o.name);
    else if (o.layer() == Quillfen::StoreLayers::Walls || InGroup(o, "Walls"))
        base = Vector3(0.86f, 0.82f, 0.72f);
    else
        base = FixtureColor(o.name);
    return Highlight(base, target && target->outlineShown);
}

}  // namespace

bool CollectColliderBoxes(Engine::Runtime& runtime, const Engine::GameObject* skip, std::vector<DrawBox>& boxes) {
    bool solid = false;
    for (Engine::Collider* c : runtime.FindObjectsOfType<Engine::Collider>()) {
        if (!c->enabled() || Below(c->gameObject(), skip)) continue;
        auto* target = c->gameObject()->GetComponentInParent<Quillfen::Interactable>();
        if (c->isTrigger() && !target) continue;
        DrawBox box;
        box.color = ColorOf(*c, target);
        if (auto* b = dynamic_cast<Engine::BoxCollider*>(c)) {
            Vector3 center = c->center(), size = b->size();
            // An open gate is a shutter rolled up under the lintel.
            if (auto* gate = dynamic_cast<Quillfen::Gate*>(target); gate && gate->isOpen) {
                float rolled = std::min(0.3f, size.y);
                center.y += (size.y - rolled) * 0.5f;
                size.y = rolled;
            }
            box.model = c->gameObject()->transform.localToWorldMatrix() * glm::translate(Engine::Matrix4(1.0f), center) *
                        glm::scale(Engine::Matrix4(1.0f), size);
        } else {
            // Round shapes (people, loose props) as the box around them.
            Engine::Bounds bounds = c->bounds();
            box.model = glm::translate(Engine::Matrix4(1.0f), bounds.Center()) * glm::scale(Engine::Matrix4(1.0f), bounds.Size());
        }
        boxes.push_back(box);
        solid = solid || !c->isTrigger();
    }
    return solid;
}

}  // namespace Tillwick::App
