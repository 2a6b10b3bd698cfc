// quillfen-sim: runs the game headless from the command line.
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "logistics/OrderQueue.h"
#include "platform/storage/DataFolder.h"
#include "tools/sim/Console.h"
#include "tools/sim/Summary.h"
#include "tools/sim/Transcript.h"

using namespace Tillwick::Sim;

namespace {

const char* kUsage =
    "usage: quillfen-sim [options] [SCRIPT_FILE]\n"
    "  --data-dir DIR     player data folder (default $XDG_DATA_HOME/quillfen)\n"
    "  --seed N           random seed (default 1)\n"
    "  --seconds S        game seconds to simulate at 60 fps before the commands run\n"
    "  --exec \"CMD; CMD\"  console commands to run, in order\n"
    "  --assets DIR       the game's assets folder\n"
    "  --device-time \"yyyy-MM-dd HH:mm:ss\"  the device clock at start\n"
    "  --autoplay-day     play one whole day and print the state\n"
    "  --list-commands    print the console commands\n"
    "  --summary          with --autoplay-day: a few readable lines instead of the JSON state\n"
    "  --transcript       print each command, its output and the events it caused\n"
    "                     (the golden runs' form); carries on after a refused command\n"
    "Without commands the final state is printed. Commands: run with --list-commands.\n";

int UsageError(const std::string& message) {
    std::cerr << "quillfen-sim: " << message << "\n" << kUsage;
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    SimOptions options;
    std::string script;
    bool haveScript = false, listCommands = false, autoplay = false, transcript = false, summary = false;
    double seconds = 0;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        auto value = [&](std::string& out) {
            if (i + 1 >= argc) return false;
            out = argv[++i];
            return true;
        };
        std::string v;
        if (a == "--help" || a == "-h") {
            std::cout << kUsage;
            return 0;
        } else if (a == "--data-dir") {
            if (!value(v) || v.empty()) return UsageError("--data-dir needs a folder");
            options.dataDir = v;
        } else if (a == "--assets") {
            if (!value(v) || v.empty()) return UsageError("--assets needs a folder");
            options.assets = v;
        } else if (a == "--seed") {
            long long seed = 0;
            if (!value(v) || !ParseInt(v, seed) || seed < 0) return UsageError("--seed needs a whole number, 0 or more");
            options.seed = static_cast<std::uint64_t>(seed);
        } else if (a == "--seconds") {
            if (!value(v) || !ParseDouble(v, seconds) || seconds < 0 || seconds > 1e7) return UsageError("--seconds needs a number of seconds, 0 or more");
        } else if (a == "--device-time") {
            auto when = value(v) ? Tillwick::Quillfen::ParseOrderTime(v) : std::nullopt;
            if (!when) return UsageError("--device-time needs a time as \"yyyy-MM-dd HH:mm:ss\"");
            options.deviceTime = std::chrono::system_clock::time_point(when->time_since_epoch());
        } else if (a == "--exec") {
            if (!value(v)) return UsageError("--exec needs commands");
            script += v + "\n";
            haveScript = true;
        } else if (a == "--autoplay-day") {
            autoplay = true;
        } else if (a == "--summary") {
            summary = true;
        } else if (a == "--transcript") {
            transcript = true;
        } else if (a == "--list-commands") {
            listCommands = true;
        } else if (!a.empty() && a[0] == '-') {
            return UsageError("unknown option " + a);
        } else {
            std::ifstream in(a);
            if (!in) return UsageError("cannot read script " + a);
            std::stringstream ss;
            ss << in.rdbuf();
            script += ss.str() + "\n";
            haveScript = true;
        }
    }

    Console console;
    RegisterAllCommands(console);
    if (listCommands) {
        std::cout << console.ListCommands();
        return 0;
    }
    if (summary && !autoplay) return UsageError("--summary goes with --autoplay-day");
    if (options.dataDir.empty()) options.dataDir = Tillwick::Engine::DefaultDataFolder();
    if (autoplay) {
        // One opened day from the gate to the summary; the autoplayer takes over later.
        script += summary ? "day autoplay\n" : "day autoplay\nstate\n";
        haveScript = true;
    }

    std::vector<std::string> lines = Console::SplitScript(script);
    // Check every command before the game starts, so a typo costs nothing.
    for (auto& line : lines) {
        if (transcript) break;
        if (auto error = console.CheckKnown(line)) {
            std::cerr << "quillfen-sim: " << *error << "\n";
            return 2;
        }
    }

    SimGame game(options);
    if (!game.scene().errors.empty()) {
        for (auto& e : game.scene().errors) std::cerr << "quillfen-sim: " << e << "\n";
        std::cerr << "quillfen-sim: the game's content is broken; not playing\n";
        return 1;
    }
    if (seconds > 0) game.Seconds(seconds);
    if (transcript) {
        RunTranscript(console, game, lines, std::cout);
        game.Shutdown();
        std::cout << "# sent away\n";
        for (auto& line : game.platform().events.TakeNew()) std::cout << "event " << line << "\n";
        return 0;
    }
    for (auto& line : lines) {
        CommandResult r = console.Execute(game, line);
        if (!r.ok) {
            std::cerr << "quillfen-sim: " << r.output << "\n";
            return 1;
        }
        if (!r.output.empty()) std::cout << r.output << (r.output.back() == '\n' ? "" : "\n");
    }
    if (!haveScript) std::cout << console.State(game).dump() << "\n";
    if (summary) std::cout << DaySummary(game, game.platform().events.lines());
    game.Shutdown();
    return 0;
}
