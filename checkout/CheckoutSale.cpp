// One customer's sale at the counter.
#include "checkout/CheckoutSale.h"

#include "core/Extensions.h"
#include "core/Prefs.h"
#include "platform/runtime/Debugger.h"
#include "store/Wallet.h"

namespace Tillwick::Quillfen {

namespace {
// Two decimals whatever the amount, so 566 cents reads "$5.66" and 500 cents "$5.00".
std::string Dollars(Cents cents) { return "$" + Extensions::ToString_F2_InvariantCulture(ToDollars(cents)); }
}  // namespace

// A new customer is taken only from Idle or Completed, so a running sale cannot be overwritten.
// Both refusals come before any change.
OperationResult CheckoutSale::BeginCustomer(std::vector<float> unitPrices) {
    if (_stage != Stage::Idle && _stage != Stage::Completed) return OperationResult::Silent("a customer is being served");
    if (unitPrices.empty()) return OperationResult::Silent("nothing to buy");
    bill.Begin(std::move(unitPrices));
    // The previous sale's figures stay readable after Completed; they are wiped only here, when
    // the next customer begins.
    tray.Reset();
    keypad.Reset();
    _receivedCents = 0;
    _lastExtraCents = 0;
    _lastPrompt = LocalizationType::None;
    _lastReaction = CustomerReactionType::Normal;
    _stage = Stage::Scanning;
    return OperationResult::Ok();
}

OperationResult CheckoutSale::ScanItem(int index) {
    if (_stage != Stage::Scanning) return OperationResult::Silent("nothing to scan");
    OperationResult r = bill.ScanItem(index);
    // The scan that finishes the bill opens the way to PaymentReceived. From then on ScanItem is
    // refused, and so is a payment before it.
    if (r && bill.AllScanned()) _stage = Stage::AwaitingPayment;
    return r;
}

OperationResult CheckoutSale::PaymentReceived(PaymentMethod method, float cashFromCustomer) {
    if (_stage != Stage::AwaitingPayment) return OperationResult::Silent("no payment presented");
    Cents received = method == PaymentMethod::Cash ? ToCents(cashFromCustomer) : 0;
    // Compared in whole cents, and cash equal to the bill passes with nothing due. This keeps the
    // change due from being negative while cash is being paid: $20.00 for a $14.34 bill leaves
    // 2000 - 1434 = 566 cents.
    if (method == PaymentMethod::Cash && received < bill.TotalCents())
        return OperationResult::Silent("cash below the bill: " + Dollars(received) + " for " + Dollars(bill.TotalCents()));
    _method = method;
    _receivedCents = received;
    tray.Reset();
    keypad.Reset();
    _stage = Stage::Paying;
    return OperationResult::Ok();
}

OperationResult CheckoutSale::PosKeyPressed(PosKeyType key) {
    if (_stage != Stage::Paying || _method != PaymentMethod::Card) return OperationResult::Silent("the card terminal is closed");
    // Enter is judged here and is not passed to the keypad. For the other keys, Ok says only that
    // the key was handed on.
    if (key == PosKeyType::Enter) return ProcessEnteredValue();
    keypad.PosKeyPressed(key);
    return OperationResult::Ok();
}

OperationResult CheckoutSale::CashPanelTapped(CurrencyPanelButtonType button) {
    if (_stage != Stage::Paying || _method != PaymentMethod::Cash) return OperationResult::Silent("the money tray is closed");
    // Every button waits while the tray takes change back, Enter included, so the sum is not
    // judged in the middle of an undo.
    if (tray.UndoingCash()) return OperationResult::Silent("taking the change back");
    switch (button) {
        case CurrencyPanelButtonType::Enter: return ProcessEnteredValue();
        case CurrencyPanelButtonType::Undo: return tray.UndoLastThrownCurrencyProp();
        case CurrencyPanelButtonType::Clear: return tray.Clear();
        default: {
            if (!IsDenomination(button)) return OperationResult::Silent("not a denomination");
            // The check uses the sum as it would be with this piece added, before it is thrown, so
            // a refusal leaves the tray as it was.
            OperationResult covered = CanCoverExtraChange(tray.ThrownCents() + ToCents(tray.CashValue(button)));
            if (!covered) return covered;
            return tray.ThrowCurrencyProp(button);
        }
    }
}

OperationResult CheckoutSale::CanCoverExtraChange(Cents given) const {
    // With 2000 cents received for a bill of 1434, the due is 566; giving 600 makes an extra of 34
    // cents, which needs at least 34 cents of player cash. Exact or short change costs the player
    // nothing and passes even with no cash.
    const Cents extra = given - (_receivedCents - bill.TotalCents());
    if (extra <= 0) return OperationResult::Ok();
    // The extra is paid out of the player's cash before the sale is credited; change the
    // player cannot pay for stays in the tray.
    const Cents cash = ToCents(Prefs::UserCash());
    if (extra <= cash) return OperationResult::Ok();
    return OperationResult::Refused(LocalizationType::NotEnoughCash, Dollars(extra) + " of extra change, " + Dollars(cash) + " of cash");
}

int CheckoutSale::CompareToChangeDue() const {
    // Only meaningful for cash: a card payment keeps the received amount at zero, which would make
    // the due minus the bill.
    Cents due = _receivedCents - bill.TotalCents();
    Cents given = tray.ThrownCents();
    return given < due ? -1 : (given > due ? 1 : 0);
}

std::string CheckoutSale::ChangeDueText() const { return Dollars(_receivedCents - bill.TotalCents()); }
std::string CheckoutSale::GivenChangeText() const { return Dollars(tray.ThrownCents()); }

void CheckoutSale::React(CustomerReactionType reaction) {
    _lastReaction = reaction;
    // A Bad reaction keeps the stage at Paying, so the player can add pieces and press Enter
    // again. The other reactions move to Reacted, the stage ProcessCustomer waits for.
    if (reaction != CustomerReactionType::Bad) _stage = Stage::Reacted;
}

OperationResult CheckoutSale::ProcessEnteredValue() {
    if (_stage != Stage::Paying) return OperationResult::Silent("no payment open");
    // Cleared before judging, so a prompt or extra from an earlier Enter does not linger after a
    // right one.
    _lastPrompt = LocalizationType::None;
    _lastExtraCents = 0;
    if (_method == PaymentMethod::Card) {
        // Both sides are whole cents, so float noise cannot fail a right entry. A wrong amount
        // does not go through React: the stage stays Paying and the last reaction is unchanged.
        if (ToCents(keypad.TransactionValue()) != bill.TotalCents()) {
            _lastPrompt = LocalizationType::WrongPaymentAmount;
            return OperationResult::Refused(LocalizationType::WrongPaymentAmount,
                                            "typed " + Dollars(ToCents(keypad.TransactionValue())) + " for " + Dollars(bill.TotalCents()));
        }
        React(CustomerReactionType::Normal);
        return OperationResult::Ok();
    }
    if (tray.UndoingCash()) return OperationResult::Silent("taking the change back");
    const Cents due = _receivedCents - bill.TotalCents();
    const Cents given = tray.ThrownCents();
    if (given < due) {
        _lastPrompt = LocalizationType::NotEnoughChange;
        React(CustomerReactionType::Bad);
        return OperationResult::Refused(LocalizationType::NotEnoughChange, "gave " + Dollars(given) + " of " + Dollars(due));
    }
    if (given > due) {
        // The customer keeps the extra, and the player pays for it in full; the cash may
        // have dropped since the pieces were thrown.
        Wallet* wallet = Wallet::Instance();
        // The wallet and the cash are checked before anything is recorded or deducted, so a
        // refusal here leaves the payment open and the player's cash untouched.
        if (!wallet) return OperationResult::Silent("no wallet to pay the extra change");
        if (OperationResult covered = CanCoverExtraChange(given); !covered) return covered;
        _lastExtraCents = given - due;
        _lastPrompt = LocalizationType::ExtraChangeGiven;
        // Giving 600 cents for 566 due deducts $0.34. React then leaves Paying, so a second Enter
        // cannot deduct it again.
        wallet->DeductCash(ToDollars(_lastExtraCents), CashSinkType::Customer);
        React(CustomerReactionType::Good);
        return OperationResult::Ok();
    }
    React(CustomerReactionType::Normal);
    return OperationResult::Ok();
}

OperationResult CheckoutSale::Credit() {
    Wallet* wallet = Wallet::Instance();
    if (!wallet) return OperationResult::Silent("no wallet to credit the sale");
    wallet->CreditSale(bill.TotalBillAmount(), userXpPerCustomer);
    // Completed is what makes the credit happen once, since both callers refuse a completed sale.
    // Without a wallet the stage is kept and the call can be repeated.
    _stage = Stage::Completed;
    return OperationResult::Ok();
}

OperationResult CheckoutSale::ProcessCustomer() {
    if (_stage == Stage::Idle || _stage == Stage::Completed) {
        Debugger::Log("No Customer To Process");
        return OperationResult::Silent("no customer to process");
    }
    if (_stage != Stage::Reacted) return OperationResult::Silent("the customer has not paid");
    return Credit();
}

OperationResult CheckoutSale::ProcessCustomerByPass() {
    if (_stage != Stage::AwaitingPayment && _stage != Stage::Paying && _stage != Stage::Reacted)
        return OperationResult::Silent("no scanned customer to process");
    // Change still in the tray is dropped without being judged, so a sale closed while Paying
    // costs the player no extra change.
    tray.Reset();
    return Credit();
}

}  // namespace Tillwick::Quillfen
