// The physics world on Bullet: proxies for colliders and bodies, syncing with transforms,
// stepping, contact bookkeeping, ray casts and character sweeps.
#include "platform/physics/PhysicsWorld.h"

#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>
#include <deque>
#include <numeric>
#include <unordered_map>

#include "platform/physics/CharacterController.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/runtime/GameObject.h"

namespace Tillwick::Engine {

namespace {

constexpr float kContactOffset = 0.01f;  // solids closer than this count as touching
// Solids that touched keep touching until their bounds are this far apart: a box pressed
// against a wall by a hand that trembles by millimetres is one contact, not a flicker.
constexpr float kContactRelease = 0.05f;
constexpr float kMinExtent = 0.001f;

btVector3 ToBt(const Vector3& v) { return {v.x, v.y, v.z}; }
Vector3 FromBt(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
btQuaternion ToBt(const Quaternion& q) { return {q.x, q.y, q.z, q.w}; }
Quaternion FromBt(const btQuaternion& q) { return Quaternion(q.w(), q.x(), q.y(), q.z()); }
btTransform MakeTransform(const Vector3& p, const Quaternion& q) { return btTransform(ToBt(q), ToBt(p)); }

Vector3 Abs(const Vector3& v) { return {std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)}; }

// The shape's pose in the world: the object's pose, offset by the scaled center.
btTransform ColliderPose(const Collider& c) {
    const Transform& t = c.gameObject()->transform;
    Quaternion r = t.rotation();
    return MakeTransform(t.position() + r * (c.center() * t.lossyScale()), r);
}

// Builds the shape at the object's current scale. Margins shrink with small shapes so a
// box's collision margin never eats its whole size.
std::unique_ptr<btCollisionShape> MakeShape(const Collider& c, const Vector3& scale) {
    Vector3 s = Abs(scale);
    switch (c.shape()) {
    case ColliderShape::Box: {
        Vector3 half = glm::max(static_cast<const BoxCollider&>(c).size() * 0.5f * s, Vector3(kMinExtent));
        auto box = std::make_unique<btBoxShape>(ToBt(half));
        box->setMargin(std::min(0.04f, 0.25f * std::min({half.x, half.y, half.z})));
        return box;
    }
    case ColliderShape::Sphere: {
        float r = static_cast<const SphereCollider&>(c).radius() * std::max({s.x, s.y, s.z});
        return std::make_unique<btSphereShape>(std::max(r, kMinExtent));
    }
    case ColliderShape::Capsule: {
        const auto& cap = static_cast<const CapsuleCollider&>(c);
        int axis = std::clamp(cap.direction(), 0, 2);
        float across = axis == 0 ? std::max(s.y, s.z) : axis == 1 ? std::max(s.x, s.z) : std::max(s.x, s.y);
        float r = std::max(cap.radius() * across, kMinExtent);
        float h = std::max(cap.height() * s[axis], 2 * r);
        float cylinder = h - 2 * r;
        if (axis == 0) return std::make_unique<btCapsuleShapeX>(r, cylinder);
        if (axis == 2) return std::make_unique<btCapsuleShapeZ>(r, cylinder);
        return std::make_unique<btCapsuleShape>(r, cylinder);
    }
    }
    return nullptr;
}

bool SameScale(const Vector3& a, const Vector3& b) { return glm::all(glm::lessThan(glm::abs(a - b), Vector3(1e-5f))); }

}  // namespace

// ---- proxies ---------------------------------------------------------------------

enum class ProxyKind { Static, Trigger, Body, Character };

// One Bullet collision object: a static collider, a trigger, a character, or a body with
// its solid colliders as the children of one compound shape.
struct PhysicsProxy {
    std::uint64_t id = 0;
    ProxyKind kind = ProxyKind::Static;
    GameObject* owner = nullptr;  // whose transform drives it
    Rigidbody* body = nullptr;    // a Body's body; a trigger's attached body
    std::vector<Collider*> colliders;
    std::unique_ptr<btCollisionObject> object;
    std::unique_ptr<btCollisionShape> shape;
    std::vector<std::unique_ptr<btCollisionShape>> childShapes;
    std::vector<Vector3> childScales;
    std::vector<std::uint64_t> childStamps;
    std::uint64_t stamp = 0;
    Vector3 scale{1};
    int layer = 0;
    LayerMask rayLayers = 0;
    bool compoundDirty = false;
    bool inWorld = false;
    float sweepRadius = 0, sweepThreshold = 0;  // a dynamic body's sweep against tunnelling
    std::size_t index = 0;          // in the world's proxy list
    std::size_t bodyIndex = 0;      // a Body's, in the world's body list
    std::vector<Collider*> owned;   // a Body's: every collider that belongs to it, triggers too

    bool trigger() const { return kind == ProxyKind::Trigger; }
    bool hasBody() const { return kind == ProxyKind::Body || kind == ProxyKind::Character || body != nullptr; }
    bool dynamic() const { return kind == ProxyKind::Body && !body->isKinematic(); }
    btRigidBody* rigid() const { return kind == ProxyKind::Body ? static_cast<btRigidBody*>(object.get()) : nullptr; }
    Collider* ColliderAt(int index) const {
        if (colliders.empty()) return nullptr;
        if (index < 0 || static_cast<std::size_t>(index) >= colliders.size()) return colliders.front();
        return colliders[static_cast<std::size_t>(index)];
    }
};

namespace {
PhysicsProxy* ProxyOf(const btCollisionObject* o) { return o ? static_cast<PhysicsProxy*>(o->getUserPointer()) : nullptr; }
}  // namespace

struct ColliderSlot {
    PhysicsProxy* proxy = nullptr;
    Rigidbody* owner = nullptr;
    std::uint64_t order = 0;  // registration order
    bool trigger = false;
    bool shapeDirty = false;
    bool queued = false;      // waiting in the structure queue
};

struct ContactPair {
    PhysicsProxy* a = nullptr;  // lower id
    PhysicsProxy* b = nullptr;
    Ref<Collider> ca, cb;
    bool trigger = false;
    Vector3 point{0}, normalOnB{0};  // where they last touched
};

using PairKey = std::pair<std::uint64_t, std::uint64_t>;

// A pair in contact, in the world's list sorted by key. An entry whose proxy went is
// marked ended and dropped at the next step.
struct ContactEntry {
    PairKey key;
    ContactPair pair;
    bool known = false;  // touched in the step before too
    bool ended = false;
};

struct ContactEvent {
    enum Type { Enter, Stay, Exit } type;
    bool trigger;
    Ref<Collider> self;
    Ref<GameObject> bodyObject;  // the self side's body object, when not the collider's own
    Ref<Collider> other;
    Vector3 point{0}, normal{0}, relativeVelocity{0};
};

// The sphere swept behind a fast body: stops at solid things that do not move by
// themselves (walls, floors, kinematic and static colliders) on layers it collides with.
struct FastBodySweep : btCollisionWorld::ClosestConvexResultCallback {
    FastBodySweep(const PhysicsWorld::Impl& impl, const btCollisionObject* me, const btVector3& motion);
    bool needsCollision(btBroadphaseProxy* proxy) const override;
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorldSpace) override {
        btVector3 n = normalInWorldSpace ? r.m_hitNormalLocal : r.m_hitCollisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        if (n.dot(dir) > -1e-4f) return m_closestHitFraction;  // surfaces it moves away from
        return ClosestConvexResultCallback::addSingleResult(r, normalInWorldSpace);
    }
    const PhysicsWorld::Impl& impl;
    const btCollisionObject* me;
    btVector3 dir;
};

