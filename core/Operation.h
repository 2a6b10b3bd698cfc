// The answer of a game operation. Every player intent (buy, place, open the gate, ...) is an
// operation: a check step that answers an ordinary refusal as a result, with the toast term
// the player sees, and an apply step that runs only when the check passed. Buttons, the
// console, the autoplayer and the tests all call the same operations; nothing here throws.
#pragma once

#include <string>
#include <utility>

#include "core/LocalizationType.h"

namespace Tillwick::Quillfen {

struct OperationResult {
    bool ok = true;
    // The toast shown for a refusal; None for a silent one (a level too low, a button that
    // should not have been pressed).
    LocalizationType toast = LocalizationType::None;
    // Why, in plain words, for the console and the log.
    std::string reason;

    static OperationResult Ok() { return {}; }
    static OperationResult Refused(LocalizationType term, std::string why = {}) { return {false, term, std::move(why)}; }
    static OperationResult Silent(std::string why) { return {false, LocalizationType::None, std::move(why)}; }

    explicit operator bool() const { return ok; }
    // "ok", or the reason with the toast term ("refused: NotEnoughCash (costs $90, have $40)").
    std::string Describe() const {
        if (ok) return "ok";
        std::string out = "refused";
        if (toast != LocalizationType::None) out += ": " + std::string(TermName(toast));
        if (!reason.empty()) out += (toast != LocalizationType::None ? " (" + reason + ")" : ": " + reason);
        return out;
    }
};

// Runs `check`; when it passes, runs `apply` and answers Ok. The usual body of an operation.
template <class Check, class Apply>
OperationResult Perform(Check&& check, Apply&& apply) {
    OperationResult r = check();
    if (r.ok) apply();
    return r;
}

}  // namespace Tillwick::Quillfen
