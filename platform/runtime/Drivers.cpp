// Frame drivers.
#include "platform/runtime/Drivers.h"

#include <algorithm>
#include <thread>

namespace Tillwick::Engine {

// Sleeps until _minFrame has passed since the last tick, then measures again because a sleep can
// overrun. Step gets both the capped and the full time: with the default cap, a 0.5 s stall gives
// about 0.333 and 0.5.
float RealTimeDriver::Tick() {
    using clock = std::chrono::steady_clock;
    auto now = clock::now();
    double elapsed = std::chrono::duration<double>(now - _last).count();
    if (elapsed < _minFrame) {
        std::this_thread::sleep_for(std::chrono::duration<double>(_minFrame - elapsed));
        now = clock::now();
        elapsed = std::chrono::duration<double>(now - _last).count();
    }
    _last = now;
    float dt = static_cast<float>(std::min(elapsed, maxFrameSeconds));
    _rt.Step(dt, elapsed);
    return dt;
}

}  // namespace Tillwick::Engine
