// A headless runtime per test: in-memory store, recording services, fixed 60 fps steps.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "platform/runtime/Runtime.h"
#include "platform/services/HeadlessServices.h"

namespace Tillwick::Testing {

// Supplies what tests need to run the engine without a window: a folder that lives as long as its
// object, a runtime on headless services, and the assets path.
class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    const std::filesystem::path& path() const { return _path; }

private:
    std::filesystem::path _path;
};

struct HeadlessRuntime {
    explicit HeadlessRuntime(std::filesystem::path dataFolder = {}, std::uint64_t seed = 1,
                             Engine::TaskPolicy policy = Engine::TaskPolicy::Deterministic)
        : platform(std::move(dataFolder)), runtime(platform.services(), seed, policy) {}
    // Must stay declared before runtime, which is built from its services and, being destroyed
    // first, never outlives them.
    Engine::HeadlessPlatform platform;
    Engine::Runtime runtime;
    void Frames(int n) { runtime.StepFrames(n, 1.0f / 60.0f); }
    void Seconds(double s) { runtime.StepSeconds(s, 1.0f / 60.0f); }
};

std::filesystem::path AssetsFolder();

}  // namespace Tillwick::Testing
