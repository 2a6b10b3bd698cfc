// Rewarded buttons, the HUD's rewarded grants and the ad-break display.
#include "monetization/AdsManagement/RewardedAdButton.h"

#include <cmath>

#include "core/Operation.h"
#include "monetization/AdsManagement/AdsManager.h"
#include "platform/runtime/GameObject.h"
#include "platform/runtime/Runtime.h"
#include "ui/UIManager.h"

namespace QuillfenMonetization::AdsManagement {

namespace Engine = Tillwick::Engine;
using Tillwick::Quillfen::OperationResult;
using Tillwick::Quillfen::UIManager;

// Drives the rewarded-ad button's icon, grants cash or energy for a watched ad, and counts down an
// ad break. Start keeps the icon's normal look and wraps the click handler; the first tap turns
// the loading icon on, and from then on Update polls CheckAvailability and turns the icon while no
// ad is ready. The HUD grants go through one shared check before asking the ads manager for an ad,
// and pay out in its answer.
void RewardedAdButton::Start() {
    // Without any ad network on this device the button has nothing to offer.
    if (const AdsManager* ads = AdsManager::Instance(); !ads || !ads->HasAnyNetwork()) {
        gameObject()->SetActive(false);
        return;
    }
    _button = gameObject()->GetComponent<Engine::Button>();
    if (_button) {
        auto previous = std::move(_button->onClick);
        // The handler set earlier is kept inside the new one, so a tap first refreshes the icon
        // and then does what it did before.
        _button->onClick = [this, previous = std::move(previous)] {
            EnableAdLoadingIcon();
            if (previous) previous();
        };
    }
    if (adIconImage) {
        _defaultSprite = adIconImage->sprite;
        _defaultColor = adIconImage->color;
        _defaultRotation = adIconImage->gameObject()->transform.localRotation();
    }
    // Has to follow the copy of the icon's colour above; without an icon image the default white
    // is used.
    if (useSameColor) loadingIconColor = _defaultColor;
    if (clockWiseLoadingIconRotation) loadingAdRotationAngle = -loadingAdRotationAngle;
    CheckAvailability();
}

void RewardedAdButton::EnableAdLoadingIcon() {
    _canShowLoadingIcon = true;
    CheckAvailability();
}

void RewardedAdButton::CheckAvailability() {
    const AdsManager* ads = AdsManager::Instance();
    // Before the first tap the icon keeps its normal look, whether or not an ad is ready.
    if (!ads || !AdsManager::CanCheckAdButtonAdAvailability || !_canShowLoadingIcon) return;
    _adAvailable = ads->InternetAvailable() && ads->RewardedAdAvailable();
    if (!adIconImage) return;
    if (_adAvailable) {
        adIconImage->sprite = _defaultSprite;
        adIconImage->color = _defaultColor;
        // Update has been turning the icon, so its upright position has to be put back along with
        // the sprite.
        adIconImage->gameObject()->transform.SetLocalRotation(_defaultRotation);
    } else {
        adIconImage->sprite = loadingIcon;
        adIconImage->color = loadingIconColor;
    }
}

void RewardedAdButton::Update() {
    if (!_canShowLoadingIcon) return;
    // The timer starts at 3 and runs only after a tap, so the first recheck comes about three
    // seconds later and the next ones every recheckingTime.
    _recheckingTimer -= runtime().time().deltaTime;
    if (_recheckingTimer <= 0) {
        _recheckingTimer = recheckingTime;
        CheckAvailability();
    }
    if (_adAvailable || !adIconImage) return;
    Engine::Transform& t = adIconImage->gameObject()->transform;
    t.SetLocalRotation(t.localRotation() * Engine::AngleAxisDegrees(loadingAdRotationAngle, Engine::Vector3(0, 0, 1)));
}

namespace {

OperationResult CanAskForReward() {
    AdsManager* ads = AdsManager::Instance();
    if (!ads || !ads->HasAnyNetwork()) return OperationResult::Silent("no advertisements on this device");
    if (ads->RewardedAdRunning()) return OperationResult::Silent("a rewarded advertisement is already showing");
    return OperationResult::Ok();
}

}  // namespace

OperationResult HudAdRewards::FreeCashFromAd(float amount) {
    if (UIManager* hud = UIManager::Instance()) hud->PlayTapSound();
    // The action uses the ads manager without a null test, so it relies on CanAskForReward having
    // passed first.
    return Tillwick::Quillfen::Perform(CanAskForReward, [amount] {
        AdsManager::Instance()->PlayRewardedAd(AdCallLocation::FreeCash, [amount](bool rewarded) {
            // The HUD is looked up again when the answer arrives, since it may have gone while the
            // ad was showing.
            if (UIManager* hud = UIManager::Instance(); hud && rewarded) (void)hud->AddCash(amount, Tillwick::Quillfen::CashSourceType::FreeCash);
        });
    });
}

OperationResult HudAdRewards::FreeEnergyFromAd(int amount) {
    if (UIManager* hud = UIManager::Instance()) hud->PlayTapSound();
    return Tillwick::Quillfen::Perform(CanAskForReward, [amount] {
        AdsManager::Instance()->PlayRewardedAd(AdCallLocation::FreeEnergy, [amount](bool rewarded) {
            if (UIManager* hud = UIManager::Instance(); hud && rewarded) (void)hud->AddEnergy(amount, Tillwick::Quillfen::EnergySourceType::ExtraEnergy);
        });
    });
}

void AdsBreak::Update() {
    time -= runtime().time().deltaTime;
    // Rounds up, so 4.2 shows as 5 and 0 appears only when the time is used up.
    if (_TimeTxt) _TimeTxt->text = std::to_string(static_cast<int>(std::ceil(std::max(0.0f, time))));
    if (time <= 0) gameObject()->SetActive(false);
}

}  // namespace QuillfenMonetization::AdsManagement
