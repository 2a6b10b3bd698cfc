// The event log's lines and its two sinks.
#include "platform/services/EventLog.h"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>

#include "platform/runtime/Runtime.h"

namespace Tillwick::Engine {

namespace {

// Turns events into JSON lines and keeps them in memory or appends them to a file. ReportEvent
// takes the frame number from the runtime and passes the event to whatever log its services hold;
// both sinks then build the line through EventLine, so the same event reads the same in either.
// The conversion here rounds doubles to six decimals, so 0.1f, widened to 0.10000000149, is
// written as 0.1, and NaN or infinity becomes null because JSON has no form for them.
nlohmann::ordered_json ToJson(const EventValue& value) {
    if (auto* d = std::get_if<double>(&value)) {
        if (!std::isfinite(*d)) return nullptr;
        return std::round(*d * 1e6) / 1e6;
    }
    return std::visit([](const auto& v) { return nlohmann::ordered_json(v); }, value);
}

}  // namespace

std::string EventLine(std::uint64_t frame, std::string_view name, const EventArgs& args) {
    nlohmann::ordered_json line;
    line["frame"] = frame;
    line["name"] = std::string(name);
    nlohmann::ordered_json values = nlohmann::ordered_json::object();
    // A key given twice keeps its first position but takes the later value.
    for (auto& a : args) values[a.key] = ToJson(a.value);
    line["args"] = values;
    // Invalid UTF-8 is replaced instead of making dump throw, and the indent of -1 keeps the event
    // on one line.
    return line.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

void RecordingEventLog::Write(std::uint64_t frame, std::string_view name, const EventArgs& args) {
    Count(name);
    Keep(EventLine(frame, name, args));
}

void RecordingEventLog::Count(std::string_view name) {
    for (auto& [known, n] : _counts)
        if (known == name) {
            ++n;
            return;
        }
    _counts.emplace_back(std::string(name), 1);
}

void RecordingEventLog::WriteLine(std::string line) {
    // Parsing without exceptions lets a malformed line through: it is kept but not counted.
    auto json = nlohmann::json::parse(line, nullptr, false);
    if (!json.is_discarded() && json.is_object() && json.contains("name") && json["name"].is_string()) Count(json["name"].get<std::string>());
    Keep(std::move(line));
}

void RecordingEventLog::Keep(std::string line) {
    if (_capacity > 0 && _lines.size() >= _capacity) {
        // Dropping half at once spares shifting the whole vector on each write: at 2048 lines,
        // 1024 go. The minimum of 1 makes room when the capacity is 1; a capacity of 0 never
        // drops.
        std::size_t drop = std::max<std::size_t>(1, _capacity / 2);
        _lines.erase(_lines.begin(), _lines.begin() + static_cast<std::ptrdiff_t>(drop));
        // _taken is an index into _lines, so it moves back with them: 1500 becomes 476 after
        // dropping 1024, while 100 becomes 0.
        _taken = _taken > drop ? _taken - drop : 0;
    }
    _lines.push_back(std::move(line));
}

std::vector<std::string> RecordingEventLog::TakeNew() {
    std::vector<std::string> fresh(_lines.begin() + static_cast<std::ptrdiff_t>(_taken), _lines.end());
    _taken = _lines.size();
    return fresh;
}

bool RecordingEventLog::Contains(std::string_view fragment) const {
    return std::any_of(_lines.begin(), _lines.end(), [&](const std::string& l) { return l.find(fragment) != std::string::npos; });
}

FileEventLog::FileEventLog(const std::filesystem::path& file, std::uintmax_t maxBytes) {
    std::error_code ec;
    // A failed file_size returns the largest uintmax_t, which would pass the size test, so a
    // missing file is ruled out by ec.
    if (std::filesystem::file_size(file, ec) > maxBytes && !ec) {
        std::filesystem::path old = file;
        old += ".old";
        std::filesystem::rename(file, old, ec);
    }
    _file.open(file, std::ios::app | std::ios::binary);
}

void FileEventLog::Write(std::uint64_t frame, std::string_view name, const EventArgs& args) {
    if (!_file) return;
    // Each line reaches the file at once: a crash must not take the log with it.
    _file << EventLine(frame, name, args) << '\n' << std::flush;
}

void ReportEvent(Runtime& runtime, std::string_view name, const EventArgs& args) {
    if (auto* log = runtime.services().events) log->Write(runtime.time().frameCount, name, args);
}

void ReportEvent(std::string_view name, const EventArgs& args) {
    // With no current runtime the event is silently dropped.
    if (Runtime* runtime = Runtime::CurrentOrNull()) ReportEvent(*runtime, name, args);
}

}  // namespace Tillwick::Engine
