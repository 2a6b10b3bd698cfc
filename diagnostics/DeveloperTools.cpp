// The developer tools put on their widgets.
#include "diagnostics/DeveloperTools.h"

#include "diagnostics/CheatPanel.h"
#include "diagnostics/DevPanelManager.h"
#include "diagnostics/FPSDisplay.h"
#include "diagnostics/MemoryDiagnostics.h"
#include "platform/runtime/GameObject.h"

namespace Tillwick::Quillfen {

// Finds the authored widgets by name on the canvas, adds the diagnostic components to them and
// returns pointers to what it added. The four host objects are checked together before the first
// component goes on, so a missing one gives an error and a DeveloperTools whose pointers are all
// null, not a half-built set. After that check the two panels bind their own widgets and report
// into the same errors list.
DeveloperTools AttachDeveloperTools(const Engine::UICanvas& canvas, bool developer, std::function<void(bool clearPrefs)> reloadScene,
                                    std::vector<std::string>& errors) {
    DeveloperTools tools;
    Engine::GameObject* root = canvas.Find("DeveloperTools");
    Engine::GameObject* tuningCard = canvas.Find("DevTuningCard");
    Engine::GameObject* fps = canvas.Find("FPSDisplay");
    Engine::GameObject* memory = canvas.Find("MemoryProfilerDisplay");
    if (!root || !tuningCard || !fps || !memory) {
        errors.push_back("developer layout: needs DeveloperTools, DevTuningCard, FPSDisplay and MemoryProfilerDisplay");
        return tools;
    }
    tools.cheats = root->AddComponent<CheatPanel>();
    tools.cheats->BindWidgets(canvas, errors);
    tools.memoryAlert = root->AddComponent<MemoryAlert>();
    tools.tuning = tuningCard->AddComponent<DevPanelManager>();
    tools.tuning->BindWidgets(canvas, errors);
    tools.tuning->reloadScene = std::move(reloadScene);
    tools.fps = fps->AddComponent<FPSDisplay>();
    tools.fps->PlayTimeText = canvas.Get<Engine::Text>("PlayTimeText");
    tools.memory = memory->AddComponent<MemoryProfilerDisplay>();
    // The button is optional, so its absence is no error. The components above are attached
    // whatever `developer` says.
    if (Engine::GameObject* button = canvas.Find("DeveloperButton")) button->SetActive(developer);
    return tools;
}

}  // namespace Tillwick::Quillfen
