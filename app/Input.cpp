// Keyboard, mouse and touch mapping.
#include "app/Input.h"

#include <algorithm>

namespace Tillwick::App {

Bindings Bindings::Defaults() {
    Bindings b;
    // The order within a list matters: every key listed works, but Hud::SetKeyNames shows the
    // first, so W comes before the up arrow.
    b.keys = {
        {Action::MoveForward, {SDL_SCANCODE_W, SDL_SCANCODE_UP}},
        {Action::MoveBack, {SDL_SCANCODE_S, SDL_SCANCODE_DOWN}},
        {Action::MoveLeft, {SDL_SCANCODE_A, SDL_SCANCODE_LEFT}},
        {Action::MoveRight, {SDL_SCANCODE_D, SDL_SCANCODE_RIGHT}},
        {Action::Jump, {SDL_SCANCODE_SPACE}},
        {Action::Act, {SDL_SCANCODE_E}},
        {Action::ThrowDrop, {SDL_SCANCODE_Q}},
        {Action::OpenClose, {SDL_SCANCODE_F}},
        {Action::FreeCursor, {SDL_SCANCODE_ESCAPE, SDL_SCANCODE_TAB}},
        {Action::TakeBack, {SDL_SCANCODE_G}},
        {Action::TurnRackLeft, {SDL_SCANCODE_R}},
        {Action::TurnRackRight, {SDL_SCANCODE_T}},
        {Action::PlaceRack, {SDL_SCANCODE_RETURN, SDL_SCANCODE_KP_ENTER}},
        {Action::CancelRack, {SDL_SCANCODE_BACKSPACE}},
        {Action::SellRack, {SDL_SCANCODE_DELETE}},
    };
    b.mouseButtons = {
        {Action::Act, {SDL_BUTTON_LEFT}},
        {Action::ThrowDrop, {SDL_BUTTON_RIGHT}},
        {Action::TakeBack, {SDL_BUTTON_MIDDLE}},
    };
    return b;
}

bool InputMapper::Bound(Action action, SDL_Scancode key) const {
    // Looked up with find, so an action without an entry simply counts as unbound.
    auto it = _bindings.keys.find(action);
    return it != _bindings.keys.end() && std::find(it->second.begin(), it->second.end(), key) != it->second.end();
}

bool InputMapper::BoundButton(Action action, std::uint8_t button) const {
    auto it = _bindings.mouseButtons.find(action);
    return it != _bindings.mouseButtons.end() && std::find(it->second.begin(), it->second.end(), button) != it->second.end();
}

// Sets the one-frame flags for a fresh press. Movement has no case because TakeFrame reads it from
// the held state; FreeCursor leaves the frame alone and files a request for TakeCaptureRequest.
void InputMapper::Press(Action action) {
    switch (action) {
        case Action::Act: _frame.act = true; break;
        case Action::ThrowDrop: _frame.throwDrop = true; break;
        case Action::OpenClose: _frame.openClose = true; break;
        case Action::Jump: _frame.jump = true; break;
        case Action::TakeBack: _frame.takeBack = true; break;
        case Action::TurnRackLeft: _frame.rackTurnLeft = true; break;
        case Action::TurnRackRight: _frame.rackTurnRight = true; break;
        case Action::PlaceRack: _frame.rackPlace = true; break;
        case Action::CancelRack: _frame.rackCancel = true; break;
        case Action::SellRack: _frame.rackSell = true; break;
        case Action::FreeCursor:
            _captureRequested = true;
            _captureWanted = false;
            break;
        default: break;
    }
}

void InputMapper::Handle(const SDL_Event& event, bool uiHasPointer) {
    // Key and button events are matched against this list alone, so a new action must be added
    // here or its bindings do nothing.
    static constexpr Action kAll[] = {Action::MoveForward,  Action::MoveBack,      Action::MoveLeft,  Action::MoveRight,
                                      Action::Jump,         Action::Act,           Action::ThrowDrop, Action::OpenClose,
                                      Action::FreeCursor,   Action::TurnRackLeft,  Action::TurnRackRight, Action::PlaceRack,
                                      Action::CancelRack,   Action::SellRack,      Action::TakeBack};
    switch (event.type) {
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            bool down = event.type == SDL_KEYDOWN;
            for (Action a : kAll) {
                // Key repeats are skipped, so holding a key is one press. The loop goes on after a
                // match because one key may be bound to several actions.
                if (!Bound(a, event.key.keysym.scancode) || (down && event.key.repeat)) continue;
                Queue(a, down);
            }
            break;
        }
        case SDL_MOUSEMOTION:
            // SDL also reports touches as mouse events. They are dropped here and in the button
            // cases, since the finger events already handle them.
            if (event.motion.which == SDL_TOUCH_MOUSEID || !_captured) break;
            // Added up, because several motion events can arrive before TakeFrame empties the
            // frame.
            _frame.look += Engine::Vector2(static_cast<float>(event.motion.xrel), static_cast<float>(event.motion.yrel)) *
                           _bindings.mouseDegreesPerPixel;
            break;
        case SDL_MOUSEBUTTONDOWN:
            if (event.button.which == SDL_TOUCH_MOUSEID) break;
            if (!_captured) {
                // The first click into the store catches the cursor; it does not act.
                if (!uiHasPointer && event.button.button == SDL_BUTTON_LEFT) {
                    _captureRequested = true;
                    _captureWanted = true;
                }
                break;
            }
            for (Action a : kAll)
                if (BoundButton(a, event.button.button)) Queue(a, true);
            break;
        case SDL_MOUSEBUTTONUP:
            if (event.button.which == SDL_TOUCH_MOUSEID) break;
            // Releases are queued even with the cursor free, so a button pressed before it was
            // freed does not stay held. A release without a press is dropped in TakeFrame.
            for (Action a : kAll)
                if (BoundButton(a, event.button.button)) Queue(a, false);
            break;
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP:
            // The interface only blocks new touches. Moves and lifts still pass, so a finger that
            // started in the world can finish over a widget; one that started on a widget is
            // unknown to HandleFinger and ignored there.
            if (!uiHasPointer || event.type != SDL_FINGERDOWN) HandleFinger(event.tfinger);
            break;
        case SDL_WINDOWEVENT:
            if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
                // Releases made while another window has the focus may never arrive, so everything
                // held is let go; otherwise the player could walk on alone.
                _held.clear();
                _pending.clear();
                _fingers.clear();
                _stick = Engine::Vector2(0);
            }
            break;
        default: break;
    }
}

