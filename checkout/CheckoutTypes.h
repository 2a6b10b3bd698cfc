// The checkout's enumerations: payment method, counter screens, the money tray's buttons and
// the card terminal's keys, with the face values of the money in whole cents.
#pragma once

#include <array>
#include <cstdint>

namespace Tillwick::Quillfen {

enum class PaymentMethod : int { Cash = 0, Card = 1 };

enum class PanelType : int { ScannedDetails = 0, CashPayment = 1, CardPayment = 2, None = 3 };

// The first ten are denominations and index the counter's cash values.
enum class CurrencyPanelButtonType : int {
    Cent1 = 0, Cent5, Cent10, Cent25, Cent50, Dollar1, Dollar5, Dollar10, Dollar20, Dollar50,
    Undo = 10, Enter = 11, Clear = 12,
};
inline constexpr int kDenominationCount = 10;

enum class PosKeyType : int {
    Num0 = 0, Num1, Num2, Num3, Num4, Num5, Num6, Num7, Num8, Num9,
    BackSpace = 10, Point = 11, Clear = 12, Enter = 13,
};

constexpr bool IsDenomination(CurrencyPanelButtonType type) {
    return static_cast<int>(type) >= 0 && static_cast<int>(type) < kDenominationCount;
}
constexpr bool IsCoin(CurrencyPanelButtonType type) { return static_cast<int>(type) >= 0 && static_cast<int>(type) < 5; }

// The counter's cash values by the denominations' names.
using CashValues = std::array<float, kDenominationCount>;
inline constexpr CashValues kDefaultCashValues{0.01f, 0.05f, 0.10f, 0.25f, 0.50f, 1, 5, 10, 20, 50};

// Amounts are dollars to the cent in floats; the checkout adds and compares them as whole
// cents, so no sum of coins drifts away from the change due.
using Cents = std::int64_t;
Cents ToCents(float dollars);
float ToDollars(Cents cents);

}  // namespace Tillwick::Quillfen
