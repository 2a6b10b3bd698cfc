// The platform log: one file in the data folder, optionally echoed to stderr (always, for
// errors, when the file cannot be written).
#pragma once

#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace Tillwick::Engine {

enum class LogLevel { Info, Warning, Error };

class Log {
public:
    Log() = default;
    explicit Log(const std::filesystem::path& file, bool echoErrors = true);

    void Write(LogLevel level, const std::string& area, const std::string& message);
    void Info(const std::string& area, const std::string& m) { Write(LogLevel::Info, area, m); }
    void Warning(const std::string& area, const std::string& m) { Write(LogLevel::Warning, area, m); }
    void Error(const std::string& area, const std::string& m) { Write(LogLevel::Error, area, m); }

    // The newest lines written, kept in memory for tests and the developer console (the
    // file has them all).
    const std::vector<std::string>& Lines() const { return _lines; }
    bool Contains(const std::string& fragment) const;

private:
    std::mutex _mutex;
    std::ofstream _file;
    bool _echoErrors = false;
    static constexpr std::size_t kKeptLines = 4096;
    std::vector<std::string> _lines;
};

}  // namespace Tillwick::Engine
