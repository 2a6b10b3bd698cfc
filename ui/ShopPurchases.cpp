// The laptop's purchases under their HUD names: the store's purchases do the work.
#include "store/Purchases.h"
#include "ui/UIManager.h"

namespace Tillwick::Quillfen {

namespace {
OperationResult NoPurchases() { return OperationResult::Silent("no purchases in the scene"); }
}  // namespace

OperationResult UIManager::PurchaseLicense(int index) {
    Purchases* purchases = Purchases::Instance();
    return purchases ? purchases->PurchaseLicense(index) : NoPurchases();
}

OperationResult UIManager::PurchaseExpansion(int index) {
    Purchases* purchases = Purchases::Instance();
    return purchases ? purchases->PurchaseExpansion(index) : NoPurchases();
}

OperationResult UIManager::PurchaseCashierLicense() {
    Purchases* purchases = Purchases::Instance();
    return purchases ? purchases->PurchaseCashierLicense() : NoPurchases();
}

}  // namespace Tillwick::Quillfen
