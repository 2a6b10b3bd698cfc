// Simulator console: the command registry, object names and the state.
#include "tools/sim/Console.h"

#include "core/Fnv.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <sstream>
#include <tuple>

namespace Tillwick::Sim {

namespace {

// Console lines are split into words and matched against the registered commands, and the words
// left over go to the matching handler. Sections record themselves in one shared list as their
// static objects are constructed; a console knows no command or state part until the registration
// functions have run on it. The state JSON is built afresh for each request by letting the parts
// write into one object, which is then hashed. Object names take a separate path: they are parsed,
// then handed to the finder registered for their kind.
struct Section {
    int order;
    const char* name;
    void (*registerCommands)(Console&);
};

std::vector<Section>& Sections() {
    // A function-local static is built on first use, so a ConsoleSection constructed in another
    // source file finds the list ready whatever order the files are initialised in.
    static std::vector<Section> sections;
    return sections;
}

// Old spellings scripts may still use, with the names that replaced them.
const std::map<std::string, std::string>& Renamed() {
    static const std::map<std::string, std::string> renamed{
        {"wait", "clock advance"},  {"frames", "clock frames"}, {"pause", "game pause"},
        {"resume", "game resume"}, {"addhour", "clock addhour"}, {"autoplay-day", "day autoplay"},
        {"ray", "world ray"},       {"path", "world path"},     {"rescan", "world rescan"}};
    return renamed;
}

std::vector<std::string> Words(const std::string& line) {
    std::istringstream in(line);
    std::vector<std::string> words;
    for (std::string w; in >> w;) words.push_back(w);
    return words;
}

std::string Name(const CommandSpec& c) { return c.verb.empty() ? c.noun : c.noun + " " + c.verb; }

std::string Usage(const CommandSpec& c) { return c.args.empty() ? Name(c) : Name(c) + " " + c.args; }

}  // namespace

// Keeps the name as a pointer, so the text must outlive the list, as a string literal does.
// Nothing is registered yet, because no console is at hand.
ConsoleSection::ConsoleSection(int order, const char* name, void (*registerCommands)(Console&)) {
    Sections().push_back({order, name, registerCommands});
}

void RegisterAllCommands(Console& console) {
    std::vector<Section> sections = Sections();
    std::sort(sections.begin(), sections.end(), [](const Section& a, const Section& b) {
        return std::tie(a.order, a.name) < std::tie(b.order, b.name);
    });
    for (auto& s : sections) s.registerCommands(console);
}

// ---- object names --------------------------------------------------------------------

std::string ObjectName::ToString() const {
    std::string out = kind + "#" + std::to_string(number);
    for (auto& p : parts) out += "/" + p;
    return out;
}

// For "rack#3/shelf2" the hash is at 4 and the slash at 6, so one digit is taken, "3", and the
// part starts at 7. The slash is searched for only after the hash.
std::optional<ObjectName> ObjectName::Parse(std::string_view text) {
    std::size_t hash = text.find('#');
    if (hash == std::string_view::npos || hash == 0) return std::nullopt;
    ObjectName name;
    name.kind = std::string(text.substr(0, hash));
    std::size_t slash = text.find('/', hash);
    std::string_view digits = text.substr(hash + 1, slash == std::string_view::npos ? std::string_view::npos : slash - hash - 1);
    auto r = std::from_chars(digits.data(), digits.data() + digits.size(), name.number);
    // from_chars stops at the first character it can't use, so the end pointer must be checked too
    // or "rack#3x" would pass as 3. It also accepts a minus sign, hence the test for negatives.
    if (digits.empty() || r.ec != std::errc() || r.ptr != digits.data() + digits.size() || name.number < 0) return std::nullopt;
    while (slash != std::string_view::npos) {
        std::size_t next = text.find('/', slash + 1);
        std::string_view part = text.substr(slash + 1, next == std::string_view::npos ? std::string_view::npos : next - slash - 1);
        // Rejects a trailing or doubled slash, as in "rack#3/" or "rack#3//a".
        if (part.empty()) return std::nullopt;
        name.parts.emplace_back(part);
        slash = next;
    }
    return name;
}

// Adding a kind a second time replaces its finder.
void Console::AddObjectKind(const std::string& kind, ObjectFinder finder) { _objectKinds[kind] = std::move(finder); }

Engine::Object* Console::FindObject(SimGame& game, const std::string& text, std::string& error) const {
    auto name = ObjectName::Parse(text);
    if (!name) {
        error = "'" + text + "' is not an object name (like rack#3 or rack#3/shelf2)";
        return nullptr;
    }
    auto kind = _objectKinds.find(name->kind);
    if (kind == _objectKinds.end()) {
        error = "there are no objects of kind '" + name->kind + "'";
        return nullptr;
    }
    Engine::Object* found = kind->second(game, *name);
    if (!found) error = "there is no " + text;
    return found;
}

// ---- commands ------------------------------------------------------------------------

void Console::Register(CommandSpec command) { _commands.push_back(std::move(command)); }

void Console::AddStatePart(StatePart part) { _stateParts.push_back(std::move(part)); }

// Needs at least one word, which both callers check first. The result points into _commands, so it
// holds only until the next Register, which may move the elements.
const CommandSpec* Console::Lookup(const std::vector<std::string>& words, std::string& error) const {
    const std::string& noun = words[0];
    std::vector<const CommandSpec*> verbs;
    for (auto& c : _commands) {
        if (c.noun != noun) continue;
        // A noun on its own wins at once, even over verbs already collected, and whatever follows
        // it counts as arguments.
        if (c.verb.empty()) return &c;
        verbs.push_back(&c);
    }
    if (verbs.empty()) {
        error = "unknown command '" + noun + "'";
        auto renamed = Renamed().find(noun);
        // The old spelling only earns a hint; the line still fails. "wait 5" gives "unknown
        // command 'wait' (now 'clock advance') (try 'help')".
        if (renamed != Renamed().end()) error += " (now '" + renamed->second + "')";
        error += " (try 'help')";
        return nullptr;
    }
    std::string choices;
    for (auto* c : verbs) choices += (choices.empty() ? "" : "|") + c->verb;
    if (words.size() < 2) {
        error = noun + ": expects " + noun + " " + choices;
        return nullptr;
    }
    for (auto* c : verbs) {
        if (c->verb == words[1]) return c;
        if (std::find(c->verbAliases.begin(), c->verbAliases.end(), words[1]) != c->verbAliases.end()) return c;
    }
    error = noun + ": no '" + noun + " " + words[1] + "' (expects " + noun + " " + choices + ")";
    return nullptr;
}

// Must make the same exceptions as Execute, since "state" and a bare "help" are not looked up
// among the registered commands. Without them a script check would reject lines that run.
std::optional<std::string> Console::CheckKnown(const std::string& line) const {
    std::vector<std::string> words = Words(line);
    if (words.empty() || words[0][0] == '#') return std::nullopt;
    if (words[0] == "state" || (words[0] == "help" && words.size() == 1)) return std::nullopt;
    std::string error;
    if (Lookup(words, error)) return std::nullopt;
    return error;
}

CommandResult Console::Execute(SimGame& game, const std::string& line) {
    std::vector<std::string> words = Words(line);
    if (words.empty() || words[0][0] == '#') return CommandResult::Ok();
    if (words[0] == "state") return StateCommand(game, CommandArgs(words.begin() + 1, words.end()));
    if (words[0] == "help" && words.size() == 1) return CommandResult::Ok(ListCommands());
    std::string error;
    const CommandSpec* command = Lookup(words, error);
    if (!command) return CommandResult::Error(error);
    // Skips the noun, and the verb if the command has one: "clock advance 60" leaves just "60".
    std::size_t used = command->verb.empty() ? 1 : 2;
    CommandArgs args(words.begin() + static_cast<std::ptrdiff_t>(used), words.end());
    CommandResult r = command->handler(game, args);
    // Handlers return only the complaint and the command's name and usage are added here, giving
    // "clock advance: expects seconds, 0 or more (usage: clock advance SECONDS)". An alias is
    // reported under its main verb.
    if (!r.ok) r.output = Name(*command) + ": " + r.output + " (usage: " + Usage(*command) + ")";
    return r;
}

// There is no quoting, so a ';' ends a "#" comment as well. Empty pieces are kept, "a;;b" giving
// three lines, and Execute passes over them.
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

// The whole state is built even when few keys are asked for, so a requested "checksum" covers all
// of it, not the selection. Keys come out in the order asked, and one unknown key fails the
// command.
CommandResult Console::StateCommand(SimGame& game, const CommandArgs& keys) const {
    nlohmann::ordered_json state = State(game);
    if (keys.empty()) return CommandResult::Ok(state.dump());
    nlohmann::ordered_json some = nlohmann::ordered_json::object();
    for (auto& key : keys) {
        if (!state.contains(key)) return CommandResult::Error("state: there is no key '" + key + "' (usage: state [KEY...])");
        some[key] = state[key];
    }
    return CommandResult::Ok(some.dump());
}

nlohmann::ordered_json Console::State(SimGame& game) const {
    nlohmann::ordered_json state = nlohmann::ordered_json::object();
    // Parts run in registration order, and ordered_json keeps keys as inserted, so that order
    // shows in the output. The keys set below overwrite any of the same name.
    for (auto& part : _stateParts) part(game, state);
    state["frame"] = game.runtime().time().frameCount;
    state["gameTime"] = std::round(game.runtime().time().time * 1000.0) / 1000.0;
    state["randomState"] = std::to_string(game.runtime().random().StateChecksum());
    // The right side is evaluated before the key is inserted, so the hash covers the other keys
    // and not itself. Anything added to the state after this line would escape it.
    state["checksum"] = Checksum(state);
    return state;
}

std::string Console::ListCommands() const {
    std::vector<std::pair<std::string, std::string>> rows{
        {"state [KEY...]", "prints the game state as one JSON object (only the keys named, if any)"},
        {"help", "prints this list"}};
    for (auto& c : _commands) rows.emplace_back(Usage(c), c.description);
    // The two built-in rows stay on top; the rest sort by usage, then description.
    std::sort(rows.begin() + 2, rows.end());
    std::size_t width = 0;
    for (auto& [usage, _] : rows) width = std::max(width, usage.size());
    std::string out;
    // Pads each usage to two past the longest. If that is "state [KEY...]" at 14, "help" gets 12
    // spaces.
    for (auto& [usage, description] : rows) out += usage + std::string(width + 2 - usage.size(), ' ') + description + "\n";
    return out;
}

// The whole text must be a number, so spaces, a leading '+' and trailing letters fail. from_chars
// also reads "inf" and "nan", which isfinite turns away. On failure out may already have changed.
bool ParseDouble(const std::string& text, double& out) {
    const char* b = text.data();
    const char* e = b + text.size();
    auto r = std::from_chars(b, e, out);
    return r.ec == std::errc() && r.ptr == e && std::isfinite(out);
}

// Goes through text because widening 0.1f directly would give 0.10000000149011612, while its
// shortest form "0.1" reads back as the double 0.1.
double StoredFloat(float value) {
    char buf[32];
    auto r = std::to_chars(buf, buf + sizeof buf, value);
    double out = 0;
    std::from_chars(buf, r.ptr, out);
    return out;
}

// Decimal only. Overflow fails and leaves out alone, but "12.5" fails with out already set to 12,
// so use out only on true.
bool ParseInt(const std::string& text, long long& out) {
    const char* b = text.data();
    const char* e = b + text.size();
    auto r = std::from_chars(b, e, out);
    return r.ec == std::errc() && r.ptr == e;
}

// Key order is part of the text, so the same values inserted in another order hash differently.
std::string Checksum(const nlohmann::ordered_json& state) { return Quillfen::Hex16(Quillfen::Fnv1a64(state.dump())); }

}  // namespace Tillwick::Sim
