// The developer tuning panel.
#include "diagnostics/DevPanelManager.h"

#include <charconv>

#include "catalogue/ShopManager.h"
#include "core/Prefs.h"
#include "interaction/InteractionSystem.h"
#include "interaction/PlayerInteractionController.h"
#include "platform/physics/CharacterController.h"
#include "platform/physics/FirstPersonController.h"
#include "platform/runtime/GameObject.h"
#include "platform/runtime/Render.h"
#include "platform/services/EventLog.h"

namespace Tillwick::Quillfen {

namespace {

// A float as it is written by default: its shortest exact form ("4.55", "-20").
std::string DefaultNumber(float value) {
    char text[32];
    // to_chars writes no terminating zero, so the string is built from the returned end pointer.
    auto [end, ec] = std::to_chars(text, text + sizeof text, value);
    return ec == std::errc() ? std::string(text, end) : std::string("?");
}

template <class T>
T* OnPlayer() {
    // Null when there is no shop, no player or no such component; callers have to check.
    ShopManager* shop = ShopManager::Instance();
    return shop && shop->playerFPS ? shop->playerFPS->GetComponent<T>() : nullptr;
}

}  // namespace

// Matches the whole key, case included, and leaves which untouched when nothing matches.
bool DevPanelManager::Find(const std::string& key, Tuning& which) {
    for (int i = 0; i < kTuningCount; ++i)
        if (key == kKeys[static_cast<std::size_t>(i)].key) {
            // The index doubles as the enum value, so kKeys must stay in the order of Tuning.
            which = static_cast<Tuning>(i);
            return true;
        }
    return false;
}

// Changes the live object when it exists, but shows and stores the value either way, so a value
// set without a player is still kept for the next start. No range is checked here.
void DevPanelManager::Apply(Tuning which, float value) {
    auto* body = OnPlayer<Engine::FirstPersonController>();
    auto* hands = OnPlayer<PlayerInteractionController>();
    switch (which) {
        case MoveSpeed: if (body) body->MoveSpeed = value; break;
        case LookSpeed: if (body) body->RotationSpeed = value; break;
        case JumpForce: if (body) body->JumpHeight = value; break;
        case GravityPull: if (body) body->Gravity = value; break;
        case ThrowForce: if (hands) hands->ThrowForce = value; break;
        case PickupSpeed: if (hands) hands->PickupSpeedTime = value; break;
        case FPSHeight:
            if (auto* capsule = OnPlayer<Engine::CharacterController>()) capsule->SetHeight(value);
            break;
        case PlaceItemSpeedTime:
            if (auto* interaction = InteractionSystem::Instance()) interaction->PlaceItemSpeedTime = value;
            break;
        case FOV:
            // Both cameras get the same angle, so what is held is drawn with the same field of
            // view as the world.
            if (ShopManager* shop = ShopManager::Instance())
                for (Engine::Camera* cam : {shop->virtualCam, shop->HoldingCam})
                    if (cam) cam->fieldOfView = value;
            break;
        case InteractioRayDistance: if (hands) hands->rayDistance = value; break;
        // The count is not a tuning: returning here keeps it from indexing one past the end of
        // texts and kKeys.
        case kTuningCount: return;
    }
    auto i = static_cast<std::size_t>(which);
    if (texts[i]) texts[i]->text = DefaultNumber(value);
    Prefs::SetFloat(kKeys[i].key, value);
}

void DevPanelManager::PopulateSliders() {
    for (std::size_t i = 0; i < kKeys.size(); ++i) {
        // A key with no stored value yields its default, such as 4.55 for MoveSpeed, and Apply
        // then writes that back, so after the first start every tuning has a stored value.
        float value = Prefs::GetFloat(kKeys[i].key, kKeys[i].defaultValue);
        // Moving a slider to where it already is raises nothing: the value is applied either way.
        if (sliders[i]) sliders[i]->SetValueWithoutNotify(value);
        Apply(static_cast<Tuning>(i), value);
    }
}

OperationResult DevPanelManager::Reload(bool clearPrefs) {
    // The scene must have set reloadScene first; calling an empty std::function would throw. The
    // delayed call below holds its own copy of it, so it does not reach back into this panel.
    if (!reloadScene) return OperationResult::Silent("this game cannot reload its scene");
    Engine::ReportEvent(runtime(), clearPrefs ? "PrefsCleared" : "SceneReloaded");
    // In the next frame, so nothing of this scene is still running its press when it goes.
    // The keys go once the old scene is gone, so nothing it saves on its way out comes back.
    Invoke(0, [reload = reloadScene, clearPrefs] { reload(clearPrefs); });
    return OperationResult::Ok();
}

// Needs to run before PopulateSliders, or the stored values are applied without showing on any
// slider or text.
void DevPanelManager::BindWidgets(const Engine::UICanvas& canvas, std::vector<std::string>& errors) {
    for (std::size_t i = 0; i < kKeys.size(); ++i) {
        // The key is also the stem of the widget names: FOV looks for FOVSlider and FOVTxt.
        // Renaming a key therefore breaks the layout's binding as well as the stored value.
        std::string name = kKeys[i].key;
        sliders[i] = canvas.Get<Engine::Slider>(name + "Slider");
        texts[i] = canvas.Get<Engine::Text>(name + "Txt");
        if (!sliders[i] || !texts[i]) errors.push_back("developer layout: no slider " + name + "Slider with its text " + name + "Txt");
        // A slider without its text is reported above but still works, since Apply skips a null
        // text. The index is captured by value, so each slider keeps its own tuning.
        if (sliders[i]) sliders[i]->onValueChanged = [this, which = static_cast<Tuning>(i)](float v) { Apply(which, v); };
    }
    if (auto* b = canvas.Get<Engine::Button>("DevRestartButton")) b->onClick = [this] { Restart(); };
    else errors.push_back("developer layout: no button DevRestartButton");
    if (auto* b = canvas.Get<Engine::Button>("DevClearPrefsButton")) b->onClick = [this] { ClearAllPrefs(); };
    else errors.push_back("developer layout: no button DevClearPrefsButton");
}

}  // namespace Tillwick::Quillfen
