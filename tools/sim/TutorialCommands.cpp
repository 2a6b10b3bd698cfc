// Console commands of Nolly's steps (skipping them is the cheat panel's): the step presented with its
// sentence and targets; a steady look for the look-around step; and the tutorial's part of
// `state` (the step, the steps done, the gates in force, the arrow).
#include <cmath>
#include <cstdio>

#include "alerts/AlertSystem.h"
#include "alerts/ScreenArrowHandler.h"
#include "core/Prefs.h"
#include "core/Tutorial.h"
#include "platform/physics/FirstPersonController.h"
#include "platform/physics/Collider.h"
#include "platform/runtime/GameObject.h"
#include "platform/runtime/Render.h"
#include "platform/widgets/Localization.h"
#include "platform/widgets/Widgets.h"
#include "tools/sim/Console.h"

namespace Tillwick::Sim {

namespace {

using nlohmann::ordered_json;
using Quillfen::AlertName;
using Quillfen::AlertSystem;

// Two decimals, halves away from zero: 1.237 becomes 123.7, then 124, then 1.24. This keeps tiny
// float differences out of the printed state.
double Rounded(float v) { return std::round(v * 100.0) / 100.0; }

ordered_json Point(const Engine::Vector3& p) { return ordered_json::array({Rounded(p.x), Rounded(p.y), Rounded(p.z)}); }

bool Active(const Engine::GameObject* o) { return o && o->activeInHierarchy(); }

// Reads the text now standing in the Text beside the Localize, not the term. A missing Localize or
// a missing Text both give an empty string.
std::string Shown(const Engine::Localize* l) {
    if (!l) return {};
    const auto* text = l->gameObject()->GetComponent<Engine::Text>();
    return text ? text->text : std::string();
}

// Shared by the `step` command and the `state` part, so both describe the step in the same shape.
// Keys appear in the order they are assigned here.
ordered_json StepJson(const AlertSystem& alerts) {
    ordered_json j;
    // Must come before the lookup below: a finished tutorial answers with a null step and never
    // indexes ShopAlerts by alertIndex.
    if (alerts.Finished()) {
        j["step"] = nullptr;
        j["finished"] = true;
        return j;
    }
    const Quillfen::AlertStep& step = alerts.ShopAlerts[static_cast<std::size_t>(alerts.alertIndex)];
    j["step"] = std::string(ToString(step.alertName));
    j["position"] = alerts.alertIndex;
    j["presented"] = alerts.Presented();
    j["spoken"] = !step.stepMsg.empty();
    j["title"] = Shown(alerts.nollyTitleText);
    j["term"] = alerts.SentenceTerm();
    // The sentence counts only while its bubble is on screen; a hidden bubble gives an empty text
    // although "term" is still reported.
    j["text"] = Active(alerts.NollyPopBubble) ? Shown(alerts.localText) : std::string();
    ordered_json markers = ordered_json::array();
    for (const Engine::GameObject* m : step.worldRefrences)
        markers.push_back({{"shown", Active(m)}, {"at", Point(m->transform.position())}});
    j["markers"] = markers;
    ordered_json hints = ordered_json::array();
    for (const Engine::GameObject* h : step.uiRefrences) hints.push_back({{"name", h->name}, {"shown", Active(h)}});
    j["hints"] = hints;
    return j;
}

CommandResult Step(SimGame& game, const CommandArgs& args) {
    if (!args.empty()) return CommandResult::Error("takes no arguments");
    AlertSystem* alerts = game.scene().alerts;
    if (!alerts) return CommandResult::Error("the store has no tutorial");
    return CommandResult::Ok(StepJson(*alerts).dump(1));
}

CommandResult Continue(SimGame& game, const CommandArgs& args) {
    if (!args.empty()) return CommandResult::Error("takes no arguments");
    AlertSystem* alerts = game.scene().alerts;
    if (!alerts) return CommandResult::Error("the store has no tutorial");
    // Only Welcome3 has this button, so at any other step the command is refused instead of
    // calling the handler out of turn.
    if (!alerts->IsActive(AlertName::Welcome3)) return CommandResult::Error("the welcome is not being presented");
    alerts->WelcomeContinueClicked();
    return CommandResult::Ok();
}

// Turns the view steadily, DX and DY degrees a second, for SECONDS: a drag on the look area.
CommandResult Look(SimGame& game, const CommandArgs& args) {
    if (args.size() != 3) return CommandResult::Error("expects DX DY SECONDS");
    double dx = 0, dy = 0, seconds = 0;
    // std::stod throws both for text that is no number and for one out of range; either way the
    // caller gets the same usage message.
    try {
        dx = std::stod(args[0]);
        dy = std::stod(args[1]);
        seconds = std::stod(args[2]);
    } catch (...) {
        return CommandResult::Error("expects DX DY SECONDS");
    }
    // The limits bound the work of one command, since every simulated frame of the drag is run
    // before it returns.
    if (seconds <= 0 || seconds > 60 || std::fabs(dx) > 720 || std::fabs(dy) > 720) return CommandResult::Error("expects DX DY in degrees a second (up to 720) and SECONDS up to 60");
    Engine::FirstPersonController* body = game.scene().player ? game.scene().player->GetComponent<Engine::FirstPersonController>() : nullptr;
    if (!body) return CommandResult::Error("the player is not in the store");
    const float dt = game.runtime().time().fixedDeltaTime;
    // Rounded to the nearest whole frame, so a quotient just under a whole number does not lose
    // one. With a step of 0.02, 1.5 seconds make 75 frames; 0.005 seconds make 0, and the view is
    // then only reported.
    const int frames = static_cast<int>(std::lround(seconds / dt));
    // A RotationSpeed of zero would make the division below meaningless, so 1 stands in for it.
    const float speed = body->RotationSpeed != 0 ? body->RotationSpeed : 1.0f;
    for (int i = 0; i < frames; ++i) {
        // Each frame gets its share of the turn divided by the rotation speed: 90 degrees a second
        // with a step of 0.02 and a speed of 2 is 0.9. The input is added before the frame runs,
        // and again for every frame, so the turn is spread evenly over the whole time.
        body->AddLookInput(Engine::Vector2(static_cast<float>(dx) * dt / speed, static_cast<float>(dy) * dt / speed));
        game.Frames(1);
    }
    char out[64];
    std::snprintf(out, sizeof out, "yaw %.1f pitch %.1f", body->yaw(), body->lookPitch());
    return CommandResult::Ok(out);
}

// Adds a "tutorial" object to the console's state. A store without an AlertSystem adds no key at
// all, so a reader must allow for its absence.
void TutorialState(SimGame& game, ordered_json& s) {
    AlertSystem* alerts = game.scene().alerts;
    if (!alerts) return;
    ordered_json t;
    t["started"] = alerts->Started();
    t["active"] = StepJson(*alerts);
    ordered_json done = ordered_json::array();
    for (AlertName n : alerts->CompletedSteps()) done.push_back(std::string(ToString(n)));
    t["completed"] = done;
    ordered_json gates;
    // Before the tutorial has started its own flag is not consulted and the controls are reported
    // as enabled.
    gates["controls"] = alerts->Started() ? alerts->isControlsEnabledFirstTime : true;
    gates["interactions"] = Quillfen::Tutorial::CanStartInteractions();
    gates["moveRacks"] = Quillfen::Tutorial::CanStartMoveRacks();
    gates["shopButton"] = Active(alerts->ShopBtn);
    // A missing collider reads as true, the same as an enabled one; only a collider that exists
    // and is disabled gives false.
    gates["gate"] = !alerts->GateInteractionCollider || alerts->GateInteractionCollider->enabled();
    gates["lookArea"] = Active(alerts->LookArea);
    gates["moveArea"] = Active(alerts->MoveArea);
    // CanShopOpenAlert is asked only once the tutorial has started.
    gates["closedStoreReminder"] = alerts->Started() && alerts->CanShopOpenAlert();
    t["gates"] = gates;
    // Stays null when there is no arrow handler, so "arrow" is present in either case but has
    // fields only with a handler.
    ordered_json arrow;
    if (const Quillfen::ScreenArrowHandler* a = alerts->_ScreenArrowHandler) {
        arrow["inUse"] = a->showArrow;
        arrow["visible"] = a->screenArrowIsVisible;
        arrow["shown"] = a->ArrowObjectActive();
        arrow["angle"] = Rounded(a->arrowAngle);
    }
    t["arrow"] = arrow;
    // Told from the priority alone: a virtual camera above 0 means "focus", while 0, less or no
    // camera means "player".
    t["camera"] = alerts->vCam && alerts->vCam->priority > 0 ? "focus" : "player";
    // The term is given only while an urgent alert has been triggered; otherwise this is an empty
    // string.
    t["urgent"] = alerts->UrgentAlertHasTrrigered ? std::string(Quillfen::TermName(alerts->urgentTerm)) : std::string();
    t["CompleteCheckouts"] = Prefs::GetInt("CompleteCheckouts");
    t["FirstOrangeBox"] = Prefs::GetFlag("FirstOrangeBox");
    s["tutorial"] = t;
}

void RegisterTutorialCommands(Console& console) {
    console.Register({"tutorial", "step", "", "the step being presented: its title, sentence, markers and hints", Step});
    console.Register({"tutorial", "continue", "", "presses the welcome bubble's button", Continue});
    // Listed under "hands" rather than "tutorial", so it is typed as `hands look 90 0 1.5`.
    console.Register({"hands", "look", "DX DY SECONDS", "drags the look for SECONDS, turning DX and DY degrees a second", Look});
    console.AddStatePart(TutorialState);
}

const ConsoleSection tutorialSection{70, "tutorial", RegisterTutorialCommands};

}  // namespace

}  // namespace Tillwick::Sim
