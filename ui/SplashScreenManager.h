// The loading gate: covers the game until the rack, box and shop files are applied and
// the bar has filled. While it is up no effect plays, no customer comes, no save is written.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "core/LoadingScreen.h"
#include "platform/runtime/Component.h"
#include "platform/widgets/Widgets.h"

namespace QuillfenMonetization::AdsManagement {

class SplashScreenManager : public Tillwick::Engine::Component, public Tillwick::Quillfen::ILoadingScreen {
public:
    static SplashScreenManager* Instance() { return s_Instance; }
    static inline bool& isLoading = Tillwick::Quillfen::LoadingScreen::isLoading;

    Tillwick::Engine::RectTransform* loadingFillRT = nullptr;
    Tillwick::Engine::Text* versionText = nullptr;
    float splashTime = 7;
    float editorSplashTime = 1.5f;
    float slowDownAtFill = 0.7f;
    float endFadeDuration = 1.25f;
    bool invokeSplashScreenEndedOnSceneLoad = false;

    float _startingFillXPos = 0;
    float _lastFill = 0;
    bool _fillImmediately = false;
    bool _firstTimeLoad = false;
    bool rackDataLoaded = false;
    bool boxDataLoaded = false;
    bool shopDatalLoaded = false;
    bool odersDataLoaded = false;
    std::vector<std::function<void()>> onSplashScreenEnded;
    // Stored files that were there but could not be used (each kept aside), in the words
    // of the log; the loading screen tells the player their store started without them.
    std::vector<std::string> unreadableFiles;
    void ReportUnreadableFile(const std::string& what) override { unreadableFiles.push_back(what); }
    // Why the player's progress will not be kept (a full disk, a read-only data folder).
    std::vector<std::string> saveProblems;

    bool AllDataLoaded() const override { return rackDataLoaded && boxDataLoaded && shopDatalLoaded; }
    void DataLoaded(Tillwick::Quillfen::StoredData what) override;
    static void FillImmediately();
    void JoinDiscord();
    void EndTheSplash();

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    static inline SplashScreenManager* s_Instance = nullptr;
};

}  // namespace QuillfenMonetization::AdsManagement
