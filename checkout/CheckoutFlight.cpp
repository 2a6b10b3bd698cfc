// The checkout's arc flight.
#include "checkout/CheckoutFlight.h"

#include <glm/gtc/quaternion.hpp>

#include "core/Extensions.h"
#include "platform/runtime/GameObject.h"

namespace Tillwick::Quillfen {

// Moves a transform along an arc from where it stands to a fixed or followed target. Begin records
// the start and length of the path, then Step, called once a frame, advances along it, and the
// landing step runs the arrival action. LerpRotation turns the object in step with its progress.
Engine::Quaternion LerpRotation(const Engine::Quaternion& a, const Engine::Quaternion& b, float t) {
    const float c = t < 0 ? 0 : (t > 1 ? 1 : t);
    const Engine::Quaternion to = glm::dot(a, b) < 0 ? -b : b;
    Engine::Quaternion mixed = a * (1 - c) + to * c;
    const float length = glm::length(mixed);
    return length > 1e-6f ? mixed / length : b;
}

void CheckoutFlight::Begin(Engine::Transform& self, const Engine::Vector3& to, const Engine::Quaternion& toRotation, float speed,
                           float height, std::function<void()> onArrive, Engine::GameObject* follow) {
    _start = self.position();
    _startRotation = self.rotation();
    _follow = follow;
    _following = follow != nullptr;
    _to = follow ? follow->transform.position() : to;
    _toRotation = follow ? follow->transform.rotation() : toRotation;
    _speed = speed;
    _height = height;
    // The length is measured once, so a target that moves bends the path but not its duration: 2
    // units at speed 5 always take about 0.4 seconds.
    _distance = glm::length(_to - _start);
    _travelled = 0;
    _onArrive = std::move(onArrive);
    _flying = true;
}

bool CheckoutFlight::Step(Engine::Transform& self, float deltaTime) {
    if (!_flying) return false;
    if (_following) {
        // A target gone mid-flight leaves the flight to land where it was last seen.
        if (Engine::GameObject* target = _follow.Get()) {
            _to = target->transform.position();
            _toRotation = target->transform.rotation();
        }
    }
    if (deltaTime > 0 && _speed > 0) _travelled += _speed * deltaTime;
    // A flight of no length, or with no speed to make any, lands at once.
    if (_distance <= 1e-6f || _speed <= 0 || _travelled >= _distance) {
        self.SetPositionAndRotation(_to, _toRotation);
        _flying = false;
        // The flight is marked over and its action moved out before the call, so the action may
        // begin a new flight on this same object.
        if (auto arrive = std::move(_onArrive)) arrive();
        return true;
    }
    const float t = _travelled / _distance;
    self.SetPositionAndRotation(Extensions::CalculateCurvedPosition(_start, _to, t, _height), LerpRotation(_startRotation, _toRotation, t));
    return false;
}

}  // namespace Tillwick::Quillfen
