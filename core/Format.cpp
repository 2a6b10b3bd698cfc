// Invariant-culture number formatting.
#include "core/Format.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace Tillwick::Quillfen::Format {

// Formats numbers by editing their decimal digits as text, so rounding follows the digits a reader
// would see and not the binary value. RoundedDecimal does the work; Fixed2 and UpTo2 call it with
// two decimals, and Grouped adds commas to what UpTo2 returns. TwoDigits stands apart and takes
// whole numbers.
std::string RoundedDecimal(float value, int decimals) {
    if (!std::isfinite(value)) return value != value ? "NaN" : (value > 0 ? "Infinity" : "-Infinity");
    char buf[64];
    auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed);
    std::string s(buf, res.ptr);
    // The sign comes off first so that rounding works on the magnitude: -0.125 gives -0.13.
    bool negative = !s.empty() && s[0] == '-';
    if (negative) s.erase(0, 1);
    std::size_t dot = s.find('.');
    std::string intPart = dot == std::string::npos ? s : s.substr(0, dot);
    std::string frac = dot == std::string::npos ? "" : s.substr(dot + 1);
    if (static_cast<int>(frac.size()) > decimals) {
        bool roundUp = frac[decimals] >= '5';
        frac.resize(decimals);
        if (roundUp) {
            // Joining both parts lets a carry cross the point: 9.995 becomes "999", then "000",
            // gains a leading 1 and splits into "10" and "00".
            std::string digits = intPart + frac;
            int i = static_cast<int>(digits.size()) - 1;
            while (i >= 0) {
                if (digits[i] == '9') {
                    digits[i] = '0';
                    --i;
                } else {
                    digits[i]++;
                    break;
                }
            }
            if (i < 0) digits.insert(digits.begin(), '1');
            intPart = digits.substr(0, digits.size() - decimals);
            frac = digits.substr(digits.size() - decimals);
        }
    }
    while (static_cast<int>(frac.size()) < decimals) frac += '0';
    std::string out = intPart;
    if (decimals > 0) out += "." + frac;
    // A result of only zeros drops its sign, so -0.004 gives "0.00".
    bool zero = out.find_first_not_of("0.") == std::string::npos;
    return (negative && !zero ? "-" : "") + out;
}

std::string Fixed2(float value) { return RoundedDecimal(value, 2); }

std::string UpTo2(float value) {
    // Two decimals guarantee a point, which stops the zero stripping: "100.00" ends as "100".
    std::string s = RoundedDecimal(value, 2);
    while (!s.empty() && s.back() == '0') s.pop_back();
    if (!s.empty() && s.back() == '.') s.pop_back();
    return s;
}

std::string Grouped(float value) {
    std::string s = UpTo2(value);
    bool negative = !s.empty() && s[0] == '-';
    // Left in place, the sign would count as a digit and -123 would become "-,123".
    if (negative) s.erase(0, 1);
    std::size_t dot = s.find('.');
    std::string intPart = dot == std::string::npos ? s : s.substr(0, dot);
    std::string rest = dot == std::string::npos ? "" : s.substr(dot);
    std::string grouped;
    int count = 0;
    for (int i = static_cast<int>(intPart.size()) - 1; i >= 0; --i) {
        grouped.insert(grouped.begin(), intPart[i]);
        if (++count % 3 == 0 && i > 0) grouped.insert(grouped.begin(), ',');
    }
    return (negative ? "-" : "") + grouped + rest;
}

std::string TwoDigits(int value) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02d", value);
    return buf;
}

}  // namespace Tillwick::Quillfen::Format
