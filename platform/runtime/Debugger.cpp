// Development log.
#include "platform/runtime/Debugger.h"

#include "platform/runtime/Recent.h"
#include "platform/runtime/Runtime.h"
#include "platform/storage/Log.h"

namespace {
#ifdef QF_DEVELOPMENT
// Log, LogWarning and LogError all go through Write, which drops the message while g_enabled is
// off. Otherwise the message goes to AppendRecent with g_recent first, and then to the current
// runtime's log if both exist. Recent, Logged and ClearRecent work on g_recent alone and need no
// runtime.
bool g_enabled = true;
#else
bool g_enabled = false;
#endif
std::vector<std::string> g_recent;

void Write(Tillwick::Engine::LogLevel level, const std::string& message) {
    if (!g_enabled) return;
    Tillwick::Engine::AppendRecent(g_recent, message, 2000);
    if (auto* rt = Tillwick::Engine::Runtime::CurrentOrNull())
        if (auto* log = rt->services().log) log->Write(level, "game", message);
}
}  // namespace

void Debugger::Log(const std::string& m) { Write(Tillwick::Engine::LogLevel::Info, m); }
void Debugger::LogWarning(const std::string& m) { Write(Tillwick::Engine::LogLevel::Warning, m); }
void Debugger::LogError(const std::string& m) { Write(Tillwick::Engine::LogLevel::Error, m); }
bool Debugger::Enabled() { return g_enabled; }
void Debugger::SetEnabled(bool enabled) { g_enabled = enabled; }
const std::vector<std::string>& Debugger::Recent() { return g_recent; }
// Matches case-sensitively anywhere in a kept line; an empty fragment matches as soon as one line
// is kept.
bool Debugger::Logged(const std::string& fragment) {
    for (auto& l : g_recent)
        if (l.find(fragment) != std::string::npos) return true;
    return false;
}
void Debugger::ClearRecent() { g_recent.clear(); }
