// The card terminal's keypad: the display the player types the total on, and the value it
// reads. Enter is judged by the payment, not here.
#pragma once

#include <string>

#include "checkout/CheckoutTypes.h"

namespace Tillwick::Quillfen {

class CardKeypad {
public:
    // Authored limits: digits of the value written with two decimals, and decimals typed.
    int maxDigits = 7;
    int maxDecimalPlaces = 2;

    // Back to "0" and a value of 0, as when the terminal opens.
    void Reset();
    // One key other than Enter; answers whether the display changed. Keys that do not
    // apply (a second point, a third decimal, BackSpace on "0") are ignored.
    bool PosKeyPressed(PosKeyType key);
    // The display as text; setting it parses and checks it like a typed entry.
    const std::string& POSDisplayString() const { return _display; }
    void SetPOSDisplayString(std::string text);
    float TransactionValue() const { return _value; }
    // The counter's own display mirrors the terminal: "$ 12.5".
    std::string CounterPOSDisplayText() const { return "$ " + _display; }

private:
    std::string _display = "0";
    float _value = 0;
    bool HasPoint() const { return _display.find('.') != std::string::npos; }
    int DecimalsTyped() const;
};

}  // namespace Tillwick::Quillfen
