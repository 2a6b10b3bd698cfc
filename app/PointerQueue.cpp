// The pointer's queued presses and releases.
#include "app/PointerQueue.h"

namespace Tillwick::App {

void PointerQueue::Push(int button, bool down, float x, float y) {
    if (button < 0 || button >= static_cast<int>(_state.down.size())) return;
    _pending.push_back({button, down, x, y});
}

PointerState PointerQueue::NextFrame() {
    std::array<bool, 3> changed{};
    _state.moved = false;
    while (!_pending.empty()) {
        const Change& c = _pending.front();
        auto b = static_cast<std::size_t>(c.button);
        // A second change of the same button waits, and so does all that is queued behind it:
        // press, release, press in one batch come out as down, up, down over three frames.
        if (changed[b]) break;
        if (_state.down[b] != c.down) changed[b] = true;
        _state.down[b] = c.down;
        _state.x = c.x;
        _state.y = c.y;
        _state.moved = true;
        _pending.pop_front();
    }
    return _state;
}

void PointerQueue::Clear() {
    _pending.clear();
    // Held buttons count as up from here, while x and y keep their last place.
    _state.down = {};
}

}  // namespace Tillwick::App
