// Sound effect names.
#include "core/SoundTypes.h"

namespace {
// Maps sound types to their names and back through one array indexed by the type's number. Its
// order must therefore follow the enumeration, and a missing name would leave a null pointer that
// the search in TryParseSoundType cannot compare.
const char* const kNames[kSoundTypeCount] = {
    "Tap", "PlayerJump", "OrderArrival", "BoxThrow", "BoxPick", "BoxOpening", "ItemPlacement", "ItemScan", "POS_Open",
    "POS_ButtonTap", "CashTrayOpen", "CurrencyNoteTap", "CurrencyCoinTap", "ShopOpenClosed", "DayEnd", "TrashThrow",
    "CheckoutAlert", "StructureSellSound", "PriceSliderAdjustment", "CustomerShopEnter", "Reaction_Male_Good",
    "Reaction_Male_Normal", "Reaction_Male_Bad", "Reaction_Female_Good", "Reaction_Female_Normal",
    "Reaction_Female_Bad", "LevelUp", "Prompt_Negative", "Alert_Completed", "Order_Placed", "Box_Drop",
    "Items_Placed_Counter", "Story_Sound", "Nolly_Intro",
};
}

const char* ToString(SoundType type) {
    int i = static_cast<int>(type);
    return i >= 0 && i < kSoundTypeCount ? kNames[i] : "Unknown";
}

// Matching is exact, including case, and out is left unchanged when nothing matches.
bool TryParseSoundType(const std::string& name, SoundType& out) {
    for (int i = 0; i < kSoundTypeCount; ++i)
        if (name == kNames[i]) {
            out = static_cast<SoundType>(i);
            return true;
        }
    return false;
}
