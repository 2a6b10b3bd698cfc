// A whole headless game (the store scene) per test.
#pragma once

#include <memory>
#include <string_view>

#include "scene/GameScene.h"
#include "tests/support/TestGame.h"

namespace Tillwick::Testing {

class GameFixture {
public:
    explicit GameFixture(std::filesystem::path dataFolder = {}, std::uint64_t seed = 1);
    ~GameFixture();

    Engine::HeadlessPlatform platform;
    Engine::Runtime runtime;
    Quillfen::GameScene scene;

    void Frames(int n) { runtime.StepFrames(n, 1.0f / 60.0f); }
    void Seconds(double s) { runtime.StepSeconds(s, 1.0f / 60.0f); }
    // Runs frames until the splash screen has gone (at most `limit` seconds).
    void PassSplash(double limit = 30);
};

// A whole game on a data folder of the test's own, for the saved managers' tests: the files
// they write and the moment their saves are let through.
struct SavedStore {
    explicit SavedStore(const TempFolder& folder) : folder(folder.path()), game(folder.path()) {}
    std::filesystem::path folder;
    GameFixture game;
    std::filesystem::path File(std::string_view name) const { return folder / name; }
    // Past the loading screen and the first seconds: saves reach the disk.
    void Ready();
};

}  // namespace Tillwick::Testing
