// Player movement and aim.
#include "app/PlayerDriver.h"

#include <algorithm>
#include <cmath>

#include "catalogue/ShopManager.h"
#include "interaction/Gate.h"
#include "interaction/Interactable.h"
#include "interaction/InteractionSystem.h"
#include "interaction/PlayerTouchControls.h"
#include "logistics/ProductBox.h"
#include "platform/physics/Collider.h"
#include "platform/physics/FirstPersonController.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/runtime/Render.h"
#include "platform/runtime/Runtime.h"

namespace Tillwick::App {

using Engine::Vector3;

Engine::GameObject* PlayerDriver::Body() {
    auto* shop = Quillfen::ShopManager::Instance();
    return shop ? shop->playerFPS : nullptr;
}

Engine::Transform* PlayerDriver::Eye() {
    auto* shop = Quillfen::ShopManager::Instance();
    if (shop && shop->virtualCam) return &shop->virtualCam->transform();
    Engine::GameObject* body = Body();
    return body ? &body->transform : nullptr;
}

void PlayerDriver::Apply(const PlayerInput& input, float dt) {
    Engine::GameObject* body = Body();
    Engine::Transform* eye = Eye();
    if (!body || !eye) return;
    // A body with a controller walks through the physics world and turns itself.
    if (auto* controller = body->GetComponent<Engine::FirstPersonController>()) {
        controller->SetMoveInput(input.move);
        controller->AddLookInput(input.look);
        if (input.jump) controller->Jump();
        return;
    }
    if (!_placed) {
        // Start from wherever the scene put the player.
        Vector3 e = eye->eulerAngles();
        _pitch = e.x > 180 ? e.x - 360 : e.x;
        _yaw = body->transform.eulerAngles().y;
        _placed = true;
    }
    _yaw = std::fmod(_yaw + input.look.x, 360.0f);
    _pitch = std::clamp(_pitch + input.look.y, -89.0f, 89.0f);
    // Yaw turns the body; pitch tilts the eye (the same object when the eye is the body).
    if (&eye->gameObject()->transform == &body->transform) {
        body->transform.SetRotation(Engine::EulerDegrees({_pitch, _yaw, 0}));
    } else {
        body->transform.SetRotation(Engine::EulerDegrees({0, _yaw, 0}));
        eye->SetLocalRotation(Engine::EulerDegrees({_pitch, 0, 0}));
    }
    Engine::Quaternion heading = Engine::EulerDegrees({0, _yaw, 0});
    Vector3 step = heading * Vector3(input.move.x, 0, input.move.y) * walkSpeed * dt;
    body->transform.Translate(step);
}

namespace {

// The layer the engine keeps out of aiming rays.
constexpr int kIgnoreRaycastLayer = 2;

// A target with nothing for the ray to hit is found by where it stands instead.
bool HasCollider(const Quillfen::Interactable& target) {
    return target.gameObject()->GetComponentInChildren<Engine::Collider>() != nullptr;
}

}  // namespace

void PlayerDriver::Aim(const PlayerInput& input) {
    // The game's hands aim and act; the keys and buttons press theirs.
    if (Quillfen::InteractionSystem* hands = Quillfen::InteractionSystem::Instance()) {
        _aimed = hands->InView();
        // The act key is the on-screen action button held down: it repeats while stocking
        // and a long press lifts a rack.
        if (auto* touch = Quillfen::PlayerTouchControls::Instance()) {
            Quillfen::UIVirtualActionButton& button = touch->actionButton;
            if (input.act && !button.isPressed) button.OnPointerDown(Engine::Runtime::Current().time().time);
            if (!input.actHeld && !input.act && button.isPressed) button.OnPointerUp();
        } else if (input.act) {
            (void)hands->ActionClicked();
        }
        if (input.throwDrop) (void)hands->DropClicked();
        if (input.takeBack) (void)hands->PickClicked();
        if (input.rackTurnLeft) (void)hands->RotateLeftClicked();
        if (input.rackTurnRight) (void)hands->RotateRightClicked();
        if (input.rackPlace) (void)hands->RackPlaceClicked();
        if (input.rackCancel) (void)hands->RackCancelPlaceClicked();
        if (input.rackSell) (void)hands->SellRackPressed();
        if (input.openClose) {
            const auto* box = hands->PickedProductBox();
            (void)(box && box->isOpen ? hands->CloseClicked() : hands->OpenClicked());
        }
        return;
    }
    Engine::Transform* eye = Eye();
    Engine::Runtime* rt = Engine::Runtime::CurrentOrNull();
    Quillfen::Interactable* best = nullptr;
    if (eye && rt) {
        Vector3 from = eye->position();
        Vector3 look = eye->forward();
        float bestDistance = reach;
        if (auto* physics = Engine::PhysicsWorld::Of(*rt)) {
            Engine::LayerMask mask = Engine::Layers::All & ~Engine::Layers::Mask(kIgnoreRaycastLayer);
            if (Engine::GameObject* body = Body()) mask &= ~Engine::Layers::Mask(body->layer());
            Engine::RaycastHit hit;
            if (physics->Raycast(from, look, reach, mask, hit) && hit.gameObject) {
                best = hit.gameObject->GetComponentInParent<Quillfen::Interactable>();
                bestDistance = hit.distance;
            }
        }
        // On the floor plan: the nearest such target within reach, near the line of sight.
        Engine::Vector2 dir(look.x, look.z);
        for (auto* target : rt->FindObjectsOfType<Quillfen::Interactable>()) {
            if (HasCollider(*target)) continue;
            Vector3 at = target->transform().position();
            Engine::Vector2 to(at.x - from.x, at.z - from.z);
            float distance = glm::length(to);
            if (distance > bestDistance) continue;
            bool inCone = distance < 0.5f;
            if (!inCone && glm::length(dir) > 1e-4f) {
                float cosAngle = glm::dot(to / distance, glm::normalize(dir));
                inCone = cosAngle >= std::cos(glm::radians(aimConeDegrees));
            }
            if (!inCone) continue;
            best = target;
            bestDistance = distance;
        }
    }
    if (best != _aimed.Get()) {
        if (auto* old = _aimed.Get()) old->StopInteract();
        _aimed = best;
        if (best) best->Interact(true);
    }
    if (!input.act || !best) return;
    if (auto* gate = dynamic_cast<Quillfen::Gate*>(best)) gate->ShopOpenCloseClicked();
}

}  // namespace Tillwick::App
