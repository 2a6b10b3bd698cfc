// Awaiting inside timed routines.
#include "platform/runtime/Routine.h"

#include "platform/runtime/Runtime.h"

namespace Tillwick::Engine {
namespace detail {

namespace {
const TimeState& Now() { return Runtime::Current().time(); }
}

Routine RoutinePromise::get_return_object() {
    return Routine(std::coroutine_handle<RoutinePromise>::from_promise(*this));
}

std::suspend_always RoutinePromise::await_transform(WaitForSeconds w) {
    // The deadline is fixed here, on the clock of the runtime that is current: waiting 0.5 at time
    // 10 ends at 10.5. The false picks game time, so a slowed clock stretches the wait.
    wait = TimeUntil{Now().time + w.seconds, false};
    suspendFrame = Now().frameCount;
    return {};
}
std::suspend_always RoutinePromise::await_transform(WaitForSecondsRealtime w) {
    wait = TimeUntil{Now().realTime + w.seconds, true};
    suspendFrame = Now().frameCount;
    return {};
}
std::suspend_always RoutinePromise::await_transform(WaitFrames w) {
    suspendFrame = Now().frameCount;
    // suspendFrame has to be set first, as the target counts from it; zero or negative frames
    // count as one.
    wait = FrameUntil{suspendFrame + static_cast<std::uint64_t>(w.frames < 1 ? 1 : w.frames)};
    return {};
}
std::suspend_always RoutinePromise::await_transform(NextFrame) { return await_transform(WaitFrames{1}); }
std::suspend_always RoutinePromise::await_transform(WaitUntil w) {
    wait = Condition{std::move(w.condition), true};
    suspendFrame = Now().frameCount;
    return {};
}
std::suspend_always RoutinePromise::await_transform(WaitWhile w) {
    wait = Condition{std::move(w.condition), false};
    suspendFrame = Now().frameCount;
    return {};
}

RoutinePromise::ChildAwaiter RoutinePromise::await_transform(Routine&& routine) {
    auto h = routine.Release();
    if (!h) return {};
    h.resume();  // a child runs at once up to its first wait, like a started routine
    if (h.done()) {
        h.destroy();
        return {};
    }
    // The parent's promise now owns the child: Step destroys it when it ends, and the promise's
    // destructor does if the parent is destroyed first.
    child = h;
    return ChildAwaiter{h};
}

}  // namespace detail

bool Routine::Step(Handle h, double gameTime, double realTime, std::uint64_t frame) {
    auto& p = h.promise();
    // A parent has no wait of its own while a child runs, so the step goes down the chain; when
    // the child ends, the parent resumes in this same frame.
    if (p.child) {
        if (!Step(p.child, gameTime, realTime, frame)) return false;
        p.child.destroy();
        p.child = {};
        h.resume();
        return h.done();
    }
    if (frame <= p.suspendFrame) return false;
    bool ready = std::visit(
        [&](auto& w) -> bool {
            using W = std::decay_t<decltype(w)>;
            if constexpr (std::is_same_v<W, detail::NoWait>) return true;
            else if constexpr (std::is_same_v<W, detail::TimeUntil>) return (w.real ? realTime : gameTime) >= w.until - 1e-9;
            else if constexpr (std::is_same_v<W, detail::FrameUntil>) return frame >= w.frame;
            else return (w.condition ? w.condition() : true) == w.wantTrue;
        },
        p.wait);
    if (!ready) return false;
    // Cleared before resuming, because the resumed body stores its next wait here and clearing
    // afterwards would lose it.
    p.wait = detail::NoWait{};
    h.resume();
    return h.done();
}

}  // namespace Tillwick::Engine
