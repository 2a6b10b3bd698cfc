// quillfen-sim: runs the game headless from the command line.
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "platform/storage/DataFolder.h"
#include "tools/sim/Arguments.h"
#include "tools/sim/Console.h"
#include "tools/sim/Summary.h"
#include "tools/sim/Transcript.h"

using namespace Tillwick::Sim;

// Parses the options, plays a script of console commands against a headless game and prints what
// they answer. The commands are registered before the game is built, so listing them or finding an
// unknown one needs no game. A transcript run takes its own path through RunTranscript; otherwise
// the lines run in order and the first failure ends the run. The status is 2 for a bad option or
// unknown command and 1 for broken content or a failed command.
int main(int argc, char** argv) {
    auto parsed = ParseSimArguments(std::vector<std::string>(argv + 1, argv + argc));
    // Index 1 holds the error text, index 0 the arguments.
    if (parsed.index() == 1) {
        std::cerr << "quillfen-sim: " << std::get<1>(parsed) << " (quillfen-sim --help lists the options)\n";
        return 2;
    }
    SimArguments& args = std::get<0>(parsed);
    if (args.help) {
        std::cout << kSimUsage;
        return 0;
    }
    SimOptions& options = args.options;
    std::string& script = args.script;
    bool haveScript = args.haveScript;
    const bool autoplay = args.autoplay, transcript = args.transcript, summary = args.summary;
    const double seconds = args.seconds;

    Console console;
    RegisterAllCommands(console);
    if (args.listCommands) {
        std::cout << console.ListCommands();
        return 0;
    }
    if (options.dataDir.empty()) options.dataDir = Tillwick::Engine::DefaultDataFolder();
    if (autoplay) {
        // The store's own player; its day lines only with the summary, so the state stays JSON.
        const std::string days = std::to_string(args.autoplayDays);
        // For 3 days this adds "day autoplay 3 lines" with the summary, else "day autoplay 3" and
        // then "state".
        script += summary ? "day autoplay " + days + " lines\n" : "day autoplay " + days + "\nstate\n";
        haveScript = true;
    }

    std::vector<std::string> lines = Console::SplitScript(script);
    // Check every command before the game starts, so a typo costs nothing.
    for (auto& line : lines) {
        // Transcript lines go to RunTranscript without this check.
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
        // Shut down first, so that events sent while closing are listed too.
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
    // Without a script or autoplay, the state is printed so that the run still shows a result.
    if (!haveScript) std::cout << console.State(game).dump() << "\n";
    if (summary) std::cout << DaySummary(game, game.platform().events.Counts());
    game.Shutdown();
    return 0;
}