// The left half of the screen is a movement stick around where the finger came down;
// the right half looks by dragging and acts with a tap.
void InputMapper::HandleFinger(const SDL_TouchFingerEvent& e) {
    // SDL gives finger positions as 0 to 1 of the window, so they are scaled to pixels first.
    Engine::Vector2 at(e.x * static_cast<float>(_width), e.y * static_cast<float>(_height));
    // The radius is a share of the height: 0.1 at a height of 1000 is 100 pixels. The minimum of 1
    // keeps the division below from meeting zero.
    float radius = std::max(1.0f, _bindings.touchStickRadius * static_cast<float>(_height));
    if (e.type == SDL_FINGERDOWN) {
        // The side is settled at touch-down; a stick finger that crosses the middle remains a
        // stick.
        _fingers[e.fingerId] = Finger{at, at, e.timestamp, e.x < 0.5f, false};
        return;
    }
    auto it = _fingers.find(e.fingerId);
    if (it == _fingers.end()) return;
    Finger& f = it->second;
    // Measured from the start, so a slow drag counts too, and once set the flag stays even if the
    // finger returns.
    if (glm::length(at - f.start) > 12.0f) f.moved = true;
    if (e.type == SDL_FINGERMOTION) {
        if (f.stick) {
            Engine::Vector2 d = (at - f.start) / radius;
            // Beyond the radius only the direction counts. With a radius of 100, a drag of 30
            // right and 40 up gives (0.3, 0.4), and 200 right gives (1, 0).
            if (glm::length(d) > 1.0f) d = glm::normalize(d);
            _stick = Engine::Vector2(d.x, -d.y);
        } else {
            _frame.look += (at - f.last) * _bindings.touchLookDegreesPerPixel;
        }
        f.last = at;
        return;
    }
    // Lifting a stick finger centres the stick; a look finger acts only if it hardly moved and was
    // down for less than 300 ms.
    if (f.stick)
        _stick = Engine::Vector2(0);
    else if (!f.moved && e.timestamp - f.downAt < 300)
        _frame.act = true;
    _fingers.erase(it);
}

PlayerInput InputMapper::TakeFrame() {
    std::map<Action, bool> changed;
    while (!_pending.empty()) {
        const Change c = _pending.front();
        // One change per action per frame: if E goes down and up between two frames, this frame
        // sees the press and the next the release, so a quick tap is not lost. Stopping here, not
        // skipping ahead, keeps the order among different actions.
        if (changed[c.action]) break;
        bool& held = _held[c.action];
        if (held == c.down) {
            _pending.pop_front();  // a release whose press went with a lost focus
            continue;
        }
        changed[c.action] = true;
        held = c.down;
        if (c.down) Press(c.action);
        _pending.pop_front();
    }
    auto held = [&](Action a) {
        auto it = _held.find(a);
        return it != _held.end() && it->second ? 1.0f : 0.0f;
    };
    // Opposite keys cancel out to zero.
    Engine::Vector2 keys(held(Action::MoveRight) - held(Action::MoveLeft), held(Action::MoveForward) - held(Action::MoveBack));
    Engine::Vector2 move = keys + _stick;
    // Keeps diagonals from being faster: (1, 1) becomes about (0.71, 0.71). Shorter vectors stay,
    // so a half-pushed stick walks slowly.
    if (glm::length(move) > 1.0f) move = glm::normalize(move);
    PlayerInput out = _frame;
    out.move = move;
    // Follows held keys and buttons only; a touch tap sets act without it.
    out.actHeld = held(Action::Act) > 0;
    // Cleared so that presses and look movement are handed out once.
    _frame = PlayerInput{};
    return out;
}

// Hands out a request once; without one, captured is left untouched. Of several requests since the
// last call, the latest wins.
bool InputMapper::TakeCaptureRequest(bool& captured) {
    if (!_captureRequested) return false;
    _captureRequested = false;
    captured = _captureWanted;
    return true;
}

}  // namespace Tillwick::App
