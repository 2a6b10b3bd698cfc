// A headless game: platform services, a deterministic runtime and the store scene. The
// simulator, the tests and the benchmarks play through it.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/runtime/Runtime.h"
#include "platform/services/HeadlessServices.h"
#include "scene/GameScene.h"

namespace Tillwick::Quillfen {

struct SimOptions {
    std::filesystem::path dataDir;  // empty: the player's data folder
    std::filesystem::path assets;
    std::uint64_t seed = 1;
    float frameSeconds = 1.0f / 60.0f;
    // The device clock at start (UTC); empty: the headless clock's own start.
    std::optional<std::chrono::system_clock::time_point> deviceTime;
};

class SimGame {
public:
    explicit SimGame(const SimOptions& options);
    ~SimGame();
    SimGame(const SimGame&) = delete;
    SimGame& operator=(const SimGame&) = delete;

    Engine::Runtime& runtime() { return *_runtime; }
    GameScene& scene() { return _scene; }
    Engine::HeadlessPlatform& platform() { return *_platform; }
    const SimOptions& options() const { return _options; }

    void Frames(int n);
    void Seconds(double s);
    // The app sent away and closed (see SendGameAway).
    void Shutdown();
    // Sent away and started again on the same data folder, as a player reopening the app;
    // the event lines not yet taken carry over.
    void Restart();

private:
    void Start(const std::vector<std::string>& earlierEvents, std::optional<std::chrono::system_clock::time_point> deviceTime);

    SimOptions _options;
    std::unique_ptr<Engine::HeadlessPlatform> _platform;
    std::unique_ptr<Engine::Runtime> _runtime;
    GameScene _scene;
    bool _shutDown = false;
};

}  // namespace Tillwick::Quillfen
