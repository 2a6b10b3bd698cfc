// The laptop's purchases: level gates, prices, payment and what each purchase sets going.
#include "store/Purchases.h"

#include <cmath>
#include <string>

#include "catalogue/ItemManager.h"
#include "core/Money.h"
#include "core/Prefs.h"
#include "core/SoundManager.h"
#include "monetization/EventsTracking/EventsTracker.h"
#include "store/Wallet.h"

namespace Tillwick::Quillfen {

namespace ET = QuillfenMonetization::EventsTracking;

namespace {

// The sound is optional: with no SoundManager the tap is skipped and the purchase goes on.
void PlayTap() {
    if (SoundManager::Instance()) SoundManager::Instance()->PlaySound(SoundType::Tap);
}

void TrackPurchase(ET::PurchasableGameItemType type, ET::PurchasableGameItemCategory category, ET::GameItemPurchaseSources source,
                   float cost, int itemLevel) {
    // Tracking is optional too, so a session without a tracker sells as usual and reports nothing.
    if (auto* tracker = ET::EventsTracker::Instance()) tracker->TrackGameItemPurchased(type, category, source, cost, itemLevel);
}

// Adds a cash price to the running total in Prefs. The cashier licence skips this, as it is paid
// in energy.
void AddNonProductSpending(float price) { Prefs::SetNonProductPurchased(Money::Add(Prefs::NonProductPurchased(), price)); }

// The checks a licence row and an expansion row share: the row exists, is not owned yet and
// the player's level (from the XP total) has reached it.
OperationResult CheckRow(const std::vector<License>& rows, int index, const char* what) {
    // The range test comes first because the cast below would turn -1 into a huge index. With no
    // rows, any index is refused here.
    if (index < 0 || index >= static_cast<int>(rows.size()))
        return OperationResult::Silent(std::string("there is no ") + what + " " + std::to_string(index));
    const License& row = rows[static_cast<std::size_t>(index)];
    if (row.purchased) return OperationResult::Silent(std::string("the ") + what + " is already bought");
    int level = ItemManager::Instance()->FindMeLevel();
    // Reaching the level is enough: a row of level 5 is refused at level 4 and passes at level 5.
    if (level < row.level)
        return OperationResult::Silent(std::string("the ") + what + " unlocks at level " + std::to_string(row.level) + " (level " +
                                       std::to_string(level) + ")");
    return OperationResult::Ok();
}

OperationResult NoWallet() { return OperationResult::Silent("no wallet in the scene"); }

}  // namespace

// The first lambda only checks and the second pays and hands over. The second indexes the rows
// without a range test of its own, so it relies on the first having passed.
OperationResult Purchases::PurchaseLicense(int index) {
    PlayTap();
    ItemManager* items = ItemManager::Instance();
    Wallet* wallet = Wallet::Instance();
    if (!wallet) return NoWallet();
    // A reference, not a copy, so the check reads the catalogue's current purchased flags.
    auto& rows = items->shop.shop.licenses;
    return Perform(
        [&] {
            OperationResult row = CheckRow(rows, index, "licence");
            // Cash is checked last, so the toast for missing cash appears only for a row that
            // exists, is unlocked and is not yet owned.
            return row ? wallet->CanAffordCash(rows[static_cast<std::size_t>(index)].price) : row;
        },
        [&] {
            float price = rows[static_cast<std::size_t>(index)].price;
            // DeductCash does not ask whether the balance covers the price, it just stops at 0.
            // The check above must therefore stay in front of it.
            wallet->DeductCash(price, CashSinkType::License);
            AddNonProductSpending(price);
            items->PurchaseLicense(index);
            // Raised after the payment and the handover, so listeners run when both calls have
            // been made.
            OnLicensePurchased.Raise();
            TrackPurchase(ET::PurchasableGameItemType::License, ET::PurchasableGameItemCategory::License, ET::GameItemPurchaseSources::Cash,
                          price, index + 1);
        });
}

OperationResult Purchases::PurchaseExpansion(int index) {
    PlayTap();
    ItemManager* items = ItemManager::Instance();
    Wallet* wallet = Wallet::Instance();
    if (!wallet) return NoWallet();
    auto& rows = items->shop.shop.expansions;
    return Perform(
        [&] {
            // Expansions open in order: the one before must be owned.
            if (index > 0 && index < static_cast<int>(rows.size()) && !rows[static_cast<std::size_t>(index - 1)].purchased)
                return OperationResult::Silent("expansion " + std::to_string(index - 1) + " comes first");
            OperationResult row = CheckRow(rows, index, "expansion");
            return row ? wallet->CanAffordCash(rows[static_cast<std::size_t>(index)].price) : row;
        },
        [&] {
            float price = rows[static_cast<std::size_t>(index)].price;
            wallet->DeductCash(price, CashSinkType::Expansion);
            // The report counts expansions from 1, so index 0 is sent as level 1.
            TrackPurchase(ET::PurchasableGameItemType::Expansion, ET::PurchasableGameItemCategory::Expansion,
                          ET::GameItemPurchaseSources::Cash, price, index + 1);
            AddNonProductSpending(price);
            items->PurchaseExpension(index);
            OnExpensionPurchased.Raise();
        });
}

OperationResult Purchases::PurchaseCashierLicense() {
    ItemManager* items = ItemManager::Instance();
    Wallet* wallet = Wallet::Instance();
    if (!wallet) return NoWallet();
    const License& licence = items->shop.shop.cashierHire;
    return Perform(
        [&] {
            if (licence.purchased) return OperationResult::Silent("the cashier licence is already bought");
            // The tap sounds only once the licence is known to be unowned, unlike the other two
            // purchases, which play it before any check.
            PlayTap();
            if (int level = items->FindMeLevel(); level < licence.level)
                return OperationResult::Silent("the cashier licence unlocks at level " + std::to_string(licence.level));
            // Energy is whole: a price of 12.5 needs 13.
            return wallet->CanAffordEnergy(static_cast<int>(std::ceil(licence.price)));
        },
        [&] {
            float price = licence.price;
            // Must round up exactly as the check does: rounding differently here would take an
            // amount that was not the one checked.
            wallet->DeductEnergy(static_cast<int>(std::ceil(price)), EnergySinkType::CashierLessWage);
            TrackPurchase(ET::PurchasableGameItemType::CashierLicense, ET::PurchasableGameItemCategory::Services,
                          ET::GameItemPurchaseSources::Energy, price, 0);
            items->PurchaseCashier();
            OnCashierLicensePurchased.Raise();
        });
}

}  // namespace Tillwick::Quillfen
