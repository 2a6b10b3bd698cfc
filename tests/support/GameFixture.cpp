// Whole-game test fixture.
#include "tests/support/GameFixture.h"

#include "core/StoreSaver.h"
#include "ui/SplashScreenManager.h"

namespace Tillwick::Testing {

// Builds the store scene on a headless platform and steps one frame, so a test starts with a game
// already running. PassSplash and Ready then step further frames until loading and the no-save
// period are over.
GameFixture::GameFixture(std::filesystem::path dataFolder, std::uint64_t seed)
    : platform(std::move(dataFolder)), runtime(platform.services(), seed) {
    Quillfen::GameSceneOptions options;
    options.assets = AssetsFolder();
    scene = Quillfen::BuildGameScene(runtime, options);
    Frames(1);
}

// Runs before the members are destroyed, so pending tasks finish while the scene still exists.
GameFixture::~GameFixture() { runtime.FlushTasks(); }

void GameFixture::PassSplash(double limit) {
    double end = runtime.time().time + limit;
    while (QuillfenMonetization::AdsManagement::SplashScreenManager::isLoading && runtime.time().time < end) Frames(1);
}

void SavedStore::Ready() {
    game.PassSplash();
    while (game.runtime.time().realTime < Quillfen::StoreSaver::kNoSaveSeconds) game.Frames(1);
}

}  // namespace Tillwick::Testing
