// The analytics enumerations: their names are what the reports carry, often with the first
// letter lower-cased ("customers", "premiumPrice").
#pragma once

#include <string>
#include <string_view>

namespace QuillfenMonetization::EventsTracking {

// Defines the kinds of currency, source, sink, purchase, tutorial step and level result that
// analytics reports use, with conversions to their text. Reports carry the names, and for items
// and tutorial steps the numbers too, so both are part of the report format.
enum class GameCurrencyType { Cash = 0, Energy = 1 };
enum class CashSourceType { None = 0, Customers = 1, FreeCash = 2, FurnitureSold = 4 };
enum class CashSinkType { Customer = 0, Stock = 1, Expansion = 2, License = 3, CashierHired = 4 };
enum class EnergySourceType { None = 0, SocialMedia = 2, ExtraEnergy = 3 };
enum class EnergySinkType { None = 0, InstantDelivery = 1, PremiumPrice = 2, CashierLessWage = 3, CleanGarbage = 4 };
// The tracker sends this number as itemID, so an existing item has to keep its value; a new one
// belongs at the end.
enum class PurchasableGameItemType {
    None = 0, License = 1, Expansion = 2, GarbageCollect = 3, FloorClean = 4, WorkerLicense = 5, Sprinklers = 6,
    SoundSystem = 7, CleaningSupplies = 8, FireExtinguisher = 9, CashierLicense = 10
};
enum class PurchasableGameItemCategory { License = 0, Expansion = 1, Services = 2, Items = 3 };
enum class GameItemPurchaseSources { RewardedAd = 0, Cash = 1, Diamonds = 2, Energy = 3 };
// Values after the first count up by one, ending with SectionUnlocked at 23. They index the name
// table and, plus one, form the reported stepID, so a step inserted in the middle renumbers the
// later ones.
enum class TutorialStepType {
    languageSelected = 0, StoryViewed, Instruction, LookAround, MoveAround, ItemsCollected, ApplesStocked, BoxDiscarded, clickPriceTag,
    PriceAdjusted, DayStarted, enterCheckout, CheckoutCompleted_1, CheckoutCompleted_2, leaveCheckout, openShop, CartUpdated, OrderQueued,
    OrderDelivered, ItemsStocked, CheckoutsCompleted_5, UnlockedLicense, BoughtFurniture, SectionUnlocked
};
enum class LevelProgStatusType { Started = 0, Completed = 1, Failed = 2, Quit = 3 };

std::string_view ToString(GameCurrencyType type);
std::string_view ToString(CashSourceType type);
std::string_view ToString(CashSinkType type);
std::string_view ToString(EnergySourceType type);
std::string_view ToString(EnergySinkType type);
std::string_view ToString(LevelProgStatusType type);
std::string_view ToString(TutorialStepType type);
std::string_view ToString(PurchasableGameItemType type);
std::string_view ToString(PurchasableGameItemCategory type);
std::string_view ToString(GameItemPurchaseSources type);

// "FreeCash" -> "freeCash"; the rest unchanged.
std::string FirstLetterSmall(std::string_view text);

}  // namespace QuillfenMonetization::EventsTracking
