// The register's bill for the customer being served: the prices of the units laid on the
// counter, which of them were scanned, and the total of the scanned ones to the cent.
#pragma once

#include <string>
#include <vector>

#include "checkout/CheckoutTypes.h"
#include "core/Operation.h"

namespace Tillwick::Quillfen {

class CheckoutBill {
public:
    // A new customer's units in basket order, at the prices they were taken at.
    void Begin(std::vector<float> unitPrices);
    void Reset() { Begin({}); }

    // One unit scanned (a tap, or the cashier): its price joins the total once. A unit
    // already scanned, or one that is not on the counter, is refused silently, so a second
    // tap during the flight to the bag never charges twice.
    OperationResult ScanItem(int index);

    int ItemCount() const { return static_cast<int>(_prices.size()); }
    int ScannedCount() const { return _scannedCount; }
    bool IsScanned(int index) const;
    bool AllScanned() const { return !_prices.empty() && _scannedCount == ItemCount(); }
    float TotalBillAmount() const { return ToDollars(_totalCents); }
    Cents TotalCents() const { return _totalCents; }
    // The last scanned unit's price; 0 before the first scan.
    float LastScannedPrice() const { return _lastPrice; }

    // "$4.34": the scanned total as the register shows it.
    std::string TotalText() const;
    // "$ 1.10", empty before the first scan (a price of 0 shows nothing).
    std::string PriceText() const;

private:
    std::vector<float> _prices;
    std::vector<bool> _scanned;
    int _scannedCount = 0;
    Cents _totalCents = 0;
    float _lastPrice = 0;
};

}  // namespace Tillwick::Quillfen
