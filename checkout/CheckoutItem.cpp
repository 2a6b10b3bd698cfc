// A unit on the counter.
#include "checkout/CheckoutItem.h"

#include <algorithm>

#include "checkout/CashCounter.h"
#include "models/ModelObject.h"
#include "platform/physics/Collider.h"
#include "platform/runtime/Runtime.h"

namespace Tillwick::Quillfen {

namespace {

// What the unit's drawn parts cover, in its own space.
void DrawnBox(Engine::GameObject& unit, Engine::Vector3& size, Engine::Vector3& center) {
    std::vector<ModelPiece*> pieces;
    unit.GetComponentsInChildren<ModelPiece>(pieces, true);
    Engine::Vector3 lo(1e9f), hi(-1e9f);
    for (ModelPiece* piece : pieces) {
        if (piece->shape == PartShape::None) continue;
        Engine::Vector3 at = unit.transform.InverseTransformPoint(piece->gameObject()->transform.position());
        lo = glm::min(lo, at - piece->size * 0.5f);
        hi = glm::max(hi, at + piece->size * 0.5f);
    }
    // The bounds start inverted, so lo.x still above hi.x means no piece with a shape was found.
    // The unit then gets a 0.1 cube resting on its origin, its height running from 0 to 0.1.
    if (lo.x > hi.x) {
        size = Engine::Vector3(0.1f);
        center = Engine::Vector3(0, 0.05f, 0);
        return;
    }
    size = hi - lo;
    center = (hi + lo) * 0.5f;
}

}  // namespace

void IntractableCheckoutItem::Initialise(int itemIndex, Engine::GameObject* spot, float scaleFactor) {
    Engine::GameObject& unit = *gameObject();
    // A unit that already has a collider keeps it. Otherwise the first child's box is copied onto
    // the unit and switched off, leaving the unit itself to carry the box that is pressed.
    if (!unit.GetComponent<Engine::Collider>()) {
        Engine::Vector3 size, center;
        Engine::BoxCollider* first = nullptr;
        if (!unit.children().empty()) first = unit.children().front()->GetComponent<Engine::BoxCollider>();
        if (first) {
            size = first->size();
            center = first->center();
            first->SetEnabled(false);
        } else {
            DrawnBox(unit, size, center);
        }
        unit.AddComponent<Engine::BoxCollider>(size, center);
    }
    index = itemIndex;
    outlineRight = true;
    checkedOut = false;
    unit.SetActive(true);
    unit.transform.SetLocalScale(Engine::Vector3(scaleFactor));
    unit.transform.SetParent(nullptr, true);
    if (spot) flight.Begin(unit.transform, spot->transform.position(), spot->transform.rotation(), kToSpotSpeed, kToSpotHeight);
}

// Nothing is marked here: checkedOut changes only in CheckOutMove.
bool IntractableCheckoutItem::Press() {
    CashCounter* counter = CashCounter::Instance();
    return counter && !checkedOut && counter->ScanItem(index, true);
}

bool IntractableCheckoutItem::CheckOutMove(Engine::GameObject* target, float speed, float height) {
    if (checkedOut) return false;
    // Begin replaces a flight to the spot still under way, so a unit scanned early turns towards
    // the bag from where it is in the air. Without a target the path has no length, and the next
    // Update lands and destroys it.
    checkedOut = true;
    Engine::Vector3 to = target ? target->transform.position() : transform().position();
    Engine::Quaternion rotation = target ? target->transform.rotation() : transform().rotation();
    flight.Begin(transform(), to, rotation, speed, height, [this] { runtime().Destroy(gameObject()); }, target);
    return true;
}

void IntractableCheckoutItem::Update() { flight.Step(transform(), runtime().time().deltaTime); }

}  // namespace Tillwick::Quillfen
