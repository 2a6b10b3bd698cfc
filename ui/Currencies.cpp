// The HUD's currencies: the balance texts and the floating "+$"/"-$" indicator drawn from
// the wallet, the wallet's operations under their HUD names, and the toast a refusal shows.
#include <cmath>

#include "core/Format.h"
#include "core/SoundManager.h"
#include "platform/runtime/Tween.h"
#include "store/Wallet.h"
#include "ui/UIManager.h"

namespace Tillwick::Quillfen {

namespace {

constexpr Engine::Color kRed{1, 0, 0, 1};
constexpr Engine::Color kGreen{0, 1, 0, 1};

// The answer of every operation below that returns a result, when there is no wallet. The
// AddUpdate ones return nothing and simply do nothing in that case.
OperationResult NoWallet() { return OperationResult::Silent("no wallet in the scene"); }

}  // namespace

// Draws the balance and the indicator only; no money is moved here. change is signed and balance
// is the amount after it.
void UIManager::ShowCash(float change, float balance) {
    if (cashCountText) cashCountText->text = "$" + Format::Grouped(balance);
    // Hidden first, so a call with a change of 0 refreshes the balance and leaves no old indicator
    // standing.
    if (cashAddDeductIndicationText) cashAddDeductIndicationText->gameObject()->SetActive(false);
    if (change == 0) return;
    // Keeps the direction of the last real change, -1 or 1, since a zero change has already
    // returned above.
    cashAdditionState = change < 0 ? -1 : 1;
    if (Engine::Text* indicator = cashAddDeductIndicationText) {
        indicator->gameObject()->SetActive(true);
        // The sign is in the prefix, so the amount goes in without it: a change of -12.5 is
        // written as "-$" and the grouped 12.5, in red.
        indicator->text = (change < 0 ? "-$" : "+$") + Format::Grouped(std::fabs(change));
        indicator->color = change < 0 ? kRed : kGreen;
    }
}

void UIManager::ShowEnergy(int balance) {
    // Grouped is given a float, which holds whole numbers exactly up to 16,777,216.
    if (energyCountText) energyCountText->text = Format::Grouped(static_cast<float>(balance));
}

// The wallet's operations, as the HUD has always offered them.
void UIManager::AddUpdate_CashCount(float value) {
    if (Wallet* wallet = Wallet::Instance()) wallet->AddUpdate_CashCount(value);
}
void UIManager::AddUpdate_UserEnergy(int count) {
    if (Wallet* wallet = Wallet::Instance()) wallet->AddUpdate_UserEnergy(count);
}
void UIManager::AddUpdate_UserXp(int count) {
    if (Wallet* wallet = Wallet::Instance()) wallet->AddUpdate_UserXp(count);
}
OperationResult UIManager::AddCash(float value, CashSourceType source) {
    Wallet* wallet = Wallet::Instance();
    return wallet ? wallet->AddCash(value, source) : NoWallet();
}
OperationResult UIManager::DeductCash(float value, CashSinkType sink) {
    Wallet* wallet = Wallet::Instance();
    return wallet ? wallet->DeductCash(value, sink) : NoWallet();
}
OperationResult UIManager::AddEnergy(int value, EnergySourceType source) {
    Wallet* wallet = Wallet::Instance();
    return wallet ? wallet->AddEnergy(value, source) : NoWallet();
}
OperationResult UIManager::DeductEnergy(int value, EnergySinkType sink) {
    Wallet* wallet = Wallet::Instance();
    return wallet ? wallet->DeductEnergy(value, sink) : NoWallet();
}
OperationResult UIManager::CanAffordCash(float price) const {
    Wallet* wallet = Wallet::Instance();
    return wallet ? wallet->CanAffordCash(price) : NoWallet();
}
OperationResult UIManager::CanAffordEnergy(int energy) const {
    Wallet* wallet = Wallet::Instance();
    return wallet ? wallet->CanAffordEnergy(energy) : NoWallet();
}
OperationResult UIManager::SpendCash(float price, CashSinkType sink) {
    Wallet* wallet = Wallet::Instance();
    return wallet ? wallet->SpendCash(price, sink) : NoWallet();
}
OperationResult UIManager::SpendEnergy(int energy, EnergySinkType sink) {
    Wallet* wallet = Wallet::Instance();
    return wallet ? wallet->SpendEnergy(energy, sink) : NoWallet();
}

// toastTerm is recorded even when no widget is bound. The localized widget is preferred; without
// it the raw name of the term is shown.
void UIManager::SetToastText(LocalizationType type) {
    toastTerm = type;
    if (toastTextLocal)
        toastTextLocal->SetTerm(std::string(TermName(type)));
    else if (ToastText)
        ToastText->text = std::string(TermName(type));
}

void UIManager::PopInToastMsg(bool isPositive) {
    // Only the first refusal after a positive prompt makes the sound. Refusals repeated while a
    // button is held stay quiet until OnActionButtonUp or a positive toast sets the flag again.
    // The test must precede the next line, which overwrites the flag.
    if (!isPositive && _lastPromptWasPositive && SoundManager::Instance())
        SoundManager::Instance()->PlaySound(SoundType::Prompt_Negative, hapticForce::Medium);
    _lastPromptWasPositive = isPositive;
    toastPositive = isPositive;
    toastVisible = true;
    if (ToastText) ToastText->color = isPositive ? Engine::kWhite : kRed;
    // A toast already at full size is not scaled again; it only changes its colour and its time.
    if (ToastTrans && ToastTrans->transform.localScale().x < 1) Engine::Tweens::Scale(ToastTrans->transform, 1.0f, 0.3f);
    // Each toast gets its full three seconds. One shown 2 seconds after another stays until second
    // 5; without the cancel, the first one's timer would close it at second 3.
    CancelInvoke(_toastPopOut);
    _toastPopOut = Invoke(3, [this] { PopOutToastMsg(); });
}

void UIManager::PopOutToastMsg() {
    // Counts as gone from here on, while the shrinking still takes a tenth of a second.
    toastVisible = false;
    if (!ToastTrans) return;
    Engine::Tweens::Kill(ToastTrans);
    Engine::Tweens::Scale(ToastTrans->transform, 0.0f, 0.1f);
}

// Letting go of the button ends a run of refusals, so the next one is heard.
void UIManager::OnActionButtonUp() { _lastPromptWasPositive = true; }

void UIManager::ShowRefusal(const OperationResult& result) {
    // Successes and refusals without a toast of their own show nothing, so callers can pass any
    // result here. The text is set before the toast pops in, so it never opens with the previous
    // message.
    if (result.ok || result.toast == LocalizationType::None) return;
    SetToastText(result.toast);
    PopInToastMsg(false);
}

}  // namespace Tillwick::Quillfen
