// Console commands of the HUD: the developer cheats.
#include <cmath>

#include "tools/sim/Console.h"
#include "ui/UIManager.h"

namespace Tillwick::Sim {

namespace {

namespace ET = QuillfenMonetization::EventsTracking;
using Quillfen::UIManager;

// The cheats go through the HUD's own operations, so the balances, the indicator and the
// reports follow as in play; a negative amount takes away.
CommandResult CheatCash(SimGame&, const CommandArgs& args) {
    double amount = 0;
    if (args.size() != 1 || !ParseDouble(args[0], amount) || std::fabs(amount) > 1e7)
        return CommandResult::Error("expects dollars from -10000000 to 10000000");
    UIManager* hud = UIManager::Instance();
    auto value = static_cast<float>(std::fabs(amount));
    auto r = amount < 0 ? hud->DeductCash(value, ET::CashSinkType::Customer) : hud->AddCash(value, ET::CashSourceType::None);
    return CommandResult::Ok(r.ok ? std::string() : r.Describe());
}

bool ParseCount(const CommandArgs& args, long long& count) {
    return args.size() == 1 && ParseInt(args[0], count) && count >= -1000000000 && count <= 1000000000;
}

CommandResult CheatEnergy(SimGame&, const CommandArgs& args) {
    long long count = 0;
    if (!ParseCount(args, count)) return CommandResult::Error("expects a whole number from -1000000000 to 1000000000");
    UIManager* hud = UIManager::Instance();
    int value = static_cast<int>(count < 0 ? -count : count);
    auto r = count < 0 ? hud->DeductEnergy(value, ET::EnergySinkType::None) : hud->AddEnergy(value, ET::EnergySourceType::None);
    return CommandResult::Ok(r.ok ? std::string() : r.Describe());
}

CommandResult CheatXp(SimGame&, const CommandArgs& args) {
    long long count = 0;
    if (!ParseCount(args, count)) return CommandResult::Error("expects a whole number from -1000000000 to 1000000000");
    UIManager::Instance()->AddUpdate_UserXp(static_cast<int>(count));
    return CommandResult::Ok();
}

void RegisterHudCommands(Console& console) {
    console.Register({"cheat", "cash", "DOLLARS", "developer cheat: adds DOLLARS through the HUD (negative takes away)", CheatCash});
    console.Register({"cheat", "energy", "N", "developer cheat: adds N energy through the HUD (negative takes away)", CheatEnergy});
    console.Register({"cheat", "xp", "N", "developer cheat: adds N XP through the HUD (negative takes away)", CheatXp});
}

const ConsoleSection hudSection{15, "hud", RegisterHudCommands};

}  // namespace

}  // namespace Tillwick::Sim
