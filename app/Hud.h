// The HUD drawn with Dear ImGui from the game's logical widgets: the clock, the splash
// screen and its bar, the end-day button, the fade, toasts, the aim prompt.
#pragma once

#include "app/DesktopServices.h"
#include "app/render/SceneView.h"
#include "platform/runtime/Object.h"

struct ImFont;

namespace Tillwick::Engine {
class GameObject;
}
namespace Tillwick::Quillfen {
class UIManager;
}
namespace QuillfenMonetization::AdsManagement {
class SplashScreenManager;
}

namespace Tillwick::App {

class PlayerDriver;

class Hud {
public:
    // Loads the fonts; call once after ImGui is set up, before its first frame.
    void LoadFonts();
    // Draws one frame's HUD between ImGui::NewFrame and ImGui::Render. Buttons pressed
    // here call the game's own button handlers.
    void Draw(OverlayToast& toasts, const SceneFrame& view, const PlayerDriver& player, bool cursorCaptured);

private:
    // Follows the HUD of the running scene; the splash screen is held by weak references
    // because it destroys itself when it ends.
    void Bind(Quillfen::UIManager* hud);
    void DrawClock(const Quillfen::UIManager& hud);
    void DrawLabels(const SceneFrame& view);
    void DrawAim(const SceneFrame& view, const PlayerDriver& player);
    void DrawDayEnd(const Quillfen::UIManager& hud);
    void DrawToasts(OverlayToast& toasts);
    void DrawHints(bool cursorCaptured);
    bool DrawSplash();
    void DrawFade(const Quillfen::UIManager& hud);

    Engine::Ref<Quillfen::UIManager> _hud;
    Engine::Ref<Engine::GameObject> _splashObject;
    Engine::Ref<QuillfenMonetization::AdsManagement::SplashScreenManager> _splash;
    ImFont* _body = nullptr;
    ImFont* _large = nullptr;
    ImFont* _title = nullptr;
};

}  // namespace Tillwick::App
