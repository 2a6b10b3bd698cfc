// Taps at the counter.
#include "checkout/CounterTaps.h"

#include "checkout/CashCounter.h"
#include "checkout/CheckoutItem.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/runtime/GameObject.h"

namespace Tillwick::Quillfen {

// Turns taps at the counter into a scan or a payment, and refuses silently while no counter is
// active. TapAtCounter walks the ray's hits and stops at the first unscanned unit or active
// payment, whose Press gives the result; a payment's Press passes on to the counter.
OperationResult CashCardInteraction::Press() {
    CashCounter* counter = CashCounter::Instance();
    if (!counter || !counter->IsActivated()) return OperationResult::Silent("not at the counter");
    return counter->PaymentReceived();
}

OperationResult TapAtCounter(Engine::Runtime& runtime, const Engine::Vector3& origin, const Engine::Vector3& direction) {
    CashCounter* counter = CashCounter::Instance();
    if (!counter || !counter->IsActivated()) return OperationResult::Silent("not at the counter");
    Engine::PhysicsWorld* physics = Engine::PhysicsWorld::Of(runtime);
    // Normalizing a direction of almost no length would divide by nearly zero, so such a tap is
    // refused first.
    if (!physics || glm::length(direction) < 1e-6f) return OperationResult::Silent("nothing to tap");
    // The nearest unit the ray passes, whatever else it grazes on the way (the counter's top,
    // the customer's arm).
    for (const Engine::RaycastHit& hit : physics->RaycastAll(origin, glm::normalize(direction), kCounterTapReach, Engine::Layers::All)) {
        if (!hit.collider) continue;
        if (auto* item = hit.collider->gameObject()->GetComponentInParent<IntractableCheckoutItem>()) {
            // A unit already scanned does not block the ray, so one behind it can still be tapped.
            if (item->checkedOut) continue;
            return item->Press() ? OperationResult::Ok() : OperationResult::Silent("the unit cannot be scanned now");
        }
        if (auto* payment = hit.collider->gameObject()->GetComponentInParent<CashCardInteraction>(); payment && payment->gameObject()->activeInHierarchy())
            return payment->Press();
    }
    return OperationResult::Silent("nothing to tap there");
}

}  // namespace Tillwick::Quillfen
