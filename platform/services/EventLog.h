// The event log: what the game did, one JSON line per event ({"frame":N,"name":...,"args":{...}}).
// Game code writes through ReportEvent; the local analytics report goes here too. The
// headless platform keeps the lines in memory (golden runs print them), the desktop appends
// them to "events.jsonl" in the data folder.
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <string>
#include <string_view>
#include <variant>
#include <utility>
#include <vector>

namespace Tillwick::Engine {

using EventValue = std::variant<bool, long long, double, std::string>;

struct EventArg {
    std::string key;
    EventValue value;
    EventArg(std::string k, bool v) : key(std::move(k)), value(v) {}
    EventArg(std::string k, int v) : key(std::move(k)), value(static_cast<long long>(v)) {}
    EventArg(std::string k, long long v) : key(std::move(k)), value(v) {}
    EventArg(std::string k, float v) : key(std::move(k)), value(static_cast<double>(v)) {}
    EventArg(std::string k, double v) : key(std::move(k)), value(v) {}
    EventArg(std::string k, std::string v) : key(std::move(k)), value(std::move(v)) {}
    EventArg(std::string k, const char* v) : key(std::move(k)), value(std::string(v)) {}
    EventArg(std::string k, std::string_view v) : key(std::move(k)), value(std::string(v)) {}
};

using EventArgs = std::vector<EventArg>;

class IEventLog {
public:
    virtual ~IEventLog() = default;
    virtual void Write(std::uint64_t frame, std::string_view name, const EventArgs& args) = 0;
};

// The JSON line of one event, without the newline. Numbers keep up to six significant
// decimals' worth of rounding off (money is already rounded to cents), so lines compare.
std::string EventLine(std::uint64_t frame, std::string_view name, const EventArgs& args);

// Keeps the lines in memory, the newest `capacity` of them, and how many of each event came
// (a long game's lines would be memory that grows every day).
class RecordingEventLog final : public IEventLog {
public:
    explicit RecordingEventLog(std::size_t capacity = 2048) : _capacity(capacity) {}
    void Write(std::uint64_t frame, std::string_view name, const EventArgs& args) override;
    // A line already made (carried over from an earlier game).
    void WriteLine(std::string line);
    const std::vector<std::string>& lines() const { return _lines; }
    // The lines written since the last call.
    std::vector<std::string> TakeNew();
    bool Contains(std::string_view fragment) const;
    // Every event's name with how often it came, in the order they first came; lines
    // dropped for the capacity still count.
    const std::vector<std::pair<std::string, std::size_t>>& Counts() const { return _counts; }

private:
    void Count(std::string_view name);
    void Keep(std::string line);
    std::size_t _capacity;
    std::vector<std::pair<std::string, std::size_t>> _counts;
    std::vector<std::string> _lines;
    std::size_t _taken = 0;
};

// Appends to a file; a file grown past `maxBytes` is moved to FILE.old when opened. A file
// that cannot be written loses its lines, never the game.
class FileEventLog final : public IEventLog {
public:
    explicit FileEventLog(const std::filesystem::path& file, std::uintmax_t maxBytes = 4u << 20);
    void Write(std::uint64_t frame, std::string_view name, const EventArgs& args) override;

private:
    std::ofstream _file;
};

class Runtime;

// Writes one event of the running game (frame from its clock) to its event log, if it has one.
void ReportEvent(std::string_view name, const EventArgs& args = {});
void ReportEvent(Runtime& runtime, std::string_view name, const EventArgs& args = {});

}  // namespace Tillwick::Engine
