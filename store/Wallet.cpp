// Every change of cash, energy and XP, and its analytics report.
#include "store/Wallet.h"

#include <climits>
#include <cmath>

#include "core/Format.h"
#include "core/Money.h"
#include "core/Prefs.h"
#include "monetization/EventsTracking/EventsTracker.h"
#include "platform/runtime/Debugger.h"
#include "platform/storage/KeyValueStore.h"

namespace Tillwick::Quillfen {

namespace ET = QuillfenMonetization::EventsTracking;

namespace {

// Integer sums that would wrap stop at the ends of the range instead.
int SaturatingAdd(int a, int b) {
    // The sum is made in the wider type because an int overflow is undefined behaviour. INT_MAX
    // plus 1 comes out as INT_MAX.
    long long sum = static_cast<long long>(a) + b;
    if (sum > INT_MAX) return INT_MAX;
    if (sum < INT_MIN) return INT_MIN;
    return static_cast<int>(sum);
}

OperationResult CheckAmount(float value, const char* what) {
    // The finite test is needed beside the sign test: NaN < 0 is false, so NaN would otherwise
    // pass and spoil the balance. An amount of 0 is accepted.
    if (!std::isfinite(value) || value < 0) {
        Debugger::LogError(std::string(what) + ": refused an amount of " + std::to_string(value));
        return OperationResult::Silent(std::string(what) + " takes an amount of 0 or more");
    }
    return OperationResult::Ok();
}

// The overload for energy, chosen by the argument's type. An int has no NaN or infinity, so the
// sign is all there is to test.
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

enum class Flow { Gained, Spent };
// These numbers are sent as the currency's ID in the report, so renumbering them changes the
// analytics data.
enum class Currency { Cash = 1, Energy = 2 };

// The analytics report of a change of a currency, after the change. The four kinds carry the
// same fields; they differ only in where the play time stands, and keep their order.
void ReportTransaction(const PlayerState& state, Flow flow, Currency currency, std::string_view type, ET::EventValue amount) {
    auto* tracker = ET::EventsTracker::Instance();
    // Without a tracker the balance change stands and only the report is dropped.
    if (!tracker) return;
    const bool gained = flow == Flow::Gained, cash = currency == Currency::Cash;
    ET::EventParameters parameters = {{gained ? "currencyGainedID" : "currencySpentID", static_cast<int>(currency)},
                                      {"currencyName", std::string(cash ? "cash" : "energy")},
                                      {gained ? "currencySource" : "currencySink", ET::FirstLetterSmall(type)},
                                      {"amount", std::move(amount)},
                                      {"currencyBalanceCash", state.UserCash_int()},
                                      {"currencyBalanceEnergy", state.UserEnergy()},
                                      {"level", state.UserLevel()}};
    // The index counts in the list above, where 4 is the cash balance, 5 the energy balance and 6
    // the level. Cash gained puts the play time before the cash balance, cash spent and energy
    // gained before the energy balance, and energy spent before the level. Adding or moving a
    // field above means working these positions out again.
    const std::size_t playtimeAt = cash && gained ? 4 : cash || gained ? 5 : 6;
    parameters.insert(parameters.begin() + static_cast<std::ptrdiff_t>(playtimeAt), {"playtime", PlayTime()});
    tracker->TrackEvent(gained ? "transactionSource" : "transactionSink", std::move(parameters));
}

}  // namespace

void Wallet::AddUpdate_CashCount(float value) {
    // Cents are the smallest money there is: round every balance, so sums of float prices
    // do not drift away from what the player sees.
    float updated = Money::Add(State().UserCash(), value);
    // Written as a negated test so that NaN becomes 0 as well as a negative result. A balance of
    // 3.00 with a change of -5.00 ends at 0.
    if (!(updated > 0)) updated = 0;
    State().SetUserCash(updated);
    // Raised after the write, so a listener that reads the stored balance finds the new one.
    OnCashChanged.Raise(value, updated);
}

void Wallet::AddUpdate_UserEnergy(int count) {
    // Saturating, so a large gain on a large balance stops at INT_MAX instead of wrapping to a
    // negative number, which the next line would turn into 0.
    int updated = SaturatingAdd(State().UserEnergy(), count);
    if (updated < 0) updated = 0;
    State().SetUserEnergy(updated);
    OnEnergyChanged.Raise(updated);
}

void Wallet::AddUpdate_UserXp(int count) {
    int updated = SaturatingAdd(State().UserXp(), count);
    // XP stops at 0 like the currencies, but no event is raised here: a display of XP has to learn
    // of the change in another way.
    State().SetUserXp(updated < 0 ? 0 : updated);
}

OperationResult Wallet::AddCash(float value, CashSourceType source) {
    return Perform([&] { return CheckAmount(value, "AddCash"); },
                   [&] {
                       // The balance changes before the report is built, because the report reads
                       // the balances from the state and has to show them after the change.
                       AddUpdate_CashCount(value);
                       // A change of 0 still writes the balance and raises OnCashChanged, which
                       // lets a caller redraw it, but it sends no report.
                       if (value == 0) return;
                       ReportTransaction(State(), Flow::Gained, Currency::Cash, ET::ToString(source), value);
                   });
}

OperationResult Wallet::DeductCash(float value, CashSinkType sink) {
    return Perform([&] { return CheckAmount(value, "DeductCash"); },
                   [&] {
                       // Takes a positive amount and negates it here, while the report below
                       // carries it as positive. Nothing is refused for lack of cash; SpendCash is
                       // the call that checks that.
                       AddUpdate_CashCount(-value);
                       if (value == 0) return;
                       ReportTransaction(State(), Flow::Spent, Currency::Cash, ET::ToString(sink), value);
                   });
}

OperationResult Wallet::AddEnergy(int value, EnergySourceType source) {
    return Perform([&] { return CheckAmount(value, "AddEnergy"); },
                   [&] {
                       AddUpdate_UserEnergy(value);
                       if (value == 0) return;
                       ReportTransaction(State(), Flow::Gained, Currency::Energy, ET::ToString(source), value);
                   });
}

OperationResult Wallet::DeductEnergy(int value, EnergySinkType sink) {
    return Perform([&] { return CheckAmount(value, "DeductEnergy"); },
                   [&] {
                       // Negating cannot overflow, because CheckAmount has already refused
                       // negative values and so INT_MIN.
                       AddUpdate_UserEnergy(-value);
                       if (value == 0) return;
                       ReportTransaction(State(), Flow::Spent, Currency::Energy, ET::ToString(sink), value);
                   });
}

OperationResult Wallet::CanAffordCash(float price) const {
    // An invalid price is refused silently, before the comparison, so it does not bring up the
    // toast about missing cash.
    if (OperationResult amount = CheckAmount(price, "CanAffordCash"); !amount) return amount;
    // Compared to the cent, so a price equal to the balance is always affordable.
    float cash = State().UserCash();
    if (!Money::CanAfford(cash, price))
        return OperationResult::Refused(LocalizationType::NotEnoughCash,
                                        "costs $" + Format::Fixed2(price) + ", have $" + Format::Fixed2(cash));
    return OperationResult::Ok();
}

OperationResult Wallet::CanAffordEnergy(int energy) const {
    if (OperationResult amount = CheckAmount(energy, "CanAffordEnergy"); !amount) return amount;
    int have = State().UserEnergy();
    // Spending the whole balance is allowed: with 40 energy a cost of 40 passes, with 39 it is
    // refused with the toast.
    if (energy > have)
        return OperationResult::Refused(LocalizationType::NotEnoughEnergy,
                                        "costs " + std::to_string(energy) + " energy, have " + std::to_string(have));
    return OperationResult::Ok();
}

OperationResult Wallet::SpendCash(float price, CashSinkType sink) {
    // DeductCash's own result can be dropped: CanAffordCash has already put the same price through
    // CheckAmount.
    return Perform([&] { return CanAffordCash(price); }, [&] { DeductCash(price, sink); });
}

OperationResult Wallet::SpendEnergy(int energy, EnergySinkType sink) {
    return Perform([&] { return CanAffordEnergy(energy); }, [&] { DeductEnergy(energy, sink); });
}

// Only the total is checked. The XP goes to AddUpdate_UserXp as given, where the sum is kept
// between 0 and INT_MAX.
OperationResult Wallet::CreditSale(float total, int xp) {
    return Perform([&] { return CheckAmount(total, "CreditSale"); },
                   [&] {
                       // The batch has to be opened before the first write and live to the end of
                       // the lambda, so that income, count, cash and XP all fall inside it. A
                       // write moved out of this scope would no longer be stored together with the
                       // others.
                       Engine::KeyValueStore::Batch batch(State().Store());
                       State().SetInDayCustomerIncome(Money::Add(State().InDayCustomerIncome(), total));
                       // Each call counts one customer, even for a total of 0, so a sale must be
                       // credited exactly once.
                       State().SetInDayServedCustomerCount(State().InDayServedCustomerCount() + 1);
                       // Goes through AddCash rather than the bare balance change, so the sale is
                       // also reported, with customers as its source. The total has passed the
                       // same check already and is not refused here.
                       AddCash(total, CashSourceType::Customers);
                       AddUpdate_UserXp(xp);
                   });
}

}  // namespace Tillwick::Quillfen
