// The delivery countdown pop-up.
#include "logistics/NextDeliveryPopUp.h"

#include <algorithm>
#include <cmath>

#include "core/Format.h"
#include "core/Prefs.h"
#include "logistics/OrderSystem.h"
#include "store/Wallet.h"

namespace Tillwick::Quillfen {

namespace {
// Whole seconds as the player reads them: 59.3 s left shows as a full minute, never "00:60".
int ShownSeconds(float seconds) { return static_cast<int>(std::ceil(std::max(0.0f, seconds))); }
}  // namespace

std::string NextDeliveryPopUp::TimeText(float seconds) {
    const int s = ShownSeconds(seconds);
    return Format::TwoDigits(s / 60) + ":" + Format::TwoDigits(s % 60);
}

int NextDeliveryPopUp::EnergyPrice(float seconds) { return ShownSeconds(seconds) / 60 * 2 + 2; }

void NextDeliveryPopUp::OnEnable() {
    _listening = OrderSystem::Instance();
    if (!_listening) return;
    _listening->OnStartDeliveryProcess.Subscribe(this, &NextDeliveryPopUp::OnStartDeliveryProcess);
    _listening->OnEndDeliveryProcess.Subscribe(this, &NextDeliveryPopUp::OnEndDeliveryProcess);
}

void NextDeliveryPopUp::OnDisable() {
    StopClock();
    if (OrderSystem* orders = OrderSystem::Instance(); orders && orders == _listening) {
        orders->OnStartDeliveryProcess.Unsubscribe(this, &NextDeliveryPopUp::OnStartDeliveryProcess);
        orders->OnEndDeliveryProcess.Unsubscribe(this, &NextDeliveryPopUp::OnEndDeliveryProcess);
    }
    _listening = nullptr;
}

void NextDeliveryPopUp::OnStartDeliveryProcess(float deliverytime, int queueCount) {
    if (TutorialHand && deliveryWaitingActive()) TutorialHand->SetActive(true);
    canSkip = true;
    isProcessingOrders = true;
    StopClock();
    time = deliverytime;
    if (Anim) Anim->SetBool("isPopIn", true);
    WriteTexts();
    if (deliveriesInQueueTxt) {
        if (Engine::Transform* badge = deliveriesInQueueTxt->gameObject()->transform.parent()) badge->gameObject()->SetActive(queueCount > 0);
        deliveriesInQueueTxt->text = "+" + std::to_string(queueCount);
    }
    _clock = StartRoutine(Clock());
}

void NextDeliveryPopUp::OnEndDeliveryProcess() {
    if (TutorialHand) TutorialHand->SetActive(false);
    canSkip = false;
    isProcessingOrders = false;
    if (Anim) Anim->SetBool("isPopIn", false);
    time = 0;
    currentRequiredEnergy = 0;
    StopClock();
}

void NextDeliveryPopUp::WriteTexts() {
    currentRequiredEnergy = EnergyPrice(time);
    if (nextDelivryTimeTxt) nextDelivryTimeTxt->text = TimeText(time);
    if (speedupEnergyTxt) speedupEnergyTxt->text = std::to_string(currentRequiredEnergy);
}

void NextDeliveryPopUp::StopClock() { StopRoutine(_clock); }

Engine::Routine NextDeliveryPopUp::Clock() {
    while (isProcessingOrders) {
        co_await Engine::WaitForSeconds{1};
        time = std::max(0.0f, time - 1);
        WriteTexts();
    }
}

OperationResult NextDeliveryPopUp::SpendEnergyClicked(bool watchAd) {
    OrderSystem* orders = OrderSystem::Instance();
    if (!canSkip || !orders || !orders->CanSkip()) return OperationResult::Silent("no delivery is on its way");
    if (watchAd) {
        if (!rewardedAds) return OperationResult::Silent("no advertisements here");
        orders->PauseLoading(true);
        Engine::Ref<OrderSystem> ref(orders);
        rewardedAds->PlayRewardedAd(QuillfenMonetization::EventsTracking::AdCallLocation::InstantDelivery, [ref](bool rewarded) {
            OrderSystem* o = ref.Get();
            if (!o) return;
            if (rewarded) o->SkipDeliveryProcess();
            o->PauseLoading(false);
        });
        return OperationResult::Ok();
    }
    Wallet* wallet = Wallet::Instance();
    if (!wallet) return OperationResult::Silent("no wallet");
    // Too little energy: the button does nothing, no toast.
    const int price = currentRequiredEnergy;
    if (Prefs::UserEnergy() < price)
        return OperationResult::Silent("costs " + std::to_string(price) + " energy, have " + std::to_string(Prefs::UserEnergy()));
    return Perform([&] { return wallet->DeductEnergy(price, EnergySinkType::InstantDelivery); }, [&] { orders->SkipDeliveryProcess(); });
}

}  // namespace Tillwick::Quillfen
