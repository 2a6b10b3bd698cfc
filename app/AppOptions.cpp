// The front-end's command line.
#include "app/AppOptions.h"

#include "app/InputScript.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace Tillwick::App {

// Turns the argument list into one AppOptions, or into an error text. ParseAppOptions walks the
// arguments from left to right; an option that takes a value pulls in the next argument, and the
// small parsers above it accept that text only if the whole of it fits and lies in range. The
// first bad argument ends the walk through Fail, so the caller gets either a complete set of
// options or nothing. A check that involves several options waits until the walk is over.
const char* kAppUsage =
    "usage: quillfen [options]\n"
    "  --data-dir DIR       player data folder (default $XDG_DATA_HOME/quillfen)\n"
    "  --assets DIR         the game's assets folder\n"
    "  --seed N             random seed (default 1)\n"
    "  --windowed WxH       a window of that size instead of full screen\n"
    "  --frames N           run N frames, then exit\n"
    "  --screenshot FILE    with --frames or --play: save the last frame as a PNG\n"
    "  --fast-forward S     play S game seconds without drawing first\n"
    "  --interview          then wait for a job applicant (the cashier licence owned) and interview it\n"
    "  --press WIDGET       then press the named HUD button (repeatable), 3 s apart\n"
    "  --turn DEGREES       then turn the player that far about the vertical\n"
    "  --input STEPS        keys and clicks by frame: \"1 click 0.5 0.5; 5 tap E; 6 key W down; 60 key W up; 61 look -100 20\"\n"
    "  --play FILE          play the steps of FILE as a person would, each checked; exits 1 at one not answered\n"
    "  --render-scale F     draw the store at F (0.5 to 1) of the window's size\n"
    "  --showcase           a full store: every section open, every shelf stocked, people walking\n"
    "  --autoplay           watch the store's own player; any key or button hands control back\n"
    "  --developer          the developer button on the HUD: overlays, tuning and cheat panels\n"
    "  --benchmark N        time N frames of the showcase without frame cap or vsync, print the result\n"
    "  --contact-sheet FILE every rack, box and product model side by side, saved as FILE.png\n"
    "  --version            print the version\n"
    "  --help               this list\n"
    "  --camera X,Y,Z,YAW,PITCH  look from a fixed place instead of the player's eyes\n";

namespace {

// Succeeds only if the number uses up the entire text: "12" passes, while "12x" stops early and
// leaves r.ptr short of e. Blanks and a leading plus sign are refused by from_chars, and a value
// too large for long long comes back as an error code. `out` may already hold 12 when "12x" is
// refused, so callers must look at the result first.
bool ParseWhole(const std::string& text, long long& out) {
    const char* b = text.data();
    const char* e = b + text.size();
    auto r = std::from_chars(b, e, out);
    return !text.empty() && r.ec == std::errc() && r.ptr == e;
}

// For "1280x720" the x is found at 4, giving "1280" and "720". A second x stays in the right half
// and makes ParseWhole refuse it, as does an empty half. w and h are written only once both
// numbers are in range, so a refused size leaves the window options alone.
bool ParseSize(const std::string& text, int& w, int& h) {
    auto x = text.find_first_of("xX");
    long long a = 0, b = 0;
    if (x == std::string::npos || !ParseWhole(text.substr(0, x), a) || !ParseWhole(text.substr(x + 1), b)) return false;
    if (a < 160 || b < 120 || a > 16384 || b > 16384) return false;
    w = static_cast<int>(a);
    h = static_cast<int>(b);
    return true;
}

// Numbers are stored as they are read, so a failure at the fourth leaves the first three changed;
// the caller then drops the whole AppOptions.
bool ParseCamera(const std::string& text, float (&out)[5]) {
    std::size_t start = 0;
    for (int i = 0; i < 5; ++i) {
        std::size_t comma = text.find(',', start);
        // A comma must follow each of the first four numbers and none may follow the fifth:
        // "1,2,3,4" fails at i == 3, and "1,2,3,4,5,6" at i == 4.
        if ((comma == std::string::npos) != (i == 4)) return false;
        std::string part = text.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        const char* b = part.data();
        auto r = std::from_chars(b, b + part.size(), out[i]);
        // from_chars also reads "inf" and "nan", and a NaN would slip past the size comparison,
        // hence the isfinite test.
        if (part.empty() || r.ec != std::errc() || r.ptr != b + part.size() || !std::isfinite(out[i]) || std::abs(out[i]) > 10000)
            return false;
        // On the fifth pass comma is npos and this wraps to 0, which does no harm because the loop
        // ends there.
        start = comma + 1;
    }
    return true;
}

// Both ends of the range are allowed. A NaN is refused as well, since its comparisons with 0.5 and
// 1.0 are false.
bool ParseScale(const std::string& text, double& out) {
    const char* b = text.data();
    auto r = std::from_chars(b, b + text.size(), out);
    return !text.empty() && r.ec == std::errc() && r.ptr == b + text.size() && out >= 0.5 && out <= 1.0;
}

// Copies the message into `error` before returning, so a pointer into a temporary string is fine
// as an argument. The nullopt result lets a caller report and leave in one return statement.
std::nullopt_t Fail(std::string& error, const char* message) {
    error = message;
    return std::nullopt;
}

}  // namespace

