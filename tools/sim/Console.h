// The simulator's console: named commands that drive the game through the same
// operations its buttons call, and the `state` JSON every capability adds its part to.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "scene/SimGame.h"

namespace Tillwick::Sim {

using Quillfen::SimGame;
using Quillfen::SimOptions;

struct CommandResult {
    bool ok = true;
    std::string output;  // printed as is (a line or a JSON document)
    static CommandResult Ok(std::string out = {}) { return {true, std::move(out)}; }
    static CommandResult Error(std::string message) { return {false, std::move(message)}; }
};

using CommandHandler = std::function<CommandResult(SimGame&, const std::vector<std::string>& args)>;
using StatePart = std::function<void(SimGame&, nlohmann::ordered_json&)>;

class Console {
public:
    void Register(const std::string& name, const std::string& usage, CommandHandler handler);
    void AddStatePart(StatePart part);

    // Runs one command line ("gate open"); empty lines and "#" comments do nothing.
    CommandResult Execute(SimGame& game, const std::string& line);
    // Splits a script on ';' and newlines.
    static std::vector<std::string> SplitScript(const std::string& script);

    nlohmann::ordered_json State(SimGame& game) const;
    std::string Help() const;

private:
    struct Command {
        std::string usage;
        CommandHandler handler;
    };
    std::map<std::string, Command> _commands;
    std::vector<StatePart> _stateParts;
};

// Every capability's commands and state; defined in Commands.cpp.
void RegisterAllCommands(Console& console);
void RegisterCoreCommands(Console& console);
void RegisterCatalogueCommands(Console& console);
void RegisterWorldCommands(Console& console);

// Parses a number argument; false when it is not one or out of range.
bool ParseDouble(const std::string& text, double& out);
bool ParseInt(const std::string& text, long long& out);

// FNV-1a over the compact JSON text.
std::string Checksum(const nlohmann::ordered_json& state);

}  // namespace Tillwick::Sim
