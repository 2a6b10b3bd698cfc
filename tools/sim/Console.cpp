// Simulator console and headless game.
#include "tools/sim/Console.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <sstream>

namespace Tillwick::Sim {

// ---- console -------------------------------------------------------------------------

void Console::Register(const std::string& name, const std::string& usage, CommandHandler handler) {
    _commands[name] = Command{usage, std::move(handler)};
}

void Console::AddStatePart(StatePart part) { _stateParts.push_back(std::move(part)); }

std::vector<std::string> Console::SplitScript(const std::string& script) {
    std::vector<std::string> lines;
    std::string current;
    for (char c : script) {
        if (c == ';' || c == '\n') {
            lines.push_back(current);
            current.clear();
        } else {
            current += c;
        }
    }
    lines.push_back(current);
    return lines;
}

CommandResult Console::Execute(SimGame& game, const std::string& line) {
    std::istringstream in(line);
    std::vector<std::string> words;
    for (std::string w; in >> w;) words.push_back(w);
    if (words.empty() || words[0][0] == '#') return CommandResult::Ok();
    if (words[0] == "state" && words.size() == 1) return CommandResult::Ok(State(game).dump());
    if (words[0] == "help" && words.size() == 1) return CommandResult::Ok(Help());
    auto it = _commands.find(words[0]);
    if (it == _commands.end()) return CommandResult::Error("unknown command '" + words[0] + "' (try 'help')");
    std::vector<std::string> args(words.begin() + 1, words.end());
    CommandResult r = it->second.handler(game, args);
    if (!r.ok) r.output = words[0] + ": " + r.output + " (usage: " + it->second.usage + ")";
    return r;
}

nlohmann::ordered_json Console::State(SimGame& game) const {
    nlohmann::ordered_json state = nlohmann::ordered_json::object();
    for (auto& part : _stateParts) part(game, state);
    state["frame"] = game.runtime().time().frameCount;
    state["gameTime"] = std::round(game.runtime().time().time * 1000.0) / 1000.0;
    state["randomState"] = std::to_string(game.runtime().random().StateChecksum());
    state["checksum"] = Checksum(state);
    return state;
}

std::string Console::Help() const {
    std::string out = "commands:\n  state\n  help\n";
    for (auto& [name, cmd] : _commands) out += "  " + cmd.usage + "\n";
    return out;
}

bool ParseDouble(const std::string& text, double& out) {
    const char* b = text.data();
    const char* e = b + text.size();
    auto r = std::from_chars(b, e, out);
    return r.ec == std::errc() && r.ptr == e && std::isfinite(out);
}

bool ParseInt(const std::string& text, long long& out) {
    const char* b = text.data();
    const char* e = b + text.size();
    auto r = std::from_chars(b, e, out);
    return r.ec == std::errc() && r.ptr == e;
}

std::string Checksum(const nlohmann::ordered_json& state) {
    std::string text = state.dump();
    std::uint64_t h = 1469598103934665603ull;
    for (unsigned char c : text) {
        h ^= c;
        h *= 1099511628211ull;
    }
    char buf[17];
    std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(h));
    return buf;
}

}  // namespace Tillwick::Sim
