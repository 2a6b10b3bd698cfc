// The simulator's console: named commands that drive the game through the same
// operations its buttons call, and the `state` JSON every capability adds its part to.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "core/GameScene.h"
#include "platform/runtime/Runtime.h"
#include "platform/services/HeadlessServices.h"

namespace Tillwick::Sim {

struct SimOptions {
    std::filesystem::path dataDir;  // empty: the player's data folder
    std::filesystem::path assets;
    std::uint64_t seed = 1;
    float frameSeconds = 1.0f / 60.0f;
};

// A headless game: platform services, a runtime and the store scene.
class SimGame {
public:
    explicit SimGame(const SimOptions& options);
    ~SimGame();

    Engine::Runtime& runtime() { return *_runtime; }
    Quillfen::GameScene& scene() { return _scene; }
    Engine::HeadlessPlatform& platform() { return *_platform; }
    const SimOptions& options() const { return _options; }

    void Frames(int n);
    void Seconds(double s);
    // The app sent away and closed: pause, quit, then the scene goes.
    void Shutdown();

private:
    SimOptions _options;
    std::unique_ptr<Engine::HeadlessPlatform> _platform;
    std::unique_ptr<Engine::Runtime> _runtime;
    Quillfen::GameScene _scene;
    bool _shutDown = false;
};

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

// The data folder: $XDG_DATA_HOME/quillfen, else ~/.local/share/quillfen.
std::filesystem::path DefaultDataFolder();

}  // namespace Tillwick::Sim
