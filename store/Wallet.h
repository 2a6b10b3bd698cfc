// The player's currencies: every change of cash, energy and XP goes through here, with its
// analytics report. The HUD shows the balances by listening to the change events.
#pragma once

#include "core/AbstractSingleton.h"
#include "core/Prefs.h"
#include "core/Event.h"
#include "core/Operation.h"
#include "monetization/EventsTracking/EventTypes.h"

namespace Tillwick::Quillfen {

using QuillfenMonetization::EventsTracking::CashSinkType;
using QuillfenMonetization::EventsTracking::CashSourceType;
using QuillfenMonetization::EventsTracking::EnergySinkType;
using QuillfenMonetization::EventsTracking::EnergySourceType;

class Wallet : public AbstractSingleton<Wallet> {
public:
    // After every write of the cash balance: the change (0 when only redrawn) and the balance.
    Event<float, float> OnCashChanged;
    // After every write of the energy balance, with the balance.
    Event<int> OnEnergyChanged;

    // The reported operations send their analytics event; a value that is not a finite
    // amount of 0 or more is refused. These do not check that the player can afford a
    // spending: Spend* and the CanAfford* checks do, with the toast the player sees.
    OperationResult AddCash(float value, CashSourceType cashSourceType);
    OperationResult DeductCash(float value, CashSinkType cashSinkType);
    OperationResult AddEnergy(int value, EnergySourceType energySourceType);
    OperationResult DeductEnergy(int value, EnergySinkType energySinkType);
    OperationResult CanAffordCash(float price) const;
    OperationResult CanAffordEnergy(int energy) const;
    OperationResult SpendCash(float price, CashSinkType cashSinkType);
    OperationResult SpendEnergy(int energy, EnergySinkType energySinkType);
    // The balance changes under them, without analytics. Cash and energy stop at 0.
    void AddUpdate_CashCount(float value);
    void AddUpdate_UserEnergy(int count);
    void AddUpdate_UserXp(int count);

    // A customer's payment: the day's income and served count, the cash and the XP, stored
    // together or not at all.
    OperationResult CreditSale(float total, int xp);

private:
    // The player's state in this manager's own runtime.
    PlayerState State() const { return PlayerState(runtime().services()); }
};

}  // namespace Tillwick::Quillfen
