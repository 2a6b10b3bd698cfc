// The countdown pop-up of the running delivery: the wait, the orders behind it, and the
// instant delivery for energy or a rewarded advertisement.
#pragma once

#include "core/Operation.h"
#include "monetization/AdsManagement/RewardedAds.h"
#include "platform/animation/Animator.h"
#include "platform/runtime/Component.h"
#include "platform/runtime/GameObject.h"
#include "platform/widgets/Widgets.h"

namespace Tillwick::Quillfen {

class OrderSystem;

class NextDeliveryPopUp : public Engine::Component {
public:
    Engine::Text* nextDelivryTimeTxt = nullptr;
    Engine::Text* speedupEnergyTxt = nullptr;
    Engine::Text* deliveriesInQueueTxt = nullptr;  // its parent is the queue badge
    Engine::Animator* Anim = nullptr;  // its bool "isPopIn" slides the pop-up in and out
    float time = 0;
    bool isProcessingOrders = false;
    int currentRequiredEnergy = 0;
    bool canSkip = false;
    Engine::GameObject* TutorialHand = nullptr;

    QuillfenMonetization::AdsManagement::IRewardedAds* rewardedAds = nullptr;
    std::function<bool()> deliveryWaitingActive = [] { return false; };

    bool IsPopIn() const { return Anim && Anim->GetBool("isPopIn"); }

    // "mm:ss" of a number of seconds, and its energy price: 2 per whole minute, plus 2.
    static std::string TimeText(float seconds);
    static int EnergyPrice(float seconds);

    // The speed-up buttons: pay energy, or watch an advertisement.
    OperationResult SpendEnergyClicked(bool watchAd);

    void OnStartDeliveryProcess(float deliverytime, int queueCount);
    void OnEndDeliveryProcess();

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    void WriteTexts();
    void StopClock();
    Engine::Routine Clock();
    Engine::RoutineHandle _clock;
    OrderSystem* _listening = nullptr;
};

}  // namespace Tillwick::Quillfen
