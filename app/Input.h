// The player's input as the game sees it, and the one place where keys, mouse buttons and
// touches are mapped onto it (rebinding changes the table, nothing else).
#pragma once

#include <SDL.h>

#include <cstdint>
#include <deque>
#include <map>
#include <vector>

#include "platform/runtime/Math.h"

namespace Tillwick::App {

// What the player asks for this frame, whatever device it came from.
struct PlayerInput {
    Engine::Vector2 move{0};  // held: x to the right, y forward, length up to 1
    Engine::Vector2 look{0};  // this frame, degrees: x turns right, y tilts down
    bool act = false;         // pressed this frame: act on what is aimed at
    bool actHeld = false;     // the act key or button is down (holding stocks on, lifts a rack)
    bool throwDrop = false;
    bool openClose = false;
    bool takeBack = false;    // one unit from the shelf aimed at back into the open box
    bool jump = false;
    // The carried rack: turn, set down, put back, offer and confirm its sale.
    bool rackTurnLeft = false;
    bool rackTurnRight = false;
    bool rackPlace = false;
    bool rackCancel = false;
    bool rackSell = false;
};

enum class Action {
    MoveForward, MoveBack, MoveLeft, MoveRight, Jump, Act, ThrowDrop, OpenClose, FreeCursor, TakeBack,
    TurnRackLeft, TurnRackRight, PlaceRack, CancelRack, SellRack,
};

struct Bindings {
    std::map<Action, std::vector<SDL_Scancode>> keys;
    std::map<Action, std::vector<std::uint8_t>> mouseButtons;
    float mouseDegreesPerPixel = 0.12f;
    float touchLookDegreesPerPixel = 0.2f;
    float touchStickRadius = 0.1f;  // of the window height, for full speed
    static Bindings Defaults();
};

class InputMapper {
public:
    explicit InputMapper(Bindings bindings = Bindings::Defaults()) : _bindings(std::move(bindings)) {}

    void SetWindowSize(int width, int height) { _width = width; _height = height; }
    const Bindings& bindings() const { return _bindings; }
    void SetMouseDegreesPerPixel(float degrees) { _bindings.mouseDegreesPerPixel = degrees; }
    // `uiHasPointer`: the cursor is over a HUD element, so clicks belong to it.
    void Handle(const SDL_Event& event, bool uiHasPointer);
    // This frame's input; presses and look are counted once. Presses and releases that came
    // since the last frame apply in order, one change per action a frame, so a quick tap
    // between two slow frames is still a press and a release.
    PlayerInput TakeFrame();

    // Mouse look holds the cursor; a free cursor can press the HUD's buttons.
    bool cursorCaptured() const { return _captured; }
    void SetCursorCaptured(bool captured) { _captured = captured; }
    // Set when the input asks for the cursor to be caught or freed; the window applies it.
    bool TakeCaptureRequest(bool& captured);

private:
    bool Bound(Action action, SDL_Scancode key) const;
    bool BoundButton(Action action, std::uint8_t button) const;
    void Press(Action action);
    void Queue(Action action, bool down) { _pending.push_back({action, down}); }
    void HandleFinger(const SDL_TouchFingerEvent& e);

    struct Finger {
        Engine::Vector2 start{0}, last{0};  // pixels
        std::uint32_t downAt = 0;
        bool stick = false;
        bool moved = false;
    };

    Bindings _bindings;
    int _width = 1280, _height = 720;
    std::map<Action, bool> _held;
    struct Change {
        Action action;
        bool down;
    };
    std::deque<Change> _pending;
    PlayerInput _frame;
    bool _captured = false;
    bool _captureRequested = false;
    bool _captureWanted = false;
    std::map<SDL_FingerID, Finger> _fingers;
    Engine::Vector2 _stick{0};
};

}  // namespace Tillwick::App
