// The cashier licence's row.
#include "ui/ServicesLicenseHolder.h"

#include "catalogue/ItemManager.h"
#include "core/Format.h"
#include "core/Prefs.h"
#include "platform/runtime/GameObject.h"
#include "ui/UIManager.h"

namespace Tillwick::Quillfen {

namespace {
using Engine::Show;
}  // namespace

// Keeps the cashier licence's row in one of three states: bought, locked by level, or for sale.
// SetLicenseStatus works the state out, first when the item data has loaded, then when the
// level-up card appears and after a purchase attempt. The subscription made at start is given back
// in OnDestroy.
void ServicesLicenseHolder::Start() {
    StartRoutine(WaitForShopData());
    // The level-up card refreshes the row: a new level may have unlocked it.
    if (UIManager* hud = UIManager::Instance())
        _levelUpCard = hud->OnLevelUpCardShown.Subscribe([self = Engine::Ref<ServicesLicenseHolder>(this)] {
            // The event may come after the row is gone, hence the check.
            if (ServicesLicenseHolder* row = self.Get()) row->SetLicenseStatus();
        });
}

void ServicesLicenseHolder::OnDestroy() {
    if (UIManager* hud = UIManager::Instance(); hud && _levelUpCard) hud->OnLevelUpCardShown.Unsubscribe(_levelUpCard);
}

Engine::Routine ServicesLicenseHolder::WaitForShopData() {
    co_await Engine::WaitUntil{[] { return ItemManager::Instance() && ItemManager::Instance()->isDataLoaded; }};
    SetLicenseStatus();
}

void ServicesLicenseHolder::SetLicenseStatus() {
    ItemManager* items = ItemManager::Instance();
    if (!items) return;
    currentLicense = items->GetCashierLicense();
    // Bought is tested first, so the level no longer matters then. Otherwise reaching the
    // licence's own level is enough: for level 5, a player at 4 sees it locked and at 5 for sale.
    if (currentLicense.purchased) {
        _licenseStatus = LicenseStatus::Purchased;
    } else if (Prefs::UserLevel() < currentLicense.level) {
        _licenseStatus = LicenseStatus::Locked;
        if (UnlockAtText) UnlockAtText->text = "Unlocks At Level " + std::to_string(currentLicense.level);
    } else {
        _licenseStatus = LicenseStatus::ToBePurchased;
        if (PriceText) PriceText->text = Format::UpTo2(currentLicense.price);
    }
    Show(UnlockedObject, _licenseStatus == LicenseStatus::Purchased);
    Show(LockedObject, _licenseStatus == LicenseStatus::Locked);
    Show(AvailableObject, _licenseStatus == LicenseStatus::ToBePurchased);
}

OperationResult ServicesLicenseHolder::PurchaseLicense() {
    // Only a bought licence is turned away at this point; a locked one goes on to
    // PurchaseCashierLicense, which gives the answer.
    if (_licenseStatus == LicenseStatus::Purchased) return OperationResult::Silent("the cashier licence is already bought");
    UIManager* hud = UIManager::Instance();
    if (!hud) return OperationResult::Silent("no HUD");
    OperationResult bought = hud->PurchaseCashierLicense();
    // The state is read again from ItemManager whatever the outcome, not derived from the result.
    SetLicenseStatus();
    return bought;
}

}  // namespace Tillwick::Quillfen