// Bullet's pair cache finds the pairs of an object leaving the world by walking every pair
// of the world, twice: removing N objects costs N times all pairs. This one keeps each
// proxy's partners, and cleans and removes their pairs in the order the walk would have,
// so everything downstream (manifold order, solver order) stays exactly as it was.
class IndexedPairCache : public btHashedOverlappingPairCache {
public:
    btBroadphasePair* addOverlappingPair(btBroadphaseProxy* a, btBroadphaseProxy* b) override {
        int before = getNumOverlappingPairs();
        btBroadphasePair* pair = btHashedOverlappingPairCache::addOverlappingPair(a, b);
        if (pair && getNumOverlappingPairs() > before) {
            _partners[a].push_back(b);
            _partners[b].push_back(a);
        }
        return pair;
    }

    void* removeOverlappingPair(btBroadphaseProxy* a, btBroadphaseProxy* b, btDispatcher* dispatcher) override {
        int before = getNumOverlappingPairs();
        void* info = btHashedOverlappingPairCache::removeOverlappingPair(a, b, dispatcher);
        if (getNumOverlappingPairs() < before) {
            Forget(a, b);
            Forget(b, a);
        }
        return info;
    }

    void cleanProxyFromPairs(btBroadphaseProxy* proxy, btDispatcher* dispatcher) override {
        for (int index : PairIndicesOf(proxy)) cleanOverlappingPair(getOverlappingPairArray()[index], dispatcher);
    }

    // As the walk does: lowest index first; a removal moves the last pair into the hole.
    void removeOverlappingPairsContainingProxy(btBroadphaseProxy* proxy, btDispatcher* dispatcher) override {
        std::vector<int> indices = PairIndicesOf(proxy);
        btBroadphasePairArray& pairs = getOverlappingPairArray();
        std::size_t next = 0, last = indices.size();
        while (next < last) {
            int i = indices[next];
            bool lastMoves = indices[last - 1] == pairs.size() - 1 && last - 1 != next;
            btBroadphasePair& pair = pairs[i];
            removeOverlappingPair(pair.m_pProxy0, pair.m_pProxy1, dispatcher);
            if (lastMoves) {
                indices[next] = i;  // the moved pair now sits where the removed one was
                --last;
            } else {
                ++next;
            }
        }
        _partners.erase(proxy);
    }

    // Room for a proxy's partners made as it joins the world, so a frame in which a walker
    // first meets a rack allocates nothing.
    void Prepare(const btBroadphaseProxy* proxy) {
        auto& list = _partners[proxy];
        if (list.capacity() < 8) list.reserve(8);
    }

private:
    void Forget(btBroadphaseProxy* of, btBroadphaseProxy* partner) {
        auto it = _partners.find(of);
        if (it == _partners.end()) return;
        auto& list = it->second;
        auto at = std::find(list.begin(), list.end(), partner);
        if (at != list.end()) {
            *at = list.back();
            list.pop_back();
        }
    }
    std::vector<int> PairIndicesOf(btBroadphaseProxy* proxy) {
        std::vector<int> indices;
        auto it = _partners.find(proxy);
        if (it == _partners.end()) return indices;
        const btBroadphasePair* first = getOverlappingPairArrayPtr();
        for (btBroadphaseProxy* other : it->second)
            if (btBroadphasePair* pair = findPair(proxy, other)) indices.push_back(static_cast<int>(pair - first));
        std::sort(indices.begin(), indices.end());
        return indices;
    }
    std::unordered_map<const btBroadphaseProxy*, std::vector<btBroadphaseProxy*>> _partners;
};

// Bullet's dynamics world finds a body leaving it by a search of every moving body; this
// one keeps each body's place in that list (the same swap with the last Bullet does).
class IndexedDynamicsWorld : public btDiscreteDynamicsWorld {
public:
    using btDiscreteDynamicsWorld::btDiscreteDynamicsWorld;
    void addRigidBody(btRigidBody* body) override {
        btDiscreteDynamicsWorld::addRigidBody(body);
        Remember(body);
    }
    void addRigidBody(btRigidBody* body, int group, int mask) override {
        btDiscreteDynamicsWorld::addRigidBody(body, group, mask);
        Remember(body);
    }
    void removeRigidBody(btRigidBody* body) override {
        int i = body->getUserIndex3();
        if (i >= 0 && i < m_nonStaticRigidBodies.size() && m_nonStaticRigidBodies[i] == body) {
            m_nonStaticRigidBodies.swap(i, m_nonStaticRigidBodies.size() - 1);
            m_nonStaticRigidBodies.pop_back();
            if (i < m_nonStaticRigidBodies.size()) m_nonStaticRigidBodies[i]->setUserIndex3(i);
            body->setUserIndex3(-1);
            btCollisionWorld::removeCollisionObject(body);
            return;
        }
        btDiscreteDynamicsWorld::removeRigidBody(body);
    }

private:
    void Remember(btRigidBody* body) {
        int last = m_nonStaticRigidBodies.size() - 1;
        body->setUserIndex3(last >= 0 && m_nonStaticRigidBodies[last] == body ? last : -1);
    }
};

struct PhysicsWorld::Impl : btOverlapFilterCallback {
    explicit Impl(PhysicsWorld& s) : self(s) {
        world.setGravity(btVector3(0, -9.81f, 0));
        // Static objects' bounds are refreshed by hand when they move.
        world.setForceUpdateAllAabbs(false);
        broadphase.getOverlappingPairCache()->setOverlapFilterCallback(this);
    }
    ~Impl() override {
        for (auto& p : proxies)
            if (p && p->inWorld) RemoveFromWorld(*p);
        proxies.clear();
    }

