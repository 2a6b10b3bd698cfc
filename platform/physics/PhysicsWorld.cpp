// The physics world on Bullet: stepping, keeping proxies in step with their objects
// (and dynamic bodies' poses written back), layers, gravity and body state.
#include "platform/physics/PhysicsWorldImpl.h"

namespace Tillwick::Engine {

using namespace PhysicsDetail;

PhysicsWorld::Impl::Impl(PhysicsWorld& s) : self(s) {
    world.setGravity(btVector3(0, -9.81f, 0));
    // Static objects' bounds are refreshed by hand when they move.
    world.setForceUpdateAllAabbs(false);
    // Every broadphase pair is put to this object's filter when it forms. Pairs already formed are
    // not asked again, so a layer or matrix change has to take the proxy out and add it back.
    broadphase.getOverlappingPairCache()->setOverlapFilterCallback(this);
}

PhysicsWorld::Impl::~Impl() {
    // Bullet's world holds plain pointers to the collision objects, so each is taken out before
    // the proxies that own them are cleared.
    for (auto& p : proxies)
        if (p && p->inWorld) RemoveFromWorld(*p);
    proxies.clear();
}

// ---- transforms ----

void PhysicsWorld::Impl::SetLayer(PhysicsProxy& p, int layer) {
    // Both sync paths call this on each pass, so an unchanged layer must leave here. Re-adding
    // would throw away the proxy's pairs for nothing.
    if (p.layer == layer) return;
    p.layer = layer;
    // New filter results need a fresh broadphase entry.
    RemoveFromWorld(p);
    AddToWorld(p);
}

// Brings a proxy with a single collider up to its object's pose, scale and layer. The transform's
// change stamp decides whether there is anything to do.
void PhysicsWorld::Impl::SyncSingle(PhysicsProxy& p) {
    Collider* c = p.colliders.front();
    const Transform& t = c->gameObject()->transform;
    std::uint64_t stamp = t.ChangeStamp();
    if (stamp == p.stamp) return;
    p.stamp = stamp;
    MarkChanged();
    // A trigger whose owning body is no longer the recorded one, or a static collider that has
    // gained a body, needs a different proxy. It is only queued here, as this proxy is still in
    // use; Sync resolves the queue after its loop.
    if (p.kind == ProxyKind::Trigger && OwnerOf(c) != p.body) QueueStructure(c);
    if (p.kind == ProxyKind::Static && OwnerOf(c)) QueueStructure(c);
    Vector3 scale = t.lossyScale();
    if (!SameScale(scale, p.scale)) {
        p.scale = scale;
        p.shape = MakeShape(*c, scale);
        // The Bullet object keeps a plain pointer to its shape, so it must be pointed at the new
        // one before anything else uses it.
        p.object->setCollisionShape(p.shape.get());
        // Cached pairs hold collision algorithms set up for the old shape. Cleaning them makes
        // Bullet build new ones at the next step.
        if (p.inWorld) broadphase.getOverlappingPairCache()->cleanProxyFromPairs(p.object->getBroadphaseHandle(), &dispatcher);
    }
    p.object->setWorldTransform(ColliderPose(*c));
    p.rayLayers = Layers::Mask(c->gameObject()->layer());
    // Comes before the broadphase handle is read below, because a layer change re-adds the object
    // and gives it a new handle.
    SetLayer(p, c->gameObject()->layer());
    if (p.inWorld) {
        btBroadphaseProxy* h = p.object->getBroadphaseHandle();
        // Copied because updateSingleAabb overwrites them. WakeTouching needs the old bounds too,
        // so that a body asleep on a floor that moved away wakes and falls.
        btVector3 wasMin = h->m_aabbMin, wasMax = h->m_aabbMax;
        world.updateSingleAabb(p.object.get());
        if (p.kind == ProxyKind::Static || p.kind == ProxyKind::Trigger) WakeTouching(p, &wasMin, &wasMax);
    }
}

// Handles two separate changes: the body's own object moved, which sets the rigid body's pose, or
// a collider's transform changed, which updates that child of the compound. Velocity is left as it
// was in both cases.
void PhysicsWorld::Impl::SyncBody(PhysicsProxy& p) {
    const Transform& t = p.owner->transform;
    std::uint64_t stamp = t.ChangeStamp();
    bool moved = stamp != p.stamp;
    bool childrenChanged = false;
    for (std::size_t i = 0; i < p.colliders.size(); ++i) {
        std::uint64_t cs = p.colliders[i]->gameObject()->transform.ChangeStamp();
        if (cs != p.childStamps[i]) childrenChanged = true;
    }
    if (!moved && !childrenChanged) return;
    p.stamp = stamp;
    MarkChanged();
    btRigidBody* rb = p.rigid();
    if (moved) {
        btTransform pose = MakeTransform(t.position(), t.rotation());
        rb->setWorldTransform(pose);
        // A kinematic body keeps its previous pose for the step's velocity estimate.
        if (!p.body->isKinematic()) {
            rb->setInterpolationWorldTransform(pose);
            rb->activate(true);
        }
        if (p.inWorld) world.updateSingleAabb(rb);
    }
    if (childrenChanged || moved) {
        for (Collider* c : p.colliders)
            if (OwnerOf(c) != p.body) QueueStructure(c);
    }
    if (childrenChanged) {
        // Relies on a body's shape being a compound whose child i belongs to colliders[i]; the
        // index is used for both below.
        auto* compound = static_cast<btCompoundShape*>(p.shape.get());
        // Child poses are stored relative to the body. With an unrotated body at (10, 0, 0), a
        // collider pose at (12, 1, 0) becomes (2, 1, 0).
        btTransform inv = MakeTransform(t.position(), t.rotation()).inverse();
        bool rebuild = false;
        // Rebuilt from all the colliders, so it is filled in before the unchanged ones are
        // skipped. Colliders on layers 0 and 3 give 1 | 8 = 9.
        p.rayLayers = 0;
        for (std::size_t i = 0; i < p.colliders.size(); ++i) {
            Collider* c = p.colliders[i];
            const Transform& ct = c->gameObject()->transform;
            p.rayLayers |= Layers::Mask(c->gameObject()->layer());
            std::uint64_t cs = ct.ChangeStamp();
            if (cs == p.childStamps[i]) continue;
            p.childStamps[i] = cs;
            // A new scale needs a new child shape, which a pose update cannot give, so the whole
            // compound is rebuilt after the loop.
            if (!SameScale(ct.lossyScale(), p.childScales[i])) {
                rebuild = true;
                continue;
            }
            // The false puts off recomputing the compound's bounds, which is then done once after
            // the loop instead of once per child.
            compound->updateChildTransform(static_cast<int>(i), inv * ColliderPose(*c), false);
        }
        if (rebuild)
            RebuildCompound(p);
        else {
            compound->recalculateLocalAabb();
            if (p.inWorld) world.updateSingleAabb(rb);
        }
    }
    SetLayer(p, p.owner->layer());
}

void PhysicsWorld::Impl::Sync() {
    // Queued structure changes go first, so the lookups below find proxies that match the current
    // colliders and bodies.
    ResolveStructure();
    std::uint64_t latest = Transform::LatestChangeStamp();
    if (latest == syncedStamp && !structureDirty && movedObjects.empty()) return;
    CompactProxies();
    // The proxies of what moved, in the order of the proxy list, as a walk over all of it
    // would visit them (the others would find their stamps unchanged).
    syncWork.clear();
    for (const Ref<GameObject>& moved : movedObjects) {
        GameObject* o = moved.Get();
        // The object may have been destroyed since it was noted as moved.
        if (!o) continue;
        for (Component* c : o->components()) {
            if (auto* collider = dynamic_cast<Collider*>(c)) {
                auto it = slots.find(collider);
                if (it != slots.end() && it->second.proxy) syncWork.push_back(it->second.proxy);
            } else if (auto* body = dynamic_cast<Rigidbody*>(c)) {
                auto it = bodyProxies.find(body);
                if (it != bodyProxies.end()) syncWork.push_back(it->second);
            }
        }
    }
    // Emptied before any proxy is synced, so an object noted during the loop below stays queued
    // for the next call.
    movedObjects.clear();
    std::sort(syncWork.begin(), syncWork.end(), [](const PhysicsProxy* a, const PhysicsProxy* b) { return a->index < b->index; });
    // One proxy can be gathered through several components. Sorting by index puts its copies side
    // by side, as unique needs: 4, 2, 4 becomes 2, 4, 4 and then 2, 4.
    syncWork.erase(std::unique(syncWork.begin(), syncWork.end()), syncWork.end());
    for (PhysicsProxy* p : syncWork) SyncProxy(*p);
    // Takes care of what SyncSingle and SyncBody queued in the loop above.
    ResolveStructure();
    syncedStamp = Transform::LatestChangeStamp();
}

// Dynamic bodies that moved write their pose back to their objects.
void PhysicsWorld::Impl::WriteBack() {
    for (PhysicsProxy* ptr : bodyList) {
        PhysicsProxy& p = *ptr;
        if (!p.dynamic() || !p.inWorld) continue;
        btRigidBody* rb = p.rigid();
        if (!rb->isActive()) continue;
        const btTransform& w = rb->getWorldTransform();
        Vector3 pos = FromBt(w.getOrigin());
        Quaternion rot = FromBt(w.getRotation());
        Transform& t = p.owner->transform;
        // Compared with the object's own pose, so slow drift adds up and is written once it passes
        // the threshold. The dot product is taken without its sign because q and -q are the same
        // rotation.
        if (glm::all(glm::lessThan(glm::abs(pos - t.position()), Vector3(1e-6f))) &&
            std::fabs(glm::dot(rot, t.rotation())) > 1 - 1e-7f)
            continue;
        t.SetPositionAndRotation(pos, rot);
        // Without the new stamps the next Sync would take this write for a move by other code, and
        // would wake the body and mark the world changed on every step.
        p.stamp = t.ChangeStamp();
        for (std::size_t i = 0; i < p.colliders.size(); ++i) p.childStamps[i] = p.colliders[i]->gameObject()->transform.ChangeStamp();
    }
}

bool PhysicsWorld::Impl::AnyDynamicAwake() const {
    for (const PhysicsProxy* p : bodyList)
        if (p->dynamic() && p->inWorld && p->object->isActive()) return true;
    return false;
}

// ---- PhysicsWorld ------------------------------------------------------------------

PhysicsWorld::PhysicsWorld(Runtime& runtime) : _runtime(runtime), _impl(std::make_unique<Impl>(*this)) {
    UseBulletAllocator();
    for (auto& m : _matrix) m = Layers::All;
    _runtime.AddSystem(this);
    _runtime.SetTransformWatcher(_impl.get());
    // Pick up what was switched on before the world existed.
    for (Rigidbody* b : _runtime.FindObjectsOfType<Rigidbody>())
        if (b->isActiveAndEnabled() && !b->_world) Register(b);
    for (Collider* c : _runtime.FindObjectsOfType<Collider>())
        if (c->isActiveAndEnabled() && !c->_world) Register(c);
}

PhysicsWorld::~PhysicsWorld() {
    _runtime.RemoveSystem(this);
    // Another watcher may have been set since, and that one must stay.
    if (_runtime.transformWatcher() == _impl.get()) _runtime.SetTransformWatcher(nullptr);
    // Components can outlive the world, so their pointers back to it are cleared. The maps are
    // keyed by const pointers, hence the cast.
    for (auto& [c, slot] : _impl->slots) const_cast<Collider*>(c)->_world = nullptr;
    for (auto& [b, p] : _impl->bodyProxies) const_cast<Rigidbody*>(b)->_world = nullptr;
}

void PhysicsWorld::SetGravity(const Vector3& g) {
    _impl->world.setGravity(ToBt(g));
    _impl->MarkChanged();
    // Bullet passes new world gravity only to bodies that are awake, so each body's own setting is
    // applied again, sleeping ones included.
    for (auto& p : _impl->proxies)
        if (p && p->kind == ProxyKind::Body) _impl->ApplyGravityFlag(*p);
}

Vector3 PhysicsWorld::gravity() const { return FromBt(_impl->world.getGravity()); }

void PhysicsWorld::SetLayerCollision(int a, int b, bool collide) {
    // Wraps the layer into 0 to 31, so 33 becomes 1 and the matrix index stays in range.
    a &= 31;
    b &= 31;
    if (collide) {
        // Both rows are written to keep the matrix symmetric: for layers 2 and 5, row 2 gets bit 5
        // and row 5 gets bit 2.
        _matrix[a] |= Layers::Mask(b);
        _matrix[b] |= Layers::Mask(a);
    } else {
        _matrix[a] &= ~Layers::Mask(b);
        _matrix[b] &= ~Layers::Mask(a);
    }
    ++_impl->version;
    // Existing pairs were filtered with the old matrix.
    for (auto& p : _impl->proxies)
        if (p && p->inWorld && (p->layer == a || p->layer == b)) {
            _impl->RemoveFromWorld(*p);
            _impl->AddToWorld(*p);
        }
}

bool PhysicsWorld::LayersCollide(int a, int b) const { return Layers::Contains(_matrix[a & 31], b & 31); }

void PhysicsWorld::SyncTransforms() { _impl->Sync(); }

void PhysicsWorld::FixedStep(float dt) {
    if (dt <= 0) return;
    // Has to come before Settled, since syncing is what marks the world changed when objects have
    // moved.
    _impl->Sync();
    bool skip = _impl->Settled();
    if (!skip) {
        // Read before the flag is cleared. Clearing it ahead of the step means changes made by
        // contact callbacks count towards the next one.
        bool quiet = !_impl->changed;
        _impl->changed = false;
        _impl->RememberSweepStarts();
        // With no substeps allowed, Bullet advances once by exactly dt and does not interpolate.
        _impl->world.stepSimulation(dt, 0);
        // Sweeping uses the starts remembered before the step and runs before WriteBack, so
        // objects receive the corrected poses.
        _impl->SweepFastBodies();
        _impl->WriteBack();
        ++_impl->version;
        // Settling takes a step that began with no changes and ended with no dynamic body awake. A
        // change before step 10 rules that step out, so step 11 is the first that can settle and
        // step 12 the first to be skipped.
        _impl->settled = quiet && !_impl->AnyDynamicAwake();
    }
    std::vector<ContactEvent>& events = _impl->stepEvents;  // reused: a steady step allocates nothing
    events.clear();
    // Exits queued since the last step come first in the list. The swap leaves an empty queue, so
    // exits caused during Dispatch wait for the next step.
    events.swap(_impl->pendingExits);
    if (skip)
        _impl->RepeatStays(events);
    else
        _impl->CollectContacts(events);
    _impl->Dispatch(events);
    if (_fell) CatchFallen();
}

void PhysicsWorld::SetFallLimit(float height, std::function<void(Rigidbody&)> fell) {
    _fallLimit = height;
    _fell = std::move(fell);
}

void PhysicsWorld::CatchFallen() {
    // Gathered before any call, because the callback may destroy bodies or change the body list.
    // The references are tested again just before use.
    std::vector<Ref<Rigidbody>> fallen;
    for (PhysicsProxy* p : _impl->bodyList)
        if (p->dynamic() && p->inWorld && p->object->isActive() && p->object->getWorldTransform().getOrigin().y() < _fallLimit)
            fallen.emplace_back(p->body);

    // The same order on every run, whatever the map's.
    std::sort(fallen.begin(), fallen.end(), [](auto& a, auto& b) { return a->InstanceId() < b->InstanceId(); });
    for (auto& b : fallen)
        if (b) _fell(*b);
}

std::size_t PhysicsWorld::ColliderCount() const { return _impl->slots.size(); }
std::size_t PhysicsWorld::BodyCount() const { return _impl->bodyProxies.size(); }
std::size_t PhysicsWorld::AwakeBodyCount() const {
    std::size_t n = 0;
    for (PhysicsProxy* p : _impl->bodyList)
        if (p->dynamic() && p->object->isActive()) ++n;
    return n;
}

// ---- body state ----

namespace {
btRigidBody* RigidOf(const PhysicsWorld::Impl& impl, const Rigidbody* b) {
    auto it = impl.bodyProxies.find(b);
    return it == impl.bodyProxies.end() ? nullptr : it->second->rigid();
}
}  // namespace

Vector3 PhysicsWorld::VelocityOf(const Rigidbody* b) const {
    btRigidBody* rb = RigidOf(*_impl, b);
    // A body without a proxy answers from the value kept in the component.
    return rb ? FromBt(rb->getLinearVelocity()) : b->_velocity;
}

void PhysicsWorld::SetVelocityOf(Rigidbody* b, const Vector3& v) {
    _impl->MarkChanged();
    if (btRigidBody* rb = RigidOf(*_impl, b)) {
        // The factor cancels locked axes: (3, 4, 0) with a factor of (1, 0, 1) sets (3, 0, 0). A
        // zero velocity does not wake a sleeping body.
        rb->setLinearVelocity(ToBt(v) * rb->getLinearFactor());
        if (glm::length(v) > 0) rb->activate(true);
    }
}

Vector3 PhysicsWorld::AngularVelocityOf(const Rigidbody* b) const {
    btRigidBody* rb = RigidOf(*_impl, b);
    return rb ? FromBt(rb->getAngularVelocity()) : b->_angularVelocity;
}

void PhysicsWorld::SetAngularVelocityOf(Rigidbody* b, const Vector3& w) {
    _impl->MarkChanged();
    if (btRigidBody* rb = RigidOf(*_impl, b)) {
        rb->setAngularVelocity(ToBt(w) * rb->getAngularFactor());
        if (glm::length(w) > 0) rb->activate(true);
    }
}

void PhysicsWorld::AddForceTo(Rigidbody* b, const Vector3& f, int mode, bool torque) {
    _impl->MarkChanged();
    btRigidBody* rb = RigidOf(*_impl, b);
    if (!rb || b->isKinematic()) return;
    btVector3 v = ToBt(f);
    float mass = std::max(b->mass(), 1e-4f);
    switch (static_cast<ForceMode>(mode)) {
    case ForceMode::Force:
        // Forces build up and act over the step: 10 on a mass of 2 for 0.02 s adds 0.1 to the
        // speed. The same 10 as an impulse adds 5 at once.
        torque ? rb->applyTorque(v) : rb->applyCentralForce(v);
        break;
    case ForceMode::Acceleration:
        if (torque) {
            // Inverting the inverse inertia gives the world inertia, which turns the wanted
            // angular acceleration into a torque.
            rb->applyTorque(rb->getInvInertiaTensorWorld().inverse() * v);
        } else {
            // Multiplying by mass cancels Bullet's division: 3 on a mass of 2 applies 6 and
            // accelerates by 3.
            rb->applyCentralForce(v * mass);
        }
        break;
    case ForceMode::Impulse:
        torque ? rb->applyTorqueImpulse(v) : rb->applyCentralImpulse(v);
        break;
    case ForceMode::VelocityChange:
        if (torque)
            rb->setAngularVelocity(rb->getAngularVelocity() + v * rb->getAngularFactor());
        else
            rb->setLinearVelocity(rb->getLinearVelocity() + v * rb->getLinearFactor());
        break;
    }
    rb->activate(true);
}

bool PhysicsWorld::IsSleeping(const Rigidbody* b) const {
    btRigidBody* rb = RigidOf(*_impl, b);
    return rb && !b->isKinematic() && rb->getActivationState() == ISLAND_SLEEPING;
}

void PhysicsWorld::SetSleeping(Rigidbody* b, bool sleeping) {
    _impl->MarkChanged();
    btRigidBody* rb = RigidOf(*_impl, b);
    if (!rb || b->isKinematic()) return;
    if (sleeping) {
        // Cleared first, so the body does not resume its old motion when something wakes it.
        rb->setLinearVelocity(btVector3(0, 0, 0));
        rb->setAngularVelocity(btVector3(0, 0, 0));
        rb->setActivationState(ISLAND_SLEEPING);
    } else {
        rb->activate(true);
    }
}

}  // namespace Tillwick::Engine
