// Scripted input.
#include "app/InputScript.h"

#include <charconv>
#include <cmath>
#include <sstream>

namespace Tillwick::App {

namespace {

// Reads a whole number and accepts it only if the entire word is used up: "66" gives 66, while
// "66x", "+3" and a value too large for an int are refused. `out` may already be written when the
// answer is false ("66x" leaves 66), so callers use it only on true.
bool Whole(const std::string& t, int& out) {
    auto r = std::from_chars(t.data(), t.data() + t.size(), out);
    return !t.empty() && r.ec == std::errc() && r.ptr == t.data() + t.size();
}

// Same whole-word rule as Whole. from_chars also reads "inf" and "nan", which the isfinite test
// turns away, and the limit of 100000 either way keeps the later rounding to Sint32 within range.
bool Number(const std::string& t, float& out) {
    auto r = std::from_chars(t.data(), t.data() + t.size(), out);
    return !t.empty() && r.ec == std::errc() && r.ptr == t.data() + t.size() && std::isfinite(out) && std::abs(out) <= 100000;
}

bool Fraction(const std::string& t, float& out) { return Number(t, out) && out >= 0 && out <= 1; }

// Splits at any run of white space, so a blank part gives an empty list. A key name has to be a
// single word here, since nothing groups words together.
std::vector<std::string> Words(const std::string& step) {
    std::istringstream in(step);
    std::vector<std::string> words;
    for (std::string w; in >> w;) words.push_back(w);
    return words;
}

// Checks one step and appends its events to `out`; returns nothing on success and the reason
// otherwise. `out` is also read, because its last entry gives the lowest frame the next step may
// name.
std::optional<std::string> Parse(const std::vector<std::string>& w, std::vector<ScriptedInput>& out) {
    ScriptedInput s;
    if (w.size() < 2 || !Whole(w[0], s.frame) || s.frame < 1) return "needs FRAME VERB ...";
    // An equal frame passes, so several steps can share a frame and keep their written order.
    if (!out.empty() && s.frame < out.back().frame) return "frames must not go back";
    const std::string& verb = w[1];
    if (verb == "key" || verb == "tap") {
        if (w.size() != (verb == "key" ? 4u : 3u)) return verb == "key" ? "key needs NAME down|up" : "tap needs NAME";
        s.key = SDL_GetScancodeFromName(w[2].c_str());
        if (s.key == SDL_SCANCODE_UNKNOWN) return "\"" + w[2] + "\" is not a key";
        if (verb == "tap") {
            // A tap becomes two entries: the press is added here, and the push shared with "key"
            // below adds the release, with the same frame and key.
            out.push_back(s);
            s.down = false;
        } else if (w[3] == "down" || w[3] == "up") {
            s.down = w[3] == "down";
        } else {
            return "key needs down or up";
        }
        out.push_back(s);
        return std::nullopt;
    }
    if (verb == "look") {
        s.kind = ScriptedInput::Kind::Look;
        if (w.size() != 4 || !Number(w[2], s.x) || !Number(w[3], s.y)) return "look needs DX DY in pixels";
        out.push_back(s);
        return std::nullopt;
    }
    s.kind = ScriptedInput::Kind::Button;
    if (verb == "click") {
        if (w.size() != 4 || !Fraction(w[2], s.x) || !Fraction(w[3], s.y)) return "click needs X Y, fractions of the window";
        // The button stays at its default, left; press and release go in as two entries at one
        // point in one frame.
        out.push_back(s);
        s.down = false;
        out.push_back(s);
        return std::nullopt;
    }
    if (verb == "mouse") {
        if (w.size() != 6 || (w[2] != "left" && w[2] != "right") || (w[3] != "down" && w[3] != "up") || !Fraction(w[4], s.x) ||
            !Fraction(w[5], s.y))
            return "mouse needs left|right down|up X Y";
        s.button = w[2] == "left" ? SDL_BUTTON_LEFT : SDL_BUTTON_RIGHT;
        s.down = w[3] == "down";
        out.push_back(s);
        return std::nullopt;
    }
    return "no step \"" + verb + "\"";
}

}  // namespace

std::optional<std::vector<ScriptedInput>> ParseInputScript(const std::string& text, std::string& error) {
    std::vector<ScriptedInput> out;
    std::string step;
    std::istringstream in(text);
    // Lines are split first, then each line at ';'. Blank parts are skipped, so a ';' at the end
    // of a line does no harm, and an empty text gives an empty list, not an error.
    while (std::getline(in, step, '\n')) {
        std::istringstream parts(step);
        for (std::string part; std::getline(parts, part, ';');) {
            auto words = Words(part);
            if (words.empty()) continue;
            if (auto problem = Parse(words, out)) {
                error = "input step \"" + part + "\": " + *problem;
                return std::nullopt;
            }
        }
    }
    return out;
}

// Builds the event but does not queue it. The struct starts zeroed, so what is not set below, such
// as key modifiers or the mouse id, stays 0.
SDL_Event ToSdlEvent(const ScriptedInput& step, int windowWidth, int windowHeight, Uint32 windowId) {
    SDL_Event e{};
    const Uint32 now = SDL_GetTicks();
    switch (step.kind) {
        case ScriptedInput::Kind::Key:
            e.type = step.down ? SDL_KEYDOWN : SDL_KEYUP;
            e.key.timestamp = now;
            e.key.windowID = windowId;
            e.key.state = step.down ? SDL_PRESSED : SDL_RELEASED;
            e.key.keysym.scancode = step.key;
            // The script names the physical key; the key symbol follows from it through the
            // current keyboard layout.
            e.key.keysym.sym = SDL_GetKeyFromScancode(step.key);
            break;
        case ScriptedInput::Kind::Look:
            e.type = SDL_MOUSEMOTION;
            e.motion.timestamp = now;
            e.motion.windowID = windowId;
            // Only the relative motion is filled in; the pointer's position stays 0.
            e.motion.xrel = static_cast<Sint32>(std::lround(step.x));
            e.motion.yrel = static_cast<Sint32>(std::lround(step.y));
            break;
        case ScriptedInput::Kind::Button:
            e.type = step.down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
            e.button.timestamp = now;
            e.button.windowID = windowId;
            e.button.button = step.button;
            e.button.state = step.down ? SDL_PRESSED : SDL_RELEASED;
            e.button.clicks = 1;
            // Fractions become pixels of the window's present size: 0.5 of a width of 1280 is x =
            // 640.
            e.button.x = static_cast<Sint32>(std::lround(step.x * static_cast<float>(windowWidth)));
            e.button.y = static_cast<Sint32>(std::lround(step.y * static_cast<float>(windowHeight)));
            break;
    }
    return e;
}

}  // namespace Tillwick::App
