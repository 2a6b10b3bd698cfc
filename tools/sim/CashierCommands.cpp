// Console commands and state of cashier hiring: wait for an applicant, interview it, set the
// wage slider, hire or reject with the hiring panel's own buttons; `state cashier`.
#include <cmath>

#include "ai/CashierManager.h"
#include "catalogue/ShopManager.h"
#include "platform/widgets/Widgets.h"
#include "scene/Staffing.h"
#include "tools/sim/Console.h"
#include "ui/UIManager.h"

namespace Tillwick::Sim {

namespace {

using Quillfen::AI::Cashier;
using Quillfen::AI::CashierManager;
using Quillfen::AI::CashierState;

// Plays cashier hiring from the console on the game's own objects. The steps build on each other:
// wait runs the game until an applicant stands at an offer point, interview starts on that
// applicant, and wage, hire, reject and close work only while the hiring panel is active.
// Malformed arguments are errors, while a step the game will not take now is an Ok result whose
// text says why. The state part reads the same manager and panel and changes neither.
CashierManager* Manager() { return CashierManager::Instance(); }

// A refusal by the game is still an Ok result, with the reason as its output; success prints
// nothing.
CommandResult Answer(const Quillfen::OperationResult& r) { return CommandResult::Ok(r.ok ? std::string() : r.Describe()); }

// Runs the game until an applicant waits at an offer point (at most SECONDS, 120 by default).
CommandResult Wait(SimGame& game, const CommandArgs& args) {
    double limit = 120;
    // The size is tested before args[0] is touched. ParseDouble writes into limit, so without an
    // argument the 120 stands; 0 and negative limits are refused.
    if (args.size() > 1 || (args.size() == 1 && (!ParseDouble(args[0], limit) || limit <= 0 || limit > 3600)))
        return CommandResult::Error("expects nothing or a number of seconds up to 3600");
    if (!Manager()) return CommandResult::Error("the store has no cashier manager");
    Cashier* c = Quillfen::PlayUntilAnApplicantWaits(game.runtime(), limit);
    // The cast drops the fraction for the message only: a limit of 2.5 is played as 2.5 and
    // reported as 2 s.
    return c ? CommandResult::Ok(c->displayingName) : CommandResult::Ok("no applicant came in " + std::to_string(static_cast<int>(limit)) + " s");
}

// As the action button on the waiting applicant does.
CommandResult Interview(SimGame& game, const CommandArgs& args) {
    if (!args.empty()) return CommandResult::Error("takes no arguments");
    if (!Quillfen::WaitingApplicant()) return CommandResult::Ok("no applicant is waiting");
    auto r = Quillfen::InterviewWaitingApplicant();
    // One frame at 60 fps runs after the attempt, refused or not, so the next command meets the
    // game one step on. The answer printed is the one taken before that frame.
    game.runtime().StepFrames(1, 1.0f / 60.0f);
    return Answer(r);
}

// Null when there is no UI manager, no canvas, no object of that name or no Button on it; callers
// need not tell these apart.
Engine::Button* PanelButton(const char* name) {
    auto* hud = Quillfen::UIManager::Instance();
    Engine::GameObject* o = hud && hud->canvas ? hud->canvas->Find(name) : nullptr;
    return o ? o->GetComponent<Engine::Button>() : nullptr;
}

CommandResult Wage(SimGame&, const CommandArgs& args) {
    double v = 0;
    if (args.size() != 1 || !ParseDouble(args[0], v) || v < 0 || v > 1) return CommandResult::Error("expects a slider value from 0 to 1");
    CashierManager* m = Manager();
    auto* panel = m ? m->hiringPanel : nullptr;
    // A missing manager, a missing slider and a closed panel all get the same answer.
    if (!panel || !panel->isActive || !panel->priceAdjustmentSlider) return CommandResult::Ok("the hiring panel is not open");
    // The slider must be both enabled and reachable by input, so the command cannot move what a
    // finger could not.
    if (!panel->priceAdjustmentSlider->interactable || !Engine::ReceivesInput(panel->priceAdjustmentSlider->gameObject()))
        return CommandResult::Ok("not movable now");
    panel->priceAdjustmentSlider->SetValue(static_cast<float>(v));
    return CommandResult::Ok();
}

// The panel's buttons, tapped: what the tap runs is printed when refused.
CommandResult Decide(const char* button, Quillfen::OperationResult (Quillfen::AI::CashierHiringPanel::*decision)()) {
    CashierManager* m = Manager();
    auto* panel = m ? m->hiringPanel : nullptr;
    Engine::Button* b = PanelButton(button);
    // No panel or button in the store at all is an error; one that is there but closed, disabled
    // or out of reach is an ordinary refusal.
    if (!panel || !b) return CommandResult::Error("the store has no hiring panel");
    if (!panel->isActive || !b->interactable || !Engine::ReceivesInput(b->gameObject())) return CommandResult::Ok("the hiring panel is not open");
    // Calls the decision itself instead of pressing the button, because its OperationResult is
    // what gets printed. The checks above stand in for those a press would make.
    return Answer((panel->*decision)());
}

CommandResult Hire(SimGame&, const CommandArgs& args) {
    if (!args.empty()) return CommandResult::Error("takes no arguments");
    // The button's name and the method belong together: Decide tests the first and runs the
    // second, so a mismatched pair would check one button and take another's decision.
    return Decide("CashierHireButton", &Quillfen::AI::CashierHiringPanel::HiredCashierClicked);
}

CommandResult Reject(SimGame&, const CommandArgs& args) {
    if (!args.empty()) return CommandResult::Error("takes no arguments");
    return Decide("CashierRejectButton", &Quillfen::AI::CashierHiringPanel::RejectCashierClicked);
}

CommandResult ClosePanel(SimGame&, const CommandArgs& args) {
    if (!args.empty()) return CommandResult::Error("takes no arguments");
    // Goes through the same checks as hire and reject, so closing a panel that is not open is
    // refused too.
    return Decide("CashierCloseButton", &Quillfen::AI::CashierHiringPanel::ClosePanelClicked);
}

std::string TextOf(const Engine::Text* t) { return t ? t->text : std::string(); }

// Keeps two decimals to make the state short and steady to compare: 1.2345 becomes 123.45, then
// 123, then 1.23.
double Rounded(double v) { return std::round(v * 100.0) / 100.0; }

// Shares its name with the type brought in above; within this namespace the plain name means the
// function. Without a manager the state gets no "cashier" entry at all.
void CashierState(SimGame&, nlohmann::ordered_json& s) {
    CashierManager* m = Manager();
    if (!m) return;
    nlohmann::ordered_json out;
    out["hasLicense"] = m->hasLicense;
    out["canWorkNow"] = m->CanWorkAtThisTime();
    out["cashierHired"] = m->cashierHired;
    out["population"] = m->existingPopulationCount;
    nlohmann::ordered_json people = nlohmann::ordered_json::array();
    for (Cashier* c : m->ActiveCashiers()) {
        // Only x and z are reported, the place on the floor; the height is left out.
        const auto at = c->transform().position();
        people.push_back({{"name", c->displayingName},
                          {"state", Quillfen::AI::ToString(c->currentState)},
                          {"animation", Quillfen::AI::ToString(c->currentAnimationType)},
                          {"bracket", c->cashierWageDatum.name},
                          {"headArrow", c->headArrow && c->headArrow->activeSelf()},
                          {"position", {Rounded(at.x), Rounded(at.z)}}});
    }
    out["cashiers"] = people;
    out["interviewCamera"] = m->interviewCamIsLive;
    // The "panel" entry exists only while the panel is active, so its absence tells a reader that
    // it is closed.
    if (auto* p = m->hiringPanel; p && p->isActive) {
        // Reads the Text on the same object as the Localize component, which gives the words on
        // display rather than the term behind them.
        auto local = [](const Engine::Localize* l) { return l ? TextOf(l->gameObject()->GetComponent<Engine::Text>()) : std::string(); };
        out["panel"] = {{"name", TextOf(p->displayingName)},
                        {"workTime", local(p->workTimeLocText)},
                        {"wage", TextOf(p->totalWageText)},
                        {"energy", TextOf(p->consumeEnergyText)},
                        {"slider", Rounded(p->priceAdjustmentSlider ? p->priceAdjustmentSlider->value() : 0)},
                        {"prompt", p->promptRt && p->promptRt->activeSelf() ? local(p->promptText) : ""}};
    }
    s["cashier"] = std::move(out);
}

void RegisterCashierCommands(Console& console) {
    console.Register({"cashier", "wait", "[SECONDS]", "plays until a job applicant waits at an offer point (120 s at most by default)", Wait});
    console.Register({"cashier", "interview", "", "interviews the waiting applicant, as the action button on it does", Interview});
    console.Register({"cashier", "wage", "VALUE", "moves the hiring panel's wage slider (0: most energy, 1: most cash)", Wage});
    console.Register({"cashier", "hire", "", "taps the hiring panel's hire button", Hire});
    console.Register({"cashier", "reject", "", "taps the hiring panel's reject button", Reject});
    console.Register({"cashier", "close", "", "closes the hiring panel without a decision", ClosePanel});
    console.AddStatePart(CashierState);
}

// Nothing else in this file refers to the register function, which cannot be named from other
// files, so this object is what makes it reachable.
const ConsoleSection cashierSection{60, "cashier", RegisterCashierCommands};

}  // namespace

}  // namespace Tillwick::Sim
