// The developer tuning panel: sliders for the feel of the player's body, hands, camera and
// item flights, each stored under its key. The stored values take effect only once the panel
// has started; its restart reloads the scene, its clear deletes every stored key first.
#pragma once

#include <array>
#include <functional>
#include <string>

#include "core/Operation.h"
#include "platform/runtime/Component.h"
#include "platform/widgets/Layout.h"
#include "platform/widgets/Widgets.h"

namespace Tillwick::Quillfen {

class DevPanelManager : public Engine::Component {
public:
    enum Tuning { MoveSpeed, LookSpeed, JumpForce, GravityPull, ThrowForce, PickupSpeed, FPSHeight, PlaceItemSpeedTime, FOV, InteractioRayDistance, kTuningCount };
    struct TuningKey {
        const char* key;
        float defaultValue;
    };
    static constexpr std::array<TuningKey, kTuningCount> kKeys{{{"MoveSpeed", 4.55f},
                                                                 {"LookSpeed", 0.5f},
                                                                 {"JumpForce", 1.2f},
                                                                 {"GravityPull", -20},
                                                                 {"ThrowForce", 7.5f},
                                                                 {"PickupSpeed", 0.36f},
                                                                 {"FPSHeight", 2},
                                                                 {"PlaceItemSpeedTime", 0.4f},
                                                                 {"FOV", 50},
                                                                 {"InteractioRayDistance", 4.5f}}};

    // One slider and its text per tuning value, in the order above.
    std::array<Engine::Slider*, kTuningCount> sliders{};
    std::array<Engine::Text*, kTuningCount> texts{};
    // Reloads the scene, first deleting every stored key when asked; the scene sets it (the
    // panel cannot build one).
    std::function<void(bool clearPrefs)> reloadScene;

    void OnMoveSpeedValueChange(float value) { Apply(MoveSpeed, value); }
    void OnLookpeedValueChange(float value) { Apply(LookSpeed, value); }
    void OnJumpForceValueChange(float value) { Apply(JumpForce, value); }
    void OnGravityPullValueChange(float value) { Apply(GravityPull, value); }
    void OnThrowForceValueChange(float value) { Apply(ThrowForce, value); }
    void OnPickupSpeedValueChange(float value) { Apply(PickupSpeed, value); }
    void OnFPSHeightValueChange(float value) { Apply(FPSHeight, value); }
    void OnPlaceItemSpeedTimeValueChange(float value) { Apply(PlaceItemSpeedTime, value); }
    void OnFOVValueChange(float value) { Apply(FOV, value); }
    void OnInteractioRayDistanceValueChange(float value) { Apply(InteractioRayDistance, value); }
    // Applies a value, shows it on its text and stores it.
    void Apply(Tuning which, float value);
    // Finds a tuning by its key ("FOV"); false when there is none.
    static bool Find(const std::string& key, Tuning& which);

    void PopulateSliders();
    OperationResult Restart() { return Reload(false); }
    OperationResult ClearAllPrefs() { return Reload(true); }

    void BindWidgets(const Engine::UICanvas& canvas, std::vector<std::string>& errors);

protected:
    void Start() override { PopulateSliders(); }

private:
    OperationResult Reload(bool clearPrefs);
};

}  // namespace Tillwick::Quillfen
