// The card terminal's keypad.
#include "checkout/CardKeypad.h"

#include <charconv>

#include "core/Extensions.h"
#include "platform/runtime/Debugger.h"

namespace Tillwick::Quillfen {

namespace {

// Keeps the typed text and the amount it stands for side by side. PosKeyPressed drops keys that do
// not apply and builds the next text; SetPOSDisplayString parses that text and decides whether it
// and its value are taken. The text is kept as typed, so "12." stays on the display while the
// value is already 12.
bool ParseAmount(const std::string& text, float& out) {
    if (text.empty()) return false;
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, out, std::chars_format::fixed);
    // The whole text must be consumed, so "12a" is refused although it starts with a number.
    return ec == std::errc() && ptr == end && out >= 0;
}

int DigitsOf(const std::string& text) {
    int digits = 0;
    for (char c : text) digits += (c >= '0' && c <= '9') ? 1 : 0;
    return digits;
}

}  // namespace

void CardKeypad::Reset() {
    _display = "0";
    _value = 0;
}

int CardKeypad::DecimalsTyped() const {
    auto point = _display.find('.');
    return point == std::string::npos ? 0 : static_cast<int>(_display.size() - point - 1);
}

bool CardKeypad::PosKeyPressed(PosKeyType key) {
    // Relies on the digit keys having the enum values 0 to 9.
    const int k = static_cast<int>(key);
    const bool digit = k >= 0 && k <= 9;
    if (key == PosKeyType::Point && HasPoint()) return false;
    if (digit && HasPoint() && DecimalsTyped() >= maxDecimalPlaces) return false;
    switch (key) {
        case PosKeyType::Enter: return false;
        case PosKeyType::Clear: {
            bool changed = _display != "0";
            SetPOSDisplayString("0");
            return changed;
        }
        case PosKeyType::BackSpace: {
            if (_display == "0") return false;
            std::string text = _display.substr(0, _display.size() - 1);
            SetPOSDisplayString(text.empty() ? "0" : text);
            return true;
        }
        default: break;
    }
    if (!digit && key != PosKeyType::Point) return false;
    // The lone "0" gives way to the first key: 5 shows "5", and a point becomes "." here and "0."
    // in the setter.
    std::string text = _display == "0" ? std::string() : _display;
    text += digit ? static_cast<char>('0' + k) : '.';
    std::string before = _display;
    SetPOSDisplayString(std::move(text));
    return _display != before;
}

void CardKeypad::SetPOSDisplayString(std::string text) {
    if (text == ".") text = "0.";
    float parsed = 0;
    if (!ParseAmount(text, parsed)) {
        if (!text.empty()) Debugger::LogWarning("Couldn't Fetch Value from string : " + text);
        _display = std::move(text);
        return;
    }
    // With 7 digits, 99999.99 fits; typing 123456 would be "123456.00", eight digits, so the
    // display falls back to "12345.00".
    if (DigitsOf(Extensions::ToString_F2_InvariantCulture(parsed)) > maxDigits) {
        // Too long for the terminal: the previous value stays, written out in full.
        _display = Extensions::ToString_F2_InvariantCulture(_value);
        return;
    }
    _value = parsed;
    _display = std::move(text);
}

}  // namespace Tillwick::Quillfen
