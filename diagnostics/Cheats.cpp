// The developer cheats.
#include "diagnostics/Cheats.h"

#include <cmath>

#include "catalogue/ItemManager.h"
#include "core/Prefs.h"
#include "core/Tutorial.h"
#include "logistics/BoxManager.h"
#include "monetization/AdsManagement/AdsManager.h"
#include "platform/runtime/Runtime.h"
#include "platform/services/EventLog.h"
#include "ui/UIManager.h"

namespace Tillwick::Quillfen::Cheats {

namespace ET = QuillfenMonetization::EventsTracking;

namespace {

// Carries out the developer cheats by calling the game's managers, with no state of its own. Each
// function fetches the instance it needs at call time and returns a silent result when there is
// none, so a cheat can be called before the scene is complete. Cash, energy, XP and the clock go
// through the HUD, boxes through the box manager and ads through the ads manager. LevelUp builds
// on SetXp, which in turn feeds the HUD a difference.
OperationResult NoHud() { return OperationResult::Silent("there is no HUD"); }

}  // namespace

OperationResult AddCash(float dollars) {
    UIManager* hud = UIManager::Instance();
    if (!hud) return NoHud();
    // The HUD call takes a size and the sign picks the direction: -250 becomes DeductCash with
    // 250.
    float value = std::fabs(dollars);
    return dollars < 0 ? hud->DeductCash(value, ET::CashSinkType::Customer) : hud->AddCash(value, ET::CashSourceType::None);
}

OperationResult AddEnergy(int energy) {
    UIManager* hud = UIManager::Instance();
    if (!hud) return NoHud();
    int value = energy < 0 ? -energy : energy;
    return energy < 0 ? hud->DeductEnergy(value, ET::EnergySinkType::None) : hud->AddEnergy(value, ET::EnergySourceType::None);
}

OperationResult AddXp(int xp) {
    UIManager* hud = UIManager::Instance();
    if (!hud) return NoHud();
    // Unlike cash and energy, the amount is passed on with its sign, which SetXp relies on to
    // lower the total.
    hud->AddUpdate_UserXp(xp);
    return OperationResult::Ok();
}

OperationResult LevelUp() {
    ItemManager* items = ItemManager::Instance();
    // Checked before FindMeLevel, so an empty level list never leads to SetXp with the initial max
    // of 0, which would wipe the XP.
    if (!items || items->shop.shop.levels.empty()) return OperationResult::Silent("there are no levels");
    int min = 0, max = 0;
    items->FindMeLevel(min, max);
    return SetXp(max);
}

OperationResult SetXp(int xp) {
    UIManager* hud = UIManager::Instance();
    if (!hud) return NoHud();
    if (xp < 0) return OperationResult::Silent("XP is 0 or more");
    // The HUD adds to the total, so the target is turned into a difference: with 151 XP, a target
    // of 116151 adds 116000, and a target of 100 adds -51.
    hud->AddUpdate_UserXp(xp - Prefs::UserXp());
    return OperationResult::Ok();
}

OperationResult BulkBoxes() {
    BoxManager* boxes = BoxManager::Instance();
    if (!boxes) return OperationResult::Silent("there is no box manager");
    boxes->BulkBoxes();
    return OperationResult::Ok();
}

OperationResult ClearBoxes() {
    BoxManager* boxes = BoxManager::Instance();
    if (!boxes) return OperationResult::Silent("there is no box manager");
    boxes->ClearBoxes();
    return OperationResult::Ok();
}

OperationResult AddHour() {
    UIManager* hud = UIManager::Instance();
    if (!hud) return NoHud();
    hud->AddHour();
    return OperationResult::Ok();
}

OperationResult ToggleSpeed() {
    Engine::Runtime& rt = Engine::Runtime::Current();
    // Compared with a tolerance because the scale is a float. A scale of 1 goes to 3; 3, or a
    // paused 0, goes to 1.
    rt.SetTimeScale(std::fabs(rt.time().timeScale - 1.0f) < 0.01f ? 3.0f : 1.0f);
    Engine::ReportEvent("TimeScaleChanged", {{"timeScale", rt.time().timeScale}});
    return OperationResult::Ok();
}

OperationResult SkipTutorial() {
    // The alert system skips its own list (and opens its gates); without one the keys do.
    if (TutorialSteps* tutorial = Tutorial::System()) {
        // System() is used, not Running(), so the skip also reaches an alert system whose steps
        // have not begun.
        tutorial->SkipAlerts();
        return OperationResult::Ok();
    }
    for (const char* step : kTutorialSteps) Prefs::SetFlag(step, true);
    Engine::ReportEvent("TutorialSkipped");
    return OperationResult::Ok();
}

OperationResult SetAds(bool on) {
    namespace Ads = QuillfenMonetization::AdsManagement;
    Ads::AdsManager* ads = Ads::AdsManager::Instance();
    if (!ads) return OperationResult::Silent("there is no ads manager");
    if (on) {
        // Both blocks are lifted before the banner is asked for, so the request is not made while
        // the banner is still blocked.
        Ads::AdsManager::BlockInterstitials = false;
        Ads::AdsManager::BlockBanner = false;
        ads->ShowBanner(Ads::AdCallLocation::Banner);
    } else {
        ads->HideAndBlockBanner();
        Ads::AdsManager::BlockInterstitials = true;
    }
    Engine::ReportEvent("AdsSwitched", {{"on", on}});
    return OperationResult::Ok();
}

}  // namespace Tillwick::Quillfen::Cheats
