// The desktop settings section.
#include "app/DesktopSettingsView.h"

#include <SDL.h>
#include <imgui.h>

#include <algorithm>
#include <string>
#include <utility>

namespace Tillwick::App {

namespace {

// Gives for example "W, Up", keys before mouse buttons, or an empty string for an action with
// nothing bound.
std::string KeysOf(const Bindings& b, Action action) {
    std::string out;
    auto add = [&](const std::string& name) { out += (out.empty() ? "" : ", ") + name; };
    if (auto it = b.keys.find(action); it != b.keys.end())
        for (SDL_Scancode k : it->second) add(BindingName(k));
    if (auto it = b.mouseButtons.find(action); it != b.mouseButtons.end())
        for (std::uint8_t button : it->second) add(ButtonName(button));
    return out;
}

}  // namespace

// Edits go straight into s. The result is true for a change to any setting, while windowChanged is
// raised only for the mode and size, the ones ApplyWindow acts on.
bool DesktopSettingsView::Draw(DesktopSettings& s, ImFont* font) {
    // Cleared at each call, so it must be read before the next one.
    windowChanged = false;
    bool changed = false;
    ImVec2 screen = ImGui::GetIO().DisplaySize;
    // The pivot (0, 1) makes this the window's lower left corner, so it grows upwards when the key
    // list is opened.
    ImGui::SetNextWindowPos(ImVec2(6, screen.y - 40), ImGuiCond_Always, ImVec2(0, 1));
    ImGui::SetNextWindowBgAlpha(0.92f);
    constexpr ImGuiWindowFlags flags = ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_AlwaysAutoResize |
                                       ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_NoFocusOnAppearing;
    // Pushed before Begin so that the title uses it too. The pop at the end repeats the same test
    // to keep the font stack balanced.
    if (font) ImGui::PushFont(font);
    // A narrow column left of the panel's card.
    ImGui::SetNextWindowSizeConstraints(ImVec2(0, 0), ImVec2(std::max(200.0f, screen.x * 0.2f - 12), screen.y));
    if (ImGui::Begin("Desktop", nullptr, flags)) {
        int mode = s.fullscreen ? 0 : 1;
        bool picked = ImGui::RadioButton("Full screen", &mode, 0);
        ImGui::SameLine();
        // With |= the second button is drawn even when the first was clicked; a short-circuiting
        // || would skip it in that frame.
        picked |= ImGui::RadioButton("Window", &mode, 1);
        // A radio button also reports a click when it is already chosen, so the mode is compared
        // to avoid a needless window change.
        if (picked && (mode == 0) != s.fullscreen) {
            s.fullscreen = mode == 0;
            windowChanged = changed = true;
        }
        // Typing works on this copy and reaches the settings only on Enter, so a half-typed size
        // is not applied.
        int size[2] = {s.windowWidth, s.windowHeight};
        ImGui::SetNextItemWidth(110);
        if (ImGui::InputInt2("Size", size, ImGuiInputTextFlags_EnterReturnsTrue)) {
            // These are the limits ParseWindow accepts, so a stored size reads back. A typed width
            // of 300 becomes 640.
            s.windowWidth = std::clamp(size[0], 640, 16384);
            s.windowHeight = std::clamp(size[1], 360, 16384);
            windowChanged = changed = true;
        }
        ImGui::SetNextItemWidth(110);
        // A slider reports true in each frame its value moves, so one drag can make this function
        // answer true many times.
        changed |= ImGui::SliderFloat("UI scale", &s.uiScale, 0.5f, 3.0f, "%.2f");
        ImGui::SetNextItemWidth(110);
        changed |= ImGui::SliderFloat("Mouse look", &s.bindings.mouseDegreesPerPixel, 0.01f, 2.0f, "%.2f");
        changed |= ImGui::Checkbox("Ad cards", &s.adCards);
        if (ImGui::IsItemHovered()) ImGui::SetTooltip("From the next start; off hides the rewarded buttons too");
        if (ImGui::TreeNode("Keys")) {
            static constexpr std::pair<Action, const char*> kShown[] = {
                {Action::MoveForward, "Forward"}, {Action::MoveBack, "Back"},        {Action::MoveLeft, "Left"},
                {Action::MoveRight, "Right"},     {Action::Jump, "Jump"},            {Action::Act, "Act"},
                {Action::ThrowDrop, "Throw / drop"}, {Action::OpenClose, "Open / close"}, {Action::FreeCursor, "Free the cursor"}};
            for (auto [action, label] : kShown) ImGui::Text("%s: %s", label, KeysOf(s.bindings, action).c_str());
            ImGui::TextDisabled("Rebind them in desktop.json");
            // TreePop belongs only to a node that is open, so it stays inside the condition.
            ImGui::TreePop();
        }
    }
    // ImGui requires End after each Begin, even when Begin returned false for a window with
    // nothing to draw.
    ImGui::End();
    if (font) ImGui::PopFont();
    return changed;
}

void DesktopSettingsView::ApplyWindow(SDL_Window* window, const DesktopSettings& s) {
    if (!window) return;
    if (s.fullscreen) {
        // This mode covers the desktop at its current resolution, so the stored width and height
        // are not used.
        SDL_SetWindowFullscreen(window, SDL_WINDOW_FULLSCREEN_DESKTOP);
        return;
    }
    // Full screen is left first, so that the size is applied to the ordinary window.
    SDL_SetWindowFullscreen(window, 0);
    SDL_SetWindowSize(window, s.windowWidth, s.windowHeight);
}

}  // namespace Tillwick::App
