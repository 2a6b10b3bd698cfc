// What the front-end reads of the live scene, through the managers' single instances.
#include "scene/GameFace.h"

#include <algorithm>

#include "catalogue/ShopManager.h"
#include "interaction/Gate.h"
#include "platform/runtime/GameObject.h"
#include "platform/runtime/Render.h"
#include "platform/widgets/Widgets.h"
#include "ui/SplashScreenManager.h"
#include "ui/UIManager.h"

namespace Tillwick::Quillfen::Face {

GateView Gate() {
    auto* shop = ShopManager::Instance();
    const Quillfen::Gate* gate = shop ? shop->shopGate : nullptr;
    if (!gate) return {};
    return {&gate->transform(), gate->isOpen};
}

bool IsGate(const Engine::Component* component) { return dynamic_cast<const Quillfen::Gate*>(component) != nullptr; }

DaylightView Daylight() {
    DaylightView light;
    const UIManager* hud = UIManager::Instance();
    if (!hud) return light;
    if (hud->skyboxMaterial) light.evening = std::clamp(hud->skyboxMaterial->GetFloat("_BlendFactor"), 0.0f, 1.0f);
    if (hud->sunlight) {
        light.sunIntensity = hud->sunlight->intensity;
        const Engine::Color& c = hud->sunlight->color;
        light.sunColor = Engine::Vector3(c.r, c.g, c.b);
    }
    return light;
}

const Engine::Camera* PlayerLens() {
    const ShopManager* shop = ShopManager::Instance();
    return shop ? shop->virtualCam : nullptr;
}

HudView Hud() {
    UIManager* hud = UIManager::Instance();
    if (!hud) return {};
    return {hud->canvas, hud->splashScreen.Get()};
}

SplashView Splash() {
    SplashView view;
    Engine::GameObject* object = Hud().splash;
    view.shown = object && object->activeInHierarchy();
    if (!view.shown) return view;
    auto* splash = object->GetComponent<QuillfenMonetization::AdsManagement::SplashScreenManager>();
    if (!splash) return view;
    if (const Engine::RectTransform* fill = splash->loadingFillRT) {
        // The fill slides in from the left inside its track; only the part inside shows.
        view.trackWidth = fill->sizeDelta.x;
        view.trackHeight = fill->sizeDelta.y;
        view.filled = std::clamp(view.trackWidth + fill->anchoredPosition.x, 0.0f, view.trackWidth);
    } else {
        view.filled = 0;
    }
    view.saveProblems = &splash->saveProblems;
    view.unreadableFiles = &splash->unreadableFiles;
    if (const Engine::Text* v = splash->versionText; v && v->gameObject()->activeInHierarchy()) view.version = &v->text;
    return view;
}

std::string ActionPromptTerm(const Interactable* aimed) {
    if (auto* gate = dynamic_cast<const Quillfen::Gate*>(aimed)) return gate->isOpen ? "CloseStore" : "OpenStore";
    return {};
}

}  // namespace Tillwick::Quillfen::Face
