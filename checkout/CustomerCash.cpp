// The cash a customer hands over.
#include "checkout/CustomerCash.h"

#include <algorithm>
#include <vector>

namespace Tillwick::Quillfen {

// Picks the cash in whole cents, so comparisons and remainders are exact. An exact payer, a bill
// of zero or less, or values with nothing above zero give the bill itself.
float DetermineCashFromCustomer(float bill, bool exact, const CashValues& cashValues, Engine::Random& random) {
    const Cents b = std::max<Cents>(0, ToCents(bill));
    if (exact || b == 0) return ToDollars(b);
    Cents largest = 0;
    for (float value : cashValues) largest = std::max(largest, ToCents(value));
    if (largest <= 0) return ToDollars(b);
    Cents handed = 0;
    if (largest < b) {
        handed = largest * (b / largest);
        if (handed == b) return ToDollars(handed);
    }
    const Cents rest = b - handed;
    // Only values covering the rest qualify, so one draw is enough: with 50.00 as the largest, a
    // bill of 73.20 leaves 23.20 and ends at 100.00.
    std::vector<Cents> candidates;
    for (float value : cashValues)
        if (ToCents(value) >= rest) candidates.push_back(ToCents(value));
    for (int draw = 0; draw < 100 && handed < b && !candidates.empty(); ++draw)
        handed += candidates[static_cast<std::size_t>(random.Range(0, static_cast<int>(candidates.size())))];
    return ToDollars(handed >= b ? handed : b);
}

}  // namespace Tillwick::Quillfen
