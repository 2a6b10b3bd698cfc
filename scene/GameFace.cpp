// What the front-end reads of the live scene, through the managers' single instances.
#include "scene/GameFace.h"

#include <algorithm>

#include "ai/CashierManager.h"
#include "alerts/AlertSystem.h"
#include "catalogue/ShopManager.h"
#include "checkout/CashCounter.h"
#include "checkout/CheckoutPanel.h"
#include "checkout/CheckoutTypes.h"
#include "checkout/CounterTaps.h"
#include "core/Extensions.h"
#include "core/Prefs.h"
#include "interaction/Gate.h"
#include "platform/runtime/GameObject.h"
#include "platform/runtime/Render.h"
#include "platform/widgets/Widgets.h"
#include "platform/widgets/Layout.h"
#include "ui/SettingsPanel.h"
#include "ui/SplashScreenManager.h"
#include "ui/UIManager.h"

namespace Tillwick::Quillfen::Face {

// Answers the front-end's questions about the running game and passes its taps and key presses on.
// Each function finds the manager it needs through its single instance at the moment of the call
// and keeps nothing, so it may be called before a scene is built: a missing manager gives an empty
// view, a default or false. The views are small copies, but the pointers in them lead into live
// scene objects, so a caller should ask again each time rather than hold on to them.
GateView Gate() {
    auto* shop = ShopManager::Instance();
    const Quillfen::Gate* gate = shop ? shop->shopGate : nullptr;
    if (!gate) return {};
    return {&gate->transform(), gate->isOpen};
}

// A cast of null gives null, so a null component is answered with false.
bool IsGate(const Engine::Component* component) { return dynamic_cast<const Quillfen::Gate*>(component) != nullptr; }

// The sky and the sun are read separately: without one of them its fields keep the view's daylight
// defaults while the other is still filled in.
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
    // A hidden splash returns here with the default track and null lists, so callers must test
    // shown before they use the rest.
    if (!view.shown) return view;
    auto* splash = object->GetComponent<QuillfenMonetization::AdsManagement::SplashScreenManager>();
    if (!splash) return view;
    if (const Engine::RectTransform* fill = splash->loadingFillRT) {
        // The fill slides in from the left inside its track; only the part inside shows.
        view.trackWidth = fill->sizeDelta.x;
        view.trackHeight = fill->sizeDelta.y;
        // The fill is as wide as its track, and its x offset is zero when full. With a width of
        // 600, an offset of -600 gives 0 filled and -150 gives 450; the clamp holds an overshoot
        // within the track.
        view.filled = std::clamp(view.trackWidth + fill->anchoredPosition.x, 0.0f, view.trackWidth);
    } else {
        view.filled = 0;
    }
    // These point into the splash component itself, so they are good only as long as that object
    // lives.
    view.saveProblems = &splash->saveProblems;
    view.unreadableFiles = &splash->unreadableFiles;
    if (const Engine::Text* v = splash->versionText; v && v->gameObject()->activeInHierarchy()) view.version = &v->text;
    return view;
}

// The term names what a press would do, not the present state: an open gate gives "CloseStore".
// Anything that is not a gate, null included, gives an empty string.
std::string ActionPromptTerm(const Interactable* aimed) {
    if (auto* gate = dynamic_cast<const Quillfen::Gate*>(aimed)) return gate->isOpen ? "CloseStore" : "OpenStore";
    return {};
}

bool CounterWantsPointer() {
    const auto* counter = CashCounter::Instance();
    const auto* panel = CheckoutPanel::Instance();
    return (counter && counter->IsActivated()) || (panel && panel->WantsPointer());
}

bool PanelWantsPointer() {
    if (CounterWantsPointer()) return true;
    const auto* ui = UIManager::Instance();
    if (!ui) return false;
    // A missing controls group does not count as switched off; only a group that exists and is not
    // interactable does.
    const bool controlsOff = ui->gameplayPanelCanvasgrp && !ui->gameplayPanelCanvasgrp->interactable;
    const auto* cashiers = AI::CashierManager::Instance();
    const bool interview = cashiers && cashiers->hiringPanel && cashiers->hiringPanel->isActive;
    return ui->fullScreenUIVisible || ui->StorePanelShown() || controlsOff || interview;
}

bool TutorialHoldsView() {
    const auto* alerts = AlertSystem::Instance();
    return alerts && alerts->vCam && alerts->vCam->priority > 0;
}

// Without a HUD or a sun the answer is yes, so shadows are left out only when a sun is there and
// its shadows are set to None.
bool SunCastsShadows() {
    const UIManager* hud = UIManager::Instance();
    return !hud || !hud->sunlight || hud->sunlight->shadows != Engine::LightShadows::None;
}

bool SettingsOpen() {
    const SettingsPanel* panel = SettingsPanel::Instance();
    return panel && panel->IsOpen();
}

// Read from the stored preference and not from the settings panel, so it works when no panel
// exists.
float ChosenRenderScale() { return SettingsPanel::RenderScaleOfStep(Prefs::ResolutionLevel()); }

bool LanguagePanelShown() {
    const UIManager* ui = UIManager::Instance();
    return ui && ui->LanguagePanelShown();
}

void ConfirmLanguage() {
    if (UIManager* ui = UIManager::Instance()) (void)ui->CloseLanguagePanel(true);
}

bool PressButton(const std::string& name) {
    UIManager* ui = UIManager::Instance();
    // A missing HUD, canvas or button all end as a null button, which the return line turns into
    // false.
    auto* button = ui && ui->canvas ? ui->canvas->Get<Engine::Button>(name) : nullptr;
    return button && button->Press();
}

// PressRegisterKey hands its number on unchanged, so the two key enums must agree. These checks
// stop the build if either one is renumbered alone.
static_assert(static_cast<int>(RegisterKey::BackSpace) == static_cast<int>(PosKeyType::BackSpace));
static_assert(static_cast<int>(RegisterKey::Point) == static_cast<int>(PosKeyType::Point));
static_assert(static_cast<int>(RegisterKey::Clear) == static_cast<int>(PosKeyType::Clear));
static_assert(static_cast<int>(RegisterKey::Enter) == static_cast<int>(PosKeyType::Enter));

bool PressRegisterKey(int key) {
    CheckoutPanel* panel = CheckoutPanel::Instance();
    // Keys are refused while the terminal is not shown, so typing cannot reach a payment that is
    // not in progress on it.
    if (!panel || !panel->POSShown()) return false;
    panel->PosKeyPressed(key);
    return true;
}

void TapAtCounter(Engine::Runtime& runtime, const Engine::Vector3& origin, const Engine::Vector3& direction) {
    (void)Quillfen::TapAtCounter(runtime, origin, direction);
}

// Each call replaces both earlier answers. The functions are kept after the call returns, so
// whatever they capture must live as long as they can be asked.
void AnswerScreenQuestions(std::function<bool()> pointerOverUi, std::function<bool(const Engine::Vector3&)> inCameraView) {
    Extensions::pointerOverUITest = std::move(pointerOverUi);
    Extensions::inCameraViewTest = std::move(inCameraView);
}

}  // namespace Tillwick::Quillfen::Face
