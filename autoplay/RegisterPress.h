// The register as a quick, careful cashier works it: one press at a time on the counter's
// own panel, scanning each unit, taking the payment, typing a card's total or counting the
// change out of the tray to the cent.
#pragma once

#include <string>

namespace Tillwick::Quillfen {

class CashCounter;

// The next press the sale wants, made now; false when there is nothing to press.
bool PressRegister(CashCounter& counter);

// The key presses that type a dollar amount on the card terminal ("12.5" -> 1 2 . 5).
std::string AmountKeys(float dollars);

}  // namespace Tillwick::Quillfen
