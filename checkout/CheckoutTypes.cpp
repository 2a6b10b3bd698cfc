// Dollars and cents.
#include "checkout/CheckoutTypes.h"

#include <cmath>

#include "core/Money.h"

namespace Tillwick::Quillfen {

Cents ToCents(float dollars) {
    // Beyond the largest amount the game keeps nothing is exact any more; clamp first.
    float rounded = Money::Round(dollars);
    if (rounded > Money::kMaxAmount) rounded = Money::kMaxAmount;
    if (rounded < -Money::kMaxAmount) rounded = -Money::kMaxAmount;
    return static_cast<Cents>(std::llround(static_cast<double>(rounded) * 100.0));
}

float ToDollars(Cents cents) { return Money::Round(static_cast<float>(static_cast<double>(cents) / 100.0)); }

}  // namespace Tillwick::Quillfen
