// Turns the player's input into the game's own moves: looking and walking the player's
// body, aiming at what is in front of the eye, and acting on it.
#pragma once

#include "app/Input.h"
#include "platform/runtime/GameObject.h"

namespace Tillwick::Quillfen {
class Interactable;
}

namespace Tillwick::App {

class PlayerDriver {
public:
    float walkSpeed = 3.5f;      // metres per second at full input
    float reach = 3.5f;          // how far the hands reach
    float aimConeDegrees = 25;   // a target without colliders: how far off the eye's line it may be

    // Moves and turns the player before the frame's step.
    void Apply(const PlayerInput& input, float dt);
    // After the step: finds what the eye is on and acts on it when asked.
    void Aim(const PlayerInput& input);

    Quillfen::Interactable* aimed() const { return _aimed.Get(); }
    // The player's body and eye in the running scene (null before the scene is built).
    static Engine::GameObject* Body();
    static Engine::Transform* Eye();

private:
    Engine::Ref<Quillfen::Interactable> _aimed;
    float _pitch = 0;
    float _yaw = 0;
    bool _placed = false;
};

}  // namespace Tillwick::App
