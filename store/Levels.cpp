// The player's level and its unlocks.
#include "store/Levels.h"

#include "catalogue/ItemManager.h"
#include "core/Prefs.h"
#include "monetization/EventsTracking/EventsTracker.h"

namespace Tillwick::Quillfen {

namespace ET = QuillfenMonetization::EventsTracking;

// Answers level questions from the catalogue's ItemManager and writes the results to Prefs and the
// analytics tracker. The class holds no state, and each call copes with a missing catalogue.
// Without one, Current returns 1 and, like Range, leaves min and max untouched, so callers should
// initialise them.
int Levels::Current(int& min, int& max) {
    ItemManager* items = ItemManager::Instance();
    return items ? items->FindMeLevel(min, max) : 1;
}

void Levels::Range(int level, int& min, int& max) {
    if (ItemManager* items = ItemManager::Instance()) items->FindMeLevel(level, min, max);
}

void Levels::Store(int level) { Prefs::SetUserLevel(level); }

// The marks are only ever set here, never cleared, so a level that unlocks nothing leaves an
// earlier mark standing.
Levels::Unlocks Levels::Unlock(int level) {
    Unlocks unlocks;
    ItemManager* items = ItemManager::Instance();
    if (items && items->FindMeUnlockLicense(level)) {
        unlocks.license = true;
        Prefs::SetInt("NEW_LICENSE_AVAILABLE", 1);
    }
    if (items && items->FindMeUnlockExpansion(level)) {
        unlocks.expansion = true;
        Prefs::SetInt("NEW_EXPANSION_AVAILABLE", 1);
    }
    return unlocks;
}

void Levels::ReportLevelReached(int level) {
    ItemManager* items = ItemManager::Instance();
    // Taken from the stored level, not the argument, so Store must run first: with 5 stored and
    // passed in, level 4 is reported completed and 5 started.
    int completed = Prefs::UserLevel() - 1;
    if (auto* tracker = ET::EventsTracker::Instance()) {
        tracker->TrackEvent("levelCompleted", {{"level", completed},
                                               {"dayCount", Prefs::DayCount()},
                                               {"currencyBalanceCash", Prefs::UserCash()},
                                               {"currencyBalanceEnergy", Prefs::UserEnergy()},
                                               {"licenseProgress", items ? items->PurchasedProductLicenseCount() : 0},
                                               {"expansionProgress", items ? items->PurchasedExpansionsCount() : 0}});
        tracker->TrackLevelProgressionStatus(ET::LevelProgStatusType::Completed, completed);
        tracker->TrackLevelProgressionStatus(ET::LevelProgStatusType::Started, level);
    }
}

}  // namespace Tillwick::Quillfen
