// Mouse presses and releases kept in order between frames, so a click is answered however
// slow the frame: each frame takes at most one change per button, at the place it happened.
#pragma once

#include <array>
#include <deque>

namespace Tillwick::App {

struct PointerState {
    float x = 0, y = 0;                // window pixels
    std::array<bool, 3> down{};        // left, right, middle
    bool moved = false;                // x, y are a queued press's or release's place
};

class PointerQueue {
public:
    // `button` 0 left, 1 right, 2 middle; others are ignored.
    void Push(int button, bool down, float x, float y);
    // The state for the next frame: the queued changes in order until one button would
    // change twice; the rest wait for the frames after.
    PointerState NextFrame();
    bool empty() const { return _pending.empty(); }
    void Clear();

private:
    struct Change {
        int button;
        bool down;
        float x, y;
    };
    std::deque<Change> _pending;
    PointerState _state;
};

}  // namespace Tillwick::App
