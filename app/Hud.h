// The HUD drawn with Dear ImGui: the game's canvas of logical widgets, the splash screen
// and its bar, the system toasts, the aim prompt.
#pragma once

#include <vector>

#include "app/CanvasView.h"
#include "app/DesktopServices.h"
#include "app/HudFonts.h"
#include "app/Input.h"
#include "app/TextLayout.h"
#include "app/TextShaping.h"
#include "app/render/SceneView.h"
#include "platform/runtime/Object.h"
#include "platform/widgets/Localization.h"

#include <memory>
#include <string>

#include <imgui.h>

namespace Tillwick::Engine {
class GameObject;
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
    // The key names the hints show, from the player's bindings.
    void SetKeyNames(const Bindings& bindings);
    const std::string& moveKeys() const { return _moveKeys; }
    const std::string& actKey() const { return _actKey; }
    // The player's UI scale (desktop.json's "uiScale"), on top of following the window's size.
    void SetUiScale(float scale) { _canvas.SetUiScale(scale); }
    // A HUD button, toggle or slider was drawn at this window point last frame.
    bool WidgetAt(float x, float y) const { return _canvas.HasWidgetAt(x, y); }
    // The largest font that holds every script, and the layout the HUD sets its texts with:
    // for the texts in the world.
    const ImFont* WorldFont() const { return _fonts.sizes.empty() ? nullptr : _fonts.sizes.back(); }
    const TextLayout* Text() const { return _text.get(); }
    bool DrawnForPresses(const Engine::GameObject& widget, float& x0, float& y0, float& x1, float& y1) const {
        return _canvas.DrawnForPresses(widget, x0, y0, x1, y1);
    }
    bool Pressed(const Engine::GameObject& widget) const { return _canvas.Pressed(widget); }

private:
    void DrawLabels(const SceneFrame& view);
    void DrawAim(const SceneFrame& view, const PlayerDriver& player);
    void DrawToasts(OverlayToast& toasts);
    void DrawHints(bool cursorCaptured);
    bool DrawSplash();
    // A term of the current language with its parameters, ready to draw.
    const char* Localised(const char* term, const Engine::TextParameters& parameters);
    // A text centred on a point with a soft shadow, so it reads over any background.
    void CentredText(ImDrawList* draw, float size, ImVec2 at, const std::string& visual, ImU32 colour) const;

    ImFont* _body = nullptr;
    ImFont* _large = nullptr;
    ImFont* _title = nullptr;
    HudFonts _fonts;
    std::unique_ptr<TextLayout> _text;
    CanvasView _canvas;
    TextShaper _shaper;
    std::string _shown;
    std::string _moveKeys = "WASD", _actKey = "E", _freeKey = "Escape";
};

}  // namespace Tillwick::App
