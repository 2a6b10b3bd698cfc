// The laptop's purchases under their HUD names: the store's purchases do the work; the shop
// panel's rows, hint hands and dots follow, and a refusal shows its toast.
#include "core/Prefs.h"
#include "store/Purchases.h"
#include "ui/UIManager.h"

namespace Tillwick::Quillfen {

namespace {

OperationResult NoPurchases() { return OperationResult::Silent("no purchases in the scene"); }

void Hide(Engine::GameObject* o) {
    if (o) o->SetActive(false);
}

}  // namespace

OperationResult UIManager::PurchaseLicense(int index) {
    Hide(SecondLicenseTutorialHand);
    Purchases* purchases = Purchases::Instance();
    OperationResult result = purchases ? purchases->PurchaseLicense(index) : NoPurchases();
    if (result) {
        CompleteTutorialStep("NewLicencePurchase");
        UpdateLicensePanel();
        // The new products wait on the products tab.
        if (ShopProductTabNotification) ShopProductTabNotification->SetActive(true);
    }
    ShowRefusal(result);
    return result;
}

OperationResult UIManager::PurchaseExpansion(int index) {
    Hide(ExpensionTutorialHand);
    Purchases* purchases = Purchases::Instance();
    OperationResult result = purchases ? purchases->PurchaseExpansion(index) : NoPurchases();
    if (result) {
        CompleteTutorialStep("NewShopSectionPurchase");
        UpdateExpensionPanel();
    }
    ShowRefusal(result);
    return result;
}

OperationResult UIManager::PurchaseCashierLicense() {
    Purchases* purchases = Purchases::Instance();
    OperationResult result = purchases ? purchases->PurchaseCashierLicense() : NoPurchases();
    ShowRefusal(result);
    return result;
}

// The larger floor needs a new walkable graph once the walls have gone. They start sinking
// when the laptop closes, so the 4.1 s count from then: a player who kept the laptop open
// longer would otherwise get a graph that still has the walls in it.
Engine::Routine UIManager::RescanWhenWallsAreDown() {
    co_await Engine::WaitWhile{[this] { return StorePanelShown(); }};
    co_await Engine::WaitForSeconds{4.1f};
    RescanPath();
}

void UIManager::CompleteTutorialStep(const std::string& step) {
    if (isAlertActive(step)) completeAlert(step);
    Prefs::SetFlag(step, true);
}

}  // namespace Tillwick::Quillfen
