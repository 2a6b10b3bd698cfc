// Questions asked of the physics world: ray casts and the character's capsule sweep.
#include "platform/physics/PhysicsWorldImpl.h"

#include "platform/physics/CharacterController.h"

namespace Tillwick::Engine {

using namespace PhysicsDetail;

namespace {

// Serves both ray queries. With `all` false, `found` holds at most the nearest hit so far; with it
// true, every accepted hit is gathered and the caller sorts them.
struct RayCallback : btCollisionWorld::RayResultCallback {
    RayCallback(LayerMask m, QueryTriggers t, bool everything) : mask(m), triggers(t), all(everything) {}
    LayerMask mask;
    QueryTriggers triggers;
    bool all;
    struct Found {
        PhysicsProxy* proxy;
        Collider* collider;
        float fraction;
        btVector3 normal;
    };
    std::vector<Found> found;

    bool needsCollision(btBroadphaseProxy* proxy) const override {
        const PhysicsProxy* p = ProxyOf(static_cast<btCollisionObject*>(proxy->m_clientObject));
        if (!p) return false;
        if (p->trigger() && triggers == QueryTriggers::Ignore) return false;
        // A coarse test: a body's rayLayers joins the layers of all its colliders, so one match
        // lets the whole body through. addSingleResult then checks the layer of the collider
        // really hit.
        return (p->rayLayers & mask) != 0;
    }

    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
        PhysicsProxy* p = ProxyOf(r.m_collisionObject);
        // For a compound, Bullet reports the child's index in m_triangleIndex. RebuildCompound
        // adds children in the order of `colliders`, so that index leads back to the collider.
        int child = (p->kind == ProxyKind::Body && r.m_localShapeInfo) ? r.m_localShapeInfo->m_triangleIndex : 0;
        Collider* c = p->ColliderAt(child);
        // Returning the old fraction leaves the ray at its present length, so a collider on an
        // unwanted layer does not hide what stands behind it.
        if (!c || !Layers::Contains(mask, c->gameObject()->layer())) return m_closestHitFraction;
        if (!all && r.m_hitFraction >= m_closestHitFraction) return m_closestHitFraction;
        btVector3 n = normalInWorldSpace ? r.m_hitNormalLocal : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        if (all) {
            found.push_back({p, c, r.m_hitFraction, n});
            // The fraction is left unshortened, since lowering it would let Bullet drop hits
            // farther along the ray.
            return m_closestHitFraction;
        }
        found.assign(1, Found{p, c, r.m_hitFraction, n});
        m_closestHitFraction = r.m_hitFraction;
        m_collisionObject = r.m_collisionObject;
        return r.m_hitFraction;
    }
};

// `dir` must be a unit vector and `length` the full length of the ray cast: a fraction of 0.25 on
// a 40 unit ray gives a distance of 10.
RaycastHit MakeHit(const RayCallback::Found& f, const Vector3& origin, const Vector3& dir, float length) {
    RaycastHit hit;
    hit.collider = f.collider;
    hit.gameObject = f.collider->gameObject();
    hit.rigidbody = f.proxy->body;
    hit.distance = f.fraction * length;
    hit.point = origin + dir * hit.distance;
    hit.normal = glm::normalize(FromBt(f.normal));
    return hit;
}

// Keeps the nearest blocking surface of a convex sweep. A null `hitObject` afterwards means the
// way was free; the normal, point and child have meaning only when it is set.
struct SweepCallback : btCollisionWorld::ConvexResultCallback {
    SweepCallback(const btCollisionObject* me, const PhysicsWorld& w, int layer, const btVector3& motion)
        : self(me), world(w), ownLayer(layer), dir(motion) {}
    const btCollisionObject* self;
    const PhysicsWorld& world;
    int ownLayer;
    btVector3 dir;
    const btCollisionObject* hitObject = nullptr;
    btVector3 normal{0, 0, 0}, point{0, 0, 0};
    int child = 0;

    bool needsCollision(btBroadphaseProxy* proxy) const override {
        auto* o = static_cast<btCollisionObject*>(proxy->m_clientObject);
        // The sweep starts inside the character's own shape, which would otherwise be a candidate
        // for blocking it.
        if (o == self) return false;
        const PhysicsProxy* p = ProxyOf(o);
        if (!p || p->trigger()) return false;
        return world.LayersCollide(ownLayer, p->layer);
    }

    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorldSpace) override {
        btVector3 n = normalInWorldSpace ? r.m_hitNormalLocal : r.m_hitCollisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        // Surfaces the motion leaves behind do not stop it.
        if (n.dot(dir) > -1e-4f) return m_closestHitFraction;
        // Hits arrive in no promised order, so a farther one must not replace a nearer one.
        if (r.m_hitFraction >= m_closestHitFraction) return m_closestHitFraction;
        m_closestHitFraction = r.m_hitFraction;
        hitObject = r.m_hitCollisionObject;
        normal = n;
        point = r.m_hitPointLocal;
        child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : 0;
        return r.m_hitFraction;
    }
};

}  // namespace