    PhysicsWorld& self;
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    IndexedPairCache pairCache;
    btDbvtBroadphase broadphase{&pairCache};
    btSequentialImpulseConstraintSolver solver;
    IndexedDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};

    // Creation order, null where a proxy went (compacted now and then).
    std::vector<std::unique_ptr<PhysicsProxy>> proxies;
    std::size_t deadProxies = 0;
    std::unordered_map<const Collider*, ColliderSlot> slots;
    std::uint64_t nextOrder = 0;
    std::vector<Collider*> structureQueue;  // colliders whose proxy may have to change
    std::vector<PhysicsProxy*> bodyList;    // every Body proxy, in no particular order
    std::unordered_map<const Rigidbody*, PhysicsProxy*> bodyProxies;
    std::vector<std::pair<PhysicsProxy*, btVector3>> sweepStarts;
    std::vector<ContactEntry> contacts;      // sorted by key
    std::vector<ContactEntry> contactsNext;  // the next step's, built and then swapped in
    std::vector<std::uint32_t> contactsByB;  // indices into contacts by second id, made when needed
    bool contactsByBFresh = false;
    // Reused each step by CollectContacts.
    std::vector<std::pair<PairKey, ContactPair>> touchScratch;
    std::vector<std::pair<PairKey, std::uint32_t>> touchOrder;
    std::vector<ContactEvent> pendingExits;
    // Whether anything moved, changed or woke since the last step. Once a step has run with
    // nothing changed and every dynamic body asleep, Bullet's step would leave everything as
    // it is: further such steps are skipped (a stocked store at rest costs next to nothing).
    bool changed = true;
    bool settled = false;
    std::vector<ContactEvent> stepEvents;
    std::deque<std::vector<Ref<Component>>> receiverBuffers;  // one per nested delivery, kept for reuse
    std::size_t deliveryDepth = 0;
    bool structureDirty = false;
    std::uint64_t syncedStamp = ~std::uint64_t{0};
    std::uint64_t nextId = 1;

    // Which pairs the broadphase hands to the narrowphase (see the header's rules).
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
        return MayPair(ProxyOf(static_cast<btCollisionObject*>(p0->m_clientObject)),
                       ProxyOf(static_cast<btCollisionObject*>(p1->m_clientObject)));
    }
    bool MayPair(const PhysicsProxy* a, const PhysicsProxy* b) const {
        if (!a || !b || a == b) return false;
        if (a->body && a->body == b->body) return false;  // parts of one body
        if (!a->hasBody() && !b->hasBody()) return false;
        if (!self.LayersCollide(a->layer, b->layer)) return false;
        if (a->trigger() || b->trigger()) return true;
        return a->dynamic() || b->dynamic();
    }

    // ---- world membership ----

    void AddToWorld(PhysicsProxy& p) {
        if (p.inWorld) return;
        if (btRigidBody* rb = p.rigid())
            world.addRigidBody(rb, 1, -1);
        else
            world.addCollisionObject(p.object.get(), 1, -1);
        p.inWorld = true;
        changed = true;
        if (btBroadphaseProxy* handle = p.object->getBroadphaseHandle()) pairCache.Prepare(handle);
        if (p.kind == ProxyKind::Body) ApplyGravityFlag(p);
        WakeTouching(p);
    }

    void RemoveFromWorld(PhysicsProxy& p) {
        if (!p.inWorld) return;
        if (btRigidBody* rb = p.rigid())
            world.removeRigidBody(rb);
        else
            world.removeCollisionObject(p.object.get());
        p.inWorld = false;
        changed = true;
    }

    void ApplyGravityFlag(PhysicsProxy& p) {
        btRigidBody* rb = p.rigid();
        if (!rb || p.body->isKinematic()) return;
        rb->setGravity(p.body->useGravity() ? world.getGravity() : btVector3(0, 0, 0));
    }

    // Dynamic bodies that may pair with `p` where its bounds are (and, after a move, where
    // they were), or that are in contact with it, wake up, so they notice it came, moved or
    // went away. A query of the broadphase, not a walk over every pair.
    struct WakeInBounds : btBroadphaseAabbCallback {
        const Impl& impl;
        const PhysicsProxy& p;
        WakeInBounds(const Impl& i, const PhysicsProxy& q) : impl(i), p(q) {}
        bool process(const btBroadphaseProxy* proxy) override {
            auto* o = static_cast<btCollisionObject*>(proxy->m_clientObject);
            PhysicsProxy* op = ProxyOf(o);
            if (op && op->dynamic() && impl.MayPair(&p, op)) o->activate(true);
            return true;
        }
    };
    void WakeTouching(PhysicsProxy& p, const btVector3* wasMin = nullptr, const btVector3* wasMax = nullptr) {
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

    // The live contacts of `p`, in key order: those where it is the second of the pair
    // (their keys are all lower), then those where it is the first.
    template <class F>
    void ForContactsOf(const PhysicsProxy& p, F&& f) {
        if (contacts.empty()) return;
        if (!contactsByBFresh) {
            contactsByB.resize(contacts.size());
            std::iota(contactsByB.begin(), contactsByB.end(), 0u);
            std::sort(contactsByB.begin(), contactsByB.end(), [&](std::uint32_t x, std::uint32_t y) {
                const PairKey& kx = contacts[x].key;
                const PairKey& ky = contacts[y].key;
                return kx.second != ky.second ? kx.second < ky.second : kx.first < ky.first;
            });
            contactsByBFresh = true;
        }
        auto asB = std::lower_bound(contactsByB.begin(), contactsByB.end(), p.id,
                                    [&](std::uint32_t i, std::uint64_t id) { return contacts[i].key.second < id; });
        for (; asB != contactsByB.end() && contacts[*asB].key.second == p.id; ++asB)
            if (!contacts[*asB].ended) f(contacts[*asB]);
        auto asA = std::lower_bound(contacts.begin(), contacts.end(), PairKey(p.id, 0),
                                    [](const ContactEntry& e, const PairKey& k) { return e.key < k; });
        for (; asA != contacts.end() && asA->key.first == p.id; ++asA)
            if (!asA->ended) f(*asA);
    }

    bool KnownContact(const PairKey& key) const {
        auto it = std::lower_bound(contacts.begin(), contacts.end(), key, [](const ContactEntry& e, const PairKey& k) { return e.key < k; });
        return it != contacts.end() && it->key == key && !it->ended;
    }

    // ---- proxies ----

    PhysicsProxy& NewProxy(ProxyKind kind, GameObject* owner) {
        auto p = std::make_unique<PhysicsProxy>();
        p->id = nextId++;
        p->kind = kind;
        p->owner = owner;
        p->layer = owner->layer();
        p->index = proxies.size();
        proxies.push_back(std::move(p));
        return *proxies.back();
    }

    void DestroyProxy(PhysicsProxy* p) {
        EndContactsOf(*p);
        RemoveFromWorld(*p);
        if (p->kind == ProxyKind::Body) {
            PhysicsProxy* last = bodyList.back();
            bodyList[p->bodyIndex] = last;
            last->bodyIndex = p->bodyIndex;
            bodyList.pop_back();
        }
        if (p->compoundDirty) dirtyCompounds.erase(std::remove(dirtyCompounds.begin(), dirtyCompounds.end(), p), dirtyCompounds.end());
        proxies[p->index].reset();
        ++deadProxies;
    }

    // Drops the gaps destroyed proxies left, once they are the greater part of the list.
    void CompactProxies() {
        if (deadProxies < 64 || deadProxies * 2 < proxies.size()) return;
        std::size_t live = 0;
        for (auto& q : proxies)
            if (q) {
                q->index = live;
                proxies[live++] = std::move(q);
            }
        proxies.resize(live);
        deadProxies = 0;
    }

    // The pairs of a proxy about to go: the other side hears the exit at the next step.
    void EndContactsOf(PhysicsProxy& p) {
        ForContactsOf(p, [&](ContactEntry& entry) {
            ContactPair& pair = entry.pair;
            bool aGoes = pair.a == &p;
            PhysicsProxy* other = aGoes ? pair.b : pair.a;
            Ref<Collider> survivor = aGoes ? pair.cb : pair.ca;
            ContactEvent e{ContactEvent::Exit, pair.trigger, survivor, BodyObjectOf(*other, survivor.Get()), nullptr};
            pendingExits.push_back(e);
            if (other->dynamic()) other->object->activate(true);
            entry.ended = true;
        });
    }

    static Ref<GameObject> BodyObjectOf(const PhysicsProxy& p, const Collider* c) {
        GameObject* bodyObj = p.body ? p.body->gameObject() : nullptr;
        if (!bodyObj || (c && c->gameObject() == bodyObj)) return nullptr;
        return bodyObj;
    }

    PhysicsProxy& MakeSingleProxy(Collider* c, ProxyKind kind, Rigidbody* attached) {
        PhysicsProxy& p = NewProxy(kind, c->gameObject());
        p.body = attached;
        p.colliders = {c};
        p.scale = c->gameObject()->transform.lossyScale();
        p.shape = MakeShape(*c, p.scale);
        p.object = std::make_unique<btCollisionObject>();
        p.object->setCollisionShape(p.shape.get());
        p.object->setUserPointer(&p);
        p.object->setWorldTransform(ColliderPose(*c));
        p.rayLayers = Layers::Mask(p.layer);
        int flags = 0;
        if (kind == ProxyKind::Trigger) {
            flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
            flags |= attached ? btCollisionObject::CF_KINEMATIC_OBJECT : btCollisionObject::CF_STATIC_OBJECT;
            p.object->setActivationState(DISABLE_DEACTIVATION);
        } else if (kind == ProxyKind::Character) {
            flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
            p.object->setActivationState(DISABLE_DEACTIVATION);
        } else {
            flags |= btCollisionObject::CF_STATIC_OBJECT;
            p.object->setActivationState(ISLAND_SLEEPING);
        }
        p.object->setCollisionFlags(flags);
        p.object->setFriction(0.6f);
        p.stamp = c->gameObject()->transform.ChangeStamp();
        AddToWorld(p);
        return p;
    }

    PhysicsProxy& MakeBodyProxy(Rigidbody* b) {
        PhysicsProxy& p = NewProxy(ProxyKind::Body, b->gameObject());
        p.body = b;
        p.shape = std::make_unique<btCompoundShape>(true);
        const Transform& t = b->gameObject()->transform;
        btRigidBody::btRigidBodyConstructionInfo info(0, nullptr, p.shape.get());
        info.m_startWorldTransform = MakeTransform(t.position(), t.rotation());
        info.m_friction = 0.6f;
        auto rb = std::make_unique<btRigidBody>(info);
        rb->setUserPointer(&p);
        p.object = std::move(rb);
        p.stamp = t.ChangeStamp();
        ConfigureBody(p);
        p.rigid()->setLinearVelocity(ToBt(b->_velocity));
        p.rigid()->setAngularVelocity(ToBt(b->_angularVelocity));
        AddToWorld(p);
        bodyProxies[b] = &p;
        p.bodyIndex = bodyList.size();
        bodyList.push_back(&p);
        return p;
    }

    // Mass, kinematic flag, damping and frozen axes from the component.
    void ConfigureBody(PhysicsProxy& p) {
        btRigidBody* rb = p.rigid();
        Rigidbody* b = p.body;
        auto* compound = static_cast<btCompoundShape*>(p.shape.get());
        int flags = rb->getCollisionFlags() & ~(btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_STATIC_OBJECT);
        if (b->isKinematic()) {
            rb->setCollisionFlags(flags | btCollisionObject::CF_KINEMATIC_OBJECT);
            rb->setMassProps(0, btVector3(0, 0, 0));
            rb->setActivationState(DISABLE_DEACTIVATION);
        } else {
            rb->setCollisionFlags(flags);
            float mass = std::max(b->mass(), 1e-4f);
            btVector3 inertia(0, 0, 0);
            if (compound->getNumChildShapes() > 0)
                compound->calculateLocalInertia(mass, inertia);
            else
                inertia = btVector3(mass, mass, mass) * 0.1f;
            rb->setMassProps(mass, inertia);
            if (rb->getActivationState() == DISABLE_DEACTIVATION) rb->forceActivationState(ACTIVE_TAG);
            rb->activate(true);
        }
        rb->updateInertiaTensor();
        ConfigureContinuous(p, *compound);
        // Drag d slows a body by e^-d per second; Bullet's damping keeps (1 - damping) per second.
        rb->setDamping(std::clamp(1.0f - std::exp(-b->drag()), 0.0f, 1.0f), std::clamp(1.0f - std::exp(-b->angularDrag()), 0.0f, 1.0f));
        unsigned c = b->constraints();
        using namespace RigidbodyConstraints;
        rb->setLinearFactor(btVector3(c & FreezePositionX ? 0 : 1, c & FreezePositionY ? 0 : 1, c & FreezePositionZ ? 0 : 1));
        rb->setAngularFactor(btVector3(c & FreezeRotationX ? 0 : 1, c & FreezeRotationY ? 0 : 1, c & FreezeRotationZ ? 0 : 1));
        if (c & FreezePosition) rb->setLinearVelocity(rb->getLinearVelocity() * rb->getLinearFactor());
        if (c & FreezeRotation) rb->setAngularVelocity(rb->getAngularVelocity() * rb->getAngularFactor());
        ApplyGravityFlag(p);
    }

    // A body that moves more than half its thickness in a step is swept as a sphere from
    // where it was (SweepFastBodies), so a small fast box cannot jump through a thin wall
    // between two steps. Bullet's own sweep skips compound shapes, which all bodies are.
    static void ConfigureContinuous(PhysicsProxy& p, btCompoundShape& compound) {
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
    void RememberSweepStarts() {
        sweepStarts.clear();
        for (PhysicsProxy* p : bodyList)
            if (p->sweepRadius > 0 && p->inWorld && p->object->isActive()) sweepStarts.emplace_back(p, p->object->getWorldTransform().getOrigin());
    }

    void SweepFastBodies() {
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

    void RebuildCompound(PhysicsProxy& p) {
        auto* compound = static_cast<btCompoundShape*>(p.shape.get());
        while (compound->getNumChildShapes() > 0) compound->removeChildShapeByIndex(compound->getNumChildShapes() - 1);
        p.childShapes.clear();
        p.childScales.clear();
        p.childStamps.clear();
        const Transform& bt = p.owner->transform;
        btTransform inv = MakeTransform(bt.position(), bt.rotation()).inverse();
        p.rayLayers = 0;
        for (Collider* c : p.colliders) {
            Vector3 scale = c->gameObject()->transform.lossyScale();
            p.childShapes.push_back(MakeShape(*c, scale));
            p.childScales.push_back(scale);
            p.childStamps.push_back(c->gameObject()->transform.ChangeStamp());
            compound->addChildShape(inv * ColliderPose(*c), p.childShapes.back().get());
            p.rayLayers |= Layers::Mask(c->gameObject()->layer());
        }
        compound->recalculateLocalAabb();
        p.compoundDirty = false;
        // Shape and mass change together; re-adding refreshes the broadphase entry.
        RemoveFromWorld(p);
        ConfigureBody(p);
        AddToWorld(p);
    }

    // ---- structure: which proxy each collider belongs to ----

    Rigidbody* OwnerOf(const Collider* c) const {
        for (GameObject* o = c->gameObject(); o; o = o->parentObject())
            for (Component* comp : o->components())
                if (auto* b = dynamic_cast<Rigidbody*>(comp); b && bodyProxies.count(b)) return b;
        return nullptr;
    }

    void Detach(Collider* c, ColliderSlot& slot) {
        if (slot.owner) {
            auto it = bodyProxies.find(slot.owner);
            if (it != bodyProxies.end()) {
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

    std::vector<PhysicsProxy*> dirtyCompounds;
    void MarkCompoundDirty(PhysicsProxy& p) {
        if (!p.compoundDirty) dirtyCompounds.push_back(&p);
        p.compoundDirty = true;
        structureDirty = true;
    }

    // `c` may have to move to another proxy (registered, reshaped, a body came or went
    // above it, re-parented): looked at by the next ResolveStructure.
    void QueueStructure(const Collider* c) {
        auto it = slots.find(c);
        if (it == slots.end()) return;
        structureDirty = true;
        if (it->second.queued) return;
        it->second.queued = true;
        structureQueue.push_back(const_cast<Collider*>(c));
    }

    // Every registered collider on `object` and below it.
    void QueueSubtree(GameObject* object) {
        for (Component* comp : object->components())
            if (auto* c = dynamic_cast<Collider*>(comp)) QueueStructure(c);
        for (GameObject* child : object->children()) QueueSubtree(child);
    }

    void Attach(Collider* c, ColliderSlot& slot, Rigidbody* owner) {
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
    void ResolveStructure() {
        if (!structureDirty) return;
        structureDirty = false;
        std::vector<Collider*>& queue = structureWork;
        queue.swap(structureQueue);
        // Unregistered since they were queued: gone from the slots, or queued again.
        queue.erase(std::remove_if(queue.begin(), queue.end(), [&](Collider* c) {
                        auto it = slots.find(c);
                        return it == slots.end() || !it->second.queued;
                    }), queue.end());
        std::sort(queue.begin(), queue.end(), [&](Collider* x, Collider* y) { return slots.at(x).order < slots.at(y).order; });
        queue.erase(std::unique(queue.begin(), queue.end()), queue.end());
        for (Collider* c : queue) {
            ColliderSlot& slot = slots.at(c);
            slot.queued = false;
            Rigidbody* owner = OwnerOf(c);
            if (slot.proxy && slot.owner == owner && slot.trigger == c->isTrigger() && !slot.shapeDirty) continue;
            Detach(c, slot);
            Attach(c, slot, owner);
        }
        // Keep the compound's children in registration order: rebuild whenever membership moved.
        queue.clear();
        std::vector<PhysicsProxy*>& compounds = compoundWork;
        compounds.swap(dirtyCompounds);
        std::sort(compounds.begin(), compounds.end(), [](PhysicsProxy* x, PhysicsProxy* y) { return x->index < y->index; });
        for (PhysicsProxy* p : compounds) {
            if (!p->compoundDirty) continue;
            std::sort(p->colliders.begin(), p->colliders.end(), [&](Collider* x, Collider* y) { return slots.at(x).order < slots.at(y).order; });
            RebuildCompound(*p);
        }
        compounds.clear();
    }
    std::vector<Collider*> structureWork;
    std::vector<PhysicsProxy*> compoundWork;

    // ---- transforms ----

    void SetLayer(PhysicsProxy& p, int layer) {
        if (p.layer == layer) return;
        p.layer = layer;
        // New filter results need a fresh broadphase entry.
        RemoveFromWorld(p);
        AddToWorld(p);
    }

    void SyncSingle(PhysicsProxy& p) {
        Collider* c = p.colliders.front();
        const Transform& t = c->gameObject()->transform;
        std::uint64_t stamp = t.ChangeStamp();
        if (stamp == p.stamp) return;
        p.stamp = stamp;
        changed = true;
        if (p.kind == ProxyKind::Trigger && OwnerOf(c) != p.body) QueueStructure(c);
        if (p.kind == ProxyKind::Static && OwnerOf(c)) QueueStructure(c);
        Vector3 scale = t.lossyScale();
        if (!SameScale(scale, p.scale)) {
            p.scale = scale;
            p.shape = MakeShape(*c, scale);
            p.object->setCollisionShape(p.shape.get());
            if (p.inWorld) broadphase.getOverlappingPairCache()->cleanProxyFromPairs(p.object->getBroadphaseHandle(), &dispatcher);
        }
        p.object->setWorldTransform(ColliderPose(*c));
        p.rayLayers = Layers::Mask(c->gameObject()->layer());
        SetLayer(p, c->gameObject()->layer());
        if (p.inWorld) {
            btBroadphaseProxy* h = p.object->getBroadphaseHandle();
            btVector3 wasMin = h->m_aabbMin, wasMax = h->m_aabbMax;
            world.updateSingleAabb(p.object.get());
            if (p.kind == ProxyKind::Static || p.kind == ProxyKind::Trigger) WakeTouching(p, &wasMin, &wasMax);
        }
    }

    void SyncBody(PhysicsProxy& p) {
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
        changed = true;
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
            auto* compound = static_cast<btCompoundShape*>(p.shape.get());
            btTransform inv = MakeTransform(t.position(), t.rotation()).inverse();
            bool rebuild = false;
            p.rayLayers = 0;
            for (std::size_t i = 0; i < p.colliders.size(); ++i) {
                Collider* c = p.colliders[i];
                const Transform& ct = c->gameObject()->transform;
                p.rayLayers |= Layers::Mask(c->gameObject()->layer());
                std::uint64_t cs = ct.ChangeStamp();
                if (cs == p.childStamps[i]) continue;
                p.childStamps[i] = cs;
                if (!SameScale(ct.lossyScale(), p.childScales[i])) {
                    rebuild = true;
                    continue;
                }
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

    void Sync() {
        ResolveStructure();
        std::uint64_t latest = Transform::LatestChangeStamp();
        if (latest == syncedStamp && !structureDirty) return;
        CompactProxies();
        for (std::size_t i = 0; i < proxies.size(); ++i) {
            if (!proxies[i]) continue;
            PhysicsProxy& p = *proxies[i];
            if (p.kind == ProxyKind::Body)
                SyncBody(p);
            else if (!p.colliders.empty())
                SyncSingle(p);
        }
        ResolveStructure();
        syncedStamp = Transform::LatestChangeStamp();
    }

    // Dynamic bodies that moved write their pose back to their objects.
    void WriteBack() {
        for (PhysicsProxy* ptr : bodyList) {
            PhysicsProxy& p = *ptr;
            if (!p.dynamic() || !p.inWorld) continue;
            btRigidBody* rb = p.rigid();
            if (!rb->isActive()) continue;
            const btTransform& w = rb->getWorldTransform();
            Vector3 pos = FromBt(w.getOrigin());
            Quaternion rot = FromBt(w.getRotation());
            Transform& t = p.owner->transform;
            if (glm::all(glm::lessThan(glm::abs(pos - t.position()), Vector3(1e-6f))) &&
                std::fabs(glm::dot(rot, t.rotation())) > 1 - 1e-7f)
                continue;
            t.SetPositionAndRotation(pos, rot);
            p.stamp = t.ChangeStamp();
            for (std::size_t i = 0; i < p.colliders.size(); ++i) p.childStamps[i] = p.colliders[i]->gameObject()->transform.ChangeStamp();
        }
    }

    // ---- contacts ----

    Vector3 VelocityOfProxy(const PhysicsProxy& p) const {
        if (const btRigidBody* rb = p.rigid()) return FromBt(rb->getLinearVelocity());
        return Vector3(0);
    }

    static bool Awake(const PhysicsProxy& p) { return p.hasBody() && p.object->isActive(); }

    bool AnyDynamicAwake() const {
        for (const PhysicsProxy* p : bodyList)
            if (p->dynamic() && p->inWorld && p->object->isActive()) return true;
        return false;
    }
    // A step that changed nothing has run and every dynamic body sleeps: Bullet's next step
    // would only refresh the same manifolds with the same poses.
    bool Settled() const { return settled && !changed && !AnyDynamicAwake(); }

    bool StillClose(const ContactPair& pair) const {
        if (!pair.ca || !pair.cb || !pair.a->inWorld || !pair.b->inWorld) return false;
        if (!self.LayersCollide(pair.a->layer, pair.b->layer)) return false;
        const btBroadphaseProxy* ha = pair.a->object->getBroadphaseHandle();
        const btBroadphaseProxy* hb = pair.b->object->getBroadphaseHandle();
        if (!ha || !hb) return false;
        for (int k = 0; k < 3; ++k)
            if (ha->m_aabbMin[k] > hb->m_aabbMax[k] + kContactRelease || hb->m_aabbMin[k] > ha->m_aabbMax[k] + kContactRelease) return false;
        return true;
    }

    // This step's touching pairs, one per pair of proxies (the first manifold's), in key
    // order: touchOrder holds (key, index into touchScratch), sorted once. Manifolds whose
    // two sides are both asleep (or static) and whose pair is already known are left out:
    // they did not change, and the pair is carried over as it was.
    void FindTouches() {
        touchScratch.clear();
        touchOrder.clear();
        int n = dispatcher.getNumManifolds();
        for (int i = 0; i < n; ++i) {
            btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
            if (m->getNumContacts() == 0) continue;
            PhysicsProxy* pa = ProxyOf(m->getBody0());
            PhysicsProxy* pb = ProxyOf(m->getBody1());
            if (!pa || !pb) continue;
            PairKey key = pa->id < pb->id ? PairKey(pa->id, pb->id) : PairKey(pb->id, pa->id);
            if (!m->getBody0()->isActive() && !m->getBody1()->isActive() && KnownContact(key)) continue;
            // Triggers overlap only when they interpenetrate; solids touch within the
            // distance the manifold keeps its points for.
            bool triggerPair = pa->trigger() || pb->trigger();
            int best = -1;
            float bestDistance = triggerPair ? 0.0f : std::max(kContactOffset, m->getContactBreakingThreshold()) + 1e-6f;
            for (int k = 0; k < m->getNumContacts(); ++k) {
                float d = m->getContactPoint(k).getDistance();
                if (d < bestDistance) {
                    bestDistance = d;
                    best = k;
                }
            }
            if (best < 0) continue;
            const btManifoldPoint& pt = m->getContactPoint(best);
            Collider* ca = pa->ColliderAt(pa->kind == ProxyKind::Body ? pt.m_index0 : 0);
            Collider* cb = pb->ColliderAt(pb->kind == ProxyKind::Body ? pt.m_index1 : 0);
            Vector3 normalOnB = FromBt(pt.m_normalWorldOnB);
            if (pa->id > pb->id) {
                std::swap(pa, pb);
                std::swap(ca, cb);
                normalOnB = -normalOnB;
            }
            Vector3 point = (FromBt(pt.getPositionWorldOnA()) + FromBt(pt.getPositionWorldOnB())) * 0.5f;
            touchOrder.emplace_back(key, static_cast<std::uint32_t>(touchScratch.size()));
            touchScratch.emplace_back(key, ContactPair{pa, pb, ca, cb, triggerPair, point, normalOnB});
        }
        // By key, then by manifold order, so the first manifold of a pair wins.
        std::sort(touchOrder.begin(), touchOrder.end());
        touchOrder.erase(std::unique(touchOrder.begin(), touchOrder.end(), [](auto& x, auto& y) { return x.first == y.first; }),
                         touchOrder.end());
    }

    // A known pair without a touch this step stays while it is as good as touching, or
    // while neither side is awake (nothing about it changed).
    bool Keeps(const ContactEntry& e) const {
        if (e.pair.trigger) return false;
        return (!Awake(*e.pair.a) && !Awake(*e.pair.b)) || StillClose(e.pair);
    }

    // This step's touches against the last step's, walked together in key order into the
    // next list; no tree, no per-step allocation once the buffers have grown.
    void CollectContacts(std::vector<ContactEvent>& events) {
        FindTouches();
        std::vector<ContactEntry>& next = contactsNext;
        std::vector<std::uint32_t>& gone = goneScratch;
        next.clear();
        gone.clear();
        std::size_t old = 0;
        auto passOld = [&](std::size_t i) {
            ContactEntry& e = contacts[i];
            if (e.ended) return;
            if (Keeps(e)) {
                e.known = true;
                next.push_back(std::move(e));
            } else {
                gone.push_back(static_cast<std::uint32_t>(i));
            }
        };
        for (auto& [key, index] : touchOrder) {
            for (; old < contacts.size() && contacts[old].key < key; ++old) passOld(old);
            bool known = old < contacts.size() && contacts[old].key == key && !contacts[old].ended;
            if (old < contacts.size() && contacts[old].key == key) ++old;
            next.push_back(ContactEntry{key, std::move(touchScratch[index].second), known, false});
        }
        for (; old < contacts.size(); ++old) passOld(old);
        for (const ContactEntry& t : next) Report(t, t.known, events);
        for (std::uint32_t i : gone) {
            const ContactPair& pair = contacts[i].pair;
            events.push_back({ContactEvent::Exit, pair.trigger, pair.ca, BodyObjectOf(*pair.a, pair.ca.Get()), pair.cb});
            events.push_back({ContactEvent::Exit, pair.trigger, pair.cb, BodyObjectOf(*pair.b, pair.cb.Get()), pair.ca});
        }
        contacts.swap(next);
        next.clear();
        contactsByBFresh = false;
    }
    std::vector<std::uint32_t> goneScratch;

    void Report(const ContactEntry& t, bool known, std::vector<ContactEvent>& events) const {
        const ContactPair& pr = t.pair;
        ContactEvent::Type type = known ? ContactEvent::Stay : ContactEvent::Enter;
        // Bodies at rest (a box lying on the floor) keep their contact but say nothing
        // until something wakes them: hundreds of resting boxes cost no frame time.
        if (type == ContactEvent::Stay && !pr.trigger && !Awake(*pr.a) && !Awake(*pr.b)) return;
        // A stay is built only for a side with someone to hear it.
        bool toA = true, toB = true;
        if (type == ContactEvent::Stay) {
            Component::ContactCall call = pr.trigger ? Component::TriggerStayCall : Component::CollisionStayCall;
            toA = Hears(*pr.a, pr.ca.Get(), call);
            toB = Hears(*pr.b, pr.cb.Get(), call);
            if (!toA && !toB) return;
        }
        Vector3 va = VelocityOfProxy(*pr.a), vb = VelocityOfProxy(*pr.b);
        // normalOnB points from b toward a.
        if (toA) events.push_back({type, pr.trigger, pr.ca, BodyObjectOf(*pr.a, pr.ca.Get()), pr.cb, pr.point, pr.normalOnB, va - vb});
        if (toB) events.push_back({type, pr.trigger, pr.cb, BodyObjectOf(*pr.b, pr.cb.Get()), pr.ca, pr.point, -pr.normalOnB, vb - va});
    }

    static bool AnyHears(const GameObject* o, Component::ContactCall call) {
        if (!o) return false;
        for (const Component* c : o->components())
            if (c->WantsContact(call)) return true;
        return false;
    }
    // The collider's object, or its body's object, has a component with that callback.
    static bool Hears(const PhysicsProxy& p, const Collider* c, Component::ContactCall call) {
        if (!c) return false;
        const GameObject* own = c->gameObject();
        if (AnyHears(own, call)) return true;
        const GameObject* bodyObj = p.body ? p.body->gameObject() : nullptr;
        return bodyObj && bodyObj != own && AnyHears(bodyObj, call);
    }

    // A skipped step: every pair is where the last step left it, so the stays it reported
    // are reported again (triggers, and pairs with a kinematic side) and nothing else.
    void RepeatStays(std::vector<ContactEvent>& events) const {
        for (const ContactEntry& e : contacts)
            if (!e.ended) Report(e, true, events);
    }

    static Component::ContactCall CallOf(const ContactEvent& e) {
        if (e.trigger)
            return e.type == ContactEvent::Enter ? Component::TriggerEnterCall
                   : e.type == ContactEvent::Stay ? Component::TriggerStayCall
                                                  : Component::TriggerExitCall;
        return e.type == ContactEvent::Enter ? Component::CollisionEnterCall
               : e.type == ContactEvent::Stay ? Component::CollisionStayCall
                                              : Component::CollisionExitCall;
    }

    void Deliver(GameObject* target, const ContactEvent& e) {
        if (!AnyHears(target, CallOf(e))) return;
        Collision collision;
        collision.collider = e.other.Get();
        collision.gameObject = collision.collider ? collision.collider->gameObject() : nullptr;
        collision.point = e.point;
        collision.normal = e.normal;
        collision.relativeVelocity = e.relativeVelocity;
        // The receivers as they were: a handler may add or remove components. A delivery
        // from inside a handler gets its own buffer; the buffers keep their storage.
        if (deliveryDepth == receiverBuffers.size()) receiverBuffers.emplace_back();
        std::vector<Ref<Component>>& receivers = receiverBuffers[deliveryDepth++];
        receivers.assign(target->components().begin(), target->components().end());
        struct Leave {
            std::size_t& depth;
            ~Leave() { --depth; }
        } leave{deliveryDepth};
        for (auto& r : receivers) {
            Component* c = r.Get();
            if (!c || !c->isActiveAndEnabled()) continue;
            if (e.trigger) {
                if (e.type == ContactEvent::Enter) c->OnTriggerEnter(collision.collider);
                else if (e.type == ContactEvent::Stay) c->OnTriggerStay(collision.collider);
                else c->OnTriggerExit(collision.collider);
            } else {
                if (e.type == ContactEvent::Enter) c->OnCollisionEnter(collision);
                else if (e.type == ContactEvent::Stay) c->OnCollisionStay(collision);
                else c->OnCollisionExit(collision);
            }
        }
    }

    void Dispatch(const std::vector<ContactEvent>& events) {
        for (const ContactEvent& e : events) {
            Collider* self = e.self.Get();
            if (!self) continue;
            Ref<GameObject> colliderObject = self->gameObject();
            Deliver(colliderObject.Get(), e);
            if (GameObject* bo = e.bodyObject.Get()) Deliver(bo, e);
        }
    }
};

// ---- PhysicsWorld ------------------------------------------------------------------

PhysicsWorld::PhysicsWorld(Runtime& runtime) : _runtime(runtime), _impl(std::make_unique<Impl>(*this)) {
    for (auto& m : _matrix) m = Layers::All;
    _runtime.AddSystem(this);
    // Pick up what was switched on before the world existed.
    for (Rigidbody* b : _runtime.FindObjectsOfType<Rigidbody>())
        if (b->isActiveAndEnabled() && !b->_world) Register(b);
    for (Collider* c : _runtime.FindObjectsOfType<Collider>())
        if (c->isActiveAndEnabled() && !c->_world) Register(c);
}

PhysicsWorld::~PhysicsWorld() {
    _runtime.RemoveSystem(this);
    for (auto& [c, slot] : _impl->slots) const_cast<Collider*>(c)->_world = nullptr;
    for (auto& [b, p] : _impl->bodyProxies) const_cast<Rigidbody*>(b)->_world = nullptr;
}

void PhysicsWorld::SetGravity(const Vector3& g) {
    _impl->world.setGravity(ToBt(g));
    _impl->changed = true;
    for (auto& p : _impl->proxies)
        if (p && p->kind == ProxyKind::Body) _impl->ApplyGravityFlag(*p);
}

Vector3 PhysicsWorld::gravity() const { return FromBt(_impl->world.getGravity()); }

void PhysicsWorld::SetLayerCollision(int a, int b, bool collide) {
    a &= 31;
    b &= 31;
    if (collide) {
        _matrix[a] |= Layers::Mask(b);
        _matrix[b] |= Layers::Mask(a);
    } else {
        _matrix[a] &= ~Layers::Mask(b);
        _matrix[b] &= ~Layers::Mask(a);
    }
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
    _impl->Sync();
    bool skip = _impl->Settled();
    if (!skip) {
        bool quiet = !_impl->changed;
        _impl->changed = false;
        _impl->RememberSweepStarts();
        _impl->world.stepSimulation(dt, 0);
        _impl->SweepFastBodies();
        _impl->WriteBack();
        _impl->settled = quiet && !_impl->AnyDynamicAwake();
    }
    std::vector<ContactEvent>& events = _impl->stepEvents;  // reused: a steady step allocates nothing
    events.clear();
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

// ---- registration ----

void PhysicsWorld::Register(Collider* c) {
    if (c->_world == this) return;
    c->_world = this;
    ColliderSlot& slot = _impl->slots[c];
    slot = ColliderSlot{};
    slot.order = _impl->nextOrder++;
    _impl->QueueStructure(c);
}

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
    _impl->MakeBodyProxy(b);
    // The colliders on its object and below may now belong to it.
    _impl->QueueSubtree(b->gameObject());
}

void PhysicsWorld::Unregister(Rigidbody* b) {
    if (b->_world != this) return;
    auto it = _impl->bodyProxies.find(b);
    if (it != _impl->bodyProxies.end()) {
        PhysicsProxy* p = it->second;
        b->_velocity = FromBt(p->rigid()->getLinearVelocity());
        b->_angularVelocity = FromBt(p->rigid()->getAngularVelocity());
        // Its colliders become static or join a body further up.
        std::vector<Collider*> owned = p->owned;
        for (Collider* c : owned) {
            ColliderSlot& slot = _impl->slots.at(c);
            if (slot.proxy == p) slot.proxy = nullptr;
            _impl->Detach(c, slot);
            _impl->QueueStructure(c);
        }
        _impl->bodyProxies.erase(it);
        _impl->DestroyProxy(p);
    }
    b->_world = nullptr;
    _impl->structureDirty = true;
}

void PhysicsWorld::ColliderChanged(Collider* c) {
    auto it = _impl->slots.find(c);
    if (it == _impl->slots.end()) return;
    it->second.shapeDirty = true;
    _impl->QueueStructure(c);
}

void PhysicsWorld::BodyChanged(Rigidbody* b) {
    auto it = _impl->bodyProxies.find(b);
    if (it == _impl->bodyProxies.end()) return;
    PhysicsProxy& p = *it->second;
    // The dynamic flag takes part in pair filtering: re-enter the broadphase.
    _impl->RemoveFromWorld(p);
    _impl->ConfigureBody(p);
    _impl->AddToWorld(p);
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
    return rb ? FromBt(rb->getLinearVelocity()) : b->_velocity;
}

void PhysicsWorld::SetVelocityOf(Rigidbody* b, const Vector3& v) {
    _impl->changed = true;
    if (btRigidBody* rb = RigidOf(*_impl, b)) {
        rb->setLinearVelocity(ToBt(v) * rb->getLinearFactor());
        if (glm::length(v) > 0) rb->activate(true);
    }
}

Vector3 PhysicsWorld::AngularVelocityOf(const Rigidbody* b) const {
    btRigidBody* rb = RigidOf(*_impl, b);
    return rb ? FromBt(rb->getAngularVelocity()) : b->_angularVelocity;
}

void PhysicsWorld::SetAngularVelocityOf(Rigidbody* b, const Vector3& w) {
    _impl->changed = true;
    if (btRigidBody* rb = RigidOf(*_impl, b)) {
        rb->setAngularVelocity(ToBt(w) * rb->getAngularFactor());
        if (glm::length(w) > 0) rb->activate(true);
    }
}

void PhysicsWorld::AddForceTo(Rigidbody* b, const Vector3& f, int mode, bool torque) {
    _impl->changed = true;
    btRigidBody* rb = RigidOf(*_impl, b);
    if (!rb || b->isKinematic()) return;
    btVector3 v = ToBt(f);
    float mass = std::max(b->mass(), 1e-4f);
    switch (static_cast<ForceMode>(mode)) {
    case ForceMode::Force:
        torque ? rb->applyTorque(v) : rb->applyCentralForce(v);
        break;
    case ForceMode::Acceleration:
        if (torque) {
            rb->applyTorque(rb->getInvInertiaTensorWorld().inverse() * v);
        } else {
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
    _impl->changed = true;
    btRigidBody* rb = RigidOf(*_impl, b);
    if (!rb || b->isKinematic()) return;
    if (sleeping) {
        rb->setLinearVelocity(btVector3(0, 0, 0));
        rb->setAngularVelocity(btVector3(0, 0, 0));
        rb->setActivationState(ISLAND_SLEEPING);
    } else {
        rb->activate(true);
    }
}

// ---- queries ----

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

namespace {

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
        return (p->rayLayers & mask) != 0;
    }

    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
        PhysicsProxy* p = ProxyOf(r.m_collisionObject);
        int child = (p->kind == ProxyKind::Body && r.m_localShapeInfo) ? r.m_localShapeInfo->m_triangleIndex : 0;
        Collider* c = p->ColliderAt(child);
        if (!c || !Layers::Contains(mask, c->gameObject()->layer())) return m_closestHitFraction;
        if (!all && r.m_hitFraction >= m_closestHitFraction) return m_closestHitFraction;
        btVector3 n = normalInWorldSpace ? r.m_hitNormalLocal : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        if (all) {
            found.push_back({p, c, r.m_hitFraction, n});
            return m_closestHitFraction;
        }
        found.assign(1, Found{p, c, r.m_hitFraction, n});
        m_closestHitFraction = r.m_hitFraction;
        m_collisionObject = r.m_collisionObject;
        return r.m_hitFraction;
    }
};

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
        if (o == self) return false;
        const PhysicsProxy* p = ProxyOf(o);
        if (!p || p->trigger()) return false;
        return world.LayersCollide(ownLayer, p->layer);
    }

    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorldSpace) override {
        btVector3 n = normalInWorldSpace ? r.m_hitNormalLocal : r.m_hitCollisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        // Surfaces the motion leaves behind do not stop it.
        if (n.dot(dir) > -1e-4f) return m_closestHitFraction;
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

bool PhysicsWorld::Raycast(const Vector3& origin, const Vector3& direction, float maxDistance, LayerMask mask,
                           RaycastHit& hit, QueryTriggers triggers) {
    float len = glm::length(direction);
    if (len < 1e-9f || maxDistance <= 0) return false;
    Vector3 dir = direction / len;
    _impl->Sync();
    RayCallback cb(mask, triggers, false);
    _impl->world.rayTest(ToBt(origin), ToBt(origin + dir * maxDistance), cb);
    if (cb.found.empty()) return false;
    hit = MakeHit(cb.found.front(), origin, dir, maxDistance);
    return true;
}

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

bool PhysicsWorld::SweepCharacter(const CharacterController* controller, const Vector3& from, const Vector3& to,
                                  CharacterSweepHit& hit) {
    _impl->Sync();
    auto it = _impl->slots.find(controller);
    if (it == _impl->slots.end() || !it->second.proxy) return false;
    PhysicsProxy& p = *it->second.proxy;
    auto* shape = dynamic_cast<btConvexShape*>(p.shape.get());
    if (!shape) return false;
    Vector3 offset = controller->center();
    btTransform a = MakeTransform(from + offset, Quaternion(1, 0, 0, 0));
    btTransform b = MakeTransform(to + offset, Quaternion(1, 0, 0, 0));
    SweepCallback cb(p.object.get(), *this, controller->gameObject()->layer(), ToBt(to - from));
    _impl->world.convexSweepTest(shape, a, b, cb, 0.0f);
    if (!cb.hitObject) return false;
    PhysicsProxy* other = ProxyOf(cb.hitObject);
    hit.fraction = cb.m_closestHitFraction;
    hit.normal = glm::normalize(FromBt(cb.normal));
    hit.point = FromBt(cb.point);
    hit.collider = other ? other->ColliderAt(other->kind == ProxyKind::Body ? cb.child : 0) : nullptr;
    return true;
}

namespace Physics {
bool Raycast(const Vector3& origin, const Vector3& direction, float maxDistance, LayerMask mask, RaycastHit& hit,
             QueryTriggers triggers) {
    Runtime* rt = Runtime::CurrentOrNull();
    PhysicsWorld* w = rt ? PhysicsWorld::Of(*rt) : nullptr;
    return w && w->Raycast(origin, direction, maxDistance, mask, hit, triggers);
}
}  // namespace Physics

}  // namespace Tillwick::Engine
