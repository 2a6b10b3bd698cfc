// The physics world's contact book: each step's touching pairs merged with the last
// step's into enters, stays and exits, and delivered to the components that listen.
#include "platform/physics/PhysicsWorldImpl.h"

namespace Tillwick::Engine {

using namespace PhysicsDetail;

bool PhysicsWorld::Impl::KnownContact(const PairKey& key) const {
    auto it = std::lower_bound(contacts.begin(), contacts.end(), key, [](const ContactEntry& e, const PairKey& k) { return e.key < k; });
    return it != contacts.end() && it->key == key && !it->ended;
}

// The pairs of a proxy about to go: the other side hears the exit at the next step.
void PhysicsWorld::Impl::EndContactsOf(PhysicsProxy& p) {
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

Vector3 PhysicsWorld::Impl::VelocityOfProxy(const PhysicsProxy& p) const {
    if (const btRigidBody* rb = p.rigid()) return FromBt(rb->getLinearVelocity());
    return Vector3(0);
}

bool PhysicsWorld::Impl::StillClose(const ContactPair& pair) const {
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
void PhysicsWorld::Impl::FindTouches() {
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
bool PhysicsWorld::Impl::Keeps(const ContactEntry& e) const {
    if (e.pair.trigger) return false;
    return (!Awake(*e.pair.a) && !Awake(*e.pair.b)) || StillClose(e.pair);
}

// This step's touches against the last step's, walked together in key order into the
// next list; no tree, no per-step allocation once the buffers have grown.
void PhysicsWorld::Impl::CollectContacts(std::vector<ContactEvent>& events) {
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

void PhysicsWorld::Impl::Report(const ContactEntry& t, bool known, std::vector<ContactEvent>& events) const {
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

bool PhysicsWorld::Impl::AnyHears(const GameObject* o, Component::ContactCall call) {
    if (!o) return false;
    for (const Component* c : o->components())
        if (c->WantsContact(call)) return true;
    return false;
}

// The collider's object, or its body's object, has a component with that callback.
bool PhysicsWorld::Impl::Hears(const PhysicsProxy& p, const Collider* c, Component::ContactCall call) {
    if (!c) return false;
    const GameObject* own = c->gameObject();
    if (AnyHears(own, call)) return true;
    const GameObject* bodyObj = p.body ? p.body->gameObject() : nullptr;
    return bodyObj && bodyObj != own && AnyHears(bodyObj, call);
}

// A skipped step: every pair is where the last step left it, so the stays it reported
// are reported again (triggers, and pairs with a kinematic side) and nothing else.
void PhysicsWorld::Impl::RepeatStays(std::vector<ContactEvent>& events) const {
    for (const ContactEntry& e : contacts)
        if (!e.ended) Report(e, true, events);
}

Component::ContactCall PhysicsWorld::Impl::CallOf(const ContactEvent& e) {
    if (e.trigger)
        return e.type == ContactEvent::Enter ? Component::TriggerEnterCall
               : e.type == ContactEvent::Stay ? Component::TriggerStayCall
                                              : Component::TriggerExitCall;
    return e.type == ContactEvent::Enter ? Component::CollisionEnterCall
           : e.type == ContactEvent::Stay ? Component::CollisionStayCall
                                          : Component::CollisionExitCall;
}

void PhysicsWorld::Impl::Deliver(GameObject* target, const ContactEvent& e) {
    const Component::ContactCall call = CallOf(e);
    if (!AnyHears(target, call)) return;
    Collision collision;
    collision.collider = e.other.Get();
    collision.gameObject = collision.collider ? collision.collider->gameObject() : nullptr;
    collision.point = e.point;
    collision.normal = e.normal;
    collision.relativeVelocity = e.relativeVelocity;
    // The receivers as they were: a handler may add or remove components. Only those that
    // take this call are held (each hold costs a reference count). A delivery from inside a
    // handler gets its own buffer; the buffers keep their storage.
    if (deliveryDepth == receiverBuffers.size()) receiverBuffers.emplace_back();
    std::vector<Ref<Component>>& receivers = receiverBuffers[deliveryDepth++];
    receivers.clear();
    for (Component* c : target->components())
        if (c->WantsContact(call)) receivers.emplace_back(c);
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

void PhysicsWorld::Impl::Dispatch(const std::vector<ContactEvent>& events) {
    for (const ContactEvent& e : events) {
        Collider* self = e.self.Get();
        if (!self) continue;
        Ref<GameObject> colliderObject = self->gameObject();
        Deliver(colliderObject.Get(), e);
        if (GameObject* bo = e.bodyObject.Get()) Deliver(bo, e);
    }
}

}  // namespace Tillwick::Engine
