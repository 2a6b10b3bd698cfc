// The headless game.
#include "scene/SimGame.h"

namespace Tillwick::Quillfen {

// Owns one headless run from start to close. Start builds the platform, a runtime on its services
// and then the scene inside that runtime; Shutdown drops the runtime and scene but keeps the
// platform, whose clock and events Restart still reads. Frames and Seconds need a live runtime, so
// after Shutdown only Restart makes them usable again.
SimGame::SimGame(const SimOptions& options) : _options(options) { Start({}, options.deviceTime); }

void SimGame::Start(const std::vector<std::string>& earlierEvents, std::optional<std::chrono::system_clock::time_point> deviceTime) {
    _platform = std::make_unique<Engine::HeadlessPlatform>(_options.dataDir);
    if (deviceTime) _platform->clock.base = *deviceTime;
    // Written before the runtime exists, so carried-over lines come ahead of the new run's.
    for (auto& line : earlierEvents) _platform->events.WriteLine(line);
    _runtime = std::make_unique<Engine::Runtime>(_platform->services(), _options.seed, Engine::TaskPolicy::Deterministic);
    GameSceneOptions sceneOptions;
    sceneOptions.assets = _options.assets.empty() ? DefaultAssetsFolder() : _options.assets;
    sceneOptions.onReloaded = [this](GameScene&& reloaded) { _scene = std::move(reloaded); };
    _scene = BuildGameScene(*_runtime, sceneOptions);
    _shutDown = false;
    Frames(1);  // start-up: every manager's first-active step
}

void SimGame::Restart() {
    // The device clock goes on from where it was, as it would for a reopened app.
    auto now = _platform->clock.Now();
    Shutdown();
    // Taken after Shutdown, to include lines written on going away, and before Start replaces the
    // platform that holds them.
    std::vector<std::string> pending = _platform->events.TakeNew();
    _scene = {};
    Start(pending, now);
}

SimGame::~SimGame() { Shutdown(); }

void SimGame::Frames(int n) { _runtime->StepFrames(n, _options.frameSeconds); }
void SimGame::Seconds(double s) { _runtime->StepSeconds(s, _options.frameSeconds); }

void SimGame::Shutdown() {
    if (_shutDown) return;
    _shutDown = true;
    SendGameAway(*_runtime);
    _runtime.reset();
    _scene = {};
}

}  // namespace Tillwick::Quillfen
