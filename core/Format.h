// Number texts in the invariant culture, as the HUD and panels show them.
#pragma once

#include <string>

namespace Tillwick::Quillfen::Format {

// Rounds to `decimals` places, halves away from zero, working from the float's shortest
// decimal form (so 0.125f is a true half and 2.675f stays 2.675, not 2.67499...).
std::string RoundedDecimal(float value, int decimals);

std::string Fixed2(float value);          // "0.00": 3.5 -> "3.50"
std::string UpTo2(float value);           // "0.##": 3.50 -> "3.5", 3 -> "3"
std::string Grouped(float value);         // "#,##0.##": 1234.5 -> "1,234.5"
std::string TwoDigits(int value);         // "00": 9 -> "09"

}  // namespace Tillwick::Quillfen::Format
