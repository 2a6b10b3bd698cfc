// The desktop game session.
#include "app/GameSession.h"

#include <cstdlib>

#include "app/PlayerDriver.h"
#include "platform/storage/DataFolder.h"

namespace Tillwick::App {

namespace {
// The user's language as the desktop sets it, most specific first.
std::string UserLocale() {
    // An empty value counts as unset, so LC_ALL="" with LANG=th_TH.UTF-8 yields "th_TH.UTF-8".
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"})
        if (const char* value = std::getenv(name); value && *value) return value;
    return {};
}
}  // namespace

// Builds the platform, then the runtime on its services, then the scene in that runtime; each step
// needs the one before it.
GameSession::GameSession(const AppOptions& options, int screenWidth, int screenHeight, bool adCards) {
    _platform = std::make_unique<DesktopPlatform>(options.dataDir.empty() ? Engine::DefaultDataFolder() : options.dataDir);
    _platform->app.screenWidth = screenWidth;
    _platform->app.screenHeight = screenHeight;
    // Set before the house ads are made below, since they take their region from this same string.
    _platform->app.deviceLanguage = UserLocale();
#ifdef QF_VERSION
    _platform->app.version = QF_VERSION;  // the splash and settings show what --version prints
#endif
    if (adCards) _platform->ads = std::make_unique<HouseAds>(_platform->log.get(), _platform->app.deviceLanguage);
    _runtime = std::make_unique<Engine::Runtime>(_platform->services(), options.seed, Engine::TaskPolicy::RealTime);

    Quillfen::GameSceneOptions sceneOptions;
    sceneOptions.assets = options.assets.empty() ? Quillfen::DefaultAssetsFolder() : options.assets;
    sceneOptions.developer = options.developer;
    // The callback keeps a bare this, which the deleted copy operations help keep valid. A reload
    // replaces the whole scene, so errors() then answers for the new one.
    sceneOptions.onReloaded = [this](Quillfen::GameScene&& reloaded) { _scene = std::move(reloaded); };
    _scene = Quillfen::BuildGameScene(*_runtime, sceneOptions);
    Engine::Log& log = *_platform->log;
    for (const auto& w : _scene.warnings) log.Warning("content", w);
    for (const auto& e : _scene.errors) log.Error("content", e);
}

// After an explicit SendAway the runtime is already null, and this second call does nothing.
GameSession::~GameSession() { SendAway(); }

void GameSession::SetScreenSize(int width, int height) {
    if (!_runtime) return;
    _runtime->services().app.screenWidth = width;
    _runtime->services().app.screenHeight = height;
}

void GameSession::SetControlKeys(const std::string& move, const std::string& act) {
    if (!_runtime) return;
    _runtime->services().app.moveKeys = move;
    _runtime->services().app.actKey = act;
}

void GameSession::SetBackground(bool background) {
    // A repeated state stops here, so SetPaused is called only on a real change.
    if (!_runtime || background == _background) return;
    _background = background;
    _runtime->SetPaused(background);
}

void GameSession::SendAway() {
    if (!_runtime) return;
    // The game is sent away while its runtime still exists. Afterwards the setters return early,
    // but runtime() must not be used.
    Quillfen::SendGameAway(*_runtime);
    _runtime.reset();
}

}  // namespace Tillwick::App
