// Collision shapes on scene objects. A collider follows its object's transform and layer.
// Colliders on an object with a Rigidbody, or below one, move with that body; several of
// them under one body make a compound body. The others are static.
#pragma once

#include "platform/physics/PhysicsTypes.h"
#include "platform/runtime/Component.h"

namespace Tillwick::Engine {

class PhysicsWorld;
struct PhysicsProxy;

enum class ColliderShape { Box, Sphere, Capsule };

class Collider : public Component {
public:
    ColliderShape shape() const { return _shape; }

    // A trigger reports overlaps (OnTriggerEnter/Stay/Exit) and never blocks anything.
    bool isTrigger() const { return _isTrigger; }
    void SetTrigger(bool trigger);

    // Offset of the shape from the object's origin, in the object's local space.
    Vector3 center() const { return _center; }
    void SetCenter(const Vector3& center);

    // The body this collider moves with, or null for a static collider.
    Rigidbody* attachedRigidbody() const;
    // World-space box around the shape, from the current transform.
    Bounds bounds() const;

    PhysicsWorld* world() const { return _world; }

protected:
    explicit Collider(ColliderShape shape) : _shape(shape) {}
    void OnEnable() override;
    void OnDisable() override;
    void ShapeChanged();
    // Half sizes of the shape's local box before the object's scale.
    virtual Vector3 LocalHalfExtents() const = 0;

private:
    friend class PhysicsWorld;
    ColliderShape _shape;
    bool _isTrigger = false;
    Vector3 _center{0};
    PhysicsWorld* _world = nullptr;
};

class BoxCollider : public Collider {
public:
    explicit BoxCollider(const Vector3& size = Vector3(1), const Vector3& center = Vector3(0));
    Vector3 size() const { return _size; }
    void SetSize(const Vector3& size);

protected:
    Vector3 LocalHalfExtents() const override { return _size * 0.5f; }

private:
    Vector3 _size;
};

class SphereCollider : public Collider {
public:
    explicit SphereCollider(float radius = 0.5f, const Vector3& center = Vector3(0));
    float radius() const { return _radius; }
    void SetRadius(float radius);

protected:
    Vector3 LocalHalfExtents() const override { return Vector3(_radius); }

private:
    float _radius;
};

// A capsule along one local axis (0 = X, 1 = Y, 2 = Z); `height` includes both caps.
class CapsuleCollider : public Collider {
public:
    explicit CapsuleCollider(float radius = 0.5f, float height = 2.0f, int direction = 1, const Vector3& center = Vector3(0));
    float radius() const { return _radius; }
    float height() const { return _height; }
    int direction() const { return _direction; }
    void SetRadius(float radius);
    void SetHeight(float height);

protected:
    Vector3 LocalHalfExtents() const override;

private:
    float _radius;
    float _height;
    int _direction;
};

}  // namespace Tillwick::Engine
