// The physics world's inside, shared by its parts: the proxies Bullet sees for colliders
// and bodies, the contact book, and the world itself. Only platform/physics includes it.
#pragma once

#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <deque>
#include <memory>
#include <numeric>
#include <unordered_map>
#include <vector>

#include "platform/physics/BulletIndexes.h"
#include "platform/physics/CharacterMotor.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "platform/runtime/GameObject.h"

namespace Tillwick::Engine {

// Keeps the recycling heap Bullet allocates from linked in (BulletAllocator.cpp).
void UseBulletAllocator();

namespace PhysicsDetail {

inline constexpr float kContactOffset = 0.01f;  // solids closer than this count as touching
// Solids that touched keep touching until their bounds are this far apart: a box pressed
// against a wall by a hand that trembles by millimetres is one contact, not a flicker.
inline constexpr float kContactRelease = 0.05f;
inline constexpr float kMinExtent = 0.001f;

inline btVector3 ToBt(const Vector3& v) { return {v.x, v.y, v.z}; }
inline Vector3 FromBt(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
inline btQuaternion ToBt(const Quaternion& q) { return {q.x, q.y, q.z, q.w}; }
inline Quaternion FromBt(const btQuaternion& q) { return Quaternion(q.w(), q.x(), q.y(), q.z()); }
inline btTransform MakeTransform(const Vector3& p, const Quaternion& q) { return btTransform(ToBt(q), ToBt(p)); }

inline Vector3 Abs(const Vector3& v) { return {std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)}; }

// The shape's pose in the world: the object's pose, offset by the scaled center.
inline btTransform ColliderPose(const Collider& c) {
    const Transform& t = c.gameObject()->transform;
    Quaternion r = t.rotation();
    return MakeTransform(t.position() + r * (c.center() * t.lossyScale()), r);
}

// Builds the shape at the object's current scale.
std::unique_ptr<btCollisionShape> MakeShape(const Collider& c, const Vector3& scale);

inline bool SameScale(const Vector3& a, const Vector3& b) { return glm::all(glm::lessThan(glm::abs(a - b), Vector3(1e-5f))); }

}  // namespace PhysicsDetail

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

inline PhysicsProxy* ProxyOf(const btCollisionObject* o) { return o ? static_cast<PhysicsProxy*>(o->getUserPointer()) : nullptr; }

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

struct PhysicsWorld::Impl : btOverlapFilterCallback, TransformWatcher {
    explicit Impl(PhysicsWorld& s);
    ~Impl() override;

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
    // Counts every change a query could see: a proxy made, moved, reshaped or gone, a step
    // that ran, the layer matrix. A query asked again with nothing counted since is answered
    // from memory (the player standing still sweeps the same capsule every frame).
    std::uint64_t version = 0;
    void MarkChanged() {
        changed = true;
        ++version;
    }
    struct RayMemo {
        std::uint64_t version = ~std::uint64_t{0};
        Vector3 origin{0}, direction{0};
        float maxDistance = 0;
        LayerMask mask = 0;
        QueryTriggers triggers = QueryTriggers::Hit;
        bool found = false;
        RaycastHit hit;
    };
    struct SweepMemo {
        std::uint64_t version = ~std::uint64_t{0};
        const Collider* controller = nullptr;
        Vector3 from{0}, to{0}, offset{0};
        int layer = 0;
        bool found = false;
        CharacterSweepHit hit;
    };
    std::array<RayMemo, 4> rayMemos;
    std::array<SweepMemo, 2> sweepMemos;
    std::size_t nextRayMemo = 0, nextSweepMemo = 0;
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

    void AddToWorld(PhysicsProxy& p);

    void RemoveFromWorld(PhysicsProxy& p);

    void ApplyGravityFlag(PhysicsProxy& p);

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
    void WakeTouching(PhysicsProxy& p, const btVector3* wasMin = nullptr, const btVector3* wasMax = nullptr);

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

    bool KnownContact(const PairKey& key) const;

    // ---- proxies ----

    PhysicsProxy& NewProxy(ProxyKind kind, GameObject* owner);

    void DestroyProxy(PhysicsProxy* p);

    void CompactProxies();

    void EndContactsOf(PhysicsProxy& p);

    static Ref<GameObject> BodyObjectOf(const PhysicsProxy& p, const Collider* c) {
        GameObject* bodyObj = p.body ? p.body->gameObject() : nullptr;
        if (!bodyObj || (c && c->gameObject() == bodyObj)) return nullptr;
        return bodyObj;
    }

    PhysicsProxy& MakeSingleProxy(Collider* c, ProxyKind kind, Rigidbody* attached);

    PhysicsProxy& MakeBodyProxy(Rigidbody* b);

    void ConfigureBody(PhysicsProxy& p);

    static void ConfigureContinuous(PhysicsProxy& p, btCompoundShape& compound);

    void RememberSweepStarts();

    void SweepFastBodies();

    void RebuildCompound(PhysicsProxy& p);

    // ---- structure: which proxy each collider belongs to ----

    Rigidbody* OwnerOf(const Collider* c) const;

    void Detach(Collider* c, ColliderSlot& slot);

    std::vector<PhysicsProxy*> dirtyCompounds;
    void MarkCompoundDirty(PhysicsProxy& p);

    void QueueStructure(const Collider* c);

    void QueueSubtree(GameObject* object);

    void Attach(Collider* c, ColliderSlot& slot, Rigidbody* owner);

    void ResolveStructure();
    std::vector<Collider*> structureWork;
    std::vector<PhysicsProxy*> compoundWork;

    // ---- transforms ----

    void SetLayer(PhysicsProxy& p, int layer);

    void SyncSingle(PhysicsProxy& p);

    void SyncBody(PhysicsProxy& p);

    void Sync();
    // Objects with a collider or a body whose transform changed since the last sync: only
    // their proxies are looked at, so a still world costs nothing however large it is.
    std::vector<Ref<GameObject>> movedObjects;
    std::vector<PhysicsProxy*> syncWork;
    void TransformChanged(GameObject& object) override { movedObjects.emplace_back(&object); }
    void SyncProxy(PhysicsProxy& p) {
        if (p.kind == ProxyKind::Body)
            SyncBody(p);
        else if (!p.colliders.empty())
            SyncSingle(p);
    }

    void WriteBack();

    // ---- contacts ----

    Vector3 VelocityOfProxy(const PhysicsProxy& p) const;

    static bool Awake(const PhysicsProxy& p) { return p.hasBody() && p.object->isActive(); }

    bool AnyDynamicAwake() const;
    // A step that changed nothing has run and every dynamic body sleeps: Bullet's next step
    // would only refresh the same manifolds with the same poses.
    bool Settled() const { return settled && !changed && !AnyDynamicAwake(); }

    bool StillClose(const ContactPair& pair) const;

    void FindTouches();

    bool Keeps(const ContactEntry& e) const;

    void CollectContacts(std::vector<ContactEvent>& events);
    std::vector<std::uint32_t> goneScratch;

    void Report(const ContactEntry& t, bool known, std::vector<ContactEvent>& events) const;

    static bool AnyHears(const GameObject* o, Component::ContactCall call);
    static bool Hears(const PhysicsProxy& p, const Collider* c, Component::ContactCall call);

    void RepeatStays(std::vector<ContactEvent>& events) const;

    static Component::ContactCall CallOf(const ContactEvent& e);

    void Deliver(GameObject* target, const ContactEvent& e);

    void Dispatch(const std::vector<ContactEvent>& events);
};

}  // namespace Tillwick::Engine
