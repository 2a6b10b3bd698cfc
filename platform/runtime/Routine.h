// Timed routines as C++20 coroutines.
//
//   Routine Blink() {
//       co_await WaitForSeconds{0.5f};
//       co_await WaitUntil{[&] { return ready; }};
//       co_await OtherRoutine();   // runs the child to its end first
//   }
//   StartRoutine(Blink());
//
// Every wait resumes at the earliest in the next frame, after the frame's Updates.
#pragma once

#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <utility>
#include <variant>

namespace Tillwick::Engine {

struct WaitForSeconds { float seconds; };          // game time (scaled)
struct WaitForSecondsRealtime { float seconds; };  // real time
struct WaitFrames { int frames; };
struct NextFrame {};
struct WaitUntil { std::function<bool()> condition; };
struct WaitWhile { std::function<bool()> condition; };

class Routine;

namespace detail {

struct TimeUntil { double until; bool real; };
struct FrameUntil { std::uint64_t frame; };
struct Condition { std::function<bool()> condition; bool wantTrue; };
struct NoWait {};

struct RoutinePromise {
    using Wait = std::variant<NoWait, TimeUntil, FrameUntil, Condition>;
    Wait wait;
    std::uint64_t suspendFrame = 0;
    std::coroutine_handle<RoutinePromise> child;
    ~RoutinePromise() {
        if (child) child.destroy();
    }

    Routine get_return_object();
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception() { std::terminate(); }

    std::suspend_always await_transform(WaitForSeconds w);
    std::suspend_always await_transform(WaitForSecondsRealtime w);
    std::suspend_always await_transform(WaitFrames w);
    std::suspend_always await_transform(NextFrame);
    std::suspend_always await_transform(WaitUntil w);
    std::suspend_always await_transform(WaitWhile w);
    struct ChildAwaiter {
        std::coroutine_handle<RoutinePromise> child;
        bool await_ready() const noexcept { return !child || child.done(); }
        void await_suspend(std::coroutine_handle<>) const noexcept {}
        void await_resume() const noexcept {}
    };
    ChildAwaiter await_transform(Routine&& child);
};

}  // namespace detail

// An owned, not yet started coroutine. Hand it to Component::StartRoutine.
class Routine {
public:
    using promise_type = detail::RoutinePromise;
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : _handle(h) {}
    Routine(Routine&& o) noexcept : _handle(std::exchange(o._handle, {})) {}
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            Reset();
            _handle = std::exchange(o._handle, {});
        }
        return *this;
    }
    ~Routine() { Reset(); }

    Handle Release() { return std::exchange(_handle, {}); }
    explicit operator bool() const { return static_cast<bool>(_handle); }

    // Resumes the innermost waiting coroutine when its wait is over; true once finished.
    static bool Step(Handle h, double gameTime, double realTime, std::uint64_t frame);

private:
    void Reset() {
        if (_handle) _handle.destroy();
        _handle = {};
    }
    Handle _handle;
};

// Identifies a started routine; Stop through Component::StopRoutine.
struct RoutineHandle {
    std::uint64_t id = 0;
    explicit operator bool() const { return id != 0; }
};

}  // namespace Tillwick::Engine
