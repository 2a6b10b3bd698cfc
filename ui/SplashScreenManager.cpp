// The splash screen and its loading bar.
#include "ui/SplashScreenManager.h"

#include <algorithm>

#include "core/Prefs.h"
#include "platform/runtime/GameObject.h"
#include "platform/runtime/Runtime.h"
#include "ui/UIManager.h"

namespace QuillfenMonetization::AdsManagement {

// Keeps the bar's authored x, because Update slides it from there to 0. A screen that wakes within
// the first 3 seconds of realTime counts as the first load, which lets EndTheSplash run its
// callbacks.
void SplashScreenManager::Awake() {
    if (loadingFillRT) _startingFillXPos = loadingFillRT->anchoredPosition.x;
    _fillImmediately = false;
    s_Instance = this;
    Tillwick::Quillfen::LoadingScreen::Register(this, this);
    isLoading = true;
    _firstTimeLoad = runtime().time().realTime < 3.0;
}

void SplashScreenManager::DataLoaded(Tillwick::Quillfen::StoredData what) {
    using Tillwick::Quillfen::StoredData;
    // Orders are recorded as well, but AllDataLoaded does not wait for them.
    switch (what) {
        case StoredData::Racks: rackDataLoaded = true; break;
        case StoredData::Boxes: boxDataLoaded = true; break;
        case StoredData::Shop: shopDatalLoaded = true; break;
        case StoredData::Orders: odersDataLoaded = true; break;
    }
}

void SplashScreenManager::OnDestroy() {
    // EndTheSplash has already cleared s_Instance after a normal end, so this cleans up only for a
    // screen destroyed while it was still the current one.
    if (s_Instance == this) {
        s_Instance = nullptr;
        Tillwick::Quillfen::LoadingScreen::Unregister(this);
        isLoading = false;
    }
}

void SplashScreenManager::Start() {
    gameObject()->transform.SetAsLastSibling();
    if (versionText) versionText->text = "V" + runtime().services().app.version;
}

void SplashScreenManager::FillImmediately() {
    if (s_Instance) s_Instance->_fillImmediately = true;
}

void SplashScreenManager::JoinDiscord() {
    if (auto* browser = runtime().services().browser) browser->OpenUrl(Prefs::SocialMediaLink(SocialMediaType::Discord));
}

void SplashScreenManager::Update() {
    if (!isLoading || s_Instance != this) return;
    // With the defaults of 7 and 0.7 and all data loaded, the first 70% takes 0.7 * 7 / 2 = 2.45 s
    // and the rest 0.3 * 7 / 0.5 = 4.2 s. Missing data makes the bar five times slower.
    float step = runtime().time().deltaTime / splashTime * (_lastFill > slowDownAtFill ? 0.5f : 2.0f);
    if (!AllDataLoaded())
        step *= 0.2f;
    else if (_fillImmediately && _lastFill < 0.925f)
        step *= 15.0f;
    _lastFill += step;
    if (loadingFillRT) {
        loadingFillRT->anchoredPosition.x = _startingFillXPos + (0 - _startingFillXPos) * std::clamp(_lastFill, 0.0f, 1.0f);
        loadingFillRT->anchoredPosition.y = 0;
    }
    // The fill can pass 1 before the data is in; EndTheSplash then returns at once and is tried
    // again next frame.
    if (_lastFill >= 1) EndTheSplash();
}

void SplashScreenManager::EndTheSplash() {
    if (!AllDataLoaded()) return;
    isLoading = false;
    s_Instance = nullptr;
    Tillwick::Quillfen::LoadingScreen::Unregister(this);
    // Runs over a copy of the list, so a callback may add to the list without breaking the loop.
    if (_firstTimeLoad || invokeSplashScreenEndedOnSceneLoad)
        for (auto& callback : std::vector<std::function<void()>>(onSplashScreenEnded))
            if (callback) callback();
    // The fade calls back later, when the object may already be gone, hence the Ref and the check.
    Tillwick::Engine::Ref<Tillwick::Engine::GameObject> self(gameObject());
    auto destroySelf = [self] {
        if (self) self->runtime().Destroy(self.Get());
    };
    if (auto* hud = Tillwick::Quillfen::UIManager::Instance())
        hud->FadePanel(endFadeDuration, destroySelf);
    else
        destroySelf();
}

}  // namespace QuillfenMonetization::AdsManagement
