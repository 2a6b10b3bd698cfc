// Nolly's steps in the store scene.
#include "scene/Alerts.h"

#include "alerts/AlertSteps.h"
#include "alerts/AlertSystem.h"
#include "alerts/BubblePlacement.h"
#include "alerts/ScreenArrowHandler.h"
#include "catalogue/ShopManager.h"
#include "checkout/CashCounter.h"
#include "core/Prefs.h"
#include "interaction/Gate.h"
#include "interaction/PlayerTouchControls.h"
#include "logistics/CartSystem.h"
#include "logistics/NextDeliveryPopUp.h"
#include "logistics/OrderSystem.h"
#include "platform/animation/Animator.h"
#include "platform/physics/Collider.h"
#include "platform/physics/FirstPersonController.h"
#include "platform/runtime/CameraRig.h"
#include "platform/runtime/GameObject.h"
#include "platform/runtime/Render.h"
#include "platform/widgets/Localization.h"
#include "platform/widgets/Widgets.h"
#include "scene/world/StoreWorld.h"
#include "shelving/RackManager.h"
#include "ui/UIManager.h"

namespace Tillwick::Quillfen {

using Engine::GameObject;

namespace {

// Where the first free box is set down: the first delivery point, a little off the ground.
GameObject* MakeTruckBoxPoint(Engine::Runtime& rt, GameScene& scene) {
    GameObject* point = rt.CreateObject("TruckBoxPoint");
    if (GameObject* spawns = scene.store->GroupContainer(StoreNames::DeliverySpawnPoints); spawns && !spawns->children().empty()) {
        GameObject* first = spawns->children().front();
        point->transform.SetPositionAndRotation(first->transform.position() + Engine::Vector3(0, 0.5f, 0), first->transform.rotation());
    }
    return point;
}

GameObject* MakeMarker(Engine::Runtime& rt, GameObject* root, GameObject* over, const AuthoredMarker& m, const std::string& name) {
    GameObject* marker = rt.CreateObject(name, root);
    marker->transform.SetPosition(over->transform.position() + m.offset);
    marker->AddComponent<ArrowAnimateObject>();
    marker->SetActive(false);
    return marker;
}

void ResolveSteps(Engine::Runtime& rt, const std::vector<AuthoredAlertStep>& authored, GameObject* truckPoint, GameScene& scene, AlertSystem& alerts) {
    GameObject* root = rt.CreateObject("AlertMarkers");
    Engine::UICanvas* canvas = scene.hud ? scene.hud->canvas : nullptr;
    for (const AuthoredAlertStep& a : authored) {
        AlertStep step;
        step.alertName = a.alertName;
        step.alertType = a.alertType;
        step.stepMsg = a.stepMsg;
        step.localization = a.localization;
        int i = 0;
        for (const AuthoredMarker& m : a.world) {
            GameObject* over = m.at == "TruckBoxPoint" ? truckPoint : scene.store->Find(m.at);
            if (!over) {
                scene.errors.push_back("alert step " + std::string(ToString(a.alertName)) + ": no store object \"" + m.at + "\" for its marker");
                continue;
            }
            step.worldRefrences.push_back(MakeMarker(rt, root, over, m, "Marker " + std::string(ToString(a.alertName)) + " " + std::to_string(i++)));
        }
        for (const std::string& name : a.ui) {
            GameObject* hint = canvas ? canvas->Find(name) : nullptr;
            if (!hint) scene.errors.push_back("alert step " + std::string(ToString(a.alertName)) + ": no widget \"" + name + "\" for its hint");
            else step.uiRefrences.push_back(hint);
        }
        alerts.ShopAlerts.push_back(std::move(step));
    }
}

void BindBubble(GameScene& scene, AlertSystem& alerts) {
    Engine::UICanvas* canvas = scene.hud ? scene.hud->canvas : nullptr;
    if (!canvas) return;
    auto find = [&](const char* name) {
        GameObject* o = canvas->Find(name);
        if (!o) scene.errors.push_back(std::string("assistant layout: no widget named \"") + name + "\"");
        return o;
    };
    alerts.NollyPopBubble = find("NollyPopBubble");
    if (GameObject* bubble = alerts.NollyPopBubble) {
        // Beside the authored place (left, below the middle): above it, the same on the right,
        // the lower corners, high enough for the welcome's button hanging under it, and low in
        // the middle (under the shop's rows).
        auto* placement = bubble->AddComponent<BubblePlacement>();
        placement->canvas = canvas;
        placement->places = {{{0, 0.5f}, {0, 1}, {16, -12}}, {{1, 0.5f}, {1, 0}, {-16, 12}}, {{1, 0.5f}, {1, 1}, {-16, -12}},
                             {{0, 1}, {0, 1}, {16, -58}},    {{1, 1}, {1, 1}, {-16, -58}},    {{0.5f, 1}, {0.5f, 1}, {-80, -16}}};
        // The hints of the steps, and every hand the panels show for the tutorial.
        for (const AlertStep& step : alerts.ShopAlerts)
            for (GameObject* hint : step.uiRefrences) placement->hints.push_back(hint);
        for (GameObject* w : canvas->widgets())
            if (w->name.size() > 12 && w->name.compare(w->name.size() - 12, 12, "TutorialHand") == 0) placement->hints.push_back(w);
    }
    if (GameObject* t = find("NollyText")) alerts.localText = t->GetComponent<Engine::Localize>();
    if (GameObject* t = find("NollyTitleText")) alerts.nollyTitleText = t->GetComponent<Engine::Localize>();
    if (GameObject* nolly = find("Nolly")) {
        alerts.AlertAnim = nolly->AddComponent<Engine::Animator>();
        alerts.AlertAnim->SetController(scene.animations.Find("Assistant"));
    }
    if (GameObject* button = find("NollyContinueButton"))
        if (auto* b = button->GetComponent<Engine::Button>()) b->onClick = [ref = Engine::Ref<AlertSystem>(&alerts)] {
            if (AlertSystem* a = ref.Get()) a->WelcomeContinueClicked();
        };
    alerts.LookArea = find("LookArea");
    alerts.MoveArea = find("MoveArea");
    alerts.LeaveCheckoutTutorialHand = find("LeaveCheckoutTutorialHand");
    alerts.PriceSliderTutorialHand = find("PriceSliderTutorialHand");
    scene.hud->BoxOpenTutorialHand = find("BoxOpenTutorialHand");
    alerts.ShopBtn = canvas->Find("ShopButton");
    if (GameObject* settings = canvas->Find("SettingsButton")) alerts.RemaingBtnsToBeOn.push_back(settings);
    if (GameObject* arrowRoot = find("ScreenArrow")) {
        auto* arrows = arrowRoot->AddComponent<ScreenArrowHandler>();
        arrows->brain = scene.cameraBrain;
        alerts._ScreenArrowHandler = arrows;
    }
    if (auto* touch = PlayerTouchControls::Instance()) {
        touch->lookArea = alerts.LookArea;
        touch->moveArea = alerts.MoveArea;
    }
}

void BindCamera(Engine::Runtime& rt, GameScene& scene, AlertSystem& alerts) {
    GameObject* camera = rt.CreateObject("TutorialCamera");
    alerts.vCam = camera->AddComponent<Engine::Camera>();
    alerts.vCam->priority = 0;
    alerts.LookPoint = &rt.CreateObject("LookPoint")->transform;
    alerts.cam = scene.cameraBrain;
    if (scene.player) {
        alerts.MainCam = &scene.player->transform;
        alerts.FPS = scene.player->GetComponent<Engine::FirstPersonController>();
    }
    if (scene.shop && scene.shop->virtualCam) alerts.PlayerEye = &scene.shop->virtualCam->transform();
}

bool LaptopStepOpen() {
    // The laptop's step waits until the shelves are sold empty.
    const RackManager* racks = RackManager::Instance();
    return !racks || racks->GetRacks().empty();
}

// The lower subsystems' hooks, each to the same step operations.
void WireHooks(GameScene& scene, AlertSystem& alerts) {
    auto isActive = [](const std::string& step) {
        auto name = AlertNameFrom(step);
        if (!name) return false;
        if (*name == AlertName::LaptopInteractToOpenShop && !LaptopStepOpen()) return false;
        return Tutorial::IsActive(*name);
    };
    auto completeOrPreempt = [](const std::string& step) {
        if (auto name = AlertNameFrom(step)) Tutorial::CompleteOrPreempt(*name);
    };
    if (UIManager* hud = scene.hud) {
        hud->isAlertActive = isActive;
        hud->completeAlert = completeOrPreempt;
        // No reminder before the steps have begun (the language is still being chosen).
        hud->canShopOpenAlert = [] { return Tutorial::Running() && Tutorial::CanShopOpenAlert(); };
        hud->OnStartTutorialAlerts.Subscribe([ref = Engine::Ref<AlertSystem>(&alerts)] {
            if (AlertSystem* a = ref.Get()) a->StartCutom();
        });
        hud->showNollyAlert = [ref = Engine::Ref<AlertSystem>(&alerts)](const std::string& term, const std::string& english) {
            AlertSystem* a = ref.Get();
            auto type = TermFromName(term);
            if (a && type) a->ShowUrgentNollyAlert(*type, english);
        };
        hud->hideNollyAlert = [ref = Engine::Ref<AlertSystem>(&alerts)] {
            if (AlertSystem* a = ref.Get()) a->HideNollyAlert();
        };
    }
    if (scene.cart) {
        scene.cart->isAlertActive = isActive;
        scene.cart->completeAlert = completeOrPreempt;
    }
    if (scene.orders) {
        scene.orders->deliveryWaitingActive = [] { return Tutorial::IsActive(AlertName::DeliveryWaiting); };
        scene.orders->completeDeliveryWaiting = [] { Tutorial::Complete(AlertName::DeliveryWaiting); };
    }
    if (scene.deliveryPopUp) scene.deliveryPopUp->deliveryWaitingActive = [] { return Tutorial::IsActive(AlertName::DeliveryWaiting); };
    if (CashCounter* counter = scene.counter) {
        counter->OnCustomerProcessed.Subscribe([ref = Engine::Ref<AlertSystem>(&alerts)] {
            if (AlertSystem* a = ref.Get()) a->OnCustomerProcessed();
        });
        counter->OnCounterTaken.Subscribe([ref = Engine::Ref<AlertSystem>(&alerts)](bool taken) {
            AlertSystem* a = ref.Get();
            if (a && !taken && a->LeaveCheckoutTutorialHand) a->LeaveCheckoutTutorialHand->SetActive(false);
        });
    }
}

}  // namespace

void BuildAlerts(Engine::Runtime& rt, const GameSceneOptions& options, GameScene& scene) {
    if (!scene.store || !scene.hud) return;
    std::vector<std::string> errors;
    std::vector<AuthoredAlertStep> authored = LoadAlertSteps(options.assets, errors);
    for (auto& e : errors) scene.errors.push_back(std::move(e));
    Engine::Runtime::BuildScope build(rt);
    auto* alerts = rt.CreateObject("AlertSystem")->AddComponent<AlertSystem>();
    GameObject* truckPoint = MakeTruckBoxPoint(rt, scene);
    alerts->TruckBoxPoint = &truckPoint->transform;
    if (errors.empty()) ResolveSteps(rt, authored, truckPoint, scene, *alerts);
    BindBubble(scene, *alerts);
    BindCamera(rt, scene, *alerts);
    if (scene.gate) alerts->GateInteractionCollider = scene.gate->gameObject()->GetComponentInChildren<Engine::Collider>();
    WireHooks(scene, *alerts);
    scene.alerts = alerts;
}

}  // namespace Tillwick::Quillfen
