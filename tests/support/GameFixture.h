// A whole headless game (the store scene) per test.
#pragma once

#include <memory>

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

}  // namespace Tillwick::Testing
