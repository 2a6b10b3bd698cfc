// The store manager.
#include "catalogue/ShopManager.h"

#include <algorithm>
#include <cmath>

#include "catalogue/ItemManager.h"
#include "core/LoadingScreen.h"
#include "core/Prefs.h"
#include "platform/runtime/Runtime.h"
#include "platform/runtime/Tween.h"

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

void ShopManager::ExpandShop() {
    if (auto* items = ItemManager::Instance()) ExpandShop(items->TotalPurchasedExpensions());
}

void ShopManager::ExpandShop(int unlockedExpensions) {
    const bool loading = LoadingScreen::isLoading;
    int blocks = std::min<int>(unlockedExpensions, static_cast<int>(ShopExpensionBlocks.size()));
    for (int i = 0; i < blocks; ++i) {
        for (const std::string& name : ShopExpensionBlocks[i].walls) {
            Engine::GameObject* wall = runtime().Find(name, true);
            if (!wall || !wall->activeSelf()) continue;  // already open
            if (loading) {
                wall->SetActive(false);
                continue;
            }
            if (runtime().tweens().IsTweening(wall)) continue;  // already sinking
            Engine::Ref<Engine::GameObject> piece(wall);
            Engine::Tweens::MoveY(wall->transform, -10, 4).OnComplete([piece] {
                if (piece) piece->SetActive(false);
            });
        }
    }
}

void ShopManager::OnExpensionPurchased() {
    StopRoutine(_expandRoutine);
    _expandRoutine = StartRoutine(ExpandWhenShopPanelCloses());
}

Engine::Routine ShopManager::ExpandWhenShopPanelCloses() {
    // The new section opens once the player has closed the laptop.
    while (ShopUIPanel && ShopUIPanel->activeInHierarchy()) co_await Engine::NextFrame{};
    ExpandShop();
}

void ShopManager::Start() {
    SetCamFOV();
    CheckAppVersion();
}

}  // namespace Tillwick::Quillfen
