// The flight every moving thing of the checkout makes: a unit to its counter spot and into
// the bag, a coin or note onto the counter and back, the card to the reader. A straight line
// with a sine bump of the arc height, advancing a distance per second, turning from the start
// rotation towards the target's, and landing exactly on the target.
#pragma once

#include <functional>

#include "platform/runtime/Math.h"
#include "platform/runtime/Object.h"

namespace Tillwick::Engine {
class GameObject;
class Transform;
}  // namespace Tillwick::Engine

namespace Tillwick::Quillfen {

class CheckoutFlight {
public:
    // Starts from where `self` is now. A `follow` target is read again every step, so the
    // flight ends on a target that moves; otherwise it ends on `to`.
    void Begin(Engine::Transform& self, const Engine::Vector3& to, const Engine::Quaternion& toRotation, float speed, float height,
               std::function<void()> onArrive = {}, Engine::GameObject* follow = nullptr);
    // One frame; answers whether it landed this step (the arrival action has then run).
    bool Step(Engine::Transform& self, float deltaTime);
    void Stop() { _flying = false; }
    bool flying() const { return _flying; }

private:
    Engine::Vector3 _start{0}, _to{0};
    Engine::Quaternion _startRotation{1, 0, 0, 0}, _toRotation{1, 0, 0, 0};
    Engine::Ref<Engine::GameObject> _follow;
    bool _following = false;
    float _speed = 0, _height = 0, _distance = 0, _travelled = 0;
    bool _flying = false;
    std::function<void()> _onArrive;
};

// A linear interpolation of rotations by t, the shorter way round.
Engine::Quaternion LerpRotation(const Engine::Quaternion& a, const Engine::Quaternion& b, float t);

}  // namespace Tillwick::Quillfen
