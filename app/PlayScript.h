// A person's play, step by step: each step turns into the keys, mouse moves, clicks and
// touches a player would make, put into SDL's queue, and is checked for its answer before
// the next one starts. Where a person would look at the screen to decide (where a button
// is, which way the box lies, the change to count out) the step reads what was drawn and
// the game's state; it never calls the game's operations itself.
//
//   click LanguageConfirmButton      a HUD widget clicked with the mouse; answered when it pressed
//   touch ShopButton                 the same with a finger (and the mouse echo a touch screen sends)
//   catch                            a click into the store catches the cursor
//   look box | walk Laptop [REACH]   the mouse turns the eye onto a target; W walks up to it
//   tap E | key W down | hold E 1.5  keys
//   serve 2 [cash|card|any]          customers served at the register: units clicked or touched, payment
//                                    taken, the card's total typed, the change touched out
//   serve day [cash|card|any]        everyone, until the day has run out and the store is empty
//   until step PriceAdjust [30]      played on, drawn, until a condition holds (at most N s)
//   idle 60                          played on fast (drawn), the player's hands off the controls
//   expect held | shot FILE.png
#pragma once

#include <SDL.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/render/SceneView.h"
#include "platform/runtime/GameObject.h"

namespace Tillwick::Engine {
class Runtime;
}
namespace Tillwick::Quillfen {
struct GameScene;
}

namespace Tillwick::App {

class Hud;

struct PlayStep {
    int line = 0;
    std::string verb;
    std::vector<std::string> args;
    std::string text;  // as written, for messages
};

// One step a line ('#' starts a comment); every verb and its arguments are checked here.
std::optional<std::vector<PlayStep>> ParsePlayScript(const std::string& text, std::string& error);

// What the player sees and holds this frame.
struct PlayView {
    Engine::Runtime& runtime;
    const Quillfen::GameScene& scene;
    const Hud& hud;
    const SceneFrame& view;  // the last frame drawn
    bool cursorCaptured = false;
    int windowWidth = 1280, windowHeight = 720;
    std::uint32_t windowId = 0;
    float mouseDegreesPerPixel = 0.12f;
};

class ScriptedPlayer {
public:
    explicit ScriptedPlayer(std::vector<PlayStep> steps) : _steps(std::move(steps)) {}

    // Called once a frame before the frame's events are read: the events to put into SDL's
    // queue now.
    std::vector<SDL_Event> Frame(const PlayView& at);

    bool done() const { return _index >= _steps.size() || failed(); }
    bool failed() const { return !_error.empty(); }
    const std::string& error() const { return _error; }
    // Asked by the step just run: a picture of this frame, or game seconds to play before it is drawn.
    std::string TakeScreenshot() { return std::exchange(_screenshot, {}); }
    double TakeIdleSeconds() { return std::exchange(_idle, 0.0); }
    // One line per finished step, with what answered it.
    const std::vector<std::string>& transcript() const { return _transcript; }

private:
    bool Step(const PlayView& at, const PlayStep& step, std::vector<SDL_Event>& out);
    bool Click(const PlayView& at, const PlayStep& step, const std::string& widget, bool touch, std::vector<SDL_Event>& out);
    bool Look(const PlayView& at, const std::string& target, std::vector<SDL_Event>& out);
    bool Walk(const PlayView& at, const std::string& target, float reach, std::vector<SDL_Event>& out);
    bool Serve(const PlayView& at, const PlayStep& step, std::vector<SDL_Event>& out);
    bool CloseAdCard(const PlayView& at, std::vector<SDL_Event>& out);
    void Fail(const PlayStep& step, const std::string& why);
    void Finish(const PlayStep& step, const std::string& answer);
    double Elapsed(const PlayView& at) const;

    std::vector<PlayStep> _steps;
    std::size_t _index = 0;
    std::string _error, _screenshot;
    double _idle = 0, _idleLeft = 0;
    std::vector<std::string> _transcript;
    // The running step's own state.
    int _phase = 0;
    int _frames = 0;
    double _startedAt = -1;
    float _fx = 0, _fy = 0;      // where a press came down, window pixels
    float _rect[4] = {0, 0, 0, 0};  // the widget to press, as drawn the frame before
    int _count = 0;              // served at the step's start, a key's place in a word...
    int _served = 0;
    int _unitPresses = 0;        // units pressed at the register, clicked and touched in turn
    int _paidCash = 0, _paidCard = 0;
    int _movedX = 0, _movedY = 0;  // the mouse's way so far
    bool _fresh = false;         // the step's first frame
    std::string _typed;          // what the last press at the register was on
    std::string _state;
    std::string _lastShown;      // what the register showed, and since when (game seconds)
    double _stageSince = 0;
    Engine::Ref<Engine::GameObject> _pressing;
    Engine::Vector3 _worldLast{0};  // where the thing to click at the register was the frame before          // what the register showed before it
    std::uint64_t _finger = 1;
    int _adPhase = 0, _adFrames = 0;  // an ad card being closed
    float _adX = 0, _adY = 0, _adRect[4] = {0, 0, 0, 0};
    float _lastDistance = 1e9f;
    int _stuck = 0;
};

}  // namespace Tillwick::App
