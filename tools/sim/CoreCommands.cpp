// Console commands and state of the player state, the clock, the gate and the splash.
#include "catalogue/ShopManager.h"
#include "core/Prefs.h"
#include "interaction/Gate.h"
#include "tools/sim/Console.h"
#include "ui/SplashScreenManager.h"
#include "ui/UIManager.h"

namespace Tillwick::Sim {

using QuillfenMonetization::AdsManagement::SplashScreenManager;
using Quillfen::ShopManager;
using Quillfen::UIManager;

namespace {

CommandResult Wait(SimGame& game, const std::vector<std::string>& args) {
    double s = 0;
    if (args.size() != 1 || !ParseDouble(args[0], s) || s < 0 || s > 1e7) return CommandResult::Error("expects seconds, 0 or more");
    game.Seconds(s);
    return CommandResult::Ok();
}

CommandResult Frames(SimGame& game, const std::vector<std::string>& args) {
    long long n = 0;
    if (args.size() != 1 || !ParseInt(args[0], n) || n < 0 || n > 100000000) return CommandResult::Error("expects a frame count");
    game.Frames(static_cast<int>(n));
    return CommandResult::Ok();
}

CommandResult GateCommand(SimGame& game, const std::vector<std::string>& args) {
    if (args.size() != 1) return CommandResult::Error("expects open, close or toggle");
    Quillfen::Gate* gate = game.scene().gate;
    if (args[0] == "toggle")
        gate->ShopOpenCloseClicked();
    else if (args[0] == "open") {
        if (!gate->isOpen) gate->ShopOpenCloseClicked();
    } else if (args[0] == "close") {
        if (gate->isOpen) gate->ShopOpenCloseClicked();
    } else {
        return CommandResult::Error("expects open, close or toggle, not '" + args[0] + "'");
    }
    return CommandResult::Ok();
}

CommandResult Pause(SimGame& game, const std::vector<std::string>& args, bool paused) {
    if (!args.empty()) return CommandResult::Error("takes no arguments");
    game.runtime().SetPaused(paused);
    return CommandResult::Ok();
}

CommandResult AddHour(SimGame&, const std::vector<std::string>& args) {
    if (!args.empty()) return CommandResult::Error("takes no arguments");
    UIManager::Instance()->AddHour();
    return CommandResult::Ok();
}

CommandResult Day(SimGame&, const std::vector<std::string>& args) {
    if (args.size() != 1 || args[0] != "new") return CommandResult::Error("expects 'new'");
    UIManager* hud = UIManager::Instance();
    if (!hud->_dayEnded) return CommandResult::Error("the day has not ended yet");
    hud->StartNewDay();
    return CommandResult::Ok();
}

// One whole day: past the splash, a new day if the saved one has ended, the gate opened,
// the clock run out. The autoplayer takes over the playing later.
CommandResult AutoplayDay(SimGame& game, const std::vector<std::string>& args) {
    if (!args.empty()) return CommandResult::Error("takes no arguments");
    UIManager* hud = UIManager::Instance();
    game.Seconds(7);
    if (hud->_dayEnded) {
        hud->StartNewDay();
        game.Seconds(0.5);
    }
    if (!game.scene().gate->isOpen) game.scene().gate->ShopOpenCloseClicked();
    double limit = game.runtime().time().time + 3600;
    while (!hud->_dayEnded && game.runtime().time().time < limit) game.Seconds(1);
    game.Seconds(1);
    return CommandResult::Ok();
}

void CoreState(SimGame&, nlohmann::ordered_json& s) {
    UIManager* hud = UIManager::Instance();
    ShopManager* shop = ShopManager::Instance();
    s["UserCash"] = Prefs::UserCash();
    s["UserEnergy"] = Prefs::UserEnergy();
    s["UserXP"] = Prefs::UserXp();
    s["UserLevel"] = Prefs::UserLevel();
    s["DayCount"] = Prefs::DayCount();
    // The live clock; the store holds the same number once the game is paused or closed.
    s["RemainingDayTime"] = hud ? hud->_remainingDayTime : Prefs::RemainingDayTime();
    s["ShopIsOpened"] = Prefs::ShopIsOpened() ? 1 : 0;
    s["clock"] = hud ? hud->ClockText() : "";
    s["hasShopOpened"] = hud && hud->hasShopOpened;
    s["_dayEnded"] = hud && hud->_dayEnded;
    s["isDayTime"] = shop && shop->isDayTime;
    s["isOpened"] = shop && shop->isOpened;
    s["urgentAlert"] = hud ? hud->urgentAlertTerm : "";
    auto* splash = SplashScreenManager::instance;
    s["splash"] = {{"isLoading", SplashScreenManager::isLoading},
                   {"fill", splash ? std::round(static_cast<double>(splash->_lastFill) * 1000.0) / 1000.0 : 1.0},
                   {"AllDataLoaded", splash ? splash->AllDataLoaded() : true}};
}

}  // namespace

void RegisterCoreCommands(Console& console) {
    console.Register("wait", "wait SECONDS", Wait);
    console.Register("frames", "frames N", Frames);
    console.Register("gate", "gate open|close|toggle", GateCommand);
    console.Register("pause", "pause", [](SimGame& g, const std::vector<std::string>& a) { return Pause(g, a, true); });
    console.Register("resume", "resume", [](SimGame& g, const std::vector<std::string>& a) { return Pause(g, a, false); });
    console.Register("addhour", "addhour", AddHour);
    console.Register("day", "day new", Day);
    console.Register("autoplay-day", "autoplay-day", AutoplayDay);
    console.AddStatePart(CoreState);
}

}  // namespace Tillwick::Sim
