// Console scripts in a headless game.
#include "tests/support/SimScript.h"

#include "tests/support/TestGame.h"
#include "tools/sim/Console.h"

namespace Tillwick::Testing {

// Feeds a script to a new console and game, command by command. A failed command does not stop the
// ones after it, so results keep their positions and tests can pick them by index.
std::vector<std::string> RunSimScript(Quillfen::SimOptions options, const std::string& script) {
    if (options.assets.empty()) options.assets = AssetsFolder();
    Sim::Console console;
    Sim::RegisterAllCommands(console);
    Quillfen::SimGame game(options);
    std::vector<std::string> out;
    for (auto& line : Sim::Console::SplitScript(script)) {
        Sim::CommandResult r = console.Execute(game, line);
        out.push_back(r.ok ? r.output : "ERROR " + r.output);
    }
    return out;
}

}  // namespace Tillwick::Testing
