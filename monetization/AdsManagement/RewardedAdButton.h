// The rewarded buttons: whether an ad is ready (a turning loading icon when not, once the
// button has been tapped), the HUD's free cash and free energy, and the ad-break display.
#pragma once

#include "platform/runtime/Component.h"
#include "platform/runtime/Math.h"
#include "platform/widgets/Widgets.h"

namespace Tillwick::Quillfen {
struct OperationResult;
}

namespace QuillfenMonetization::AdsManagement {

class RewardedAdButton : public Tillwick::Engine::Component {
public:
    Tillwick::Engine::Image* adIconImage = nullptr;
    bool useSameColor = false;
    Tillwick::Engine::Color loadingIconColor{1, 1, 1, 0.6f};
    bool clockWiseLoadingIconRotation = true;
    float recheckingTime = 1;
    float loadingAdRotationAngle = 10;
    std::string loadingIcon = "icons/ad_loading";

    bool adAvailable() const { return _adAvailable; }
    bool showingLoadingIcon() const { return _canShowLoadingIcon && !_adAvailable; }
    void EnableAdLoadingIcon();
    void CheckAvailability();

protected:
    void Start() override;
    void Update() override;

private:
    Tillwick::Engine::Button* _button = nullptr;
    std::string _defaultSprite;
    Tillwick::Engine::Color _defaultColor{1, 1, 1, 1};
    Tillwick::Engine::Quaternion _defaultRotation{1, 0, 0, 0};
    float _recheckingTimer = 3;
    bool _adAvailable = false;
    bool _canShowLoadingIcon = false;
};

// The HUD's rewarded grants; the amounts are bound with the buttons.
class HudAdRewards : public Tillwick::Engine::Component {
public:
    float cashCount = 50;
    int energyCount = 10;
    Tillwick::Quillfen::OperationResult FreeCashFromAd(float cashCount);
    Tillwick::Quillfen::OperationResult FreeEnergyFromAd(int energyCount);
};

// A five-second count-down display, run each time it is turned on.
class AdsBreak : public Tillwick::Engine::Component {
public:
    float time = 5;
    Tillwick::Engine::Text* _TimeTxt = nullptr;

protected:
    void OnEnable() override { time = 5; }
    void Update() override;
};

}  // namespace QuillfenMonetization::AdsManagement
