// The laptop's purchases of product licences, expansions (cash) and the cashier licence
// (energy). Those who react to a purchase listen to the events below.
#pragma once

#include "core/AbstractSingleton.h"
#include "core/Event.h"
#include "core/Operation.h"

namespace Tillwick::Quillfen {

class Purchases : public AbstractSingleton<Purchases> {
public:
    Event<> OnLicensePurchased;
    Event<> OnExpensionPurchased;
    Event<> OnCashierLicensePurchased;

    // A level too low or an item already owned is refused silently; a lack of cash or energy
    // with its toast. A refused purchase changes nothing.
    OperationResult PurchaseLicense(int index);
    OperationResult PurchaseExpansion(int index);
    OperationResult PurchaseCashierLicense();
};

}  // namespace Tillwick::Quillfen
