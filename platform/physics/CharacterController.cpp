// The character capsule's moves: swept through the world, hits told to listeners.
#include "platform/physics/CharacterController.h"

#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "platform/runtime/GameObject.h"
#include "platform/runtime/Runtime.h"

namespace Tillwick::Engine {

namespace {
// Lets SlideMove query the physics world without knowing about it. With a null world every sweep
// reports no hit, so the character makes its whole motion unblocked.
class WorldSweeper : public ICharacterSweeper {
public:
    WorldSweeper(PhysicsWorld* world, const CharacterController* self) : _world(world), _self(self) {}
    bool Sweep(const Vector3& from, const Vector3& to, CharacterSweepHit& hit) const override {
        return _world && _world->SweepCharacter(_self, from, to, hit);
    }

private:
    PhysicsWorld* _world;
    const CharacterController* _self;
};
}  // namespace

// Direction 1 is the Y axis. Raising the centre by half the height puts the capsule's bottom at
// the object's origin: height 1.8 gives a centre at 0.9 and a span from 0 to 1.8.
CharacterController::CharacterController(float radius, float height)
    : CapsuleCollider(radius, height, 1, Vector3(0, height * 0.5f, 0)) {}

unsigned CharacterController::Move(const Vector3& motion) {
    Transform& t = transform();
    Vector3 start = t.position();
    WorldSweeper sweeper(world(), this);
    CharacterMoveResult nestedResult;
    std::vector<Ref<Component>> nestedListeners;
    // A hit handler may call Move again while the outer call is still looping over its hits and
    // listeners. Clearing the shared scratch then would break those loops, so the nested call
    // works on locals.
    const bool nested = _moving;
    CharacterMoveResult& result = nested ? nestedResult : _moveScratch;
    std::vector<Ref<Component>>& listeners = nested ? nestedListeners : _listenerScratch;
    SlideMove(start, motion, sweeper, motor, result);
    t.SetPosition(result.position);
    _flags = result.flags;
    float dt = runtime().time().deltaTime;
    // Taken from the distance really covered, not the motion asked for, so blocked motion does not
    // count. A frame time of 0 gives zero velocity instead of a division by zero.
    _velocity = dt > 0 ? (result.position - start) / dt : Vector3(0);

    if (result.hits.empty()) return _flags;
    // Puts back the earlier value, not false, so a nested move that ends leaves the outer one
    // still marked as moving.
    struct Moving {
        bool& flag;
        bool was;
        ~Moving() { flag = was; }
    } moving{_moving, _moving};
    _moving = true;
    listeners.clear();
    for (Component* c : gameObject()->components())
        if (dynamic_cast<ControllerHitListener*>(c)) listeners.emplace_back(c);
    for (const CharacterMoveHit& h : result.hits) {
        ControllerColliderHit hit;
        hit.controller = this;
        hit.collider = h.hit.collider;
        hit.rigidbody = h.hit.collider ? h.hit.collider->attachedRigidbody() : nullptr;
        hit.gameObject = h.hit.collider ? h.hit.collider->gameObject() : nullptr;
        hit.point = h.hit.point;
        hit.normal = h.hit.normal;
        hit.moveDirection = h.moveDirection;
        hit.moveLength = h.moveLength;
        // Checked again for each hit, since an earlier call may have disabled or destroyed the
        // listener.
        for (auto& l : listeners)
            if (Component* c = l.Get(); c && c->isActiveAndEnabled()) dynamic_cast<ControllerHitListener*>(c)->OnControllerColliderHit(hit);
    }
    listeners.clear();
    return _flags;
}

}  // namespace Tillwick::Engine
