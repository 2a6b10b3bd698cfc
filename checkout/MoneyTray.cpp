// The money tray.
#include "checkout/MoneyTray.h"

#include <cmath>

namespace Tillwick::Quillfen {

// Keeps the thrown denominations in order along with their running total in cents. Throwing adds
// to the end and undoing removes from it. Clear starts a timed take-back that Advance must carry
// on, and throws, undos and further clears are refused until the list is empty.
void MoneyTray::Reset() {
    _thrown.clear();
    _thrownCents = 0;
    _undoing = false;
}

float MoneyTray::CashValue(CurrencyPanelButtonType type) const {
    return IsDenomination(type) ? cashValues[static_cast<std::size_t>(type)] : 0.0f;
}

OperationResult MoneyTray::ThrowCurrencyProp(CurrencyPanelButtonType type) {
    if (_undoing) return OperationResult::Silent("taking the change back");
    if (!IsDenomination(type)) return OperationResult::Silent("not a denomination");
    _thrown.push_back(type);
    _thrownCents += ToCents(CashValue(type));
    return OperationResult::Ok();
}

// The list must not be empty. The total stays right only if the cash values have not changed since
// the throw.
void MoneyTray::TakeBackLast() {
    _thrownCents -= ToCents(CashValue(_thrown.back()));
    _thrown.pop_back();
}

OperationResult MoneyTray::UndoLastThrownCurrencyProp() {
    if (_undoing) return OperationResult::Silent("taking the change back");
    if (_thrown.empty()) return OperationResult::Silent("nothing thrown");
    TakeBackLast();
    return OperationResult::Ok();
}

OperationResult MoneyTray::Clear() {
    if (_undoing) return OperationResult::Silent("taking the change back");
    if (_thrown.empty()) return OperationResult::Silent("nothing thrown");
    _undoing = true;
    float duration = std::isfinite(clearCashDuration) && clearCashDuration > 0 ? clearCashDuration : 0.0f;
    // Five pieces over 0.5 seconds give steps of 0.1; the first goes at once, so the last goes
    // after 0.4.
    _stepTime = duration / static_cast<float>(_thrown.size());
    _untilNextStep = 0;  // the first piece goes back at once
    Advance(0);
    return OperationResult::Ok();
}

void MoneyTray::Advance(float deltaTime) {
    if (!_undoing) return;
    if (std::isfinite(deltaTime) && deltaTime > 0) _untilNextStep -= deltaTime;
    // A long frame takes back several pieces, and a step of zero takes them all in one call.
    while (!_thrown.empty() && _untilNextStep <= 0) {
        TakeBackLast();
        _untilNextStep += _stepTime;
        if (_stepTime <= 0) _untilNextStep = 0;
    }
    if (_thrown.empty()) _undoing = false;
}

}  // namespace Tillwick::Quillfen
