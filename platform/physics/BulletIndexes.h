// Bullet's pair cache and dynamics world with each object's place kept, so an object
// leaves the world without a walk over every pair or every moving body.
#pragma once

#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <unordered_map>
#include <vector>

namespace Tillwick::Engine {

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

}  // namespace Tillwick::Engine
