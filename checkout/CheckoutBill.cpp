// The register's bill.
#include "checkout/CheckoutBill.h"

#include "core/Extensions.h"
#include "core/Money.h"

namespace Tillwick::Quillfen {

// Keeps each unit's price and scanned flag in two arrays sharing the basket index, with the
// running total in whole cents. Begin clears all state for a customer, ScanItem moves one unit
// into the total, and the texts are built from the result.
void CheckoutBill::Begin(std::vector<float> unitPrices) {
    _prices = std::move(unitPrices);
    for (float& price : _prices) price = Money::Stored(price, Money::kMaxAmount);
    _scanned.assign(_prices.size(), false);
    _scannedCount = 0;
    _totalCents = 0;
    _lastPrice = 0;
}

bool CheckoutBill::IsScanned(int index) const {
    return index >= 0 && index < ItemCount() && _scanned[static_cast<std::size_t>(index)];
}

OperationResult CheckoutBill::ScanItem(int index) {
    if (index < 0 || index >= ItemCount()) return OperationResult::Silent("no such item on the counter");
    if (_scanned[static_cast<std::size_t>(index)]) return OperationResult::Silent("item already scanned");
    _scanned[static_cast<std::size_t>(index)] = true;
    ++_scannedCount;
    _lastPrice = _prices[static_cast<std::size_t>(index)];
    // Adding whole cents keeps float error out of the total: 1.10 and 3.24 add as 110 and 324,
    // giving 434, shown as "$4.34".
    _totalCents += ToCents(_lastPrice);
    return OperationResult::Ok();
}

std::string CheckoutBill::TotalText() const { return "$" + Extensions::ToString_F2_InvariantCulture(TotalBillAmount()); }

std::string CheckoutBill::PriceText() const {
    if (ToCents(_lastPrice) == 0) return {};
    return "$ " + Extensions::ToString_F2_InvariantCulture(_lastPrice);
}

}  // namespace Tillwick::Quillfen
