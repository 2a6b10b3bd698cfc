// The desktop's own settings shown beside the settings panel while it is open: the window's
// mode and size, the UI scale, the mouse's look speed, and the key bindings (edited in
// desktop.json). Changes apply at once; the file is written when the panel closes.
#pragma once

#include "app/DesktopSettings.h"

struct SDL_Window;
struct ImFont;

namespace Tillwick::App {

class DesktopSettingsView {
public:
    // Draws the section; answers whether anything changed this frame.
    bool Draw(DesktopSettings& settings, ImFont* font);
    // Applies the window entries to the window (full screen or the windowed size).
    static void ApplyWindow(SDL_Window* window, const DesktopSettings& settings);
    bool windowChanged = false;  // the mode or size changed this frame
};

}  // namespace Tillwick::App
