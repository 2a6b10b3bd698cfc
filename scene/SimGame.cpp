// The headless game.
#include "scene/SimGame.h"

namespace Tillwick::Quillfen {

SimGame::SimGame(const SimOptions& options) : _options(options) {
    _platform = std::make_unique<Engine::HeadlessPlatform>(options.dataDir);
    if (options.deviceTime) _platform->clock.base = *options.deviceTime;
    _runtime = std::make_unique<Engine::Runtime>(_platform->services(), options.seed, Engine::TaskPolicy::Deterministic);
    GameSceneOptions sceneOptions;
    sceneOptions.assets = options.assets.empty() ? DefaultAssetsFolder() : options.assets;
    _scene = BuildGameScene(*_runtime, sceneOptions);
    Frames(1);  // start-up: every manager's first-active step
}

SimGame::~SimGame() { Shutdown(); }

void SimGame::Frames(int n) { _runtime->StepFrames(n, _options.frameSeconds); }
void SimGame::Seconds(double s) { _runtime->StepSeconds(s, _options.frameSeconds); }

void SimGame::Shutdown() {
    if (_shutDown) return;
    _shutDown = true;
    SendGameAway(*_runtime);
    _runtime.reset();
}

}  // namespace Tillwick::Quillfen
