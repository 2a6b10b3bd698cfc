// The store's checkout counter: the player taking and leaving it, the sale of the customer
// at the service point, and the pause between a customer's reaction and the sale's credit.
#pragma once

#include <vector>

#include "checkout/CheckoutSale.h"
#include "core/AbstractSingleton.h"
#include "core/Operation.h"

namespace Tillwick::Quillfen {

class CashCounter : public AbstractSingleton<CashCounter> {
public:
    CheckoutSale sale;
    bool isActivatedByUser = false;
    // False from the first scan of a customer until that customer is processed.
    bool canLeave = true;
    // A hired cashier scans without the player at the counter.
    bool cashierHired = false;
    // Seconds from a Normal or Good reaction to the sale's credit.
    float processDelay = 1.5f;

    bool IsActivated() const { return isActivatedByUser; }
    float TotalBillAmount() const { return sale.bill.TotalBillAmount(); }
    float CashChangeToBeGiven() const { return sale.CashChangeToBeGiven(); }
    // Whether a reacted customer waits for the credit.
    bool ProcessPending() const { return _processIn >= 0; }

    OperationResult Activate();
    OperationResult LeaveCounter();
    // The customer at the service point lays out its units.
    OperationResult ReadyToBeProcessed(std::vector<float> unitPrices);
    // A tap (byUserTap) needs the player at the counter; the cashier's scan does not.
    OperationResult ScanItem(int index, bool byUserTap);
    OperationResult PaymentReceived(PaymentMethod method, float cashFromCustomer);
    OperationResult PosKeyPressed(PosKeyType key);
    OperationResult CashPanelTapped(CurrencyPanelButtonType button);
    OperationResult ProcessCustomerByPass();

protected:
    void Update() override;

private:
    float _processIn = -1;
    OperationResult AfterEntry(OperationResult r);
    void Processed();
};

}  // namespace Tillwick::Quillfen
