// The simulator's console: noun-first commands ("gate open", "clock advance 60") that drive
// the game through the same operations its buttons call, the `state` JSON every subsystem
// adds its part to, and the stable names of objects made at run time ("rack#3/shelf2").
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/runtime/Object.h"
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

// The words after the command's noun and verb.
using CommandArgs = std::vector<std::string>;
using CommandHandler = std::function<CommandResult(SimGame&, const CommandArgs& args)>;
using StatePart = std::function<void(SimGame&, nlohmann::ordered_json&)>;

// One console command: NOUN [VERB] ARGS. A noun either has verbs ("gate open") or stands
// alone ("state"); it never has both.
struct CommandSpec {
    std::string noun;         // what it acts on: "gate", "clock", "buy"
    std::string verb;         // what it does: "open"; empty for a noun on its own
    std::string args;         // the arguments as the usage shows them: "PRODUCT DOLLARS"
    std::string description;  // one line for --list-commands
    CommandHandler handler;
    std::vector<std::string> verbAliases = {};  // other spellings the verb accepts
};

// A run-time object's stable name: KIND#NUMBER, optionally with parts below it
// ("rack#3/shelf2"). The number is the owner's own id for the object, so a name keeps
// meaning the same object while it lives.
struct ObjectName {
    std::string kind;
    long long number = 0;
    std::vector<std::string> parts;

    std::string ToString() const;
    // Nothing when the text is not of the form KIND#N[/PART...].
    static std::optional<ObjectName> Parse(std::string_view text);
};

// Finds the object a name means in the running game, or nothing.
using ObjectFinder = std::function<Engine::Object*(SimGame&, const ObjectName&)>;

class Console {
public:
    void Register(CommandSpec command);
    void AddStatePart(StatePart part);
    // Lets commands accept names KIND#N of this kind.
    void AddObjectKind(const std::string& kind, ObjectFinder finder);

    // Runs one command line; empty lines and "#" comments do nothing.
    CommandResult Execute(SimGame& game, const std::string& line);
    // Whether a line names a known command (arguments are checked when it runs); an
    // error line when it does not.
    std::optional<std::string> CheckKnown(const std::string& line) const;
    // Splits a script on ';' and newlines.
    static std::vector<std::string> SplitScript(const std::string& script);

    nlohmann::ordered_json State(SimGame& game) const;
    // Every command with its arguments and description, one a line.
    std::string ListCommands() const;

    // The object a name means, as T; null with an error line when there is none.
    template <class T>
    T* Find(SimGame& game, const std::string& text, std::string& error) const {
        Engine::Object* found = FindObject(game, text, error);
        T* typed = dynamic_cast<T*>(found);
        if (found && !typed) error = "'" + text + "' is not the right kind of object here";
        return typed;
    }

private:
    Engine::Object* FindObject(SimGame& game, const std::string& text, std::string& error) const;
    CommandResult StateCommand(SimGame& game, const CommandArgs& keys) const;
    const CommandSpec* Lookup(const std::vector<std::string>& words, std::string& error) const;

    std::vector<CommandSpec> _commands;  // in registration order
    std::vector<StatePart> _stateParts;
    std::map<std::string, ObjectFinder> _objectKinds;
};

// A subsystem's commands and state, registered from its own file with a static
// `const ConsoleSection section{order, "name", RegisterFunction};`. Sections run in
// ascending order (it decides the order of `state`'s keys); ties by name.
class ConsoleSection {
public:
    ConsoleSection(int order, const char* name, void (*registerCommands)(Console&));
};

// Registers every section's commands and state parts.
void RegisterAllCommands(Console& console);

// Parses a number argument; false when it is not one or out of range.
bool ParseDouble(const std::string& text, double& out);
// A stored float for the state: its shortest decimal form exactly ($1.005 stays 1.005,
// a drifted 139.99939 shows as such), not a rounding that would hide drift.
double StoredFloat(float value);
bool ParseInt(const std::string& text, long long& out);

// FNV-1a over the compact JSON text.
std::string Checksum(const nlohmann::ordered_json& state);

}  // namespace Tillwick::Sim
