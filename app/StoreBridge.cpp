// Store joining.
#include "app/StoreBridge.h"

#include "catalogue/ShopManager.h"
#include "core/world/StoreWorld.h"
#include "interaction/Gate.h"
#include "platform/physics/FirstPersonController.h"
#include "platform/runtime/GameObject.h"
#include "platform/runtime/Render.h"
#include "platform/runtime/Runtime.h"

namespace Tillwick::App {

bool JoinStore(Engine::Runtime& rt, const Quillfen::GameScene& scene, const std::filesystem::path& assets,
               std::vector<std::string>& errors) {
    if (rt.FindObjectOfType<Quillfen::StoreWorld>(true)) return true;
    Quillfen::StoreWorld* store = Quillfen::LoadStoreScene(rt, assets, errors);
    if (!store) return false;
    Quillfen::ShopManager* shop = scene.shop;
    if (!shop) return true;

    // Built outside a build scope: the controller makes its camera pivot in its creation step.
    Engine::GameObject* player = store->SpawnPlayer();
    auto* controller = player->GetComponent<Engine::FirstPersonController>();
    // The player camera rides the controller's pitch pivot, so looking turns the view.
    if (Engine::GameObject* camera = shop->virtualCam ? shop->virtualCam->gameObject() : nullptr; camera && controller && controller->cameraRoot) {
        camera->transform.SetParent(controller->cameraRoot, false);
        camera->transform.SetLocalPosition(Engine::Vector3(0));
        camera->transform.SetLocalRotation(Engine::Quaternion(1, 0, 0, 0));
    }
    shop->playerFPS = player;

    // The gate's logic stands where the entrance is; the entrance's volume under it is
    // what the aiming ray finds.
    Engine::GameObject* entrance = store->Find(Quillfen::StoreNames::EntranceGate);
    if (scene.gate && entrance) {
        Engine::GameObject* gate = scene.gate->gameObject();
        gate->transform.SetPositionAndRotation(entrance->transform.position(), entrance->transform.rotation());
        entrance->transform.SetParent(&gate->transform, true);
    }
    return true;
}

}  // namespace Tillwick::App
