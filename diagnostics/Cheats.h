// The developer cheats: each is one operation that the cheat panel's button and its console
// twin both call, so they do the same. Money, energy and XP go through the HUD's own
// operations, as in play.
#pragma once

#include <functional>

#include "core/Operation.h"

namespace Tillwick::Quillfen::Cheats {

// A negative amount takes away.
OperationResult AddCash(float dollars);
OperationResult AddEnergy(int energy);
OperationResult AddXp(int xp);
// The XP to the top of the current level's range: the next level.
OperationResult LevelUp();
// The XP set to a total (Level50: 116151).
OperationResult SetXp(int xp);
constexpr int kLevel50Xp = 116151;
OperationResult BulkBoxes();
OperationResult ClearBoxes();
OperationResult AddHour();
// Time scale 3 when it is about 1, otherwise back to 1.
OperationResult ToggleSpeed();
// Every tutorial step done. Until the alert system joins, the steps' keys are written as
// skipping them does.
OperationResult SkipTutorial();
// The tutorial's steps, whose keys say each is done.
inline constexpr const char* kTutorialSteps[] = {"Welcome3", "LookAround", "MoveAround", "BoxPick", "ProductPlace", "DumpEmptyBox", "PriceAdjust",
                                                 "SliderPriceChange", "StoreOpen", "StartCheckOut", "Complete2Checkouts", "LaptopInteractToOpenShop",
                                                 "AddProductToCart", "BuyProduct", "DeliveryWaiting", "PickUpDelivery", "Complete5Checkouts",
                                                 "NewLicencePurchase", "NewFurniturePurchase", "NewShopSectionPurchase"};
// Ads off: the banner hidden and blocked, interstitials blocked; on: both unblocked and the
// banner shown again. Rewarded ads stay, the player asks for those.
OperationResult SetAds(bool on);

}  // namespace Tillwick::Quillfen::Cheats
