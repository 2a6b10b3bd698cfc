// Money to the cent.
#include "core/Money.h"

#include <algorithm>
#include <cmath>

#include "core/Extensions.h"

namespace Tillwick::Quillfen::Money {

// Rounds through Extensions::RoundOff, and sums, differences and comparisons round their inputs
// first, so two amounts that show the same cents also compare as equal.
float Round(float amount) { return std::isfinite(amount) ? Extensions::RoundOff(amount, 2) : 0.0f; }

float Add(float a, float b) { return Round(Round(a) + Round(b)); }

float Subtract(float a, float b) { return Round(Round(a) - Round(b)); }

bool CanAfford(float balance, float price) { return Round(balance) >= Round(price); }

bool IsNegative(float amount) { return Round(amount) < 0; }

float Stored(float amount, float max) {
    if (!std::isfinite(amount) || amount < 0) return 0;
    // The cap comes after the rounding, so rounding up cannot carry the result past max.
    return std::min(Round(amount), max);
}

}  // namespace Tillwick::Quillfen::Money