// Nearest hit along the ray. `hit` is written only when the result is true. Recent answers, misses
// included, are kept in a small ring and returned again while the world's version and every
// argument are the same.
bool PhysicsWorld::Raycast(const Vector3& origin, const Vector3& direction, float maxDistance, LayerMask mask,
                           RaycastHit& hit, QueryTriggers triggers) {
    float len = glm::length(direction);
    // A direction this short cannot be normalized reliably, so it counts as a miss, as does an
    // empty range.
    if (len < 1e-9f || maxDistance <= 0) return false;
    Vector3 dir = direction / len;
    // Must come before the memos are compared, so that the version they are checked against is the
    // one after syncing.
    _impl->Sync();
    for (const Impl::RayMemo& m : _impl->rayMemos)
        if (m.version == _impl->version && m.origin == origin && m.direction == dir && m.maxDistance == maxDistance &&
            m.mask == mask && m.triggers == triggers) {
            if (m.found) hit = m.hit;
            return m.found;
        }
    RayCallback cb(mask, triggers, false);
    _impl->world.rayTest(ToBt(origin), ToBt(origin + dir * maxDistance), cb);
    // The counter wraps by the ring's size, so a new query overwrites the oldest entry.
    Impl::RayMemo& memo = _impl->rayMemos[_impl->nextRayMemo++ % _impl->rayMemos.size()];
    memo = {_impl->version, origin, dir, maxDistance, mask, triggers, !cb.found.empty(), {}};
    if (cb.found.empty()) return false;
    hit = memo.hit = MakeHit(cb.found.front(), origin, dir, maxDistance);
    return true;
}

// Every hit along the ray, nearest first; equal distances keep the order Bullet found them in.
// Unlike Raycast, the result is not remembered.
std::vector<RaycastHit> PhysicsWorld::RaycastAll(const Vector3& origin, const Vector3& direction, float maxDistance,
                                                 LayerMask mask, QueryTriggers triggers) {
    std::vector<RaycastHit> hits;
    float len = glm::length(direction);
    if (len < 1e-9f || maxDistance <= 0) return hits;
    Vector3 dir = direction / len;
    _impl->Sync();
    RayCallback cb(mask, triggers, true);
    _impl->world.rayTest(ToBt(origin), ToBt(origin + dir * maxDistance), cb);
    for (auto& f : cb.found) hits.push_back(MakeHit(f, origin, dir, maxDistance));
    std::stable_sort(hits.begin(), hits.end(), [](const RaycastHit& a, const RaycastHit& b) { return a.distance < b.distance; });
    return hits;
}

// Moves the controller's own shape from `from` to `to` and reports the first surface that blocks
// it. False means a free path, but also a controller without a proxy yet or a shape that is not
// convex; `hit` is then untouched.
bool PhysicsWorld::SweepCharacter(const CharacterController* controller, const Vector3& from, const Vector3& to,
                                  CharacterSweepHit& hit) {
    _impl->Sync();
    auto it = _impl->slots.find(controller);
    if (it == _impl->slots.end() || !it->second.proxy) return false;
    PhysicsProxy& p = *it->second.proxy;
    auto* shape = dynamic_cast<btConvexShape*>(p.shape.get());
    if (!shape) return false;
    // Centre and layer are read from the controller on each call, so they are part of the memo's
    // key along with the two positions.
    Vector3 offset = controller->center();
    const int layer = controller->gameObject()->layer();
    for (const Impl::SweepMemo& m : _impl->sweepMemos)
        if (m.version == _impl->version && m.controller == controller && m.from == from && m.to == to && m.offset == offset &&
            m.layer == layer) {
            if (m.found) hit = m.hit;
            return m.found;
        }
    // Both ends use the identity rotation, so the shape travels without turning and ignores the
    // object's own rotation.
    btTransform a = MakeTransform(from + offset, Quaternion(1, 0, 0, 0));
    btTransform b = MakeTransform(to + offset, Quaternion(1, 0, 0, 0));
    // The offset cancels out between the two ends, so `to - from` is the true motion for the
    // callback's facing test.
    SweepCallback cb(p.object.get(), *this, layer, ToBt(to - from));
    _impl->world.convexSweepTest(shape, a, b, cb, 0.0f);
    Impl::SweepMemo& memo = _impl->sweepMemos[_impl->nextSweepMemo++ % _impl->sweepMemos.size()];
    memo = {_impl->version, controller, from, to, offset, layer, cb.hitObject != nullptr, {}};
    if (!cb.hitObject) return false;
    PhysicsProxy* other = ProxyOf(cb.hitObject);
    hit.fraction = cb.m_closestHitFraction;
    hit.normal = glm::normalize(FromBt(cb.normal));
    hit.point = FromBt(cb.point);
    // Only a body has several children to choose from; the other kinds hold one collider at index
    // 0.
    hit.collider = other ? other->ColliderAt(other->kind == ProxyKind::Body ? cb.child : 0) : nullptr;
    memo.hit = hit;
    return true;
}

namespace Physics {
// Without a current runtime, or a physics world in it, the ray simply hits nothing.
bool Raycast(const Vector3& origin, const Vector3& direction, float maxDistance, LayerMask mask, RaycastHit& hit,
             QueryTriggers triggers) {
    Runtime* rt = Runtime::CurrentOrNull();
    PhysicsWorld* w = rt ? PhysicsWorld::Of(*rt) : nullptr;
    return w && w->Raycast(origin, direction, maxDistance, mask, hit, triggers);
}
}  // namespace Physics

}  // namespace Tillwick::Engine
