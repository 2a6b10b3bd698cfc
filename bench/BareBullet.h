// The same collision scene in a plain Bullet world, with none of our bookkeeping: what the
// library alone costs for a scene, so a benchmark can print the ratio in one run.
#pragma once

#include <btBulletDynamicsCommon.h>

#include <memory>
#include <vector>

#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/runtime/Runtime.h"

namespace Tillwick::Bench {

struct BareBullet {
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
    std::vector<std::unique_ptr<btCollisionShape>> shapes;
    std::vector<std::unique_ptr<btCollisionObject>> objects;

    BareBullet() {
        world.setGravity(btVector3(0, -9.81f, 0));
        world.setForceUpdateAllAabbs(false);
    }
    ~BareBullet() {
        for (auto& o : objects) {
            if (auto* rb = btRigidBody::upcast(o.get()))
                world.removeRigidBody(rb);
            else
                world.removeCollisionObject(o.get());
        }
    }

    // A box at `center` with half extents `half`: static with mass 0, else dynamic.
    btCollisionObject* AddBox(const btVector3& center, const btVector3& half, float mass) {
        shapes.push_back(std::make_unique<btBoxShape>(half));
        btTransform pose(btQuaternion::getIdentity(), center);
        if (mass <= 0) {
            auto o = std::make_unique<btCollisionObject>();
            o->setCollisionShape(shapes.back().get());
            o->setWorldTransform(pose);
            o->setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT);
            world.addCollisionObject(o.get());
            objects.push_back(std::move(o));
        } else {
            btVector3 inertia(0, 0, 0);
            shapes.back()->calculateLocalInertia(mass, inertia);
            btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, shapes.back().get(), inertia);
            info.m_startWorldTransform = pose;
            auto rb = std::make_unique<btRigidBody>(info);
            world.addRigidBody(rb.get());
            objects.push_back(std::move(rb));
        }
        return objects.back().get();
    }

    // Every solid collider of the runtime as a box of its bounds: one dynamic box per
    // dynamic body (its first collider's bounds), a static box for everything else.
    void MirrorSolids(Engine::Runtime& runtime) {
        std::vector<const Engine::Rigidbody*> bodies;
        for (Engine::Collider* c : runtime.FindObjectsOfType<Engine::Collider>()) {
            if (c->isTrigger() || !c->enabled()) continue;
            Engine::Rigidbody* body = c->attachedRigidbody();
            bool dynamic = body && !body->isKinematic();
            if (dynamic && std::find(bodies.begin(), bodies.end(), body) != bodies.end()) continue;
            if (dynamic) bodies.push_back(body);
            Engine::Bounds b = c->bounds();
            Engine::Vector3 mid = (b.min + b.max) * 0.5f, half = glm::max((b.max - b.min) * 0.5f, Engine::Vector3(0.005f));
            AddBox({mid.x, mid.y, mid.z}, {half.x, half.y, half.z}, dynamic ? body->mass() : 0.0f);
        }
    }

    int AwakeBodies() const {
        int n = 0;
        for (auto& o : objects)
            if (btRigidBody::upcast(o.get()) && o->isActive()) ++n;
        return n;
    }

    void Step(float dt = 1.0f / 60.0f) { world.stepSimulation(dt, 0); }
};

}  // namespace Tillwick::Bench
