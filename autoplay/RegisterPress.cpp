// One press on the register at a time.
#include "autoplay/RegisterPress.h"

#include "checkout/CashCounter.h"
#include "checkout/CheckoutPanel.h"
#include "core/Extensions.h"

namespace Tillwick::Quillfen {

// Trailing zeros go only while the text still holds a point, so the zeros of a whole amount
// survive: "10.00" shrinks to "10." and then, by the last step, to "10", and "0.00" ends as "0".
std::string AmountKeys(float dollars) {
    std::string text = Extensions::ToString_F2_InvariantCulture(dollars);
    // "4.30" types as 4 . 3; "12.00" as 1 2.
    while (!text.empty() && text.back() == '0' && text.find('.') != std::string::npos) text.pop_back();
    if (!text.empty() && text.back() == '.') text.pop_back();
    return text;
}

namespace {

// Keys and tray buttons go through the register panel when it is built, as a tap does.
bool Key(CashCounter& counter, PosKeyType key) {
    // A built panel has the last word: if it refuses the key, the result is false and the counter
    // is not tried as well.
    if (CheckoutPanel* panel = CheckoutPanel::Instance()) return panel->PosKeyPressed(static_cast<int>(key)).ok;
    return counter.PosKeyPressed(key).ok;
}

bool Tray(CashCounter& counter, CurrencyPanelButtonType button) {
    if (CheckoutPanel* panel = CheckoutPanel::Instance()) return panel->CashPanelTapped(static_cast<int>(button)).ok;
    return counter.CashPanelTapped(button).ok;
}

// Each call compares the display with the wanted text and makes one press, so no progress is
// stored between calls. For 12.50 the wanted text is "12.5": a display of "12" leads to Point,
// "12." to 5, "12.5" to Enter.
bool TypeCardTotal(CashCounter& counter) {
    CheckoutSale& sale = counter.sale;
    const std::string want = AmountKeys(sale.bill.TotalBillAmount());
    std::string shown = sale.keypad.POSDisplayString();
    // An idle display of "0" counts as nothing typed, unless the amount itself starts with 0, as
    // "0.5" does; there the zero is already the first key.
    if (shown == "0" && want[0] != '0') shown.clear();
    if (shown == want) return Key(counter, PosKeyType::Enter);
    // A display that is not a prefix of the wanted text, including one longer than it, is cleared.
    // Past this line the display is strictly shorter, so the index below stays in range.
    if (want.compare(0, shown.size(), shown) != 0) return Key(counter, PosKeyType::Clear);
    const char next = want[shown.size()];
    return Key(counter, next == '.' ? PosKeyType::Point : static_cast<PosKeyType>(next - '0'));
}

// The largest note or coin that still fits what is owed; undo what overshoots.
bool CountChange(CashCounter& counter) {
    CheckoutSale& sale = counter.sale;
    // No press is made while an undo is still running.
    if (sale.tray.UndoingCash()) return false;
    // Both sums are whole cents, so the equality test is exact.
    const Cents due = ToCents(sale.CashChangeToBeGiven());
    const Cents given = sale.tray.ThrownCents();
    if (given == due) return Tray(counter, CurrencyPanelButtonType::Enter);
    if (given > due) return Tray(counter, CurrencyPanelButtonType::Undo);
    // Values are tried from the highest index down and the first that fits is tapped, which gives
    // the largest only while cashValues rises with its index. With 3.70 due and 2.00 given,
    // anything up to 1.70 fits.
    for (int d = kDenominationCount - 1; d >= 0; --d)
        if (ToCents(sale.tray.cashValues[static_cast<std::size_t>(d)]) <= due - given)
            return Tray(counter, static_cast<CurrencyPanelButtonType>(d));
    return false;
}

}  // namespace

bool PressRegister(CashCounter& counter) {
    CheckoutSale& sale = counter.sale;
    switch (sale.stage()) {
        case CheckoutSale::Stage::Scanning:
            // One unscanned unit is taken per call, from the end of the bill backwards.
            for (int i = sale.bill.ItemCount() - 1; i >= 0; --i)
                if (!sale.bill.IsScanned(i)) return counter.ScanItem(i, true).ok;
            return false;
        case CheckoutSale::Stage::AwaitingPayment: return counter.CurrentCustomer() && counter.PaymentReceived().ok;
        case CheckoutSale::Stage::Paying:
            return sale.paymentMethod() == PaymentMethod::Card ? TypeCardTotal(counter) : CountChange(counter);
        default: return false;
    }
}

}  // namespace Tillwick::Quillfen
