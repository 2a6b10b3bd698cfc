// Console commands and state of the player state, the clock, the gate and the splash.
#include <cstdio>

#include <unistd.h>

#include "autoplay/Autoplayer.h"
#include "platform/runtime/Tween.h"
#include "scene/StoreInvariants.h"
#include "catalogue/ShopManager.h"
#include "core/Prefs.h"
#include "diagnostics/Cheats.h"
#include "interaction/Gate.h"
#include "tools/sim/Console.h"
#include "ui/SplashScreenManager.h"
#include "ui/UIManager.h"

namespace Tillwick::Sim {

using QuillfenMonetization::AdsManagement::SplashScreenManager;
using Quillfen::ShopManager;
using Quillfen::DayClock;
using Quillfen::UIManager;

namespace {

CommandResult Wait(SimGame& game, const CommandArgs& args) {
    double s = 0;
    if (args.size() != 1 || !ParseDouble(args[0], s) || s < 0 || s > 1e7) return CommandResult::Error("expects seconds, 0 or more");
    game.Seconds(s);
    return CommandResult::Ok();
}

CommandResult Frames(SimGame& game, const CommandArgs& args) {
    long long n = 0;
    if (args.size() != 1 || !ParseInt(args[0], n) || n < 0 || n > 100000000) return CommandResult::Error("expects a frame count");
    game.Frames(static_cast<int>(n));
    return CommandResult::Ok();
}

CommandResult GateTo(SimGame& game, const CommandArgs& args, bool open) {
    if (!args.empty()) return CommandResult::Error("takes no arguments");
    Quillfen::Gate* gate = game.scene().gate;
    if (gate->isOpen != open) gate->ShopOpenCloseClicked();
    return CommandResult::Ok();
}

CommandResult GateOpen(SimGame& game, const CommandArgs& args) { return GateTo(game, args, true); }
CommandResult GateClose(SimGame& game, const CommandArgs& args) { return GateTo(game, args, false); }

CommandResult GateToggle(SimGame& game, const CommandArgs& args) {
    if (!args.empty()) return CommandResult::Error("takes no arguments");
    game.scene().gate->ShopOpenCloseClicked();
    return CommandResult::Ok();
}

CommandResult Pause(SimGame& game, const CommandArgs& args, bool paused) {
    if (!args.empty()) return CommandResult::Error("takes no arguments");
    game.runtime().SetPaused(paused);
    return CommandResult::Ok();
}

CommandResult Restart(SimGame& game, const CommandArgs& args) {
    if (!args.empty()) return CommandResult::Error("takes no arguments");
    game.Restart();
    if (!game.scene().errors.empty()) return CommandResult::Error(game.scene().errors.front());
    return CommandResult::Ok();
}

CommandResult AddHour(SimGame&, const CommandArgs& args) {
    if (!args.empty()) return CommandResult::Error("takes no arguments");
    return CommandResult::Ok(Quillfen::Cheats::AddHour().ok ? "" : "there is no HUD");
}

CommandResult Day(SimGame&, const CommandArgs& args) {
    if (!args.empty()) return CommandResult::Error("takes no arguments");
    UIManager* hud = UIManager::Instance();
    if (!DayClock::Instance()->_dayEnded) return CommandResult::Error("the day has not ended yet");
    auto r = hud->StartNewDay();
    return CommandResult::Ok(r.ok ? std::string() : r.Describe());
}

// The process's resident memory, from the kernel's own count (0 where there is none).
long long ResidentKilobytes() {
    std::FILE* f = std::fopen("/proc/self/statm", "r");
    if (!f) return 0;
    long long pages = 0, resident = 0;
    const int read = std::fscanf(f, "%lld %lld", &pages, &resident);
    std::fclose(f);
    return read == 2 ? resident * (sysconf(_SC_PAGESIZE) / 1024) : 0;
}

// Days played by the store's own player from wherever the game stands; with `lines`, one
// line per day as its summary tells it.
CommandResult AutoplayDays(SimGame& game, const CommandArgs& args) {
    long long days = 1;
    // `trace` (for following a run by hand) prints every step on the error stream.
    CommandArgs rest = args;
    const bool trace = !rest.empty() && rest.back() == "trace";
    if (trace) rest.pop_back();
    // `counts`: with each day's line, the process's memory and the scene's objects, routines
    // and tweens once the day is done and the store empty (the soak compares them).
    const bool counts = !rest.empty() && rest.back() == "counts";
    if (counts) rest.pop_back();
    const bool lines = !rest.empty() && rest.back() == "lines";
    const std::size_t count = rest.size() - (lines ? 1 : 0);
    if (count > 1 || (count == 1 && (!ParseInt(rest[0], days) || days < 1 || days > 10000)))
        return CommandResult::Error("expects [DAYS] [lines] [counts] [trace]");
    Quillfen::Autoplayer* bot = Quillfen::StartAutoplayer(game.runtime(), game.scene(), static_cast<int>(days));
    if (!bot) return CommandResult::Error("the game is not running");
    if (trace) bot->onStep = [](const std::string& step) { std::fprintf(stderr, "%s\n", step.c_str()); };
    // Lines go out as the days end, so a long run shows its progress.
    if (lines)
        bot->onDay = [&game, counts](const Quillfen::AutoplayedDay& day) {
            std::string line = Quillfen::DescribeDay(day);
            if (counts) {
                Engine::Runtime& rt = game.runtime();
                line += "; memory " + std::to_string(ResidentKilobytes()) + " KB, objects " + std::to_string(rt.ObjectCount()) + ", routines " +
                        std::to_string(rt.RunningRoutineCount()) + ", tweens " + std::to_string(rt.tweens().ActiveCount());
            }
            std::printf("%s\n", line.c_str());
            std::fflush(stdout);
        };
    // A day with its morning and evening takes well under an hour of game time; one that
    // does not end by then is a player stuck.
    double dayLimit = game.runtime().time().time + 3600;
    std::size_t played = 0;
    // With the checking mode on, its first broken rule ends the run.
    auto* check = game.runtime().FindObjectOfType<Quillfen::StoreInvariants>();
    while (!bot->finished() && game.runtime().time().time < dayLimit) {
        game.Frames(30);
        if (check && !check->violation.empty()) break;
        if (bot->days().size() != played) {
            played = bot->days().size();
            dayLimit = game.runtime().time().time + 3600;
        }
    }
    std::string out;
    const bool done = bot->finished();
    const std::string doing = bot->doing();
    game.runtime().Destroy(bot->gameObject());
    game.Frames(1);
    if (check && !check->violation.empty())
        return CommandResult::Error("frame " + std::to_string(check->violationFrame) + ": " + check->violation);
    if (!done) return CommandResult::Error(out + "the player got stuck " + doing + " on day " + std::to_string(Prefs::DayCount()));
    return CommandResult::Ok(out);
}

void CoreState(SimGame&, nlohmann::ordered_json& s) {
    UIManager* hud = UIManager::Instance();
    DayClock* dayClock = DayClock::Instance();
    ShopManager* shop = ShopManager::Instance();
    s["UserCash"] = StoredFloat(Prefs::UserCash());
    s["UserEnergy"] = Prefs::UserEnergy();
    s["UserXP"] = Prefs::UserXp();
    s["UserLevel"] = Prefs::UserLevel();
    s["DayCount"] = Prefs::DayCount();
    // The live clock; the store holds the same number once the game is paused or closed.
    s["RemainingDayTime"] = dayClock ? dayClock->_remainingDayTime : Prefs::RemainingDayTime();
    s["ShopIsOpened"] = Prefs::ShopIsOpened() ? 1 : 0;
    s["clock"] = dayClock ? dayClock->ClockText() : "";
    s["hasShopOpened"] = dayClock && dayClock->hasShopOpened;
    s["_dayEnded"] = dayClock && dayClock->_dayEnded;
    s["isDayTime"] = shop && shop->isDayTime;
    s["isOpened"] = shop && shop->isOpened;
    s["urgentAlert"] = hud ? hud->urgentAlertTerm : "";
    auto* splash = SplashScreenManager::instance;
    s["splash"] = {{"isLoading", SplashScreenManager::isLoading},
                   {"fill", splash ? std::round(static_cast<double>(splash->_lastFill) * 1000.0) / 1000.0 : 1.0},
                   {"AllDataLoaded", splash ? splash->AllDataLoaded() : true}};
}

void RegisterCoreCommands(Console& console) {
    auto pause = [](SimGame& g, const CommandArgs& a) { return Pause(g, a, true); };
    auto resume = [](SimGame& g, const CommandArgs& a) { return Pause(g, a, false); };
    console.Register({"clock", "advance", "SECONDS", "lets SECONDS of game time pass at 60 frames a second", Wait});
    console.Register({"clock", "frames", "N", "runs N frames", Frames});
    console.Register({"clock", "addhour", "", "takes an hour off the working day (the developer shortcut)", AddHour});
    console.Register({"game", "pause", "", "pauses the game, as sending the app away does (everything saves)", pause});
    console.Register({"game", "resume", "", "resumes a paused game", resume});
    console.Register({"game", "restart", "", "sends the game away and starts it again on the same data folder", Restart});
    console.Register({"gate", "open", "", "opens the entrance gate (the first opening starts the day)", GateOpen});
    console.Register({"gate", "close", "", "closes the entrance gate", GateClose});
    console.Register({"gate", "toggle", "", "presses the gate once, as the action key does", GateToggle});
    console.Register({"day", "new", "", "starts the next day once the running one has ended", Day});
    console.Register({"day", "autoplay", "[DAYS] [lines] [counts] [trace]", "the store's own player plays DAYS days (1): orders, stocks, prices, serves, ends the day and starts the next", AutoplayDays});
    console.AddStatePart(CoreState);
}

const ConsoleSection coreSection{10, "core", RegisterCoreCommands};

}  // namespace

}  // namespace Tillwick::Sim
