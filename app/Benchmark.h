// Frame times of a benchmark run: each frame from the start of its step to the end of
// its drawing (glFinish), after a warm-up; the summary names the settings it ran with.
#pragma once

#include <chrono>
#include <string>
#include <vector>

namespace Tillwick::App {

// The stages of a frame on the main thread, in the order they run.
enum class FrameStage { Step, Scene, Submit, Hud, Finish, Count };

class FrameTimer {
public:
    explicit FrameTimer(int warmUp = 30) : _warmUp(warmUp) {}
    void Begin();
    // The main thread's processor time since Begin or the last stage goes to `stage`.
    void Stage(FrameStage stage);
    void End();
    int measured() const { return static_cast<int>(_ms.size()); }
    // "median 5.8 ms, p99 7.1 ms over 300 frames; CPU ...".
    std::string Summary() const;
    double Percentile(double p) const;
    // "step 1.1, scene 0.9, ... ms": each stage's processor time per measured frame.
    std::string StageSummary() const;

private:
    int _warmUp;
    int _seen = 0;
    std::chrono::steady_clock::time_point _start;
    std::vector<double> _ms;
    // Processor time over the measured frames: all threads, and the calling (main) thread.
    // On a busy machine wall-clock times say little; these say what the frames cost.
    double _cpuStart = 0, _mainStart = 0, _cpuEnd = 0, _mainEnd = 0;
    double _stageMark = 0;
    double _stages[static_cast<int>(FrameStage::Count)] = {};
};

}  // namespace Tillwick::App
