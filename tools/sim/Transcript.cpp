// Golden-run transcripts.
#include "tools/sim/Transcript.h"

namespace Tillwick::Sim {

namespace {

void PrintEvents(SimGame& game, std::ostream& out) {
    for (auto& line : game.platform().events.TakeNew()) out << "event " << line << "\n";
}

void PrintOutput(const std::string& output, std::ostream& out) {
    if (output.empty()) return;
    // Only text that opens like an object or array is tried as JSON, so a bare number or word is
    // printed just as the command gave it.
    if (output.front() == '{' || output.front() == '[') {
        // The false turns exceptions off: text that merely starts with a bracket comes back
        // discarded and falls through to the plain print below. ordered_json keeps the keys in
        // their written order.
        auto json = nlohmann::ordered_json::parse(output, nullptr, false);
        if (!json.is_discarded()) {
            out << json.dump(1) << "\n";
            return;
        }
    }
    out << output << (output.back() == '\n' ? "" : "\n");
}

}  // namespace

int RunTranscript(Console& console, SimGame& game, const std::vector<std::string>& lines, std::ostream& out) {
    int errors = 0;
    PrintEvents(game, out);
    for (auto& line : lines) {
        std::size_t first = line.find_first_not_of(" \t\r");
        if (first == std::string::npos || line[first] == '#') continue;
        out << "> " << line.substr(first) << "\n";
        // The echo above drops leading blanks, but the console gets the whole line.
        CommandResult r = console.Execute(game, line);
        if (r.ok) {
            PrintOutput(r.output, out);
        } else {
            ++errors;
            out << "error: " << r.output << "\n";
        }
        PrintEvents(game, out);
    }
    return errors;
}

}  // namespace Tillwick::Sim
