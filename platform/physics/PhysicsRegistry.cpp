// The physics world's registry: which proxy each collider belongs to, proxies made,
// rebuilt and destroyed, and their place in Bullet's world.
#include "platform/physics/PhysicsWorldImpl.h"

#include "platform/physics/CharacterController.h"

namespace Tillwick::Engine {

using namespace PhysicsDetail;

namespace PhysicsDetail {

// Builds the shape at the object's current scale. Margins shrink with small shapes so a
// box's collision margin never eats its whole size.
std::unique_ptr<btCollisionShape> MakeShape(const Collider& c, const Vector3& scale) {
    // A mirrored object has negative scale, while shape sizes must be positive.
    Vector3 s = Abs(scale);
    switch (c.shape()) {
    case ColliderShape::Box: {
        Vector3 half = glm::max(static_cast<const BoxCollider&>(c).size() * 0.5f * s, Vector3(kMinExtent));
        auto box = std::make_unique<btBoxShape>(ToBt(half));
        // Half extents of (0.5, 0.5, 0.02) give a margin of 0.005; from 0.16 upward in the
        // thinnest direction the margin stays at 0.04.
        box->setMargin(std::min(0.04f, 0.25f * std::min({half.x, half.y, half.z})));
        return box;
    }
    case ColliderShape::Sphere: {
        // A sphere cannot be stretched, so the largest axis wins: radius 0.5 at scale (1, 2, 1)
        // becomes 1.
        float r = static_cast<const SphereCollider&>(c).radius() * std::max({s.x, s.y, s.z});
        return std::make_unique<btSphereShape>(std::max(r, kMinExtent));
    }
    case ColliderShape::Capsule: {
        const auto& cap = static_cast<const CapsuleCollider&>(c);
        int axis = std::clamp(cap.direction(), 0, 2);
        // The radius follows the larger scale of the two axes across the capsule, the height the
        // scale along it.
        float across = axis == 0 ? std::max(s.y, s.z) : axis == 1 ? std::max(s.x, s.z) : std::max(s.x, s.y);
        float r = std::max(cap.radius() * across, kMinExtent);
        // The collider's height includes both caps, while Bullet wants just the part between them.
        // Radius 0.5 and height 2 leave a cylinder of 1; a height of 0.5 is raised to 1, leaves 0
        // and makes a sphere.
        float h = std::max(cap.height() * s[axis], 2 * r);
        float cylinder = h - 2 * r;
        if (axis == 0) return std::make_unique<btCapsuleShapeX>(r, cylinder);
        if (axis == 2) return std::make_unique<btCapsuleShapeZ>(r, cylinder);
        return std::make_unique<btCapsuleShape>(r, cylinder);
    }
    }
    return nullptr;
}

}  // namespace PhysicsDetail

// Enters the proxy into Bullet's world and does nothing if it is already there. Shape, pose and
// flags must be set before, because Bullet builds the broadphase entry from them here.
void PhysicsWorld::Impl::AddToWorld(PhysicsProxy& p) {
    if (p.inWorld) return;
    if (btRigidBody* rb = p.rigid())
        world.addRigidBody(rb, 1, -1);
    else
        world.addCollisionObject(p.object.get(), 1, -1);
    p.inWorld = true;
    MarkChanged();
    // The broadphase handle comes into being with the add above, so this cannot be done earlier.
    if (btBroadphaseProxy* handle = p.object->getBroadphaseHandle()) pairCache.Prepare(handle);
    // Adding a dynamic body makes Bullet give it the world's gravity, so the component's own
    // choice has to be applied again after each add.
    if (p.kind == ProxyKind::Body) ApplyGravityFlag(p);
    WakeTouching(p);
}

// Leaves the contact book alone: RebuildCompound and BodyChanged take a proxy out and put it
// straight back, and its known pairs should survive that. DestroyProxy ends the contacts itself.
void PhysicsWorld::Impl::RemoveFromWorld(PhysicsProxy& p) {
    if (!p.inWorld) return;
    if (btRigidBody* rb = p.rigid())
        world.removeRigidBody(rb);
    else
        world.removeCollisionObject(p.object.get());
    p.inWorld = false;
    MarkChanged();
}

void PhysicsWorld::Impl::ApplyGravityFlag(PhysicsProxy& p) {
    btRigidBody* rb = p.rigid();
    if (!rb || p.body->isKinematic()) return;
    rb->setGravity(p.body->useGravity() ? world.getGravity() : btVector3(0, 0, 0));
}

// Wakes what may rest on or against the proxy, so a sleeping body does not hang in the air after a
// change. The optional bounds are a second region to search, besides the present one; the known
// contacts are then woken even if the boxes no longer meet.
void PhysicsWorld::Impl::WakeTouching(PhysicsProxy& p, const btVector3* wasMin, const btVector3* wasMax) {
    btBroadphaseProxy* handle = p.object->getBroadphaseHandle();
    if (!handle) return;
    WakeInBounds wake(*this, p);
    broadphase.aabbTest(handle->m_aabbMin, handle->m_aabbMax, wake);
    if (wasMin && wasMax) broadphase.aabbTest(*wasMin, *wasMax, wake);
    ForContactsOf(p, [&](ContactEntry& e) {
        PhysicsProxy* other = e.pair.a == &p ? e.pair.b : e.pair.a;
        if (other->dynamic()) other->object->activate(true);
    });
}

// The list owns each proxy through a pointer, so the returned reference stays valid when the list
// grows. Ids only count up and give contact keys their order; `index` is the place in the list and
// changes in CompactProxies.
PhysicsProxy& PhysicsWorld::Impl::NewProxy(ProxyKind kind, GameObject* owner) {
    auto p = std::make_unique<PhysicsProxy>();
    p->id = nextId++;
    p->kind = kind;
    p->owner = owner;
    p->layer = owner->layer();
    p->index = proxies.size();
    proxies.push_back(std::move(p));
    return *proxies.back();
}

// Frees the proxy, so every list that points at it is cleared first. Contacts end before anything
// else, while both sides of each pair can still be read. The caller clears its own pointers, such
// as a slot's or the one in bodyProxies.
void PhysicsWorld::Impl::DestroyProxy(PhysicsProxy* p) {
    EndContactsOf(*p);
    RemoveFromWorld(*p);
    if (p->kind == ProxyKind::Body) {
        // The last body moves into the gap, which keeps removal constant in time but changes the
        // list's order. If `p` is itself the last, it is written over itself and then popped.
        PhysicsProxy* last = bodyList.back();
        bodyList[p->bodyIndex] = last;
        last->bodyIndex = p->bodyIndex;
        bodyList.pop_back();
    }
    // ResolveStructure follows these pointers later, so a destroyed body must not stay among them.
    if (p->compoundDirty) dirtyCompounds.erase(std::remove(dirtyCompounds.begin(), dirtyCompounds.end(), p), dirtyCompounds.end());
    // The entry is left empty rather than erased, so the indices of the other proxies still hold.
    proxies[p->index].reset();
    ++deadProxies;
}

// Drops the gaps destroyed proxies left, once they are the greater part of the list.
void PhysicsWorld::Impl::CompactProxies() {
    // With 64 gaps a list of 128 is compacted, one of 129 is not yet.
    if (deadProxies < 64 || deadProxies * 2 < proxies.size()) return;
    std::size_t live = 0;
    for (auto& q : proxies)
        if (q) {
            // Live proxies slide down in their old order, so sorting by index gives the same
            // sequence as before. With no gap ahead of it, an entry moves onto itself, which
            // unique_ptr allows.
            q->index = live;
            proxies[live++] = std::move(q);
        }
    proxies.resize(live);
    deadProxies = 0;
}

// A proxy for one collider with its own collision object: a trigger, a character or static
// geometry. `attached` is the body a trigger rides on, and null for the other two kinds.
PhysicsProxy& PhysicsWorld::Impl::MakeSingleProxy(Collider* c, ProxyKind kind, Rigidbody* attached) {
    PhysicsProxy& p = NewProxy(kind, c->gameObject());
    p.body = attached;
    p.colliders = {c};
    p.scale = c->gameObject()->transform.lossyScale();
    p.shape = MakeShape(*c, p.scale);
    p.object = std::make_unique<btCollisionObject>();
    p.object->setCollisionShape(p.shape.get());
    // The way back from the object Bullet hands to a callback to its proxy.
    p.object->setUserPointer(&p);
    p.object->setWorldTransform(ColliderPose(*c));
    p.rayLayers = Layers::Mask(p.layer);
    int flags = 0;
    if (kind == ProxyKind::Trigger) {
        flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
        // A trigger on a body has to move with it, so it is kinematic; one without a body is
        // static.
        flags |= attached ? btCollisionObject::CF_KINEMATIC_OBJECT : btCollisionObject::CF_STATIC_OBJECT;
        // Bullet skips pairs whose two sides are both inactive. Kept awake, a trigger still
        // notices a body that has fallen asleep inside it.
        p.object->setActivationState(DISABLE_DEACTIVATION);
    } else if (kind == ProxyKind::Character) {
        flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
        p.object->setActivationState(DISABLE_DEACTIVATION);
    } else {
        flags |= btCollisionObject::CF_STATIC_OBJECT;
        // Static geometry counts as inactive, so its pairs with sleeping bodies cost nothing.
        p.object->setActivationState(ISLAND_SLEEPING);
    }
    p.object->setCollisionFlags(flags);
    p.object->setFriction(0.6f);
    p.stamp = c->gameObject()->transform.ChangeStamp();
    AddToWorld(p);
    return p;
}

// Makes the body with an empty compound. Its colliders arrive later, when ResolveStructure
// attaches them and RebuildCompound fills the shape and works out the real inertia.
PhysicsProxy& PhysicsWorld::Impl::MakeBodyProxy(Rigidbody* b) {
    PhysicsProxy& p = NewProxy(ProxyKind::Body, b->gameObject());
    p.body = b;
    p.shape = std::make_unique<btCompoundShape>(true);
    const Transform& t = b->gameObject()->transform;
    // Mass 0 is just a start, as ConfigureBody sets the real one below. There is no motion state,
    // so poses are read from and written to the body directly.
    btRigidBody::btRigidBodyConstructionInfo info(0, nullptr, p.shape.get());
    info.m_startWorldTransform = MakeTransform(t.position(), t.rotation());
    info.m_friction = 0.6f;
    auto rb = std::make_unique<btRigidBody>(info);
    rb->setUserPointer(&p);
    p.object = std::move(rb);
    p.stamp = t.ChangeStamp();
    ConfigureBody(p);
    // The component carries the velocity while no proxy exists; Unregister stores it there, so a
    // body that leaves and returns keeps moving.
    p.rigid()->setLinearVelocity(ToBt(b->_velocity));
    p.rigid()->setAngularVelocity(ToBt(b->_angularVelocity));
    AddToWorld(p);
    // OwnerOf accepts only bodies found in this map, so the entry must exist before any queued
    // collider is resolved.
    bodyProxies[b] = &p;
    p.bodyIndex = bodyList.size();
    bodyList.push_back(&p);
    return p;
}

// Mass, kinematic flag, damping and frozen axes from the component.
void PhysicsWorld::Impl::ConfigureBody(PhysicsProxy& p) {
    btRigidBody* rb = p.rigid();
    Rigidbody* b = p.body;
    auto* compound = static_cast<btCompoundShape*>(p.shape.get());
    // Both flags are cleared first, so a body can change between kinematic and dynamic in either
    // direction.
    int flags = rb->getCollisionFlags() & ~(btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_STATIC_OBJECT);
    if (b->isKinematic()) {
        rb->setCollisionFlags(flags | btCollisionObject::CF_KINEMATIC_OBJECT);
        rb->setMassProps(0, btVector3(0, 0, 0));
        rb->setActivationState(DISABLE_DEACTIVATION);
    } else {
        rb->setCollisionFlags(flags);
        // Bullet takes a mass of 0 to mean static, so a dynamic body gets at least a tiny one.
        float mass = std::max(b->mass(), 1e-4f);
        btVector3 inertia(0, 0, 0);
        // An empty compound has no extent to compute inertia from, so a tenth of the mass is used
        // on each axis: mass 2 gives 0.2.
        if (compound->getNumChildShapes() > 0)
            compound->calculateLocalInertia(mass, inertia);
        else
            inertia = btVector3(mass, mass, mass) * 0.1f;
        rb->setMassProps(mass, inertia);
        // setActivationState refuses to leave DISABLE_DEACTIVATION, so a body that was kinematic
        // has to be forced out of it or it could never sleep.
        if (rb->getActivationState() == DISABLE_DEACTIVATION) rb->forceActivationState(ACTIVE_TAG);
        rb->activate(true);
    }
    rb->updateInertiaTensor();
    // Comes after the flags and mass, since it asks whether the body is dynamic and measures the
    // compound as it now stands.
    ConfigureContinuous(p, *compound);
    // Drag d slows a body by e^-d per second; Bullet's damping keeps (1 - damping) per second.
    rb->setDamping(std::clamp(1.0f - std::exp(-b->drag()), 0.0f, 1.0f), std::clamp(1.0f - std::exp(-b->angularDrag()), 0.0f, 1.0f));
    unsigned c = b->constraints();
    using namespace RigidbodyConstraints;
    // A factor of 0 stops forces and impulses from changing the speed on that axis.
    rb->setLinearFactor(btVector3(c & FreezePositionX ? 0 : 1, c & FreezePositionY ? 0 : 1, c & FreezePositionZ ? 0 : 1));
    rb->setAngularFactor(btVector3(c & FreezeRotationX ? 0 : 1, c & FreezeRotationY ? 0 : 1, c & FreezeRotationZ ? 0 : 1));
    // The factors do not remove speed the body already has, so it is masked here: (3, 1, 0) with X
    // frozen becomes (0, 1, 0).
    if (c & FreezePosition) rb->setLinearVelocity(rb->getLinearVelocity() * rb->getLinearFactor());
    if (c & FreezeRotation) rb->setAngularVelocity(rb->getAngularVelocity() * rb->getAngularFactor());
    ApplyGravityFlag(p);
}

// Refills the compound from `colliders`. Position in that list, child index in the compound and
// position in childShapes, childScales and childStamps are the same number, and the queries rely
// on it to name the collider they hit.
void PhysicsWorld::Impl::RebuildCompound(PhysicsProxy& p) {
    auto* compound = static_cast<btCompoundShape*>(p.shape.get());
    while (compound->getNumChildShapes() > 0) compound->removeChildShapeByIndex(compound->getNumChildShapes() - 1);
    // The compound points at these shapes without owning them, so they are freed only after it has
    // let go of them.
    p.childShapes.clear();
    p.childScales.clear();
    p.childStamps.clear();
    const Transform& bt = p.owner->transform;
    // Child poses are relative to the body: with no rotation, a body at x = 10 and a collider at x
    // = 12 give a child at x = 2. Scale is left out here, because it is built into each child's
    // shape.
    btTransform inv = MakeTransform(bt.position(), bt.rotation()).inverse();
    p.rayLayers = 0;
    for (Collider* c : p.colliders) {
        Vector3 scale = c->gameObject()->transform.lossyScale();
        p.childShapes.push_back(MakeShape(*c, scale));
        p.childScales.push_back(scale);
        p.childStamps.push_back(c->gameObject()->transform.ChangeStamp());
        compound->addChildShape(inv * ColliderPose(*c), p.childShapes.back().get());
        // Colliders below a body may lie on different layers; together they decide which rays get
        // to look at it.
        p.rayLayers |= Layers::Mask(c->gameObject()->layer());
    }
    compound->recalculateLocalAabb();
    p.compoundDirty = false;
    // Shape and mass change together; re-adding refreshes the broadphase entry.
    RemoveFromWorld(p);
    ConfigureBody(p);
    AddToWorld(p);
}

// The nearest registered body on the collider's object or above it, or null. A Rigidbody that is
// not registered is passed over, so the search goes on to one further up.
Rigidbody* PhysicsWorld::Impl::OwnerOf(const Collider* c) const {
    for (GameObject* o = c->gameObject(); o; o = o->parentObject())
        for (Component* comp : o->components())
            if (auto* b = dynamic_cast<Rigidbody*>(comp); b && bodyProxies.count(b)) return b;
    return nullptr;
}

// Takes the collider off its owner and its proxy, leaving the slot ready for Attach. A body's
// proxy lives on and loses a child at the next rebuild; any other proxy belongs to this collider
// alone and is destroyed.
void PhysicsWorld::Impl::Detach(Collider* c, ColliderSlot& slot) {
    if (slot.owner) {
        auto it = bodyProxies.find(slot.owner);
        if (it != bodyProxies.end()) {
            // `owned` lists triggers and characters too, which have proxies of their own and are
            // missing from the body's `colliders`.
            auto& owned = it->second->owned;
            owned.erase(std::remove(owned.begin(), owned.end(), c), owned.end());
        }
        slot.owner = nullptr;
    }
    PhysicsProxy* p = slot.proxy;
    slot.proxy = nullptr;
    if (!p) return;
    if (p->kind == ProxyKind::Body) {
        p->colliders.erase(std::remove(p->colliders.begin(), p->colliders.end(), c), p->colliders.end());
        MarkCompoundDirty(*p);
    } else {
        DestroyProxy(p);
    }
}

// The flag keeps a body from entering the list twice. The rebuild waits for ResolveStructure, so
// several collider changes cost one rebuild.
void PhysicsWorld::Impl::MarkCompoundDirty(PhysicsProxy& p) {
    if (!p.compoundDirty) dirtyCompounds.push_back(&p);
    p.compoundDirty = true;
    structureDirty = true;
}

// `c` may have to move to another proxy (registered, reshaped, a body came or went
// above it, re-parented): looked at by the next ResolveStructure.
void PhysicsWorld::Impl::QueueStructure(const Collider* c) {
    auto it = slots.find(c);
    if (it == slots.end()) return;
    structureDirty = true;
    // Already waiting, and the collider's state is read when the queue is worked off, so later
    // changes are included.
    if (it->second.queued) return;
    it->second.queued = true;
    structureQueue.push_back(const_cast<Collider*>(c));
}

// Every registered collider on `object` and below it.
void PhysicsWorld::Impl::QueueSubtree(GameObject* object) {
    for (Component* comp : object->components())
        if (auto* c = dynamic_cast<Collider*>(comp)) QueueStructure(c);
    for (GameObject* child : object->children()) QueueSubtree(child);
}

// Gives a detached collider its proxy. The trigger test comes first, so a trigger below a body
// gets its own proxy and adds nothing to the body's shape or inertia.
void PhysicsWorld::Impl::Attach(Collider* c, ColliderSlot& slot, Rigidbody* owner) {
    // Owner and trigger flag are noted as they were used; ResolveStructure compares them to see
    // whether the collider must move. A character's owner is noted too, though its proxy is not
    // attached to it.
    slot.owner = owner;
    slot.trigger = c->isTrigger();
    slot.shapeDirty = false;
    if (owner) bodyProxies.at(owner)->owned.push_back(c);
    if (c->isTrigger()) {
        slot.proxy = &MakeSingleProxy(c, ProxyKind::Trigger, owner);
    } else if (dynamic_cast<CharacterController*>(c)) {
        slot.proxy = &MakeSingleProxy(c, ProxyKind::Character, nullptr);
    } else if (owner) {
        PhysicsProxy* p = bodyProxies.at(owner);
        p->colliders.push_back(c);
        MarkCompoundDirty(*p);
        slot.proxy = p;
    } else {
        slot.proxy = &MakeSingleProxy(c, ProxyKind::Static, nullptr);
    }
}

// Only the queued colliders are looked at, in registration order, so proxies are made
// in the same order a pass over every collider would make them.
void PhysicsWorld::Impl::ResolveStructure() {
    if (!structureDirty) return;
    structureDirty = false;
    std::vector<Collider*>& queue = structureWork;
    // The swap keeps both buffers' storage and leaves an empty queue, so anything queued during
    // this pass waits for the next.
    queue.swap(structureQueue);
    // Unregistered since they were queued: gone from the slots, or queued again.
    queue.erase(std::remove_if(queue.begin(), queue.end(), [&](Collider* c) {
                    auto it = slots.find(c);
                    return it == slots.end() || !it->second.queued;
                }), queue.end());
    // Follows the filter above because `at` throws for a collider without a slot.
    std::sort(queue.begin(), queue.end(), [&](Collider* x, Collider* y) { return slots.at(x).order < slots.at(y).order; });
    // A collider unregistered and registered again before this pass is in the queue twice; sorting
    // has put the copies side by side.
    queue.erase(std::unique(queue.begin(), queue.end()), queue.end());
    for (Collider* c : queue) {
        ColliderSlot& slot = slots.at(c);
        slot.queued = false;
        Rigidbody* owner = OwnerOf(c);
        // Same owner, same trigger flag and same shape: the proxy still fits and keeps its
        // contacts.
        if (slot.proxy && slot.owner == owner && slot.trigger == c->isTrigger() && !slot.shapeDirty) continue;
        Detach(c, slot);
        Attach(c, slot, owner);
    }
    // Keep the compound's children in registration order: rebuild whenever membership moved.
    queue.clear();
    std::vector<PhysicsProxy*>& compounds = compoundWork;
    // Taken after the loop, because Detach and Attach add to this list while colliders change
    // hands.
    compounds.swap(dirtyCompounds);
    // Rebuilding re-adds bodies to Bullet's world, so a fixed order by index keeps the result
    // independent of which body was marked first.
    std::sort(compounds.begin(), compounds.end(), [](PhysicsProxy* x, PhysicsProxy* y) { return x->index < y->index; });
    for (PhysicsProxy* p : compounds) {
        if (!p->compoundDirty) continue;
        std::sort(p->colliders.begin(), p->colliders.end(), [&](Collider* x, Collider* y) { return slots.at(x).order < slots.at(y).order; });
        RebuildCompound(*p);
    }
    compounds.clear();
}

// ---- registration ----

void PhysicsWorld::Register(Collider* c) {
    // Registering twice changes nothing, so the collider keeps its order number and proxy.
    if (c->_world == this) return;
    c->_world = this;
    c->gameObject()->transform.Watch();
    ColliderSlot& slot = _impl->slots[c];
    slot = ColliderSlot{};
    // Order numbers only grow, so a collider that leaves and comes back goes to the end of the
    // order.
    slot.order = _impl->nextOrder++;
    _impl->QueueStructure(c);
}

// The collider may still be in the structure queue. It is not searched for here: ResolveStructure
// looks each pointer up in the slots and drops those it cannot find, without reading through them.
void PhysicsWorld::Unregister(Collider* c) {
    if (c->_world != this) return;
    c->_world = nullptr;
    auto it = _impl->slots.find(c);
    if (it != _impl->slots.end()) {
        _impl->Detach(c, it->second);
        _impl->slots.erase(it);
    }
    _impl->structureDirty = true;
}

void PhysicsWorld::Register(Rigidbody* b) {
    if (b->_world == this) return;
    b->_world = this;
    b->gameObject()->transform.Watch();
    // The body proxy is made at once, while the colliders move over at the next ResolveStructure.
    _impl->MakeBodyProxy(b);
    // The colliders on its object and below may now belong to it.
    _impl->QueueSubtree(b->gameObject());
}

void PhysicsWorld::Unregister(Rigidbody* b) {
    if (b->_world != this) return;
    auto it = _impl->bodyProxies.find(b);
    if (it != _impl->bodyProxies.end()) {
        PhysicsProxy* p = it->second;
        // Saved before the proxy goes, for MakeBodyProxy to put back on a later registration.
        b->_velocity = FromBt(p->rigid()->getLinearVelocity());
        b->_angularVelocity = FromBt(p->rigid()->getAngularVelocity());
        // Its colliders become static or join a body further up.
        std::vector<Collider*> owned = p->owned;
        // Walks a copy, since Detach erases from the proxy's own `owned` list.
        for (Collider* c : owned) {
            ColliderSlot& slot = _impl->slots.at(c);
            // Colliders in the body's compound just let go, as marking it dirty is pointless when
            // it is about to be destroyed. Triggers and characters keep their pointer, so Detach
            // destroys their separate proxies.
            if (slot.proxy == p) slot.proxy = nullptr;
            _impl->Detach(c, slot);
            _impl->QueueStructure(c);
        }
        // Out of the map before the queued colliders are resolved, so that OwnerOf no longer finds
        // this body.
        _impl->bodyProxies.erase(it);
        _impl->DestroyProxy(p);
    }
    b->_world = nullptr;
    _impl->structureDirty = true;
}

void PhysicsWorld::ColliderChanged(Collider* c) {
    auto it = _impl->slots.find(c);
    if (it == _impl->slots.end()) return;
    // Owner and trigger flag may be unchanged, so this mark is what makes ResolveStructure attach
    // the collider afresh with a new shape.
    it->second.shapeDirty = true;
    _impl->QueueStructure(c);
}

// Applies new mass, flags, damping or constraints immediately rather than through the queue. The
// compound stays as it is, since no collider has changed.
void PhysicsWorld::BodyChanged(Rigidbody* b) {
    auto it = _impl->bodyProxies.find(b);
    if (it == _impl->bodyProxies.end()) return;
    PhysicsProxy& p = *it->second;
    // The dynamic flag takes part in pair filtering: re-enter the broadphase.
    _impl->RemoveFromWorld(p);
    _impl->ConfigureBody(p);
    _impl->AddToWorld(p);
}

}  // namespace Tillwick::Engine
