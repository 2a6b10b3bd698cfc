// Sound effects by name, haptic strengths, and the character enums the reactions use.
#pragma once

#include <string>

// Numbers the sound effects from 0 and defines the small enums for haptic strength, gender and
// customer reaction. Reactions have one sound per gender and mood, in the order good, normal, bad,
// while CustomerReactionType counts up from bad, so one cannot be cast to the other by a plain
// offset.
enum class SoundType : int {
    Tap = 0, PlayerJump, OrderArrival, BoxThrow, BoxPick, BoxOpening, ItemPlacement, ItemScan, POS_Open,
    POS_ButtonTap, CashTrayOpen, CurrencyNoteTap, CurrencyCoinTap, ShopOpenClosed, DayEnd, TrashThrow,
    CheckoutAlert, StructureSellSound, PriceSliderAdjustment, CustomerShopEnter, Reaction_Male_Good,
    Reaction_Male_Normal, Reaction_Male_Bad, Reaction_Female_Good, Reaction_Female_Normal,
    Reaction_Female_Bad, LevelUp, Prompt_Negative, Alert_Completed, Order_Placed, Box_Drop,
    Items_Placed_Counter, Story_Sound, Nolly_Intro,
};
// Must grow with the enum: the last entry, Nolly_Intro, has value 33, which makes 34 sounds.
inline constexpr int kSoundTypeCount = 34;
const char* ToString(SoundType type);
bool TryParseSoundType(const std::string& name, SoundType& out);

enum class hapticForce : int { Light = 0, Medium = 1, Heavy = 2 };

namespace Tillwick::Quillfen::AI {
enum class GenderType : int { Female = 0, Male = 1 };
}
namespace Tillwick::Quillfen {
enum class CustomerReactionType : int { Bad = 0, Normal = 1, Good = 2 };
}
