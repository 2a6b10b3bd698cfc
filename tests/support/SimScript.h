// Runs a console script in a fresh headless game, the way quillfen-sim does.
#pragma once

#include <string>
#include <vector>

#include "scene/SimGame.h"

namespace Tillwick::Testing {

// One line of output per command: its output, or "ERROR " and the message.
std::vector<std::string> RunSimScript(Quillfen::SimOptions options, const std::string& script);

}  // namespace Tillwick::Testing
