// The developer tools on the HUD's canvas: the frame-rate and memory overlays, the
// low-memory reporter, the tuning and cheat panels. Their widgets are authored; this puts
// the components on them.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/widgets/Layout.h"

namespace Tillwick::Quillfen {

class CheatPanel;
class DevPanelManager;
class FPSDisplay;
class MemoryProfilerDisplay;
class MemoryAlert;

struct DeveloperTools {
    CheatPanel* cheats = nullptr;
    DevPanelManager* tuning = nullptr;
    FPSDisplay* fps = nullptr;
    MemoryProfilerDisplay* memory = nullptr;
    MemoryAlert* memoryAlert = nullptr;
};

// `developer`: the HUD shows the button that opens the panels (a player never sees it).
// `reloadScene` is what the tuning panel's restart and clear do.
DeveloperTools AttachDeveloperTools(const Engine::UICanvas& canvas, bool developer, std::function<void(bool clearPrefs)> reloadScene,
                                    std::vector<std::string>& errors);

}  // namespace Tillwick::Quillfen
