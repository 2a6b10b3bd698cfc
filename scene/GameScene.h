// Assembles the store scene in a runtime: the managers, the HUD pieces they drive, the
// gate and the splash screen. The front-end, the simulator and the tests all start a game
// through here, so they play the same scene.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/animation/AnimatorController.h"
#include "platform/runtime/CameraRig.h"
#include "platform/runtime/Runtime.h"

namespace QuillfenMonetization::AdsManagement {
class SplashScreenManager;
class AdsManager;
class AdsCaller;
}
namespace QuillfenMonetization::Offers {
class OffersManager;
}

namespace Tillwick::Quillfen {

class UIManager;
class Wallet;
class Purchases;
class DayClock;
class ShopManager;
class ItemManager;
class Gate;
class StoreWorld;
class RackManager;
class BoxManager;
struct ModelLibrary;
class OrderSystem;
class CartSystem;
class NextDeliveryPopUp;
class InteractionSystem;
class SettingsPanel;
class CashCounter;
class AlertSystem;
namespace AI {
class CustomerManager;
class AI_Manager;
}

namespace AI {
class CashierManager;
}

struct GameScene {
    UIManager* hud = nullptr;
    AI::CashierManager* cashiers = nullptr;
    Wallet* wallet = nullptr;        // the store's state the HUD shows
    Purchases* purchases = nullptr;
    DayClock* clock = nullptr;
    ShopManager* shop = nullptr;
    ItemManager* items = nullptr;
    Gate* gate = nullptr;
    StoreWorld* store = nullptr;            // the building, its fixtures and named points
    RackManager* racks = nullptr;
    BoxManager* boxes = nullptr;
    std::shared_ptr<const ModelLibrary> models;  // racks, boxes and items as authored parts
    Engine::GameObject* player = nullptr;   // the first-person body, camera at its eye
    QuillfenMonetization::AdsManagement::SplashScreenManager* splash = nullptr;
    Engine::CameraBrain* cameraBrain = nullptr;  // the view: the live camera, blended
    Engine::AnimatorLibrary animations;     // the characters' and props' controllers, by name
    OrderSystem* orders = nullptr;
    CartSystem* cart = nullptr;
    NextDeliveryPopUp* deliveryPopUp = nullptr;
    InteractionSystem* interaction = nullptr;  // what the player aims at and holds
    SettingsPanel* settings = nullptr;
    CashCounter* counter = nullptr;         // on the counter fixture
    AI::CustomerManager* customers = nullptr;
    AI::AI_Manager* aiManager = nullptr;
    AlertSystem* alerts = nullptr;         // Nolly's steps
    QuillfenMonetization::AdsManagement::AdsManager* ads = nullptr;  // survives a scene reload
    QuillfenMonetization::AdsManagement::AdsCaller* adsCaller = nullptr;
    QuillfenMonetization::Offers::OffersManager* offers = nullptr;
    std::vector<std::string> warnings;  // content problems that did not stop the game
    std::vector<std::string> errors;    // content the game cannot run without; do not play on
};

struct GameSceneOptions {
    std::filesystem::path assets;  // the assets folder
    // The HUD shows the developer button (the tuning and cheat panels); never for players.
    bool developer = false;
    // The developer panel reloads the scene in place; the host keeps the new scene's parts.
    std::function<void(GameScene&&)> onReloaded;
};

// Builds the scene into the runtime. One game runs at a time in a process: the managers'
// single instances are shared, as on a phone. Problems with optional content are collected in
// `warnings`; the game still starts.
GameScene BuildGameScene(Engine::Runtime& runtime, const GameSceneOptions& options);

// Sends the game away as a phone app is: pause (every component saves), finish the
// pending writes, quit, finish again. The desktop and the simulator both end this way.
void SendGameAway(Engine::Runtime& runtime);

// Where the game's assets are: $QF_ASSETS, else the folder the build was made from.
std::filesystem::path DefaultAssetsFolder();

}  // namespace Tillwick::Quillfen
