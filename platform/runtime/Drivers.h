// Frame drivers: the headless one steps fixed frames and never waits; the real-time one
// (the front-end) steps by the wall clock, limited to a frame rate.
#pragma once

#include <chrono>

#include "platform/runtime/Runtime.h"

namespace Tillwick::Engine {

class HeadlessDriver {
public:
    explicit HeadlessDriver(Runtime& rt, float frameSeconds = 1.0f / 60.0f) : _rt(rt), _dt(frameSeconds) {}
    void StepFrames(int n) { _rt.StepFrames(n, _dt); }
    void StepSeconds(double s) { _rt.StepSeconds(s, _dt); }

private:
    Runtime& _rt;
    float _dt;
};

class RealTimeDriver {
public:
    explicit RealTimeDriver(Runtime& rt, int targetFrameRate = 60) : _rt(rt) { SetTargetFrameRate(targetFrameRate); }
    void SetTargetFrameRate(int fps) { _minFrame = fps > 0 ? 1.0 / fps : 0.0; }
    // A frame longer than this is cut short: the game runs slower instead of jumping.
    double maxFrameSeconds = 1.0 / 3.0;

    // Waits out the rest of the frame budget, then steps one frame; returns its length.
    float Tick();

private:
    Runtime& _rt;
    double _minFrame = 1.0 / 60.0;
    std::chrono::steady_clock::time_point _last = std::chrono::steady_clock::now();
};

}  // namespace Tillwick::Engine
