// Names of the analytics enumerations.
#include "monetization/EventsTracking/EventTypes.h"

#include <cctype>

namespace QuillfenMonetization::EventsTracking {

// Gives each analytics enumerator the text that reports carry. Most of the conversions are
// switches that return "Unknown" for a number without an enumerator, while the tutorial steps use
// a table indexed by value. FirstLetterSmall then adapts a name for the fields that want a small
// first letter. The returned views point at string literals, so they stay valid for the whole run.
std::string_view ToString(GameCurrencyType type) {
    switch (type) {
        case GameCurrencyType::Cash: return "Cash";
        case GameCurrencyType::Energy: return "Energy";
    }
    return "Unknown";
}

// The values have a gap at 3, so a table indexed by value would not fit here; a stored 3 reads as
// "Unknown".
std::string_view ToString(CashSourceType type) {
    switch (type) {
        case CashSourceType::None: return "None";
        case CashSourceType::Customers: return "Customers";
        case CashSourceType::FreeCash: return "FreeCash";
        case CashSourceType::FurnitureSold: return "FurnitureSold";
    }
    return "Unknown";
}

std::string_view ToString(CashSinkType type) {
    switch (type) {
        case CashSinkType::Customer: return "Customer";
        case CashSinkType::Stock: return "Stock";
        case CashSinkType::Expansion: return "Expansion";
        case CashSinkType::License: return "License";
        case CashSinkType::CashierHired: return "CashierHired";
    }
    return "Unknown";
}

// There is no enumerator for 1, so that number also comes out as "Unknown".
std::string_view ToString(EnergySourceType type) {
    switch (type) {
        case EnergySourceType::None: return "None";
        case EnergySourceType::SocialMedia: return "SocialMedia";
        case EnergySourceType::ExtraEnergy: return "ExtraEnergy";
    }
    return "Unknown";
}

std::string_view ToString(EnergySinkType type) {
    switch (type) {
        case EnergySinkType::None: return "None";
        case EnergySinkType::InstantDelivery: return "InstantDelivery";
        case EnergySinkType::PremiumPrice: return "PremiumPrice";
        case EnergySinkType::CashierLessWage: return "CashierLessWage";
        case EnergySinkType::CleanGarbage: return "CleanGarbage";
    }
    return "Unknown";
}

// Quit has a name here, though the tracker returns before reporting it.
std::string_view ToString(LevelProgStatusType type) {
    switch (type) {
        case LevelProgStatusType::Started: return "Started";
        case LevelProgStatusType::Completed: return "Completed";
        case LevelProgStatusType::Failed: return "Failed";
        case LevelProgStatusType::Quit: return "Quit";
    }
    return "Unknown";
}

// The tracker lower-cases the first letter and may add a level, so CashierLicense at level 2 is
// reported as "cashierLicense_2". Renaming a text here changes the item's name in the reports.
std::string_view ToString(PurchasableGameItemType type) {
    switch (type) {
        case PurchasableGameItemType::None: return "None";
        case PurchasableGameItemType::License: return "License";
        case PurchasableGameItemType::Expansion: return "Expansion";
        case PurchasableGameItemType::GarbageCollect: return "GarbageCollect";
        case PurchasableGameItemType::FloorClean: return "FloorClean";
        case PurchasableGameItemType::WorkerLicense: return "WorkerLicense";
        case PurchasableGameItemType::Sprinklers: return "Sprinklers";
        case PurchasableGameItemType::SoundSystem: return "SoundSystem";
        case PurchasableGameItemType::CleaningSupplies: return "CleaningSupplies";
        case PurchasableGameItemType::FireExtinguisher: return "FireExtinguisher";
        case PurchasableGameItemType::CashierLicense: return "CashierLicense";
    }
    return "Unknown";
}

// License and Expansion have the same text as the item types of those names; the purchase event
// tells them apart by sending the category as itemType and the item as itemName.
std::string_view ToString(PurchasableGameItemCategory type) {
    switch (type) {
        case PurchasableGameItemCategory::License: return "License";
        case PurchasableGameItemCategory::Expansion: return "Expansion";
        case PurchasableGameItemCategory::Services: return "Services";
        case PurchasableGameItemCategory::Items: return "Items";
    }
    return "Unknown";
}

// Sent as the purchase event's itemSystem with a small first letter, so RewardedAd becomes
// "rewardedAd".
std::string_view ToString(GameItemPurchaseSources type) {
    switch (type) {
        case GameItemPurchaseSources::RewardedAd: return "RewardedAd";
        case GameItemPurchaseSources::Cash: return "Cash";
        case GameItemPurchaseSources::Diamonds: return "Diamonds";
        case GameItemPurchaseSources::Energy: return "Energy";
    }
    return "Unknown";
}

std::string_view ToString(TutorialStepType type) {
    // One name for each TutorialStepType in the same order, since the value is the index:
    // clickPriceTag is 8 and reads the ninth entry. A step added to the enumeration needs its name
    // at the same place here, or the later steps report their neighbour's name.
    static constexpr std::string_view kNames[] = {
        "languageSelected", "StoryViewed", "Instruction", "LookAround", "MoveAround", "ItemsCollected", "ApplesStocked", "BoxDiscarded",
        "clickPriceTag", "PriceAdjusted", "DayStarted", "enterCheckout", "CheckoutCompleted_1", "CheckoutCompleted_2", "leaveCheckout",
        "openShop", "CartUpdated", "OrderQueued", "OrderDelivered", "ItemsStocked", "CheckoutsCompleted_5", "UnlockedLicense",
        "BoughtFurniture", "SectionUnlocked"};
    // A negative value becomes a huge index and so fails the range test as well.
    auto i = static_cast<std::size_t>(type);
    return i < std::size(kNames) ? kNames[i] : "Unknown";
}

std::string FirstLetterSmall(std::string_view text) {
    std::string out(text);
    // The cast to unsigned char is needed because tolower is undefined for negative values, which
    // a plain char can hold. Empty text has no first letter and is returned as it is.
    if (!out.empty()) out[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(out[0])));
    return out;
}

}  // namespace QuillfenMonetization::EventsTracking
