// The process's memory as the system sees it, and the system's low-memory warning. The
// headless platform answers set figures and raises the warning when told; the desktop reads
// the process's own figures and watches the system's memory pressure.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

namespace Tillwick::Engine {

struct MemoryFigures {
    double allocatedMb = 0;  // heap in use
    double reservedMb = 0;   // resident: what the system has given the process
};

class SystemMemory {
public:
    virtual ~SystemMemory() = default;
    virtual MemoryFigures Read() const = 0;
    // Gives memory nothing uses back to the system (the allocator's free pages).
    virtual void ReleaseUnused() = 0;

    // Low-memory warnings, delivered on the main thread in subscription order. A handler may
    // unsubscribe itself while it runs.
    using Listener = std::function<void()>;
    std::uint64_t SubscribeLowMemory(Listener listener);
    void UnsubscribeLowMemory(std::uint64_t token);
    void RaiseLowMemory();

private:
    std::vector<std::pair<std::uint64_t, Listener>> _listeners;
    std::uint64_t _next = 1;
};

// Figures that change only when set, so headless runs replay the same.
class FixedMemory final : public SystemMemory {
public:
    MemoryFigures figures{64, 128};
    int releases = 0;
    MemoryFigures Read() const override { return figures; }
    void ReleaseUnused() override { ++releases; }
};

// This process on Linux: the allocator's bytes in use and the resident set.
class ProcessMemory final : public SystemMemory {
public:
    MemoryFigures Read() const override;
    void ReleaseUnused() override;
    // Looks at the system's available memory (call a few times a minute on the main thread);
    // raises the warning once when it falls below a twentieth of the total, and again only
    // after it has recovered above a tenth. Answers whether it raised.
    bool Poll();
    // The decision alone, for the figures /proc/meminfo gave.
    bool Update(std::uint64_t availableKb, std::uint64_t totalKb);

private:
    bool _low = false;
};

}  // namespace Tillwick::Engine
