// The end of the working day, its summary, and the start of the next day.
#include <cmath>
#include <cstdlib>

#include "catalogue/ShopManager.h"
#include "core/Format.h"
#include "core/Prefs.h"
#include "core/SoundManager.h"
#include "interaction/InteractionSystem.h"
#include "platform/runtime/Tween.h"
#include "platform/services/EventLog.h"
#include "ui/UIManager.h"

namespace Tillwick::Quillfen {

namespace {

void PlaySound(SoundType type, hapticForce haptics) {
    if (SoundManager::Instance) SoundManager::Instance->PlaySound(type, haptics);
}

void PlayTap() {
    if (SoundManager::Instance) SoundManager::Instance->PlaySound(SoundType::Tap);
}

long long Cents(float dollars) { return std::llround(static_cast<double>(dollars) * 100.0); }

// "${0:0.##}" of a whole number of cents.
std::string Dollars(long long cents) { return "$" + Format::UpTo2(static_cast<float>(static_cast<double>(cents) / 100.0)); }

void SetText(Engine::Text* text, const std::string& value, Engine::Color color) {
    if (!text) return;
    text->text = value;
    text->color = color;
}

}  // namespace

Engine::Color UIManager::RightColor() const {
    auto* interaction = InteractionSystem::Instance.Get();
    return interaction ? interaction->rightInteractionColor : Engine::Color{0.25f, 0.85f, 0.35f, 1};
}

Engine::Color UIManager::WrongColor() const {
    auto* interaction = InteractionSystem::Instance.Get();
    return interaction ? interaction->wrongInteractionColor : Engine::Color{0.95f, 0.25f, 0.2f, 1};
}

void UIManager::CheckAndShowBanner() { bannerWanted = Prefs::UserLevel() >= 3; }

OperationResult UIManager::EndTheDay() {
    if (!_dayEnded) return OperationResult::Silent("the day has not ended yet");
    if (!dayEndButton || !dayEndButton->activeSelf()) return OperationResult::Silent("customers are still in the store");
    if (fullScreenUIVisible || (panel && panel->activeSelf())) return OperationResult::Silent("a full-screen panel is shown");
    PlayTap();
    HideUrgentAlert();
    DayCompleted();
    return OperationResult::Ok();
}

void UIManager::DayCompleted() {
    fullScreenUIVisible = true;
    PlaySound(SoundType::DayEnd, hapticForce::Light);
    if (!fade) {
        FillSummary();
        for (auto* row : dayEndSeq) row->alpha = 1;
        if (newDayButton) newDayButton->transform.SetLocalScale(Engine::Vector3(1));
        return;
    }
    Engine::CanvasGroup* cover = fade;
    cover->gameObject()->SetActive(true);
    auto get = [cover] { return cover->alpha; };
    auto set = [cover](float a) { cover->alpha = a; };
    Engine::Tweens::Kill(cover);
    auto seq = Engine::Tweens::NewSequence(cover);
    seq.Append([=] { return Engine::Tweens::Float(cover, get, set, 1, 0.2f); })
        .AppendCallback([this] { FillSummary(); })
        .Append([=] { return Engine::Tweens::Float(cover, get, set, 0, 0.2f); })
        .AppendCallback([cover] { cover->gameObject()->SetActive(false); });
    // The rows come in one after another, then the new-day button.
    for (Engine::CanvasGroup* row : dayEndSeq) {
        auto rowGet = [row] { return row->alpha; };
        auto rowSet = [row](float a) { row->alpha = a; };
        seq.Append([=] { return Engine::Tweens::Float(row, rowGet, rowSet, 1, 0.2f); });
    }
    seq.AppendInterval(1);
    if (Engine::GameObject* button = newDayButton) seq.Append([button] { return Engine::Tweens::Scale(button->transform, 1.0f, 0.2f); });
}

void UIManager::FillSummary() {
    for (auto* row : dayEndSeq) row->alpha = 0;
    if (newDayButton) newDayButton->transform.SetLocalScale(Engine::Vector3(0));
    if (panel) panel->SetActive(true);
    if (dayParam) dayParam->SetParameterValue("VALUE", std::to_string(Prefs::DayCount()));

    dayincome = Prefs::InDayCustomerIncome();
    daysupply = Prefs::ProductPurchased();
    dayother = Prefs::NonProductPurchased();
    // Worked in whole cents, so the rows add up exactly and a loss of a fraction of a
    // cent never shows as "-$0".
    long long incomeCents = Cents(dayincome), supplyCents = Cents(daysupply), otherCents = Cents(dayother);
    long long profitCents = incomeCents - (supplyCents + otherCents);
    dayprofit = static_cast<float>(static_cast<double>(profitCents) / 100.0);
    int cash = Prefs::UserCash_int();

    Engine::Color right = RightColor(), wrong = WrongColor();
    if (customer) customer->text = std::to_string(Prefs::InDayServedCustomerCount());
    SetText(income, "+" + Dollars(incomeCents), right);
    SetText(supply, "-" + Dollars(supplyCents), wrong);
    SetText(other, "-" + Dollars(otherCents), wrong);
    SetText(profit, (profitCents >= 0 ? "+" : "-") + Dollars(std::llabs(profitCents)), profitCents >= 0 ? right : wrong);
    SetText(balance, Dollars(static_cast<long long>(cash) * 100), cash >= 0 ? right : wrong);
}

OperationResult UIManager::StartNewDay() {
    if (!_dayEnded) return OperationResult::Silent("the day has not ended yet");
    if (_startingNewDay) return OperationResult::Silent("the next day is already starting");
    _startingNewDay = true;
    PlayTap();
    auto resetDay = [this] {
        ShopManager& shop = *ShopManager::Instance();
        AddUpdate_DayCount(1);
        Engine::ReportEvent("NewDay", {{"day", Prefs::DayCount()}});
        if (panel) panel->SetActive(false);
        Prefs::SetInDayServedCustomerCount(0);
        Prefs::SetNonProductPurchased(0);
        Prefs::SetProductPurchased(0);
        Prefs::SetInDayCustomerIncome(0);
        _remainingDayTime = shop.DayLengthInGameMinutes();
        Prefs::SetRemainingDayTime(_remainingDayTime);
        _dayEnded = false;
        HideUrgentAlert();  // the night message goes with the night
        if (dayEndButton) dayEndButton->SetActive(false);
        if (FirstTimeDayEndTutorialHand) FirstTimeDayEndTutorialHand->SetActive(false);
        Prefs::SetFlag("FirstTimeDayEnded", true);
        UpdateCurrentTimeText();
        if (skyboxMaterial) skyboxMaterial->SetFloat("_BlendFactor", 0);
        if (sunlight) sunlight->intensity = 1;
        _secondCounter = runtime().time().realTime + shop.GameMinuteDurationInRealTime();
    };
    FadeThrough(0.2f, resetDay, [this] {
        fullScreenUIVisible = false;
        _startingNewDay = false;
    });
    return OperationResult::Ok();
}

}  // namespace Tillwick::Quillfen
