// Small fast bodies swept as a sphere from where they stood before the step, so they
// cannot jump through a thin wall between two steps.
#include "platform/physics/PhysicsWorldImpl.h"

namespace Tillwick::Engine {

using namespace PhysicsDetail;

FastBodySweep::FastBodySweep(const PhysicsWorld::Impl& i, const btCollisionObject* m, const btVector3& motion)
    : ClosestConvexResultCallback(btVector3(0, 0, 0), motion), impl(i), me(m), dir(motion) {}

bool FastBodySweep::needsCollision(btBroadphaseProxy* proxy) const {
    auto* o = static_cast<btCollisionObject*>(proxy->m_clientObject);
    if (o == me) return false;
    const PhysicsProxy* a = ProxyOf(me);
    const PhysicsProxy* b = ProxyOf(o);
    if (!a || !b || b->trigger() || b->dynamic()) return false;
    if (a->body && a->body == b->body) return false;
    return impl.self.LayersCollide(a->layer, b->layer);
}

// A body that moves more than half its thickness in a step is swept as a sphere from
// where it was (SweepFastBodies), so a small fast box cannot jump through a thin wall
// between two steps. Bullet's own sweep skips compound shapes, which all bodies are.
void PhysicsWorld::Impl::ConfigureContinuous(PhysicsProxy& p, btCompoundShape& compound) {
    p.sweepRadius = 0;
    if (compound.getNumChildShapes() == 0 || !p.dynamic()) return;
    btVector3 lo, hi;
    compound.getAabb(btTransform::getIdentity(), lo, hi);
    btVector3 size = hi - lo;
    float thinnest = std::max(0.01f, std::min({size.x(), size.y(), size.z()}) * 0.5f);
    p.sweepRadius = thinnest * 0.8f;
    p.sweepThreshold = thinnest * 0.5f;
}

// Where each fast-capable body stood before the step.
void PhysicsWorld::Impl::RememberSweepStarts() {
    sweepStarts.clear();
    for (PhysicsProxy* p : bodyList)
        if (p->sweepRadius > 0 && p->inWorld && p->object->isActive()) sweepStarts.emplace_back(p, p->object->getWorldTransform().getOrigin());
}

void PhysicsWorld::Impl::SweepFastBodies() {
    for (auto& [p, from] : sweepStarts) {
        if (!p->inWorld || !p->dynamic()) continue;
        btRigidBody* rb = p->rigid();
        btTransform to = rb->getWorldTransform();
        btVector3 motion = to.getOrigin() - from;
        if (motion.length2() <= p->sweepThreshold * p->sweepThreshold) continue;
        FastBodySweep sweep(*this, rb, motion);
        btSphereShape sphere(p->sweepRadius);
        btTransform start(to.getBasis(), from);
        world.convexSweepTest(&sphere, start, to, sweep, 0);
        if (!sweep.hasHit()) continue;
        // Back to where the sphere met the surface; the next step's contact takes it from there.
        to.setOrigin(from + motion * sweep.m_closestHitFraction);
        rb->setWorldTransform(to);
        rb->setInterpolationWorldTransform(to);
        btVector3 v = rb->getLinearVelocity();
        float into = v.dot(sweep.m_hitNormalWorld);
        if (into < 0) rb->setLinearVelocity(v - sweep.m_hitNormalWorld * into);
    }
}

}  // namespace Tillwick::Engine
