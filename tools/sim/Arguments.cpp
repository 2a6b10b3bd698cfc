// The simulator's command line.
#include "tools/sim/Arguments.h"

#include <filesystem>
#include <fstream>
#include <sstream>

#include "logistics/OrderQueue.h"
#include "tools/sim/Console.h"

namespace Tillwick::Sim {

// Turns the words after the program's name into one SimArguments, or into a one-line refusal.
// ParseSimArguments reads them left to right, an option that needs a value taking the word after
// it, and the first mistake ends the parse. Commands from --exec and from script files are
// appended to one script in the order given, so the two can be mixed freely. Checks that involve
// two options wait until every word has been read.
const char* const kSimUsage =
    "usage: quillfen-sim [options] [SCRIPT_FILE]\n"
    "  --data-dir DIR     player data folder (default $XDG_DATA_HOME/quillfen)\n"
    "  --seed N           random seed (default 1)\n"
    "  --seconds S        game seconds to simulate at 60 fps before the commands run\n"
    "  --exec \"CMD; CMD\"  console commands to run, in order\n"
    "  --assets DIR       the game's assets folder\n"
    "  --device-time \"yyyy-MM-dd HH:mm:ss\"  the device clock at start\n"
    "  --autoplay-day     the store's own player plays one whole day; the state is printed\n"
    "  --autoplay-days N  the same for N days\n"
    "  --list-commands    print the console commands\n"
    "  --summary          with --autoplay-day(s): a line per day and a few on the end instead of the JSON state\n"
    "  --transcript       print each command, its output and the events it caused\n"
    "                     (the golden runs' form); carries on after a refused command\n"
    "Without commands the final state is printed. Commands: run with --list-commands.\n";

namespace {

// Whether a script holds anything but blanks, separators and comments.
bool HasCommands(const std::string& script) {
    // A line counts once its first character past blanks is not '#'. A blank line gives npos and "
    // # note" is a comment, so a script made of only these holds no command.
    for (const std::string& line : Console::SplitScript(script)) {
        const auto first = line.find_first_not_of(" \t\r");
        if (first != std::string::npos && line[first] != '#') return true;
    }
    return false;
}

// One field serves both outcomes, so ok must be read before text is used as a script.
struct ScriptText {
    bool ok = false;
    std::string text;  // the script, or why it could not be read
};

ScriptText ReadScript(const std::string& path) {
    std::error_code ec;
    // Folders are caught first because some systems let a stream open one and then read nothing.
    // With the error code this does not throw, and a missing path simply falls through to the open
    // below.
    if (std::filesystem::is_directory(path, ec)) return {false, "script " + path + " is a folder, not a file"};
    std::ifstream in(path, std::ios::binary);
    if (!in) return {false, "cannot read script " + path};
    std::stringstream ss;
    // An empty file inserts nothing and puts ss in a failed state, but str() still returns an
    // empty text, so the read counts as ok.
    ss << in.rdbuf();
    std::string text = ss.str();
    // Editors on some systems start UTF-8 files with a byte-order mark.
    if (text.rfind("\xEF\xBB\xBF", 0) == 0) text.erase(0, 3);
    return {true, std::move(text)};
}

}  // namespace

std::variant<SimArguments, std::string> ParseSimArguments(const std::vector<std::string>& args) {
    SimArguments out;
    using Answer = std::variant<SimArguments, std::string>;
    // The index picks the string alternative explicitly: 1 is the refusal, 0 the parsed arguments.
    auto fail = [](std::string why) { return Answer(std::in_place_index<1>, std::move(why)); };
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        std::string v;
        // Moves i past the value, so the loop does not read it again as an option. The next word
        // is taken whatever it looks like: "--seed -1" is refused as a seed, not as an unknown
        // option.
        auto value = [&]() {
            if (i + 1 >= args.size()) return false;
            v = args[++i];
            return true;
        };
        if (a == "--help" || a == "-h") {
            out.help = true;
        } else if (a == "--data-dir") {
            if (!value() || v.empty()) return fail("--data-dir needs a folder");
            out.options.dataDir = v;
        } else if (a == "--assets") {
            if (!value() || v.empty()) return fail("--assets needs a folder");
            std::error_code ec;
            // The catalogue subfolder is what marks an assets folder, yet the path stored is the
            // folder above it, as typed.
            if (!std::filesystem::is_directory(std::filesystem::path(v) / "catalogue", ec))
                return fail("--assets " + v + ": not the game's assets folder (it has no catalogue folder)");
            out.options.assets = v;
        } else if (a == "--seed") {
            // Parsed as a signed number so that a negative one can still be seen and refused;
            // after the cast to unsigned, -1 would be a huge valid seed.
            long long seed = 0;
            if (!value() || !ParseInt(v, seed) || seed < 0) return fail("--seed needs a whole number, 0 or more");
            out.options.seed = static_cast<std::uint64_t>(seed);
        } else if (a == "--seconds") {
            if (!value() || !ParseDouble(v, out.seconds) || out.seconds < 0 || out.seconds > 1e7)
                return fail("--seconds needs a number of seconds, 0 or more");
        } else if (a == "--device-time") {
            // A missing value and an unreadable time both end as an empty optional and share one
            // message.
            auto when = value() ? Tillwick::Quillfen::ParseOrderTime(v) : std::nullopt;
            if (!when) return fail("--device-time needs a time as \"yyyy-MM-dd HH:mm:ss\"");
            out.options.deviceTime = std::chrono::system_clock::time_point(when->time_since_epoch());
        } else if (a == "--exec") {
            if (!value() || !HasCommands(v)) return fail("--exec needs at least one command");
            // The newline keeps pieces apart: --exec "a" --exec "b" gives "a\nb\n", two commands
            // rather than one run together.
            out.script += v + "\n";
            out.haveScript = true;
        } else if (a == "--autoplay-day") {
            out.autoplay = true;
            out.autoplayDays = 1;
        } else if (a == "--autoplay-days") {
            long long days = 0;
            if (!value() || !ParseInt(v, days) || days < 1 || days > 10000) return fail("--autoplay-days needs a number of days, 1 to 10000");
            out.autoplay = true;
            out.autoplayDays = static_cast<int>(days);
        } else if (a == "--summary") {
            out.summary = true;
        } else if (a == "--transcript") {
            out.transcript = true;
        } else if (a == "--list-commands") {
            out.listCommands = true;
        } else if (!a.empty() && a[0] == '-') {
            return fail("unknown option " + a);
        } else {
            ScriptText read = ReadScript(a);
            if (!read.ok) return fail(read.text);
            // A file holding only comments is accepted here, unlike such an --exec, and still sets
            // haveScript.
            out.script += read.text + "\n";
            out.haveScript = true;
        }
    }
    // Tested after the loop so that --summary may stand before or after the autoplay option.
    if (out.summary && !out.autoplay) return fail("--summary goes with --autoplay-day or --autoplay-days");
    return out;
}

}  // namespace Tillwick::Sim
