// One game on the desktop: its platform services, runtime and scene, started the way the
// simulator starts one and sent away like a phone app when the window closes.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "app/AppOptions.h"
#include "app/DesktopServices.h"
#include "scene/GameScene.h"
#include "platform/runtime/Runtime.h"

namespace Tillwick::App {

class GameSession {
public:
    // `adCards` off: the game runs with no ad network at all.
    GameSession(const AppOptions& options, int screenWidth, int screenHeight, bool adCards = true);
    ~GameSession();
    GameSession(const GameSession&) = delete;
    GameSession& operator=(const GameSession&) = delete;

    // Content the game cannot run without; when not empty, do not play.
    const std::vector<std::string>& errors() const { return _scene.errors; }

    Engine::Runtime& runtime() { return *_runtime; }
    DesktopPlatform& platform() { return *_platform; }
    const Quillfen::GameScene& scene() const { return _scene; }

    void SetScreenSize(int width, int height);
    // The keys that walk and act, for the game's sentences about the controls.
    void SetControlKeys(const std::string& move, const std::string& act);
    // Minimised and restored: the app in the background and back.
    void SetBackground(bool background);
    bool inBackground() const { return _background; }
    // Pauses (the game saves), quits and tears the scene down; the data is on disk after.
    void SendAway();

private:
    std::unique_ptr<DesktopPlatform> _platform;
    std::unique_ptr<Engine::Runtime> _runtime;
    Quillfen::GameScene _scene;
    bool _background = false;
};

}  // namespace Tillwick::App
