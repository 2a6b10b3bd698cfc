// Following a sale from its payment to its credit.
#include "autoplay/SaleAudit.h"

namespace Tillwick::Quillfen {

std::optional<SaleAudit::Closed> SaleAudit::Observe(const Seen& now) {
    using Stage = CheckoutSale::Stage;
    const bool paying = now.stage == Stage::AwaitingPayment || now.stage == Stage::Paying || now.stage == Stage::Reacted;
    if (paying) {
        if (!_open) {
            _open = true;
            _bill = now.billCents;
            _before = now.cashCents + now.spentCents;
        }
        return std::nullopt;
    }
    if (!_open) return std::nullopt;
    // Closed at the credit: what comes after it (a wage paid before the next customer) is not
    // the sale's.
    _open = false;
    return Closed{_bill, now.cashCents + now.spentCents - _before};
}

}  // namespace Tillwick::Quillfen
