// The HUD's currencies: every change of cash, energy and XP, its analytics report, the
// balance texts and the floating "+$"/"-$" indicator; and the toast a refusal shows.
#include <climits>
#include <cmath>

#include "core/Money.h"
#include "core/Format.h"
#include "core/Money.h"
#include "core/Prefs.h"
#include "core/SoundManager.h"
#include "monetization/EventsTracking/EventsTracker.h"
#include "platform/runtime/Debugger.h"
#include "platform/runtime/Tween.h"
#include "ui/UIManager.h"

namespace Tillwick::Quillfen {

namespace ET = QuillfenMonetization::EventsTracking;

namespace {

constexpr Engine::Color kRed{1, 0, 0, 1};
constexpr Engine::Color kGreen{0, 1, 0, 1};

// Integer sums that would wrap stop at the ends of the range instead.
int SaturatingAdd(int a, int b) {
    long long sum = static_cast<long long>(a) + b;
    if (sum > INT_MAX) return INT_MAX;
    if (sum < INT_MIN) return INT_MIN;
    return static_cast<int>(sum);
}

OperationResult CheckAmount(float value, const char* what) {
    if (!std::isfinite(value) || value < 0) {
        Debugger::LogError(std::string(what) + ": refused an amount of " + std::to_string(value));
        return OperationResult::Silent(std::string(what) + " takes an amount of 0 or more");
    }
    return OperationResult::Ok();
}

OperationResult CheckAmount(int value, const char* what) {
    if (value < 0) {
        Debugger::LogError(std::string(what) + ": refused an amount of " + std::to_string(value));
        return OperationResult::Silent(std::string(what) + " takes an amount of 0 or more");
    }
    return OperationResult::Ok();
}

int PlayTime() {
    auto* tracker = ET::EventsTracker::Instance();
    return tracker ? tracker->totalPlayTime : 0;
}

void Report(const char* eventName, ET::EventParameters parameters) {
    if (auto* tracker = ET::EventsTracker::Instance()) tracker->TrackEvent(eventName, std::move(parameters));
}

}  // namespace

void UIManager::AddUpdate_CashCount(float value) {
    // Cents are the smallest money there is: round every balance, so sums of float prices
    // do not drift away from what the player sees.
    float updated = Money::Add(Prefs::UserCash(), value);
    if (!(updated > 0)) updated = 0;
    if (cashCountText) cashCountText->text = "$" + Format::Grouped(updated);
    Prefs::SetUserCash(updated);

    if (cashAddDeductIndicationText) cashAddDeductIndicationText->gameObject()->SetActive(false);
    if (value == 0) return;
    cashAdditionState = value < 0 ? -1 : 1;
    if (Engine::Text* indicator = cashAddDeductIndicationText) {
        indicator->gameObject()->SetActive(true);
        indicator->text = (value < 0 ? "-$" : "+$") + Format::Grouped(std::fabs(value));
        indicator->color = value < 0 ? kRed : kGreen;
    }
}

void UIManager::AddUpdate_UserEnergy(int count) {
    int updated = SaturatingAdd(Prefs::UserEnergy(), count);
    if (updated < 0) updated = 0;
    if (energyCountText) energyCountText->text = Format::Grouped(static_cast<float>(updated));
    Prefs::SetUserEnergy(updated);
}

void UIManager::AddUpdate_UserXp(int count) {
    int updated = SaturatingAdd(Prefs::UserXp(), count);
    Prefs::SetUserXp(updated < 0 ? 0 : updated);
}

OperationResult UIManager::AddCash(float value, CashSourceType source) {
    return Perform([&] { return CheckAmount(value, "AddCash"); },
                   [&] {
                       AddUpdate_CashCount(value);
                       if (value == 0) return;
                       Report("transactionSource", {{"currencyGainedID", 1},
                                                    {"currencyName", std::string("cash")},
                                                    {"currencySource", ET::FirstLetterSmall(ET::ToString(source))},
                                                    {"amount", value},
                                                    {"playtime", PlayTime()},
                                                    {"currencyBalanceCash", Prefs::UserCash_int()},
                                                    {"currencyBalanceEnergy", Prefs::UserEnergy()},
                                                    {"level", Prefs::UserLevel()}});
                   });
}

OperationResult UIManager::DeductCash(float value, CashSinkType sink) {
    return Perform([&] { return CheckAmount(value, "DeductCash"); },
                   [&] {
                       AddUpdate_CashCount(-value);
                       if (value == 0) return;
                       Report("transactionSink", {{"currencySpentID", 1},
                                                  {"currencyName", std::string("cash")},
                                                  {"currencySink", ET::FirstLetterSmall(ET::ToString(sink))},
                                                  {"amount", value},
                                                  {"currencyBalanceCash", Prefs::UserCash_int()},
                                                  {"playtime", PlayTime()},
                                                  {"currencyBalanceEnergy", Prefs::UserEnergy()},
                                                  {"level", Prefs::UserLevel()}});
                   });
}

OperationResult UIManager::AddEnergy(int value, EnergySourceType source) {
    return Perform([&] { return CheckAmount(value, "AddEnergy"); },
                   [&] {
                       AddUpdate_UserEnergy(value);
                       if (value == 0) return;
                       Report("transactionSource", {{"currencyGainedID", 2},
                                                    {"currencyName", std::string("energy")},
                                                    {"currencySource", ET::FirstLetterSmall(ET::ToString(source))},
                                                    {"amount", value},
                                                    {"currencyBalanceCash", Prefs::UserCash_int()},
                                                    {"playtime", PlayTime()},
                                                    {"currencyBalanceEnergy", Prefs::UserEnergy()},
                                                    {"level", Prefs::UserLevel()}});
                   });
}

OperationResult UIManager::DeductEnergy(int value, EnergySinkType sink) {
    return Perform([&] { return CheckAmount(value, "DeductEnergy"); },
                   [&] {
                       AddUpdate_UserEnergy(-value);
                       if (value == 0) return;
                       Report("transactionSink", {{"currencySpentID", 2},
                                                  {"currencyName", std::string("energy")},
                                                  {"currencySink", ET::FirstLetterSmall(ET::ToString(sink))},
                                                  {"amount", value},
                                                  {"currencyBalanceCash", Prefs::UserCash_int()},
                                                  {"currencyBalanceEnergy", Prefs::UserEnergy()},
                                                  {"playtime", PlayTime()},
                                                  {"level", Prefs::UserLevel()}});
                   });
}

OperationResult UIManager::CanAffordCash(float price) const {
    if (OperationResult amount = CheckAmount(price, "CanAffordCash"); !amount) return amount;
    // Compared to the cent, so a price equal to the balance is always affordable.
    float cash = Prefs::UserCash();
    if (!Money::CanAfford(cash, price))
        return OperationResult::Refused(LocalizationType::NotEnoughCash,
                                        "costs $" + Format::Fixed2(price) + ", have $" + Format::Fixed2(cash));
    return OperationResult::Ok();
}

OperationResult UIManager::CanAffordEnergy(int energy) const {
    if (OperationResult amount = CheckAmount(energy, "CanAffordEnergy"); !amount) return amount;
    int have = Prefs::UserEnergy();
    if (energy > have)
        return OperationResult::Refused(LocalizationType::NotEnoughEnergy,
                                        "costs " + std::to_string(energy) + " energy, have " + std::to_string(have));
    return OperationResult::Ok();
}

OperationResult UIManager::SpendCash(float price, CashSinkType sink) {
    return Perform([&] { return CanAffordCash(price); }, [&] { DeductCash(price, sink); });
}

OperationResult UIManager::SpendEnergy(int energy, EnergySinkType sink) {
    return Perform([&] { return CanAffordEnergy(energy); }, [&] { DeductEnergy(energy, sink); });
}

void UIManager::SetToastText(LocalizationType type) {
    toastTerm = type;
    if (toastTextLocal)
        toastTextLocal->SetTerm(std::string(TermName(type)));
    else if (ToastText)
        ToastText->text = std::string(TermName(type));
}

void UIManager::PopInToastMsg(bool isPositive) {
    if (!isPositive && _lastPromptWasPositive && SoundManager::Instance)
        SoundManager::Instance->PlaySound(SoundType::Prompt_Negative, hapticForce::Medium);
    _lastPromptWasPositive = isPositive;
    toastPositive = isPositive;
    toastVisible = true;
    if (ToastText) ToastText->color = isPositive ? Engine::kWhite : kRed;
    if (ToastTrans && ToastTrans->transform.localScale().x < 1) Engine::Tweens::Scale(ToastTrans->transform, 1.0f, 0.3f);
    CancelInvoke(_toastPopOut);
    _toastPopOut = Invoke(3, [this] { PopOutToastMsg(); });
}

void UIManager::PopOutToastMsg() {
    toastVisible = false;
    if (!ToastTrans) return;
    Engine::Tweens::Kill(ToastTrans);
    Engine::Tweens::Scale(ToastTrans->transform, 0.0f, 0.1f);
}

void UIManager::OnActionButtonUp() { _lastPromptWasPositive = true; }

void UIManager::ShowRefusal(const OperationResult& result) {
    if (result.ok || result.toast == LocalizationType::None) return;
    SetToastText(result.toast);
    PopInToastMsg(false);
}

}  // namespace Tillwick::Quillfen
