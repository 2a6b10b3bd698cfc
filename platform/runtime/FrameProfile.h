// Where one frame's time went: each stage of the frame loop (waiting for a worker's result
// apart from applying it), and the slowest single call (a component's step, a system, a
// routine's owner, a delayed call's owner, a task's result or its wait). Kept only while someone hands the runtime one, so ordinary frames pay nothing.
#pragma once

#include <cstdint>
#include <typeinfo>

namespace Tillwick::Engine {

struct FrameProfile {
    enum Stage { TaskWaits, Tasks, Starts, FixedUpdates, FixedSystems, Updates, Systems, Routines, DelayedCalls, Tweens, LateUpdates, LateSystems, Destroys, Stages };
    static constexpr const char* stageNames[Stages] = {"task waits", "tasks", "starts", "fixed", "fixed systems", "update", "systems", "routines",
                                                       "delayed", "tweens", "late", "late systems", "destroy"};
    double stageMs[Stages] = {};
    double slowestMs = 0;
    Stage slowestStage = TaskWaits;
    const std::type_info* slowestType = nullptr;  // the component or system (null: not known)
    std::uint64_t frame = 0;

    void Clear(std::uint64_t f) { *this = FrameProfile{}; frame = f; }
    void Call(Stage stage, const std::type_info* type, double ms) {
        if (ms <= slowestMs) return;
        slowestMs = ms;
        slowestStage = stage;
        slowestType = type;
    }
};

}  // namespace Tillwick::Engine
