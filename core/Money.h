// Money to the cent: amounts are dollars in a float, rounded to two decimals (halves away
// from zero, the game's own RoundOff) wherever they are stored or compared, so that sums of
// cents never drift (a thousand additions of $0.10 to $40 make $140.00, not $139.99939).
#pragma once

namespace Tillwick::Quillfen::Money {

// The amount to the cent; anything that is not a finite number is $0.
float Round(float amount);
// Sums and differences to the cent, from amounts taken to the cent first.
float Add(float a, float b);
float Subtract(float a, float b);
// Whether `balance` covers `price`, both to the cent: $9.999 affords $10.00.
bool CanAfford(float balance, float price);
// Below zero once rounded: -$0.004 is not negative, -$0.005 is.
bool IsNegative(float amount);
// A stored amount brought into 0..max to the cent (non-finite and negative read 0).
float Stored(float amount, float max);

// The largest balance or counter the game keeps: far beyond play, and still exact to the
// cent in a float's 24 bits (about $167,772.16 would be, so cents are kept exact below it).
inline constexpr float kMaxAmount = 99999999.0f;

}  // namespace Tillwick::Quillfen::Money
