// Platform log.
#include "platform/storage/Log.h"

#include <iostream>

#include "platform/runtime/Recent.h"

namespace Tillwick::Engine {

// Opens the log for appending, creating its folder if needed, then sends each message to a bounded
// list in memory, to the file when it is usable and, for errors, to stderr if echoing is on.
Log::Log(const std::filesystem::path& file, bool echoErrors) : _echoErrors(echoErrors) {
    std::error_code ec;
    if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
    _file.open(file, std::ios::app);
    // A log that cannot be written must not leave its errors unseen.
    if (!_file) _echoErrors = true;
}

void Log::Write(LogLevel level, const std::string& area, const std::string& message) {
    const char* tag = level == LogLevel::Error ? "error" : level == LogLevel::Warning ? "warning" : "info";
    std::string line = std::string(tag) + " [" + area + "] " + message;
    std::lock_guard lock(_mutex);
    AppendRecent(_lines, line, kKeptLines);
    // Flushed per line, so the last messages before a crash have already left the stream's buffer.
    if (_file) _file << line << '\n' << std::flush;
    if (_echoErrors && level == LogLevel::Error) std::cerr << "quillfen: " << line << '\n';
}

bool Log::Contains(const std::string& fragment) const {
    for (auto& l : _lines)
        if (l.find(fragment) != std::string::npos) return true;
    return false;
}

}  // namespace Tillwick::Engine
