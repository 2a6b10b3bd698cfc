// The player's hands in the scene.
#include "scene/Hands.h"

#include "catalogue/ShopManager.h"
#include "core/StoreLayers.h"
#include "interaction/InteractionSystem.h"
#include "interaction/PlayerInteractionController.h"
#include "interaction/PlayerTouchControls.h"
#include "interaction/ShopLaptop.h"
#include "logistics/BoxManager.h"
#include "logistics/ProductBox.h"
#include "logistics/TrashBin.h"
#include "platform/widgets/Widgets.h"
#include "platform/physics/FirstPersonController.h"
#include "platform/physics/Rigidbody.h"
#include "platform/runtime/GameObject.h"
#include "platform/runtime/Render.h"
#include "scene/world/StoreWorld.h"
#include "ui/UIManager.h"

namespace Tillwick::Quillfen {

using Engine::GameObject;
namespace L = Engine::Layers;

namespace {

// Stops at the first match. The cast passes over null entries and boxes that are not a ProductBox,
// so only product boxes with a count of zero or less make this true.
bool EmptyBoxesLying() {
    const BoxManager* boxes = BoxManager::Instance();
    if (!boxes) return false;
    for (const Box* b : boxes->boxesWeHave)
        if (const auto* p = dynamic_cast<const ProductBox*>(b); p && p->ItemsCount() <= 0) return true;
    return false;
}

// Assigning onClick replaces whatever handler the button had. When the canvas, the named object or
// its Button is absent the action is dropped without a warning, so a HUD layout may leave out
// buttons.
void OnClick(const UIManager& hud, const char* name, std::function<void()> action) {
    GameObject* o = hud.canvas ? hud.canvas->Find(name) : nullptr;
    if (auto* button = o ? o->GetComponent<Engine::Button>() : nullptr) button->onClick = std::move(action);
}

// The HUD's buttons of the hands press the interaction system's operations.
void BindButtons(UIManager& hud, InteractionSystem& system) {
    // The handlers are stored in the HUD's buttons, so each press asks the Ref for the system
    // again and does nothing once Get returns null.
    Engine::Ref<InteractionSystem> ref(&system);
    // Turns a member function into a click handler, which lets one table below bind them all. An
    // operation fits only if it takes no arguments and returns OperationResult; the result is
    // discarded.
    auto press = [ref](OperationResult (InteractionSystem::*op)()) {
        return [ref, op] {
            if (InteractionSystem* is = ref.Get()) (void)(is->*op)();
        };
    };
    OnClick(hud, "ThrowButton", press(&InteractionSystem::DropClicked));
    OnClick(hud, "OpenButton", press(&InteractionSystem::OpenClicked));
    OnClick(hud, "CloseButton", press(&InteractionSystem::CloseClicked));
    OnClick(hud, "RotateLeftButton", press(&InteractionSystem::RotateLeftClicked));
    OnClick(hud, "RotateRightButton", press(&InteractionSystem::RotateRightClicked));
    OnClick(hud, "RackPlaceButton", press(&InteractionSystem::RackPlaceClicked));
    OnClick(hud, "RackCancelButton", press(&InteractionSystem::RackCancelPlaceClicked));
    OnClick(hud, "RackSellButton", press(&InteractionSystem::DeleteRackShowPanelClicked));
    OnClick(hud, "SellRackConfirmButton", press(&InteractionSystem::OnRackInteractionDeleteClicked));
    // This one calls a free function, so it does not go through press. The panel itself must carry
    // the Button, and it is the same object BuildInteraction shows and hides.
    OnClick(hud, "DeleteExtraEmptyBoxesPanel", [] { (void)DeleteExtraEmptyBoxes(); });
    // The two lookups differ when nothing is found: storeBuildPanel becomes null, while
    // holdFillRing keeps its earlier value unless the ring object exists.
    if (hud.canvas) {
        system.storeBuildPanel = hud.canvas->Find("RackBuildPanel");
        if (GameObject* ring = hud.canvas->Find("RackHoldRing")) system.holdFillRing = ring->GetComponent<Engine::Image>();
    }
}

}  // namespace

// The system is stored in the scene before the HUD check, so racks can subscribe and JoinHands can
// go on without a HUD. In that case no listener, button or extra panel is set up.
void BuildInteraction(Engine::Runtime& rt, GameScene& scene) {
    auto* is = rt.CreateObject("InteractionSystem")->AddComponent<InteractionSystem>();
    scene.interaction = is;
    UIManager* hud = scene.hud;
    if (!hud) return;
    Engine::GameObject* cleanUp = hud->canvas ? hud->canvas->Find("DeleteExtraEmptyBoxesPanel") : nullptr;
    // The HUD and the clean-up panel are captured as separate Refs and checked separately, so
    // either can be missing without stopping the other. The search for empty boxes comes last in
    // the condition, so the box list is walked only while the bin is in view and the hands are
    // empty.
    is->OnInteractionChange.Subscribe([hud = Engine::Ref<UIManager>(hud), cleanUp = Engine::Ref<GameObject>(cleanUp)](const InteractionProperties& p) {
        if (UIManager* h = hud.Get()) h->OnInteractionInView(p);
        // Looking at the bin with empty hands offers to clear every empty box at once.
        if (GameObject* panel = cleanUp.Get())
            panel->SetActive(p.hasInteraction && !p.isHolding && p.interactionType == InteractionType::TrashBin && EmptyBoxesLying());
    });
    BindButtons(*hud, *is);
    // Panels the HUD or the shop does not have are skipped, so ExtraPanels never receives a null
    // from here.
    for (GameObject* panel : {hud->PriceChangePanel, hud->panel, hud->levelUpPanel, scene.shop ? scene.shop->ShopUIPanel : nullptr})
        if (panel) is->ExtraPanels.push_back(panel);
}

namespace {

// Expects scene.store to be set, which JoinHands checks first. A fixture the store cannot find is
// passed over. TrashBin and ShopLaptop are added without looking for earlier ones, so this is to
// run once for a store.
void JoinFixtures(GameScene& scene) {
    StoreWorld* store = scene.store;
    if (GameObject* bin = store->Find(StoreNames::TrashBin)) {
        auto* trash = bin->AddComponent<TrashBin>();
        trash->dumpTarget = store->Find(StoreNames::DumpTarget);
        // A still body, so that boxes thrown at the bin report their contact to it.
        bin->AddComponent<Engine::Rigidbody>()->SetKinematic(true);
    }
    if (GameObject* laptop = store->Find(StoreNames::Laptop)) laptop->AddComponent<ShopLaptop>();
    // An Interactable already on the counter is kept with its own type; only a counter without one
    // is given the CashCounter type.
    if (GameObject* counter = store->Find(StoreNames::CashCounter); counter && !counter->GetComponent<Interactable>())
        counter->AddComponent<Interactable>()->interactionType = InteractionType::CashCounter;
}

}  // namespace

// Needs the store, the player and the interaction system, and changes nothing if one is absent.
// The shop camera, the FirstPersonController and the HUD are optional and have fallbacks below.
void JoinHands(Engine::Runtime& rt, GameScene& scene) {
    if (!scene.store || !scene.player || !scene.interaction) return;
    JoinFixtures(scene);
    GameObject* player = scene.player;
    auto* body = player->GetComponent<Engine::FirstPersonController>();
    // Null when there is no shop or no virtual camera. The player's own transform then serves for
    // aiming, and the box holder hangs on the player.
    Engine::Transform* camera = scene.shop && scene.shop->virtualCam ? &scene.shop->virtualCam->transform() : nullptr;

    auto* hands = player->AddComponent<PlayerInteractionController>();
    hands->cam = camera ? camera : &player->transform;
    hands->CamRoot = body ? body->cameraRoot : nullptr;
    // Empty hands aim at fixtures, racks (through their shelves) and boxes; walls stop the ray.
    hands->IntractLayerMask = L::Mask(StoreLayers::Default) | L::Mask(StoreLayers::RacksAndBoxes) | L::Mask(StoreLayers::Walls);
    // A box in the hands looks through racks and boxes for shelves and the bin.
    hands->ShelfIntractLayerMask = L::Mask(StoreLayers::Default) | L::Mask(StoreLayers::Shelves) | L::Mask(StoreLayers::Walls);

    Engine::Runtime::BuildScope scope(rt);
    // Under the camera the holder follows the view up and down, so a held box stays in sight, a
    // little below the centre. Its layer is in neither mask above, so the aiming ray does not hit
    // the holder itself. It starts switched off.
    GameObject* boxHolder = rt.CreateObject("BoxHolder", camera ? camera->gameObject() : player);
    boxHolder->transform.SetLocalPosition(Engine::Vector3(0, -0.35f, 0.9f));
    boxHolder->SetLayer(StoreLayers::IgnoreRaycast);
    boxHolder->SetActive(false);
    hands->BoxHolder = boxHolder;
    // The carried rack stands on the floor in front of the player, turning with the body.
    GameObject* rackHolder = rt.CreateObject("RackHolder", player);
    // Five units ahead at the body's own height. Its parent is the player and not the camera, so
    // looking up or down does not lift the rack off the floor.
    rackHolder->transform.SetLocalPosition(Engine::Vector3(0, 0, 5));
    hands->RackHolder = rackHolder;

    // Without a HUD the controls are created with no parent. Bind receives the result of the
    // controller lookup, which is null when the player has no FirstPersonController.
    auto* touch = rt.CreateObject("TouchControls", scene.hud ? scene.hud->gameObject() : nullptr)->AddComponent<PlayerTouchControls>();
    touch->Bind(body);
}

}  // namespace Tillwick::Quillfen
