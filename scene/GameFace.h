// The game as the front-end sees it: the few states it shows beside the world and the HUD's
// widget tree, read from the live scene. The desktop program reaches the game through here
// and the platform, never a subsystem's header, so what the game decides stays in the game.
#pragma once

#include <string>
#include <vector>

#include "platform/runtime/Math.h"

namespace Tillwick::Engine {
class Camera;
class Component;
class GameObject;
class Transform;
class UICanvas;
}

namespace Tillwick::Quillfen {
class Interactable;
}

namespace Tillwick::Quillfen::Face {

// The store's entrance gate: where it stands and whether it is open; no transform without one.
struct GateView {
    const Engine::Transform* transform = nullptr;
    bool open = false;
};
GateView Gate();
bool IsGate(const Engine::Component* component);

// The hour's light as the HUD sets it: how far towards evening the sky has blended (0..1)
// and the sun's intensity and colour.
struct DaylightView {
    float evening = 0;
    float sunIntensity = 1;
    Engine::Vector3 sunColor{1.0f, 0.96f, 0.88f};
};
DaylightView Daylight();

// The lens the player's view is drawn with (the scene's virtual camera); null without one.
const Engine::Camera* PlayerLens();

// The HUD's widget tree, and the splash screen's object within it, which the front-end
// draws itself while it is up.
struct HudView {
    Engine::UICanvas* canvas = nullptr;
    Engine::GameObject* splash = nullptr;
};
HudView Hud();

// The splash screen while it covers the store: the loading bar's track and how much of it
// is filled, what could not be read or saved, and the version line when it shows.
struct SplashView {
    bool shown = false;
    float trackWidth = 600, trackHeight = 24, filled = 0;
    const std::vector<std::string>* saveProblems = nullptr;
    const std::vector<std::string>* unreadableFiles = nullptr;
    const std::string* version = nullptr;
};
SplashView Splash();

// The term of what acting on the aimed thing would do, for the prompt under the cross
// ("OpenStore" or "CloseStore" at the gate); empty when there is nothing to tell.
std::string ActionPromptTerm(const Interactable* aimed);

}  // namespace Tillwick::Quillfen::Face
