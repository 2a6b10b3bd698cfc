// The MREC loading screen.
#include "monetization/AdsManagement/MrecLoadingScreen.h"

#include <algorithm>

#include "monetization/AdsManagement/AdsManager.h"
#include "platform/runtime/GameObject.h"
#include "platform/runtime/Runtime.h"

namespace QuillfenMonetization::AdsManagement {

// Runs the bar and medium-rectangle ad of a reloaded scene. Awake claims the shared instance and
// raises isLoading, and Start either ends the screen at once or puts it on top and asks for the
// ad. Update then moves the fill until it reaches 1 and hands over to EndTheScreen, which clears
// the shared state, runs the callbacks, takes the ad down and switches the object off.
void MrecLoadingScreen::Awake() {
    if (loadingFillRT) _startingFillXPos = loadingFillRT->anchoredPosition.x;
    s_Instance = this;
    isLoading = true;
    _firstTimeLoad = runtime().time().realTime < 3.0;
}

void MrecLoadingScreen::Start() {
    _mrecShown = false;
    if (_firstTimeLoad) return EndTheScreen();
    gameObject()->transform.SetAsLastSibling();
    if (AdsManager* ads = AdsManager::Instance(); ads && showMrec) {
        ads->ShowMrec(AdCallLocation::LoadingScreen);
        _mrecShown = true;
    }
}

// Quick to 0.7, then slower: with the defaults 2.45 s and 4.2 s.
void MrecLoadingScreen::Update() {
    if (!isLoading || s_Instance != this) return;
    _lastFill += runtime().time().deltaTime / splashTime * (_lastFill > slowDownAtFill ? 0.5f : 2.0f);
    // The bar slides from its starting x to 0 as the fill goes from 0 to 1: from -400, a fill of
    // 0.25 gives -300. The clamp stops AddFill from pushing it past the end.
    if (loadingFillRT) loadingFillRT->anchoredPosition.x = _startingFillXPos + (0 - _startingFillXPos) * std::clamp(_lastFill, 0.0f, 1.0f);
    if (_lastFill >= 1) EndTheScreen();
}

void MrecLoadingScreen::EndTheScreen() {
    // A screen ends once, so a second call cannot run the callbacks again.
    if (_ended) return;
    _ended = true;
    if (s_Instance == this) s_Instance = nullptr;
    isLoading = false;
    // The loop walks a copy, so a callback may change onLoadingScreenEnded without upsetting it.
    if (!_firstTimeLoad || invokeScreenEndFirstTime)
        for (auto& callback : std::vector<std::function<void()>>(onLoadingScreenEnded))
            if (callback) callback();
    if (_mrecShown)
        if (AdsManager* ads = AdsManager::Instance()) ads->HideMrec();  // brings back a banner that was up
    _mrecShown = false;
    // Put away rather than destroyed: the canvas keeps its widgets by name.
    gameObject()->SetActive(false);
}

void MrecLoadingScreen::OnDestroy() {
    // A screen that has been replaced leaves the newer one's state alone.
    if (s_Instance == this) {
        s_Instance = nullptr;
        isLoading = false;
    }
}

}  // namespace QuillfenMonetization::AdsManagement
