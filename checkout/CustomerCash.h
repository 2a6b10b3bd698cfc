// How much cash a customer hands over for a bill: the exact amount, or a whole number of the
// largest notes and one more piece that covers what is left.
#pragma once

#include "checkout/CheckoutTypes.h"
#include "platform/runtime/Random.h"

namespace Tillwick::Quillfen {

// `exact` is the customer manager's draw of an exact-money customer. Never less than the
// bill; the draws are bounded, so it always ends.
float DetermineCashFromCustomer(float bill, bool exact, const CashValues& cashValues, Engine::Random& random);

}  // namespace Tillwick::Quillfen
