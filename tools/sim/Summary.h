// A few lines a person reads after a headless day: the day, the money, the customers and
// what the game did.
#pragma once

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "tools/sim/Console.h"

namespace Tillwick::Sim {

// `events`: each event name of the run with how often it came, in the order they first came.
std::string DaySummary(SimGame& game, const std::vector<std::pair<std::string, std::size_t>>& events);

}  // namespace Tillwick::Sim
