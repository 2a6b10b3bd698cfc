// The store's working day: the clock that runs while the store is open, the end of the
// day's time, the day count, and the reset into the next day. The HUD draws it and the
// scene passes the end of the day on to the gate, by the events below.
#pragma once

#include <string>

#include "core/AbstractSingleton.h"
#include "core/Event.h"
#include "core/Prefs.h"

namespace Tillwick::Quillfen {

// The day summary's figures, in whole cents so the rows add up exactly.
struct DaySummary {
    int day = 1;
    int servedCustomers = 0;
    long long incomeCents = 0;
    long long supplyCents = 0;
    long long otherCents = 0;
    long long profitCents = 0;
    int balance = 0;  // whole dollars
    float income = 0, supply = 0, other = 0;  // as stored
};

class DayClock : public AbstractSingleton<DayClock> {
public:
    int _remainingDayTime = 0;  // game minutes left of the working day
    float _elapsedTimeOfDay = 0;
    int startSunSetAfterTime = 0;
    float spendTimeOfTheDay = 0;
    int clockHours = 0;
    int clockMinutes = 0;
    double _secondCounter = 0;
    bool _dayEnded = false;
    bool hasShopOpened = false;
    bool OpenShopAlert = false;

    // The clock was restored from the store at start-up.
    Event<> OnClockRestored;
    // The clock's time changed (the text shows it).
    Event<> OnClockChanged;
    // The sky and sun follow the time: they change in the evening and at a new day.
    Event<> OnSkyChanged;
    // The store was opened and the day's clock started.
    Event<> OnDayStarted;
    // The day's time ran out: the store closes.
    Event<> OnDayTimeEnded;
    // The day count changed, with the day now.
    Event<int> OnDayCountChanged;

    void StartDayTimer();
    void UpdateCurrentTimeText();
    std::string ClockText() const;
    float RemainingWorkingHours() const;
    void AddHour();
    void SavePrefs();
    void AddUpdate_DayCount(int count);
    // The next day: the day count, the day's counters and the clock reset.
    void BeginNewDay();
    DaySummary Summary() const;

    // Evening sky and sun for a number of game minutes left.
    static float EveningBlend(int remainingDayTime, int startSunSetAfterTime);
    float EveningBlend() const { return EveningBlend(_remainingDayTime, startSunSetAfterTime); }

protected:
    void OnAwake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;
    void OnApplicationPause(bool paused) override;

private:
    void TickClock();
    void EndOfDayTime();
    // The player's state in this manager's own runtime.
    PlayerState State() const { return PlayerState(runtime().services()); }
};

}  // namespace Tillwick::Quillfen
