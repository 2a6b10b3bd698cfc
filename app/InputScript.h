// Scripted input: keys, mouse moves and clicks given by frame, turned into SDL events and
// put into SDL's queue, so they take the same way through the front-end as a player's.
//   "1 click 0.5 0.5; 3 look -120 40; 5 tap E; 6 key W down; 66 key W up"
#pragma once

#include <SDL.h>

#include <optional>
#include <string>
#include <vector>

namespace Tillwick::App {

struct ScriptedInput {
    enum class Kind { Key, Look, Button };
    int frame = 0;             // pushed before that frame's events are read (1 is the first)
    Kind kind = Kind::Key;
    SDL_Scancode key = SDL_SCANCODE_UNKNOWN;
    std::uint8_t button = SDL_BUTTON_LEFT;
    bool down = true;
    float x = 0, y = 0;        // Look: pixels moved; Button: a fraction of the window
};

// Steps: FRAME key NAME down|up; FRAME tap NAME (down and up in the same frame);
// FRAME look DX DY; FRAME click X Y (the left button down and up there);
// FRAME mouse left|right down|up X Y. Separated by ';' or new lines, in frame order.
std::optional<std::vector<ScriptedInput>> ParseInputScript(const std::string& text, std::string& error);

// The SDL event of one step, for a window of this size and id.
SDL_Event ToSdlEvent(const ScriptedInput& step, int windowWidth, int windowHeight, Uint32 windowId);

}  // namespace Tillwick::App
