// Customers and the counter in the store scene.
#include "scene/Customers.h"

#include <cmath>


#include "ai/AI_Manager.h"
#include "ai/CustomerManager.h"
#include "ai/CustomerTuning.h"
#include "checkout/CashCounter.h"
#include "platform/navigation/NavigationSystem.h"
#include "platform/physics/Collider.h"
#include "platform/physics/FirstPersonController.h"
#include "platform/runtime/GameObject.h"
#include "platform/runtime/Render.h"
#include "scene/world/StoreWorld.h"
#include "ui/UIManager.h"

namespace Tillwick::Quillfen {

using Engine::GameObject;
using Engine::Vector3;

namespace {

// Builds the checkout counter, the walking world and the customers' manager into the store scene.
// BuildCustomers is the way in: it does nothing without a store, then builds the counter on its
// fixture, sets up the two managers from the store's points and routes, and last gives the HUD two
// questions to ask. The store, the player, the animations and the HUD must already be in the
// scene, since they are read here. A store without a counter fixture still gets its customers, but
// scene.counter stays unset.
GameObject* At(Engine::Runtime& rt, GameObject* parent, const std::string& name, GameObject* where) {
    GameObject* o = rt.CreateObject(name, parent);
    if (where) o->transform.SetPositionAndRotation(where->transform.position(), where->transform.rotation());
    return o;
}

// Adds the counter's components to the fixture the store already has and fills them from the
// store's points and groups. scene.counter is set on the last line, so later steps can test it to
// learn whether a counter was built.
void BuildCounter(Engine::Runtime& rt, GameScene& scene) {
    StoreWorld& store = *scene.store;
    GameObject* fixture = store.Find(StoreNames::CashCounter);
    if (!fixture) return;
    auto* counter = fixture->AddComponent<CashCounter>();
    fixture->AddComponent<CashCounterInteract>();
    counter->queuePoints = store.Group(StoreNames::QueuePoints);
    counter->itemPoints = store.Group(StoreNames::ItemPoints);
    counter->playerPoint = store.Find(StoreNames::PlayerPoint);
    counter->cashierPoint = store.Find(StoreNames::CashierPoint);
    counter->GroundSafeArea = store.Find(StoreNames::CounterSafeArea);
    for (Engine::Collider* c : fixture->GetComponents<Engine::Collider>()) counter->counterColliders.push_back(c);
    // Behind the register at eye height, looking down at the counter's top between where
    // the units are laid out and where the customer stands to pay: both must be in view to
    // be tapped (straight ahead, the units lay outside the picture).
    GameObject* cam = At(rt, fixture, "Counter Camera", counter->playerPoint);
    cam->transform.SetPosition(cam->transform.position() + Vector3(0, 1.6f, 0));
    // This fixed direction stays only when the item points or the queue points are missing;
    // otherwise the block below replaces it.
    cam->transform.SetRotation(Engine::EulerDegrees(Vector3(35, 270, 0)));
    if (!counter->itemPoints.empty() && !counter->queuePoints.empty()) {
        Vector3 units(0);
        // Each position is divided by the count before it is added, so the sum is the average
        // place of the units. The check above keeps the divisor from being zero.
        for (GameObject* p : counter->itemPoints) units += p->transform.position() / static_cast<float>(counter->itemPoints.size());
        const Vector3 customer = counter->queuePoints.front()->transform.position() + Vector3(0, 1.1f, 0);
        const Vector3 look = (units + customer) * 0.5f - cam->transform.position();
        // Yaw turns from +z towards +x, and a positive pitch looks down. A look of (-1, -1, 0)
        // gives yaw -90 and pitch 45: the same side as the fixed 270 above, tilted halfway to the
        // floor.
        const float yaw = glm::degrees(std::atan2(look.x, look.z));
        const float pitch = glm::degrees(std::atan2(-look.y, std::sqrt(look.x * look.x + look.z * look.z)));
        cam->transform.SetRotation(Engine::EulerDegrees(Vector3(pitch, yaw, 0)));
    }
    counter->counterCamera = cam->AddComponent<Engine::Camera>();
    counter->counterCamera->priority = 0;
    counter->player = scene.player;
    if (scene.player) counter->playerController = scene.player->GetComponent<Engine::FirstPersonController>();
    scene.counter = counter;
}

// The braces fill the data set by position, so the order spawn, shop, end has to match the order
// of its fields.
AI::AiRoadPointsDataSet Route(const StoreWorld::Route& r) { return {r.spawnPoint, r.shopPoint, r.endPoint}; }

}  // namespace

void BuildCustomers(Engine::Runtime& rt, const GameSceneOptions& options, GameScene& scene) {
    if (!scene.store) return;
    Engine::Runtime::BuildScope build(rt);
    StoreWorld& store = *scene.store;
    BuildCounter(rt, scene);

    GameObject* worldObj = rt.CreateObject("AI_Manager");
    auto* world = worldObj->AddComponent<AI::AI_Manager>();
    world->shopDoorPoint = store.Find(StoreNames::ShopDoorPoint);
    world->sleepingPoint = store.Find(StoreNames::SleepingPoint);
    world->poolContainer = rt.CreateObject("Customers", worldObj);
    world->aiWalkablesContainer = store.gameObject();
    // The hook holds a reference that is tested on each call rather than a bare pointer, so a
    // rescan asked for after the store is gone does nothing.
    world->rescanWalkables = [ref = Engine::Ref<StoreWorld>(&store)] {
        if (StoreWorld* s = ref.Get()) s->navigation().Rescan();
    };
    scene.aiManager = world;

    auto* customers = rt.CreateObject("CustomerManager")->AddComponent<AI::CustomerManager>();
    std::vector<std::string> errors;
    customers->ApplyTuning(AI::LoadCustomerTuning(options.assets, errors));
    // Problems in the tuning go to the scene's error list and do not stop the build: the manager
    // is given whatever was loaded.
    for (auto& e : errors) scene.errors.push_back(std::move(e));
    for (const StoreWorld::Route& r : store.buyerRoutes) customers->buyerAiRoadPointsDataSets.push_back(Route(r));
    for (const StoreWorld::Route& r : store.strollerRoutes) customers->strollersAiRoadPointsDataSet.push_back(Route(r));
    customers->splashScreenSpawnPointsContainer = store.GroupContainer(StoreNames::LoadingSpawnPoints);
    customers->customersContainer = world->poolContainer;
    customers->animatorController = scene.animations.Find("Customer");
    scene.customers = customers;

    // What the day flow asks of the customers and the counter.
    scene.hud->customersInShop = [] {
        // The manager is looked up at each call and not captured, so the answer is simply no while
        // there is none.
        const AI::CustomerManager* m = AI::CustomerManager::Instance();
        return m && m->HasCustomersInShop();
    };
    scene.hud->customersQueueing = [] {
        const CashCounter* c = CashCounter::Instance();
        return c && c->HasCustomersInQueue();
    };
}

}  // namespace Tillwick::Quillfen
