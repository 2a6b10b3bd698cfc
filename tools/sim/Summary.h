// A few lines a person reads after a headless day: the day, the money, the customers and
// what the game did.
#pragma once

#include <string>
#include <vector>

#include "tools/sim/Console.h"

namespace Tillwick::Sim {

// `events` are the event log's lines of the run.
std::string DaySummary(SimGame& game, const std::vector<std::string>& events);

}  // namespace Tillwick::Sim
