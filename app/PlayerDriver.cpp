// Player movement and aim.
#include "app/PlayerDriver.h"

#include <algorithm>
#include <cmath>

#include "catalogue/ShopManager.h"
#include "interaction/Gate.h"
#include "interaction/Interactable.h"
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

void PlayerDriver::Aim(const PlayerInput& input) {
    Engine::Transform* eye = Eye();
    Engine::Runtime* rt = Engine::Runtime::CurrentOrNull();
    Quillfen::Interactable* best = nullptr;
    if (eye && rt) {
        // No colliders to cast against yet: the nearest target within reach, near the
        // line of sight on the floor plan.
        Vector3 from = eye->position();
        Vector3 look = eye->forward();
        Engine::Vector2 dir(look.x, look.z);
        float bestDistance = reach;
        for (auto* target : rt->FindObjectsOfType<Quillfen::Interactable>()) {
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
