// The game as the front-end sees it: the few states it shows beside the world and the HUD's
// widget tree, read from the live scene. The desktop program reaches the game through here
// and the platform, never a subsystem's header, so what the game decides stays in the game.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/runtime/Math.h"

namespace Tillwick::Engine {
class Camera;
class Runtime;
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

// Whether the pointer is for tapping rather than looking: the player at the register or a
// payment panel up.
bool CounterWantsPointer();
// Or a panel is up whose buttons and sliders it is for: a full-screen one (summary, level-up
// card, the laptop's shop), one that switched the player's controls off (the price panel), a
// cashier applicant's interview, or the register.
bool PanelWantsPointer();
// Nolly's camera has the view for a moment, showing the player the next step's target.
bool TutorialHoldsView();
// The sun casts shadows (the settings switch them); the soft shadows under things follow it.
bool SunCastsShadows();
// The settings panel is open (the front-end shows its own settings beside it).
bool SettingsOpen();
// The render scale of the resolution step the player chose.
float ChosenRenderScale();

// The language panel of a first start: whether it is up, and taking the language offered.
bool LanguagePanelShown();
void ConfirmLanguage();
// Presses the HUD button of that name as a tap would; false when none is shown or it refused.
bool PressButton(const std::string& name);

// The card terminal's keys: the digits 0 to 9, then these.
enum class RegisterKey : int { BackSpace = 10, Point = 11, Clear = 12, Enter = 13 };
// Types a key on the card terminal while it is up; false when it is not.
bool PressRegisterKey(int key);
// A tap at the counter along a ray from the eye (the register's keys, the tray's money).
void TapAtCounter(Engine::Runtime& runtime, const Engine::Vector3& origin, const Engine::Vector3& direction);

// The game's questions about the screen, answered by the front-end from what it drew last:
// whether the pointer is over a widget, and whether a point is in view. Empty: none.
void AnswerScreenQuestions(std::function<bool()> pointerOverUi, std::function<bool(const Engine::Vector3&)> inCameraView);

}  // namespace Tillwick::Quillfen::Face
