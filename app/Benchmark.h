// Frame times of a benchmark run: each frame from the start of its step to the end of
// its drawing (glFinish), after a warm-up; the summary names the settings it ran with.
#pragma once

#include <chrono>
#include <string>
#include <vector>

namespace Tillwick::App {

class FrameTimer {
public:
    explicit FrameTimer(int warmUp = 30) : _warmUp(warmUp) {}
    void Begin() { _start = std::chrono::steady_clock::now(); }
    void End();
    int measured() const { return static_cast<int>(_ms.size()); }
    // "median 5.8 ms, p99 7.1 ms over 300 frames; CPU ...".
    std::string Summary() const;
    double Percentile(double p) const;

private:
    int _warmUp;
    int _seen = 0;
    std::chrono::steady_clock::time_point _start;
    std::vector<double> _ms;
    // Processor time over the measured frames: all threads, and the calling (main) thread.
    // On a busy machine wall-clock times say little; these say what the frames cost.
    double _cpuStart = 0, _mainStart = 0, _cpuEnd = 0, _mainEnd = 0;
};

}  // namespace Tillwick::App
