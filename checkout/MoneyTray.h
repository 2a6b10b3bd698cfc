// The money tray: the change the player throws onto the counter, piece by piece, and takes
// back (the last piece, or everything over the authored clear time).
#pragma once

#include <vector>

#include "checkout/CheckoutTypes.h"
#include "core/Operation.h"

namespace Tillwick::Quillfen {

class MoneyTray {
public:
    CashValues cashValues = kDefaultCashValues;
    // Seconds to take back every thrown piece.
    float clearCashDuration = 0.5f;

    // A new sale: nothing thrown.
    void Reset();
    // One piece of a denomination onto the counter.
    OperationResult ThrowCurrencyProp(CurrencyPanelButtonType type);
    // The last piece back into the tray; nothing to take back is refused silently.
    OperationResult UndoLastThrownCurrencyProp();
    // Starts taking back every piece, one per step of the clear time; presses are refused
    // until it ends. Nothing thrown is refused silently.
    OperationResult Clear();
    // Runs the take-back; each step takes one piece, so it always ends.
    void Advance(float deltaTime);
    bool UndoingCash() const { return _undoing; }

    const std::vector<CurrencyPanelButtonType>& Thrown() const { return _thrown; }
    Cents ThrownCents() const { return _thrownCents; }
    float TransactionValue() const { return ToDollars(_thrownCents); }
    float CashValue(CurrencyPanelButtonType type) const;

private:
    std::vector<CurrencyPanelButtonType> _thrown;
    Cents _thrownCents = 0;
    bool _undoing = false;
    float _stepTime = 0;
    float _untilNextStep = 0;
    void TakeBackLast();
};

}  // namespace Tillwick::Quillfen
