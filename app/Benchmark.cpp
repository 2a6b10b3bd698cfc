// Frame timing.
#include "app/Benchmark.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace Tillwick::App {

void FrameTimer::End() {
    double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - _start).count();
    if (_seen++ >= _warmUp) _ms.push_back(ms);
}

double FrameTimer::Percentile(double p) const {
    if (_ms.empty()) return 0;
    std::vector<double> sorted = _ms;
    std::sort(sorted.begin(), sorted.end());
    auto index = static_cast<std::size_t>(std::ceil(p / 100.0 * static_cast<double>(sorted.size()))) ;
    return sorted[std::min(sorted.size() - 1, index == 0 ? 0 : index - 1)];
}

std::string FrameTimer::Summary() const {
    char text[160];
    std::snprintf(text, sizeof text, "median %.2f ms, p99 %.2f ms over %d frames", Percentile(50), Percentile(99), measured());
    return text;
}

}  // namespace Tillwick::App
