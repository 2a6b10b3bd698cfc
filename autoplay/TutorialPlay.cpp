// Nolly's steps as the store's own player follows them.
#include "autoplay/TutorialPlay.h"

#include <cmath>

#include "alerts/AlertSystem.h"
#include "autoplay/Autoplayer.h"
#include "logistics/CartSystem.h"
#include "platform/physics/FirstPersonController.h"
#include "platform/runtime/CameraRig.h"
#include "platform/runtime/GameObject.h"
#include "platform/runtime/Runtime.h"
#include "platform/widgets/Layout.h"
#include "platform/widgets/Widgets.h"
#include "scene/GameScene.h"
#include "scene/world/StoreWorld.h"
#include "shelving/RackManager.h"
#include "shelving/Shelf.h"
#include "ui/UIManager.h"

namespace Tillwick::Quillfen {

using Engine::NextFrame;
using Engine::Vector2;
using Engine::Vector3;
using Engine::WaitForSeconds;

namespace {

// Lets a step be compared with alertIndex, which holds only while AlertName's values follow the
// order of the steps.
int StepPosition(AlertName step) { return static_cast<int>(step); }

}  // namespace

AlertSystem* TutorialPlay::Alerts() { return AlertSystem::Instance(); }

// False when there is no alert system, so a true result also means Alerts() can be dereferenced.
bool TutorialPlay::Guiding() const {
    const AlertSystem* alerts = Alerts();
    return alerts && alerts->Started() && !alerts->Finished();
}

// Reads through Alerts() without a null check, so callers test Guiding() first.
AlertName TutorialPlay::Step() const { return Alerts()->activeAlert; }

bool TutorialPlay::HoldsControls() const {
    const AlertSystem* alerts = Alerts();
    return Guiding() && alerts->vCam && alerts->vCam->priority > 0;
}

// Waits in two stages: up to 5 seconds for the camera to let go, then up to 10 frames for the body
// to be movable. Both are capped, so a caller always resumes, even if the controls are still held.
Engine::Routine TutorialPlay::ControlsBack() {
    Engine::Runtime& rt = _bot.runtime();
    const double until = rt.time().time + 5;
    while (HoldsControls() && rt.time().time < until) co_await NextFrame{};
    // The camera lets go a frame before the controls come back.
    for (int frame = 0; frame < 10; ++frame) {
        const Engine::FirstPersonController* body = _bot.Body();
        if (!body || body->canMove) break;
        co_await NextFrame{};
    }
}

// Without guidance, ordering is free. Under it, steps before LaptopInteractToOpenShop forbid it
// and later ones allow it; at that step itself it depends on GetRacks() coming back empty, or on
// there being no rack manager.
bool TutorialPlay::MayOrder() const {
    if (!Guiding()) return true;
    const int at = Alerts()->alertIndex;
    if (at > StepPosition(AlertName::LaptopInteractToOpenShop)) return true;
    const RackManager* racks = RackManager::Instance();
    return at == StepPosition(AlertName::LaptopInteractToOpenShop) && (!racks || racks->GetRacks().empty());
}

bool TutorialPlay::AsksForExpansion() const { return Guiding() && Step() == AlertName::NewShopSectionPurchase; }

bool TutorialPlay::HasWork() const {
    if (!Guiding()) return false;
    const AlertName step = Step();
    // The rest applies only to the step that was given up; a different step is worked on at once.
    if (step == _triedStep && _bot.runtime().time().time < _restUntil) return false;
    switch (step) {
        case AlertName::Welcome3:
        case AlertName::LookAround:
        case AlertName::MoveAround:
        case AlertName::NewFurniturePurchase:
            return true;
        case AlertName::PriceAdjust:
        case AlertName::SliderPriceChange:
            // A price step needs a planned shelf with both goods and a tag, the same test
            // PriceTag() uses to pick one.
            for (auto& [shelf, type] : _bot._plan)
                if (shelf->HaveItems() && shelf->priceTag) return true;
            return false;
        default:
            return false;  // the day's own play completes it
    }
}

// Runs the routine for the current step, then judges it by whether the tutorial moved on. Call it
// only while guiding, since Step() is read at once.
Engine::Routine TutorialPlay::Work() {
    // Kept in a local because the step may advance during the waits below.
    const AlertName step = Step();
    _bot._doing = std::string("following Nolly: ") + std::string(ToString(step));
    _bot.Note("tutorial step " + std::string(ToString(step)));
    switch (step) {
        case AlertName::Welcome3: co_await Welcome(); break;
        case AlertName::LookAround: co_await LookAround(); break;
        case AlertName::MoveAround: co_await MoveAround(); break;
        case AlertName::PriceAdjust:
        case AlertName::SliderPriceChange: co_await PriceTag(); break;
        case AlertName::NewFurniturePurchase: co_await _bot.VisitLaptop(false); break;
        default: break;
    }
    if (!Guiding() || Step() != step) {
        _tries = 0;
        co_return;
    }
    // Counts fruitless runs in a row on the same step; another step starts again at 1. The third
    // run sets a 60 second rest, which HasWork() honours, and zeroes the count so three more tries
    // follow it.
    _tries = _triedStep == step ? _tries + 1 : 1;
    _triedStep = step;
    if (_tries >= 3) {
        _bot.Note("tutorial step " + std::string(ToString(step)) + " left for a minute");
        _restUntil = _bot.runtime().time().time + 60;
        _tries = 0;
    }
}

// False when the HUD, its canvas or the button is missing, or when the press is refused. Callers
// that must get through use this result to fall back on a direct call.
bool TutorialPlay::Tap(const char* widget) const {
    const UIManager* hud = UIManager::Instance();
    Engine::Button* button = hud && hud->canvas ? hud->canvas->Get<Engine::Button>(widget) : nullptr;
    return button && button->Press();
}

Engine::Routine TutorialPlay::ChooseLanguage() {
    UIManager* hud = UIManager::Instance();
    if (!hud || !hud->LanguagePanelShown()) co_return;
    co_await WaitForSeconds{1};  // a look at the language offered
    // If the button can't be pressed, the panel is closed directly instead.
    if (!Tap("LanguageConfirmButton")) (void)hud->CloseLanguagePanel(true);
    _bot.Note("language confirmed");
    co_await WaitForSeconds{_bot.pressGap};
}

// The bubble is read, then its button pressed.
Engine::Routine TutorialPlay::Welcome() {
    AlertSystem* alerts = Alerts();
    Engine::Runtime& rt = _bot.runtime();
    // After 20 seconds the routine goes on even if the bubble was never reported as presented.
    const double until = rt.time().time + 20;
    while (!alerts->Presented() && rt.time().time < until) co_await NextFrame{};
    co_await WaitForSeconds{1.5f};
    // The step is checked again before the direct call, as it may have changed during the wait.
    if (!Tap("NollyContinueButton") && alerts->IsActive(AlertName::Welcome3)) alerts->WelcomeContinueClicked();
    co_await WaitForSeconds{_bot.pressGap};
}

// A slow drag across the view and back.
Engine::Routine TutorialPlay::LookAround() {
    AlertSystem* alerts = Alerts();
    Engine::Runtime& rt = _bot.runtime();
    const double until = rt.time().time + 5;
    while (!alerts->Presented() && rt.time().time < until) co_await NextFrame{};
    const float dt = rt.time().fixedDeltaTime;
    // Covers about 4 seconds counted in fixed steps: 1.5 s at 50 degrees per second one way (75
    // degrees), then 2.5 s back (125 degrees), ending some 50 degrees past the start. It stops
    // early once the step changes.
    for (int frame = 0; frame < static_cast<int>(4.0f / dt) && Guiding() && Step() == AlertName::LookAround; ++frame) {
        // Time spent waiting here does not use up frames of the drag.
        if (HoldsControls()) co_await ControlsBack();
        Engine::FirstPersonController* body = _bot.Body();
        if (!body) co_return;
        // A rotation speed of zero is replaced by 1, because the look input is divided by it.
        const float speed = body->RotationSpeed != 0 ? body->RotationSpeed : 1.0f;
        const float degreesPerSecond = frame * dt < 1.5f ? 50.0f : -50.0f;
        body->AddLookInput(Vector2(degreesPerSecond * dt / speed, 0));
        co_await NextFrame{};
    }
}

// A walk to the free box, and on between the box and the counter until the step is done.
Engine::Routine TutorialPlay::MoveAround() {
    AlertSystem* alerts = Alerts();
    Engine::Runtime& rt = _bot.runtime();
    const double until = rt.time().time + 5;
    while (!alerts->Presented() && rt.time().time < until) co_await NextFrame{};
    // Without a truck box point, the world origin stands in as the target.
    const Vector3 box = alerts->TruckBoxPoint ? alerts->TruckBoxPoint->position() : Vector3(0);
    const Vector3 counter = _bot.PointNamed(StoreNames::CashCounter);
    // Legs 0 and 2 go to the box, 1 and 3 to a spot beside the counter. The step is checked
    // between legs, so a walk under way is finished first.
    for (int leg = 0; leg < 4 && Guiding() && Step() == AlertName::MoveAround; ++leg) {
        const Vector3 goal = leg % 2 == 0 ? _bot.ApproachFor(box) : Vector3(counter.x + 0.8f, 0, counter.z + 2.2f);
        co_await _bot.WalkTo(goal, 0.3f);
        co_await WaitForSeconds{0.2f};
    }
}

// The tag of a stocked shelf: its panel comes up and the price is confirmed there.
Engine::Routine TutorialPlay::PriceTag() {
    UIManager* hud = UIManager::Instance();
    // A price panel that is already up is dealt with first, and no other shelf is opened in this
    // run.
    if (hud && hud->PricePanelShown()) {
        co_await _bot.Panels();
        co_return;
    }
    ShelfProduct* stocked = nullptr;
    // Keeps the first match in plan order. If none is found, nothing is done and Work() counts the
    // run as a failed try.
    for (auto& [shelf, type] : _bot._plan)
        if (!stocked && shelf->HaveItems() && shelf->priceTag) stocked = shelf;
    if (stocked) co_await _bot.PriceShelf(stocked);
}

// Handles only the three purchase steps below; the others return without a tap. Tap results are
// ignored, so a missing tab costs just the pause after it.
Engine::Routine TutorialPlay::AtLaptop() {
    if (!Guiding()) co_return;
    const float gap = _bot.pressGap;
    switch (Step()) {
        case AlertName::NewLicencePurchase:
            // The growth tab is opened before the tab within it, with a pause between the two
            // presses.
            Tap("ShopGrowthBar");
            co_await WaitForSeconds{gap};
            Tap("ShopLicenseBar");
            co_await WaitForSeconds{gap};
            break;
        case AlertName::NewShopSectionPurchase:
            Tap("ShopGrowthBar");
            co_await WaitForSeconds{gap};
            Tap("ShopExpansionBar");
            co_await WaitForSeconds{gap};
            break;
        case AlertName::NewFurniturePurchase: {
            // A rack in the cart is what the step asks; the store has no use for one it
            // cannot set up yet, so it comes out of the cart again.
            CartSystem* cart = CartSystem::Instance();
            Tap("ShopBuyBar");
            co_await WaitForSeconds{gap};
            Tap("ShopFurnitureBar");
            co_await WaitForSeconds{gap};
            if (!cart || cart->shopFurnitureContainer.empty()) break;
            const OperationResult added = cart->AddFurnitureToCart(0);
            _bot.Note("furniture into the cart: " + (added.ok ? std::string("done") : added.Describe()));
            co_await WaitForSeconds{gap};
            // Goes backwards because removing an entry shifts those after it; with three orders i
            // runs 2, 1, 0. Every furniture order in the cart is taken out, not just the one added
            // above.
            for (std::size_t i = cart->ordersInCart.size(); i-- > 0;)
                if (cart->ordersInCart[i].orderType == OrderType::Furniture) (void)cart->RemoveItemFromCart(static_cast<int>(i));
            co_await WaitForSeconds{gap};
            // Leaves the shop on its product tab after the furniture detour.
            Tap("ShopProductBar");
            co_await WaitForSeconds{gap};
            break;
        }
        default:
            break;
    }
}

}  // namespace Tillwick::Quillfen
