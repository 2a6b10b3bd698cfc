// A script run as a transcript: each command, what it printed and the events the game
// logged meanwhile. Golden runs compare transcripts with the committed ones.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "tools/sim/Console.h"

namespace Tillwick::Sim {

// Prints "> COMMAND", its output (JSON documents indented, so a change shows as a few
// lines), "error: ..." for a refused command, then one "event {...}" line per event. The
// events of the start-up come first. Carries on after errors; answers how many there were.
int RunTranscript(Console& console, SimGame& game, const std::vector<std::string>& lines, std::ostream& out);

}  // namespace Tillwick::Sim
