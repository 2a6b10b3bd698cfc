// The loading screen of a scene loaded again during a run (a restart): a bar that fills
// over its time with the medium-rectangle ad beside it. The first load of a run is the
// splash screen's, so there it ends at once.
#pragma once

#include <functional>
#include <vector>

#include "platform/runtime/Component.h"
#include "platform/widgets/Widgets.h"

namespace QuillfenMonetization::AdsManagement {

class MrecLoadingScreen : public Tillwick::Engine::Component {
public:
    static MrecLoadingScreen* Instance() { return s_Instance; }
    static inline bool isLoading = false;

    Tillwick::Engine::RectTransform* loadingFillRT = nullptr;
    float splashTime = 7;
    float slowDownAtFill = 0.7f;
    bool showMrec = true;
    bool invokeScreenEndFirstTime = false;
    std::vector<std::function<void()>> onLoadingScreenEnded;

    float _startingFillXPos = 0;
    float _lastFill = 0;
    bool _firstTimeLoad = false;
    bool _mrecShown = false;
    bool _ended = false;

    // Adds to the fill.
    void AddFill(float amount) { _lastFill += amount; }
    void EndTheScreen();

protected:
    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    static inline MrecLoadingScreen* s_Instance = nullptr;
};

}  // namespace QuillfenMonetization::AdsManagement
