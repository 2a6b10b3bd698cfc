// The simulator's command line: options, console commands and script files, checked before
// the game starts so that a mistake costs one line and nothing else.
#pragma once

#include <string>
#include <variant>
#include <vector>

#include "scene/SimGame.h"

namespace Tillwick::Sim {

struct SimArguments {
    Quillfen::SimOptions options;
    std::string script;  // every command, one a line, in the order given
    bool haveScript = false;
    bool listCommands = false;
    bool autoplay = false;
    int autoplayDays = 1;  // with autoplay: days to play
    bool transcript = false;
    bool summary = false;
    bool help = false;
    double seconds = 0;
};

extern const char* const kSimUsage;

// The arguments after the program's name; a mistake answers one line saying what is wrong.
std::variant<SimArguments, std::string> ParseSimArguments(const std::vector<std::string>& args);

}  // namespace Tillwick::Sim
