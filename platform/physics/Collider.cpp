// Collider components: registration with the world and shape parameters.
#include "platform/physics/Collider.h"

#include <algorithm>
#include <cmath>

#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "platform/runtime/GameObject.h"

namespace Tillwick::Engine {

// With no physics world in the runtime the collider simply stays unregistered.
void Collider::OnEnable() {
    if (PhysicsWorld* w = PhysicsWorld::Of(runtime())) w->Register(this);
}

void Collider::OnDisable() {
    if (_world) _world->Unregister(this);
}

// Does nothing until the collider is in a world, which is why the constructors below can call
// SetCenter before there is an object or a world.
void Collider::ShapeChanged() {
    if (_world) _world->ColliderChanged(this);
}

void Collider::SetTrigger(bool trigger) {
    if (_isTrigger == trigger) return;
    _isTrigger = trigger;
    ShapeChanged();
}

void Collider::SetCenter(const Vector3& center) {
    _center = center;
    ShapeChanged();
}

// The nearest active body wins, starting at the collider's own object. A disabled body is passed
// over and the search goes on to the parents.
Rigidbody* Collider::attachedRigidbody() const {
    for (GameObject* o = gameObject(); o; o = o->parentObject())
        if (auto* b = o->GetComponent<Rigidbody>(); b && b->isActiveAndEnabled()) return b;
    return nullptr;
}

Bounds Collider::bounds() const {
    const Transform& t = gameObject()->transform;
    Vector3 scale = t.lossyScale();
    // The absolute scale keeps the half sizes positive on a mirrored object, while the centre
    // offset below uses the signed scale so that it mirrors too.
    Vector3 half = LocalHalfExtents() * glm::abs(scale);
    Quaternion r = t.rotation();
    Vector3 c = t.position() + r * (_center * scale);
    Matrix4 m = glm::mat4_cast(r);
    Vector3 extent(0);
    // Each column of the matrix is a rotated local axis, and its absolute parts show how far that
    // axis reaches along world X, Y and Z. A box with half sizes of 1 turned 45 degrees about Y
    // gets extents of about 1.41, 1 and 1.41.
    for (int axis = 0; axis < 3; ++axis) extent += glm::abs(Vector3(m[axis])) * half[axis];
    return Bounds{c - extent, c + extent};
}

BoxCollider::BoxCollider(const Vector3& size, const Vector3& center) : Collider(ColliderShape::Box), _size(size) {
    SetCenter(center);
}

void BoxCollider::SetSize(const Vector3& size) {
    _size = size;
    ShapeChanged();
}

SphereCollider::SphereCollider(float radius, const Vector3& center) : Collider(ColliderShape::Sphere), _radius(radius) {
    SetCenter(center);
}

void SphereCollider::SetRadius(float radius) {
    _radius = radius;
    ShapeChanged();
}

// The clamp matters because the direction indexes a vector in LocalHalfExtents.
CapsuleCollider::CapsuleCollider(float radius, float height, int direction, const Vector3& center)
    : Collider(ColliderShape::Capsule), _radius(radius), _height(height), _direction(std::clamp(direction, 0, 2)) {
    SetCenter(center);
}

void CapsuleCollider::SetRadius(float radius) {
    _radius = radius;
    ShapeChanged();
}

void CapsuleCollider::SetHeight(float height) {
    _height = height;
    ShapeChanged();
}

Vector3 CapsuleCollider::LocalHalfExtents() const {
    Vector3 half(_radius);
    // A height below twice the radius leaves a sphere: radius 0.5 with height 0.6 gives 0.5, not
    // 0.3.
    half[_direction] = std::max(_height * 0.5f, _radius);
    return half;
}

}  // namespace Tillwick::Engine
