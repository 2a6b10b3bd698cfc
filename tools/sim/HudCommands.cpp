// Console commands of the HUD: widgets pressed, moved and read by name, the end of the day,
// the developer cheats; and the HUD's part of `state`.
#include <cmath>

#include "catalogue/ItemType.h"
#include "core/Prefs.h"
#include "diagnostics/Cheats.h"
#include "platform/widgets/Layout.h"
#include "platform/widgets/Widgets.h"
#include "tools/sim/Console.h"
#include "ui/UIManager.h"

namespace Tillwick::Sim {

namespace {

using Quillfen::UIManager;

// The cheats are the cheat panel's own operations (through the HUD, so the balances, the
// indicator and the reports follow as in play); a negative amount takes away.
CommandResult CheatCash(SimGame&, const CommandArgs& args) {
    double amount = 0;
    // The count is tested first, so args[0] is not read from an empty list.
    if (args.size() != 1 || !ParseDouble(args[0], amount) || std::fabs(amount) > 1e7)
        return CommandResult::Error("expects dollars from -10000000 to 10000000");
    // The amount is narrowed to float. Near the limit of ten million, a float still holds whole
    // dollars but no cents.
    auto r = Quillfen::Cheats::AddCash(static_cast<float>(amount));
    // Success prints nothing. A refusal by the game is printed as text, but the command itself
    // still counts as carried out; the other commands here that return a result do the same.
    return CommandResult::Ok(r.ok ? std::string() : r.Describe());
}

// Shared by the energy and XP cheats. The limits lie within a 32-bit int, so the callers' casts
// cannot overflow: 3000000000 is refused here instead of wrapping to a negative number.
bool ParseCount(const CommandArgs& args, long long& count) {
    return args.size() == 1 && ParseInt(args[0], count) && count >= -1000000000 && count <= 1000000000;
}

CommandResult CheatEnergy(SimGame&, const CommandArgs& args) {
    long long count = 0;
    if (!ParseCount(args, count)) return CommandResult::Error("expects a whole number from -1000000000 to 1000000000");
    auto r = Quillfen::Cheats::AddEnergy(static_cast<int>(count));
    return CommandResult::Ok(r.ok ? std::string() : r.Describe());
}

CommandResult CheatXp(SimGame&, const CommandArgs& args) {
    long long count = 0;
    if (!ParseCount(args, count)) return CommandResult::Error("expects a whole number from -1000000000 to 1000000000");
    // There is no outcome to pass on here, so any count within the limits ends in a plain success.
    Quillfen::Cheats::AddXp(static_cast<int>(count));
    return CommandResult::Ok();
}

// `count` is the full number of arguments, the widget's name included, and callers pass 1 or 2. A
// null result comes with `error` filled in, so they can return it directly.
Engine::GameObject* Widget(const CommandArgs& args, std::size_t count, std::string& error) {
    if (args.size() != count) {
        error = count == 1 ? "expects a widget name" : "expects a widget name and a value";
        return nullptr;
    }
    UIManager* hud = UIManager::Instance();
    // A missing HUD or canvas ends in the same message as an unknown name.
    Engine::GameObject* o = hud && hud->canvas ? hud->canvas->Find(args[0]) : nullptr;
    if (!o) error = "there is no widget named '" + args[0] + "'";
    return o;
}

// Presses as a tap does: a hidden or blocked button does nothing, which the output says.
CommandResult UiPress(SimGame&, const CommandArgs& args) {
    std::string error;
    Engine::GameObject* o = Widget(args, 1, error);
    if (!o) return CommandResult::Error(error);
    // If an object carries both, the button is pressed and the toggle is left alone. A press that
    // is not taken is printed as text and is not an error, so a script can tell it from a mistyped
    // name.
    if (auto* button = o->GetComponent<Engine::Button>()) return CommandResult::Ok(button->Press() ? "" : "not pressable now");
    if (auto* toggle = o->GetComponent<Engine::Toggle>()) return CommandResult::Ok(toggle->Press() ? "" : "not pressable now");
    return CommandResult::Error("'" + args[0] + "' is not a button or a toggle");
}

// Serves both `ui hold` and `ui release`, told apart by the flag. Unlike UiPress it accepts
// buttons only, as a toggle has nothing to hold.
CommandResult UiHold(SimGame&, const CommandArgs& args, bool hold) {
    std::string error;
    Engine::GameObject* o = Widget(args, 1, error);
    if (!o) return CommandResult::Error(error);
    auto* button = o->GetComponent<Engine::Button>();
    if (!button) return CommandResult::Error("'" + args[0] + "' is not a button");
    // Releasing does not ask whether the button was held, and it reports success either way.
    if (!hold) {
        button->Release();
        return CommandResult::Ok();
    }
    return CommandResult::Ok(button->Hold() ? "" : "not pressable now");
}

CommandResult UiSlide(SimGame&, const CommandArgs& args) {
    std::string error;
    Engine::GameObject* o = Widget(args, 2, error);
    if (!o) return CommandResult::Error(error);
    auto* slider = o->GetComponent<Engine::Slider>();
    double value = 0;
    if (!slider) return CommandResult::Error("'" + args[0] + "' is not a slider");
    if (!ParseDouble(args[1], value) || std::fabs(value) > 1e7) return CommandResult::Error("the value must be a number");
    // The value is set directly and not by a drag, so what would stop a finger is tested here
    // first. A blocked slider keeps its value, and the output says so.
    if (!slider->interactable || !Engine::ReceivesInput(o)) return CommandResult::Ok("not movable now");
    slider->SetValue(static_cast<float>(value));
    return CommandResult::Ok();
}

CommandResult UiText(SimGame&, const CommandArgs& args) {
    std::string error;
    Engine::GameObject* o = Widget(args, 1, error);
    if (!o) return CommandResult::Error(error);
    auto* text = o->GetComponent<Engine::Text>();
    if (!text) return CommandResult::Error("'" + args[0] + "' has no text");
    // Dumping as JSON adds quotes and escapes, so a text with line breaks still prints on one line
    // and an empty text shows as a pair of quotes.
    return CommandResult::Ok(nlohmann::json(text->text).dump());
}

CommandResult DayEnd(SimGame&, const CommandArgs& args) {
    if (!args.empty()) return CommandResult::Error("takes no arguments");
    auto r = UIManager::Instance()->EndTheDay();
    return CommandResult::Ok(r.ok ? std::string() : r.Describe());
}

// As tapping a shelf's price tag does: the controls go off and the panel opens.
CommandResult PriceOpen(SimGame&, const CommandArgs& args) {
    if (args.size() != 1) return CommandResult::Error("expects a product");
    auto type = Quillfen::ParseItemType(args[0]);
    // None can come out of the parser but stands for no product, so it is refused like an unknown
    // name.
    if (!type || *type == Quillfen::ItemType::None) return CommandResult::Error("no product named '" + args[0] + "'");
    UIManager* hud = UIManager::Instance();
    hud->ControlsStatusChange(false);
    auto r = hud->ShowPriceChangePanel(*type);
    return CommandResult::Ok(r.ok ? std::string() : r.Describe());
}

// A null widget reads as an empty string, which lets HudState list widgets without checking each
// one.
std::string TextOf(const Engine::Text* text) { return text ? text->text : std::string(); }

// Asks for the whole chain of parents: a widget that is active itself but sits in a hidden panel
// is not shown.
bool Shown(const Engine::GameObject* o) { return o && o->activeInHierarchy(); }

// The scale sets the decimals: 1000 keeps three and 100 keeps two. With 100, 2.347 becomes 234.7,
// rounds to 235 and gives 2.35. The value is widened to double before the multiplication.
double Rounded(float v, double scale = 1000.0) { return std::round(static_cast<double>(v) * scale) / scale; }

// Reports what the HUD displays, not the balances behind it, so cash and energy are strings as
// formatted on screen. Without a HUD the "hud" key is left out.
void HudState(SimGame&, nlohmann::ordered_json& s) {
    UIManager* hud = UIManager::Instance();
    if (!hud) return;
    nlohmann::ordered_json h;
    h["cash"] = TextOf(hud->cashCountText);
    h["energy"] = TextOf(hud->energyCountText);
    // The field holds the localizing component, while the finished wording is in the Text on the
    // same object, so that is what gets read. The level and the summary's title work the same way.
    h["day"] = hud->dayCountParamLocal ? TextOf(hud->dayCountParamLocal->gameObject()->GetComponent<Engine::Text>()) : "";
    h["level"] = hud->levelParamLocal ? TextOf(hud->levelParamLocal->gameObject()->GetComponent<Engine::Text>()) : "";
    h["levelFill"] = Rounded(hud->LevelFillShown());
    h["clock"] = TextOf(hud->timeCountText);
    h["toast"] = hud->toastVisible ? std::string(Quillfen::TermName(hud->toastTerm)) : "";
    h["toastPositive"] = hud->toastPositive;
    // The text is reported only while the indicator is visible, so that wording left over from an
    // earlier change is not taken for a new one.
    h["indicator"] = hud->cashAddDeductIndicationText && Shown(hud->cashAddDeductIndicationText->gameObject()) ? hud->cashAddDeductIndicationText->text : "";
    h["dayEndButton"] = Shown(hud->dayEndButton);
    h["fullScreenUIVisible"] = hud->fullScreenUIVisible;
    // The key exists only while the panel is shown, so its presence tells that the summary is
    // open.
    if (Shown(hud->panel)) {
        // The new-day button counts as there only once it has reached practically full scale: at
        // 0.5 it is still reported as false.
        h["summary"] = {{"title", hud->dayParam ? TextOf(hud->dayParam->gameObject()->GetComponent<Engine::Text>()) : ""},
                        {"customers", TextOf(hud->customer)},
                        {"income", TextOf(hud->income)},
                        {"supply", TextOf(hud->supply)},
                        {"other", TextOf(hud->other)},
                        {"profit", TextOf(hud->profit)},
                        {"balance", TextOf(hud->balance)},
                        {"newDayButton", hud->newDayButton && hud->newDayButton->transform.localScale().x > 0.99f}};
    }
    if (Shown(hud->levelUpPanel)) {
        // Rows follow the order of the grid's children, and a child without any text is skipped,
        // so there can be fewer rows than children.
        nlohmann::ordered_json rows = nlohmann::ordered_json::array();
        if (hud->gridParent)
            for (auto* row : hud->gridParent->children())
                if (auto* text = row->GetComponentInChildren<Engine::Text>()) rows.push_back(text->text);
        // The close button is judged by its scale, like the new-day button in the summary.
        h["levelUp"] = {{"level", hud->levelNumberTextParam ? TextOf(hud->levelNumberTextParam->gameObject()->GetComponent<Engine::Text>()) : ""},
                        {"rows", rows},
                        {"closeButton", hud->levelUpButton && hud->levelUpButton->transform.localScale().x > 0.99f}};
    }
    if (hud->PricePanelShown()) {
        // Goes from a localizing component to the Text beside it, and gives an empty string if
        // either is absent.
        auto local = [](const Engine::Localize* l) { return l ? TextOf(l->gameObject()->GetComponent<Engine::Text>()) : std::string(); };
        // The slider is rounded to two decimals, unlike the level fill with its three, and reads 0
        // when there is no slider.
        h["pricePanel"] = {{"product", local(hud->tagItemNameText)},
                           {"cost", local(hud->tagItemCostLocal)},
                           {"market", local(hud->tagItemMarketPriceLocal)},
                           {"sale", local(hud->tagItemSalePriceLocal)},
                           {"profit", local(hud->tagItemProfitPriceLocal)},
                           {"energy", TextOf(hud->tagItemEnegyText)},
                           {"slider", Rounded(hud->tagItemPriceSlider ? hud->tagItemPriceSlider->value() : 0, 100.0)}};
    }
    s["hud"] = h;
}

void RegisterHudCommands(Console& console) {
    console.Register({"ui", "press", "NAME", "taps the named button or toggle, as a player would", UiPress});
    // UiHold takes one argument more than a command handler has, so two small lambdas fix its flag
    // to true for hold and false for release.
    console.Register({"ui", "hold", "NAME", "presses and holds the named button (it repeats while held)",
                      [](SimGame& g, const CommandArgs& a) { return UiHold(g, a, true); }});
    console.Register({"ui", "release", "NAME", "releases a held button", [](SimGame& g, const CommandArgs& a) { return UiHold(g, a, false); }});
    console.Register({"ui", "slide", "NAME VALUE", "moves the named slider to VALUE", UiSlide});
    console.Register({"ui", "text", "NAME", "prints the named widget's text as JSON", UiText});
    console.Register({"price", "open", "PRODUCT", "opens the price panel for a product, as its shelf's price tag does", PriceOpen});
    console.Register({"day", "end", "", "presses the end-day button (the day over and the store empty): the summary", DayEnd});
    console.Register({"cheat", "cash", "DOLLARS", "developer cheat: adds DOLLARS through the HUD (negative takes away)", CheatCash});
    console.Register({"cheat", "energy", "N", "developer cheat: adds N energy through the HUD (negative takes away)", CheatEnergy});
    console.Register({"cheat", "xp", "N", "developer cheat: adds N XP through the HUD (negative takes away)", CheatXp});
    console.AddStatePart(HudState);
}

const ConsoleSection hudSection{15, "hud", RegisterHudCommands};

}  // namespace

}  // namespace Tillwick::Sim
