// The end of the working day as the HUD shows it: its summary, and the fade into the next day.
#include <cmath>
#include <cstdlib>

#include "core/Format.h"
#include "core/Prefs.h"
#include "core/SoundManager.h"
#include "interaction/InteractionSystem.h"
#include "platform/runtime/Tween.h"
#include "ui/UIManager.h"
#include "monetization/AdsManagement/AdMoments.h"

namespace Tillwick::Quillfen {

namespace {

void PlaySound(SoundType type, hapticForce haptics) {
    if (SoundManager::Instance()) SoundManager::Instance()->PlaySound(type, haptics);
}

void PlayTap() {
    if (SoundManager::Instance()) SoundManager::Instance()->PlaySound(SoundType::Tap);
}

// "${0:0.##}" of a whole number of cents.
std::string Dollars(long long cents) { return "$" + Format::UpTo2(static_cast<float>(static_cast<double>(cents) / 100.0)); }

// The widget may be null, as BindWidgets leaves a field when the layout lacks it; the value is
// then dropped.
void SetText(Engine::Text* text, const std::string& value, Engine::Color color) {
    if (!text) return;
    text->text = value;
    text->color = color;
}

}  // namespace

// Follows the interaction system's colour so that the summary matches it, with a fixed green when
// that system is absent. WrongColor does the same with a red.
Engine::Color UIManager::RightColor() const {
    auto* interaction = InteractionSystem::Instance();
    return interaction ? interaction->rightInteractionColor : Engine::Color{0.25f, 0.85f, 0.35f, 1};
}

Engine::Color UIManager::WrongColor() const {
    auto* interaction = InteractionSystem::Instance();
    return interaction ? interaction->wrongInteractionColor : Engine::Color{0.95f, 0.25f, 0.2f, 1};
}

void UIManager::CheckAndShowBanner() {
    bannerWanted = Prefs::UserLevel() >= 3;
    QuillfenMonetization::AdsManagement::CheckAndShowBanner();
}

// Each refusal returns before anything changes, so a press that comes too early has no effect and
// can be repeated.
OperationResult UIManager::EndTheDay() {
    DayClock* clock = Clock();
    if (!clock || !clock->_dayEnded) return OperationResult::Silent("the day has not ended yet");
    // Asked of the store itself: the button shows it a frame later than the clock runs out.
    if (customersInShop()) return OperationResult::Silent("customers are still in the store");
    // The flag also stops a second press during the fade: DayCompleted raises it at once, while
    // the panel appears only once the cover is opaque.
    if (fullScreenUIVisible || (panel && panel->activeSelf())) return OperationResult::Silent("a full-screen panel is shown");
    PlayTap();
    HideUrgentAlert();
    DayCompleted();
    return OperationResult::Ok();
}

void UIManager::DayCompleted() {
    fullScreenUIVisible = true;
    PlaySound(SoundType::DayEnd, hapticForce::Light);
    // Without a cover the end state is set directly. FillSummary goes first because it hides the
    // rows and the button that the next lines show.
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
    // Ends what is still running on the cover, so an older fade does not pull its alpha against
    // this one.
    Engine::Tweens::Kill(cover);
    auto seq = Engine::Tweens::NewSequence(cover);
    // The cover closes in 0.2 seconds, the summary is filled while nothing can be seen, and the
    // cover opens again in 0.2. It is then switched off, since it is not needed until the next
    // fade.
    seq.Append([=] { return Engine::Tweens::Float(cover, get, set, 1, 0.2f); })
        .AppendCallback([this] { FillSummary(); })
        .Append([=] { return Engine::Tweens::Float(cover, get, set, 0, 0.2f); })
        .AppendCallback([cover] { cover->gameObject()->SetActive(false); });
    // The rows come in one after another, then the new-day button.
    for (Engine::CanvasGroup* row : dayEndSeq) {
        // The row is captured by value because these functions are called long after the loop has
        // ended.
        auto rowGet = [row] { return row->alpha; };
        auto rowSet = [row](float a) { row->alpha = a; };
        seq.Append([=] { return Engine::Tweens::Float(row, rowGet, rowSet, 1, 0.2f); });
    }
    // With all six rows bound the button starts to grow 2.6 seconds after the press: 0.4 for the
    // cover, 6 times 0.2 for the rows and this 1 second pause.
    seq.AppendInterval(1);
    if (Engine::GameObject* button = newDayButton) seq.Append([button] { return Engine::Tweens::Scale(button->transform, 1.0f, 0.2f); });
}

void UIManager::FillSummary() {
    // Rows and button are made invisible before the panel is switched on, so none of them flashes
    // up ahead of its turn.
    for (auto* row : dayEndSeq) row->alpha = 0;
    if (newDayButton) newDayButton->transform.SetLocalScale(Engine::Vector3(0));
    if (panel) panel->SetActive(true);
    // Without a clock the summary is a default one, and the panel is still filled.
    DaySummary day = Clock() ? Clock()->Summary() : DaySummary{};
    if (dayParam) dayParam->SetParameterValue("VALUE", std::to_string(day.day));

    dayincome = day.income;
    daysupply = day.supply;
    dayother = day.other;
    // The texts are made from whole cents, so they do not carry float rounding from the sums; the
    // float fields above only keep the values.
    long long incomeCents = day.incomeCents, supplyCents = day.supplyCents, otherCents = day.otherCents;
    long long profitCents = day.profitCents;
    dayprofit = static_cast<float>(static_cast<double>(profitCents) / 100.0);
    int cash = day.balance;

    Engine::Color right = RightColor(), wrong = WrongColor();
    if (customer) customer->text = std::to_string(day.servedCustomers);
    SetText(income, "+" + Dollars(incomeCents), right);
    SetText(supply, "-" + Dollars(supplyCents), wrong);
    SetText(other, "-" + Dollars(otherCents), wrong);
    // The sign is written by hand, so Dollars gets the absolute value: -340 cents give "-$3.4" in
    // the wrong colour. Zero counts as positive.
    SetText(profit, (profitCents >= 0 ? "+" : "-") + Dollars(std::llabs(profitCents)), profitCents >= 0 ? right : wrong);
    // The balance is in whole dollars, while Dollars expects cents. Widening before the
    // multiplication keeps a large balance from overflowing an int.
    SetText(balance, Dollars(static_cast<long long>(cash) * 100), cash >= 0 ? right : wrong);
}

OperationResult UIManager::StartNewDay() {
    DayClock* clock = Clock();
    if (!clock || !clock->_dayEnded) return OperationResult::Silent("the day has not ended yet");
    // Holds from the first press until the fade has finished, so repeated taps cannot begin two
    // days.
    if (_startingNewDay) return OperationResult::Silent("the next day is already starting");
    _startingNewDay = true;
    PlayTap();
    // Clears away everything of the ended day before the clock begins the new one. The clock is
    // asked for again because this runs from the fade, not from this call.
    auto resetDay = [this] {
        if (panel) panel->SetActive(false);
        HideUrgentAlert();  // the night message goes with the night
        if (dayEndButton) dayEndButton->SetActive(false);
        if (FirstTimeDayEndTutorialHand) FirstTimeDayEndTutorialHand->SetActive(false);
        if (DayClock* clock = Clock()) clock->BeginNewDay();
    };
    // The last callback releases both flags. Until it runs EndTheDay refuses because of
    // fullScreenUIVisible, and StartNewDay because of _startingNewDay.
    FadeThrough(0.2f, resetDay, [this] {
        fullScreenUIVisible = false;
        _startingNewDay = false;
        QuillfenMonetization::AdsManagement::NewDayStarted();
    });
    return OperationResult::Ok();
}

}  // namespace Tillwick::Quillfen
