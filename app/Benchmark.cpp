// Frame timing.
#include "app/Benchmark.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <sys/resource.h>

namespace Tillwick::App {

namespace {

// Measures frames by wall clock and by processor time, leaving a warm-up out of the figures. Each
// frame calls Begin, then Stage as each part of the work finishes, then End. _seen rises only in
// End, so Stage and End agree on whether the current frame counts. The summaries can be asked for
// at any time and give zeros before anything is measured.
double CpuMs(int who) {
    rusage u{};
    getrusage(who, &u);
    auto ms = [](const timeval& t) { return static_cast<double>(t.tv_sec) * 1000.0 + static_cast<double>(t.tv_usec) / 1000.0; };
    return ms(u.ru_utime) + ms(u.ru_stime);
}

// The calling thread's own processor time, finer than getrusage's.
double ThreadMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1000.0 + static_cast<double>(t.tv_nsec) / 1e6;
}

}  // namespace

void FrameTimer::Begin() {
    _start = std::chrono::steady_clock::now();
    _stageMark = ThreadMs();
}

void FrameTimer::Stage(FrameStage stage) {
    const double now = ThreadMs();
    // Each stage is charged with the time since the previous mark. The mark moves during warm-up
    // too, so the first measured stage doesn't inherit old time.
    if (_seen >= _warmUp) _stages[static_cast<int>(stage)] += now - _stageMark;
    _stageMark = now;
}

std::string FrameTimer::StageSummary() const {
    // Indexed by FrameStage, so the names must keep the enum's order and number.
    const char* names[] = {"step", "scene", "submit", "hud", "finish"};
    const double frames = std::max(1, measured());
    std::string out = "main thread by stage:";
    char part[48];
    for (int i = 0; i < static_cast<int>(FrameStage::Count); ++i) {
        std::snprintf(part, sizeof part, "%s %s %.2f", i ? "," : "", names[i], _stages[i] / frames);
        out += part;
    }
    return out + " ms";
}

void FrameTimer::End() {
    double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - _start).count();
    // The starting totals are read at the end of the first measured frame, so they span one frame
    // fewer than _ms holds. Summary divides by measured() - 1 for that reason.
    if (_seen == _warmUp) {
        _cpuStart = CpuMs(RUSAGE_SELF);
        _mainStart = CpuMs(RUSAGE_THREAD);
    }
    if (_seen++ >= _warmUp) _ms.push_back(ms);
    _cpuEnd = CpuMs(RUSAGE_SELF);
    _mainEnd = CpuMs(RUSAGE_THREAD);
}

double FrameTimer::Percentile(double p) const {
    if (_ms.empty()) return 0;
    std::vector<double> sorted = _ms;
    std::sort(sorted.begin(), sorted.end());
    // Nearest rank, counted from 1: with 300 frames p99 gives rank 297, index 296. With 4 frames
    // the median is the second smallest, not an average.
    auto index = static_cast<std::size_t>(std::ceil(p / 100.0 * static_cast<double>(sorted.size()))) ;
    return sorted[std::min(sorted.size() - 1, index == 0 ? 0 : index - 1)];
}

std::string FrameTimer::Summary() const {
    char text[240];
    double frames = std::max(1, measured() - 1);
    std::snprintf(text, sizeof text, "median %.2f ms, p99 %.2f ms over %d frames; processor time per frame %.2f ms in all threads, %.2f ms in the main thread",
                  Percentile(50), Percentile(99), measured(), (_cpuEnd - _cpuStart) / frames, (_mainEnd - _mainStart) / frames);
    return text;
}

}  // namespace Tillwick::App
