// The working day's clock, its end, and the start of the next day.
#include "store/DayClock.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "catalogue/ShopManager.h"
#include "core/Format.h"
#include "core/Prefs.h"
#include "core/SoundManager.h"
#include "platform/runtime/Runtime.h"
#include "platform/services/EventLog.h"

namespace Tillwick::Quillfen {

namespace {
// Counts the working day down in game minutes and derives the shown time, the evening state and
// the day's end from what is left. Start restores the count, StartDayTimer sets it running, and
// Update then ticks it until EndOfDayTime stops it. BeginNewDay refills the count but leaves the
// store closed, so StartDayTimer must follow before time moves again. The remaining minutes are
// the master value, and other parts learn of changes through the events.
ShopManager& Shop() { return *ShopManager::Instance(); }

// Rounds to the nearest cent instead of cutting off: 19.99 as a float is slightly less, about
// 1998.99998 cents, and must give 1999.
long long Cents(float dollars) { return std::llround(static_cast<double>(dollars) * 100.0); }
}  // namespace

void DayClock::OnAwake() {
    if (auto* sound = SoundManager::Instance()) sound->timeOfDay = spendTimeOfTheDay;
}

void DayClock::Start() {
    ShopManager& shop = Shop();
    State().SetDefaultRemainingTime(shop.DayLengthInGameMinutes());
    // Capped at the day's length, as a larger stored value would put the clock before opening
    // time.
    _remainingDayTime = std::min(State().RemainingDayTime(), shop.DayLengthInGameMinutes());
    _elapsedTimeOfDay = static_cast<float>(shop.openShopAtGameHour * 60);
    // Turned into minutes left, to compare directly with the countdown: 12 working hours with
    // sunset after 8 gives (12 - 8) * 60 = 240.
    startSunSetAfterTime = (shop.totalWorkGameHours - shop.startSunSetAfterHour) * 60;

    _dayEnded = _remainingDayTime < 1;
    // An ended day has not begun, whatever the flags say.
    hasShopOpened = !_dayEnded && (State().GetFlag("HasShopOpened") ? true : State().ShopIsOpened());
    // A restored running day ticks one game minute after start-up, not from time zero.
    if (hasShopOpened) _secondCounter = runtime().time().realTime + shop.GameMinuteDurationInRealTime();
    OnClockRestored.Raise();

    UpdateCurrentTimeText();
    OnSkyChanged.Raise();
}

void DayClock::Update() {
    if (!_dayEnded && hasShopOpened) TickClock();
}

void DayClock::TickClock() {
    ShopManager& shop = Shop();
    // One tick per frame at most: after a stall the clock catches up a minute a frame.
    if (runtime().time().realTime < _secondCounter) return;
    // The clock stops at 0, and shows 9:00 PM there, however it got to 0.
    _remainingDayTime = std::max(0, _remainingDayTime - 1);
    // Done before the day can end, so listeners to the end of the day already read the closing
    // time.
    UpdateCurrentTimeText();
    if (_remainingDayTime <= 0) EndOfDayTime();
    // Steps from the due time, not from now, so missed minutes are kept. With 2-second minutes,
    // one due at 10 and a stall until 15, three ticks follow on successive frames (due 10, 12,
    // 14), then the next waits for 16.
    _secondCounter += shop.GameMinuteDurationInRealTime();
    if (_remainingDayTime <= startSunSetAfterTime) OnSkyChanged.Raise();
}

// Both flags change before the event is raised, so listeners see a closed store, and Update no
// longer ticks.
void DayClock::EndOfDayTime() {
    _dayEnded = true;
    hasShopOpened = false;
    Engine::ReportEvent("DayEnded", {{"day", State().DayCount()}});
    OnDayTimeEnded.Raise();
}

// Rises from 0 at sunset to 1 at 90 minutes left. With sunset at 240, 165 left gives 1 - 75 / 150
// = 0.5. Sunset at exactly 90 would divide by zero, so it switches at once.
float DayClock::EveningBlend(int remaining, int sunsetAt) {
    if (sunsetAt == 90) return remaining <= 90 ? 1.0f : 0.0f;
    float blend = 1.0f - static_cast<float>(remaining - 90) / static_cast<float>(sunsetAt - 90);
    return std::clamp(blend, 0.0f, 1.0f);
}

void DayClock::UpdateCurrentTimeText() {
    ShopManager& shop = Shop();
    shop.isDayTime = _remainingDayTime > 1;
    // Opening time plus minutes worked: opening at 9 with 12 hours and 700 minutes left gives 540
    // + 20 = 560, which is 9:20.
    spendTimeOfTheDay = _elapsedTimeOfDay + static_cast<float>(shop.totalWorkGameHours * 60 - _remainingDayTime);
    clockHours = static_cast<int>(std::floor(spendTimeOfTheDay / 60.0f));
    clockMinutes = static_cast<int>(std::ceil(std::fmod(spendTimeOfTheDay, 60.0f)));
    OnClockChanged.Raise();
    if (auto* sound = SoundManager::Instance()) sound->timeOfDay = spendTimeOfTheDay;
}

std::string DayClock::ClockText() const {
    int hours = clockHours;
    const char* suffix = "AM";
    if (hours > 11) {
        suffix = "PM";
        if (hours != 12) hours -= 12;
    } else if (hours == 0) {
        hours = 12;
    }
    return Format::TwoDigits(hours) + ":" + Format::TwoDigits(clockMinutes) + " " + suffix;
}

void DayClock::StartDayTimer() {
    OpenShopAlert = false;
    hasShopOpened = true;
    OnDayStarted.Raise();
    // Counted from now, so time spent before opening does not fall due as a burst of ticks.
    _secondCounter = runtime().time().realTime + Shop().GameMinuteDurationInRealTime();
    Engine::ReportEvent("DayStarted", {{"day", State().DayCount()}});
}

void DayClock::AddUpdate_DayCount(int count) {
    // The last day there is stays the last day instead of wrapping.
    int day = static_cast<int>(std::clamp<long long>(static_cast<long long>(State().DayCount()) + count, 1, INT_MAX));
    // Raised before the new day is stored, so listeners must use the argument; the state still
    // holds the previous day.
    OnDayCountChanged.Raise(day);
    State().SetDayCount(day);
}

// Integer division, so only full hours count: 119 minutes give 1.
float DayClock::RemainingWorkingHours() const { return static_cast<float>(_remainingDayTime / 60); }

// Less than an hour left drops to 1, not 0, leaving the last minute to a normal tick that ends the
// day.
void DayClock::AddHour() {
    if (_remainingDayTime >= 60)
        _remainingDayTime -= 60;
    else if (_remainingDayTime > 0)
        _remainingDayTime = 1;
}

void DayClock::SavePrefs() { State().SetRemainingDayTime(_remainingDayTime); }

void DayClock::BeginNewDay() {
    ShopManager& shop = Shop();
    AddUpdate_DayCount(1);
    Engine::ReportEvent("NewDay", {{"day", State().DayCount()}});
    State().SetInDayServedCustomerCount(0);
    State().SetNonProductPurchased(0);
    State().SetProductPurchased(0);
    State().SetInDayCustomerIncome(0);
    _remainingDayTime = shop.DayLengthInGameMinutes();
    State().SetRemainingDayTime(_remainingDayTime);
    _dayEnded = false;
    State().SetFlag("FirstTimeDayEnded", true);
    UpdateCurrentTimeText();
    OnSkyChanged.Raise();
    _secondCounter = runtime().time().realTime + shop.GameMinuteDurationInRealTime();
}

DaySummary DayClock::Summary() const {
    DaySummary s;
    s.day = State().DayCount();
    s.servedCustomers = State().InDayServedCustomerCount();
    // Worked in whole cents, so the rows add up exactly and a loss of a fraction of a
    // cent never shows as "-$0".
    s.income = State().InDayCustomerIncome();
    s.supply = State().ProductPurchased();
    s.other = State().NonProductPurchased();
    s.incomeCents = Cents(s.income);
    s.supplyCents = Cents(s.supply);
    s.otherCents = Cents(s.other);
    s.profitCents = s.incomeCents - (s.supplyCents + s.otherCents);
    s.balance = State().UserCash_int();
    return s;
}

void DayClock::OnDestroy() {
    SavePrefs();
    // Only the current instance clears the time, so another clock being destroyed does not wipe
    // it.
    if (auto* sound = SoundManager::Instance(); sound && Instance() == this) sound->timeOfDay.reset();
}

// A pause within the first 7 seconds of run time writes nothing and leaves the stored minutes as
// they were.
void DayClock::OnApplicationPause(bool paused) {
    if (paused && runtime().time().realTime > 7.0) SavePrefs();
}

}  // namespace Tillwick::Quillfen
