// Process memory and the low-memory warning.
#include "platform/services/SystemMemory.h"

#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>

namespace Tillwick::Engine {

// Keeps the low-memory subscribers and decides when to warn them. Poll reads the system's figures
// and hands them to Update, which calls RaiseLowMemory when memory becomes scarce; the handlers
// run inside that call.
std::uint64_t SystemMemory::SubscribeLowMemory(Listener listener) {
    _listeners.emplace_back(_next, std::move(listener));
    return _next++;
}

void SystemMemory::UnsubscribeLowMemory(std::uint64_t token) {
    std::erase_if(_listeners, [token](const auto& entry) { return entry.first == token; });
}

void SystemMemory::RaiseLowMemory() {
    // A copy: a handler that unsubscribes must not break the raise.
    auto listeners = _listeners;
    // Each token is looked up again in the live list, so a handler removed by an earlier one is
    // skipped; one added during the raise waits for the next.
    for (auto& [token, listener] : listeners)
        if (std::any_of(_listeners.begin(), _listeners.end(), [t = token](const auto& e) { return e.first == t; })) listener();
}

namespace {
constexpr double kMb = 1048576.0;
}

MemoryFigures ProcessMemory::Read() const {
    MemoryFigures f;
    struct mallinfo2 info = mallinfo2();
    f.allocatedMb = static_cast<double>(info.uordblks + info.hblkhd) / kMb;
    std::ifstream statm("/proc/self/statm");
    unsigned long long size = 0, resident = 0;
    // statm counts pages: 25600 resident pages of 4096 bytes are 100 MB. If it cannot be read, the
    // figure stays 0.
    if (statm >> size >> resident) f.reservedMb = static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / kMb;
    return f;
}

void ProcessMemory::ReleaseUnused() { malloc_trim(0); }

bool ProcessMemory::Update(std::uint64_t availableKb, std::uint64_t totalKb) {
    if (totalKb == 0) return false;
    // With 8000000 kB in total the warning comes below 400000 and is armed again above 800000; the
    // gap keeps small swings from repeating it.
    if (_low) {
        if (availableKb * 10 > totalKb) _low = false;
        return false;
    }
    if (availableKb * 20 >= totalKb) return false;
    // Set before the raise, so a handler that calls Update cannot raise again.
    _low = true;
    RaiseLowMemory();
    return true;
}

bool ProcessMemory::Poll() {
    std::ifstream meminfo("/proc/meminfo");
    std::string line;
    // If meminfo cannot be opened the total stays 0, and Update then does nothing.
    std::uint64_t total = 0, available = 0;
    while (std::getline(meminfo, line)) {
        std::istringstream in(line);
        std::string key;
        std::uint64_t kb = 0;
        in >> key >> kb;
        if (key == "MemTotal:") total = kb;
        if (key == "MemAvailable:") available = kb;
    }
    return Update(available, total);
}

}  // namespace Tillwick::Engine
