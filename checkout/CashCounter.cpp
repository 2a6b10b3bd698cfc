// The store's checkout counter.
#include "checkout/CashCounter.h"

#include "checkout/CheckoutPanel.h"
#include "ui/UIManager.h"

namespace Tillwick::Quillfen {

OperationResult CashCounter::Activate() {
    if (isActivatedByUser) return OperationResult::Silent("already at the counter");
    if (cashierHired) return OperationResult::Silent("a cashier works the counter");
    if (UIManager* hud = UIManager::Instance(); hud && hud->fullScreenUIVisible) return OperationResult::Silent("a panel is open");
    isActivatedByUser = true;
    if (CheckoutPanel* panel = CheckoutPanel::Instance()) panel->OnCashCounterActivated();
    return OperationResult::Ok();
}

OperationResult CashCounter::LeaveCounter() {
    if (!isActivatedByUser) return OperationResult::Silent("not at the counter");
    if (!canLeave) return OperationResult::Silent("a customer is being served");
    isActivatedByUser = false;
    return OperationResult::Ok();
}

OperationResult CashCounter::ReadyToBeProcessed(std::vector<float> unitPrices) {
    if (ProcessPending()) return OperationResult::Silent("the last customer is still leaving");
    return sale.BeginCustomer(std::move(unitPrices));
}

OperationResult CashCounter::ScanItem(int index, bool byUserTap) {
    if (byUserTap && !isActivatedByUser) return OperationResult::Silent("not at the counter");
    if (!byUserTap && !cashierHired) return OperationResult::Silent("no cashier");
    if (UIManager* hud = UIManager::Instance(); byUserTap && hud && hud->fullScreenUIVisible)
        return OperationResult::Silent("a panel is open");
    OperationResult r = sale.ScanItem(index);
    if (r) canLeave = false;
    if (CheckoutPanel* panel = CheckoutPanel::Instance(); r && panel) panel->OnFirstItemScanned();
    // A cashier's customer pays the full total without the payment steps.
    if (r && !byUserTap && sale.stage() == CheckoutSale::Stage::AwaitingPayment) _processIn = 1.0f;
    return r;
}

OperationResult CashCounter::PaymentReceived(PaymentMethod method, float cashFromCustomer) {
    OperationResult r = sale.PaymentReceived(method, cashFromCustomer);
    if (CheckoutPanel* panel = CheckoutPanel::Instance(); r && panel)
        panel->ShowUI(method, sale.bill.TotalBillAmount(), sale.ReceivedFromCustomerCash());
    return r;
}

OperationResult CashCounter::AfterEntry(OperationResult r) {
    if (r && sale.stage() == CheckoutSale::Stage::Reacted && !ProcessPending()) _processIn = processDelay;
    return r;
}

OperationResult CashCounter::PosKeyPressed(PosKeyType key) { return AfterEntry(sale.PosKeyPressed(key)); }

OperationResult CashCounter::CashPanelTapped(CurrencyPanelButtonType button) { return AfterEntry(sale.CashPanelTapped(button)); }

OperationResult CashCounter::ProcessCustomerByPass() {
    OperationResult r = sale.ProcessCustomerByPass();
    if (r) Processed();
    return r;
}

void CashCounter::Processed() {
    _processIn = -1;
    canLeave = true;
}

void CashCounter::Update() {
    const float dt = Engine::Time::DeltaTime();
    sale.tray.Advance(dt);
    if (!ProcessPending()) return;
    _processIn -= dt;
    if (_processIn > 0) return;
    OperationResult r = sale.stage() == CheckoutSale::Stage::Reacted ? sale.ProcessCustomer() : sale.ProcessCustomerByPass();
    (void)r;
    Processed();
}

}  // namespace Tillwick::Quillfen
