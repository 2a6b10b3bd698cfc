// The store manager.
#include "catalogue/ShopManager.h"

#include <cmath>

#include "core/Prefs.h"
#include "interaction/Gate.h"
#include "platform/runtime/Runtime.h"

namespace Tillwick::Quillfen {

float ShopManager::FieldOfViewFor(int screenWidth, int screenHeight) {
    float aspect = screenHeight > 0 ? static_cast<float>(screenWidth) / static_cast<float>(screenHeight) : 16.0f / 9.0f;
    // Holds the horizontal field of view near 90.6 degrees on every screen shape.
    return 2.0f * std::atan(1.0109266f / aspect) * 57.29578f;
}

void ShopManager::SetCamFOV() {
    const auto& app = runtime().services().app;
    float fov = FieldOfViewFor(app.screenWidth, app.screenHeight);
    for (Engine::Camera* cam : {virtualCam, HoldingCam, checkoutCam})
        if (cam) cam->fieldOfView = fov;
}

void ShopManager::CollectGarbage() {
    // Nothing is cached between scenes on this platform; kept for the ad moments' call.
}

void ShopManager::CheckAppVersion() {
    const std::string running = runtime().services().app.version;
    if (Prefs::GetString("VERSION", "0") == running) return;
    Prefs::SetString("VERSION", running);
    if (Prefs::HasKey("Welcome1")) {
        // Saves from before the order queue moved to the key-value store carry their
        // orders over; the order system does the reload when it is in the scene.
        if (onReloadOrderData) onReloadOrderData();
    }
}

void ShopManager::Start() {
    SetCamFOV();
    if (!shopGate) shopGate = runtime().FindObjectOfType<Gate>(true);
    CheckAppVersion();
}

}  // namespace Tillwick::Quillfen