std::optional<AppOptions> ParseAppOptions(const std::vector<std::string>& args, std::string& error) {
    AppOptions o;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Moves i past the value, so the loop doesn't read it as an option next. Whatever follows
        // is taken, even if it begins with dashes: in "--seed --frames" the seed's value is
        // "--frames", which then fails as a number.
        auto value = [&](std::string& out) {
            if (i + 1 >= args.size()) return false;
            out = args[++i];
            return true;
        };
        std::string v;
        long long n = 0;
        if (a == "--help" || a == "-h") {
            o.help = true;
        } else if (a == "--version") {
            o.version = true;
        } else if (a == "--contact-sheet") {
            // The sheet is saved through the ordinary screenshot path, so this option also fills
            // in what a screenshot needs. The max calls raise frames to 5 and the fast-forward to
            // 10 s but keep larger values given earlier: after "--frames 20" it stays 20.
            if (!value(v) || v.empty()) return Fail(error, "--contact-sheet needs a file name");
            o.contactSheet = v;
            o.screenshot = v;
            o.frames = std::max(o.frames, 5);
            o.fastForward = std::max(o.fastForward, 10.0);
        } else if (a == "--developer") {
            o.developer = true;
        } else if (a == "--interview") {
            o.interview = true;
        } else if (a == "--autoplay") {
            o.autoplay = true;
        } else if (a == "--showcase") {
            o.showcase = true;
        } else if (a == "--benchmark") {
            // The range is tested before the cast to int, and n is looked at only after ParseWhole
            // has succeeded.
            if (!value(v) || !ParseWhole(v, n) || n < 1 || n > 100000) return Fail(error, "--benchmark needs a number of frames, 1 to 100000");
            o.benchmarkFrames = static_cast<int>(n);
            o.showcase = true;
        } else if (a == "--render-scale") {
            double scale = 0;
            if (!value(v) || !ParseScale(v, scale)) return Fail(error, "--render-scale needs a number from 0.5 to 1");
            o.renderScale = static_cast<float>(scale);
        } else if (a == "--data-dir") {
            if (!value(v) || v.empty()) return Fail(error, "--data-dir needs a folder");
            o.dataDir = v;
        } else if (a == "--assets") {
            if (!value(v) || v.empty()) return Fail(error, "--assets needs a folder");
            o.assets = v;
        } else if (a == "--seed") {
            if (!value(v) || !ParseWhole(v, n) || n < 0) return Fail(error, "--seed needs a whole number, 0 or more");
            // Negative numbers are refused above because this cast would turn -1 into the largest
            // 64-bit value.
            o.seed = static_cast<std::uint64_t>(n);
        } else if (a == "--frames") {
            // Zero is refused because frames == 0 already stands for a run without a frame limit;
            // the upper bound keeps n within int.
            if (!value(v) || !ParseWhole(v, n) || n < 1 || n > 100000000) return Fail(error, "--frames needs a number of frames, 1 or more");
            o.frames = static_cast<int>(n);
        } else if (a == "--screenshot") {
            if (!value(v) || v.empty()) return Fail(error, "--screenshot needs a file name");
            o.screenshot = v;
        } else if (a == "--windowed") {
            if (!value(v) || !ParseSize(v, o.windowWidth, o.windowHeight)) return Fail(error, "--windowed needs a size like 1280x720");
        } else if (a == "--fast-forward") {
            if (!value(v) || !ParseWhole(v, n) || n < 0 || n > 86400) return Fail(error, "--fast-forward needs whole seconds, 0 to 86400");
            o.fastForward = static_cast<double>(n);
        } else if (a == "--press") {
            if (!value(v) || v.empty()) return Fail(error, "--press needs a widget name");
            // Adds to the list instead of replacing it, so repeated presses are kept in
            // command-line order.
            o.presses.push_back(v);
        } else if (a == "--turn") {
            if (!value(v) || !ParseWhole(v, n) || n < -360 || n > 360) return Fail(error, "--turn needs whole degrees, -360 to 360");
            o.turn = static_cast<float>(n);
        } else if (a == "--input") {
            std::string problem;
            // The script is parsed here just to report mistakes at once; the options keep its
            // text. A missing value never reaches the parser, so `problem` is still empty and the
            // general message is used.
            if (!value(v) || !ParseInputScript(v, problem)) return Fail(error, problem.empty() ? "--input needs steps" : problem.c_str());
            o.input = v;
        } else if (a == "--play") {
            if (!value(v) || v.empty()) return Fail(error, "--play needs a file");
            o.play = v;
        } else if (a == "--camera") {
            // The numbers go straight into o.camera, and fixedCamera is set only when all five
            // were good.
            if (!value(v) || !ParseCamera(v, o.camera)) return Fail(error, "--camera needs X,Y,Z,YAW,PITCH");
            o.fixedCamera = true;
        } else {
            // The joined string lives until the end of this statement, long enough for Fail to
            // copy it.
            return Fail(error, ("unknown option " + a).c_str());
        }
    }
    // Checked after the loop so that the options may come in either order. --contact-sheet meets
    // it by itself, having set frames.
    if (!o.screenshot.empty() && o.frames == 0 && o.play.empty()) return Fail(error, "--screenshot needs --frames or --play");
    // help and version are only flags here: a bad argument after --help still makes the parse
    // fail.
    return o;
}

}  // namespace Tillwick::App
