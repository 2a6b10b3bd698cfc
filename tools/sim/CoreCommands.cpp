// Console commands and state of the player state, the clock, the gate and the splash.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <malloc.h>
#include <cstdlib>
#include <cstring>

#include <cxxabi.h>
#include <unistd.h>

#include "autoplay/Autoplayer.h"
#include "platform/runtime/Tween.h"
#include "scene/StoreInvariants.h"
#include "catalogue/ShopManager.h"
#include "core/Prefs.h"
#include "diagnostics/Cheats.h"
#include "interaction/Gate.h"
#include "logistics/NextDeliveryPopUp.h"
#include "monetization/AdsManagement/AdsCaller.h"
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

std::string TypeName(const std::type_info* type) {
    if (!type) return "?";
    int status = 0;
    char* name = abi::__cxa_demangle(type->name(), nullptr, nullptr, &status);
    std::string out = status == 0 && name ? name : type->name();
    std::free(name);
    for (const char* ns : {"Tillwick::Quillfen::", "Tillwick::Engine::", "Tillwick::"})
        for (std::size_t at; (at = out.find(ns)) != std::string::npos;) out.erase(at, std::strlen(ns));
    return out;
}

// One line for a long frame: its time, the stages that took most of it, the slowest single
// call and what the store's player did in it.
std::string DescribeSlowFrame(const Engine::FrameProfile& p, double ms, const std::string& steps) {
    std::vector<int> order(Engine::FrameProfile::Stages);
    for (int i = 0; i < Engine::FrameProfile::Stages; ++i) order[i] = i;
    std::sort(order.begin(), order.end(), [&](int a, int b) { return p.stageMs[a] > p.stageMs[b]; });
    char buf[160];
    std::snprintf(buf, sizeof buf, "slow frame %llu: %.2f ms;", static_cast<unsigned long long>(p.frame), ms);
    std::string out = buf;
    for (int i = 0; i < 3 && p.stageMs[order[i]] >= 0.05; ++i) {
        std::snprintf(buf, sizeof buf, " %s %.2f", Engine::FrameProfile::stageNames[order[i]], p.stageMs[order[i]]);
        out += buf;
    }
    std::snprintf(buf, sizeof buf, "; slowest %s %.2f ms in %s", TypeName(p.slowestType).c_str(), p.slowestMs,
                  Engine::FrameProfile::stageNames[p.slowestStage]);
    out += buf;
    if (!steps.empty()) out += "; player: " + steps;
    return out;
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

// The heap the game holds, as its allocator counts it: under the sanitizer its own count,
// which leaves out the freed blocks it holds back and its records of each block; otherwise
// the C library's.
extern "C" std::size_t __sanitizer_get_current_allocated_bytes() __attribute__((weak));
long long HeapKilobytes() {
    if (__sanitizer_get_current_allocated_bytes) return static_cast<long long>(__sanitizer_get_current_allocated_bytes() / 1024);
    const struct mallinfo2 m = mallinfo2();
    return static_cast<long long>((m.uordblks + m.hblkhd) / 1024);
}

// Days played by the store's own player from wherever the game stands. Words after DAYS:
// `lines` one line per day as its summary tells it; `counts` with each line the process's
// memory (resident and heap) and the scene's objects, routines (the player's own left out)
// and tweens the next morning, at its first moment
// with no tween running and no ad break counting down (or 10 s in), and whether a delivery
// is on its way, whose clock is one of the routines (the soak compares them); `checksums` the state's checksum every 600
// frames;
// `reload FRAME` the game sent away and started again at that frame, the player carrying on;
// `frames N` stops after N frames played, done or not; `timing` the frames' wall time at the
// end; `trace` every step on the error stream; `slow` (with timing) a line for each frame
// over 1.67 ms saying where its time went.
CommandResult AutoplayDays(const Console& console, SimGame& game, const CommandArgs& args) {
    long long days = 1, reloadAt = -1, frameBudget = -1;
    bool lines = false, counts = false, trace = false, checksums = false, timing = false, slow = false, strict = false, gotDays = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "lines") lines = true;
        else if (a == "counts") counts = true;
        else if (a == "trace") trace = true;
        else if (a == "checksums") checksums = true;
        else if (a == "timing") timing = true;
        else if (a == "slow") timing = slow = true;
        else if (a == "strict") strict = true;
        else if (a == "reload" && i + 1 < args.size() && ParseInt(args[i + 1], reloadAt) && reloadAt >= 0) ++i;
        else if (a == "frames" && i + 1 < args.size() && ParseInt(args[i + 1], frameBudget) && frameBudget > 0) ++i;
        else if (!gotDays && ParseInt(a, days) && days >= 1 && days <= 10000) gotDays = true;
        else return CommandResult::Error("expects [DAYS] [lines] [counts] [checksums] [reload FRAME] [frames N] [timing] [slow] [strict] [trace]");
    }
    std::string pending, frameSteps;
    Engine::FrameProfile profile;
    // The morning's counts wait for the new day's pop-ups and an ad break's few seconds of
    // counting down to finish.
    double countsDue = -1;
    auto quiet = [&game] {
        const auto* ads = QuillfenMonetization::AdsManagement::AdsCaller::Instance();
        return game.runtime().tweens().ActiveCount() == 0 && !(ads && ads->_autoAdInvoked);
    };
    Quillfen::Autoplayer* playing = nullptr;
    auto printCounts = [&game, &pending, &playing] {
        Engine::Runtime& rt = game.runtime();
        const Quillfen::NextDeliveryPopUp* delivery = game.scene().deliveryPopUp;
        // The player's one routine has ended once its last day is done.
        const std::size_t own = playing && !playing->finished() ? 1 : 0;
        std::printf("%s; memory %lld KB, heap %lld KB, objects %zu, routines %zu, tweens %zu, deliveries %d\n", pending.c_str(),
                    ResidentKilobytes(), HeapKilobytes(), static_cast<std::size_t>(rt.ObjectCount()), rt.RunningRoutineCount() - own,
                    static_cast<std::size_t>(rt.tweens().ActiveCount()), delivery && delivery->isProcessingOrders ? 1 : 0);
        std::fflush(stdout);
    };
    auto start = [&](int toPlay) {
        Quillfen::Autoplayer* bot = Quillfen::StartAutoplayer(game.runtime(), game.scene(), toPlay);
        playing = bot;
        bot->strict = strict;
        if (trace || slow)
            bot->onStep = [trace, slow, &frameSteps](const std::string& step) {
                if (trace) std::fprintf(stderr, "%s\n", step.c_str());
                if (slow) frameSteps += (frameSteps.empty() ? "" : ", ") + step;
            };
        // Lines go out as the days end, so a long run shows its progress.
        // With counts, the line waits for the next morning: the summary's own tweens and
        // routines are done by then, and what is left is what the day left behind.
        if (lines)
            bot->onDay = [counts, &pending](const Quillfen::AutoplayedDay& day) {
                pending = Quillfen::DescribeDay(day);
                for (const std::string& m : day.missed) pending += "\n  missed " + m;
                if (counts) return;
                std::printf("%s\n", pending.c_str());
                std::fflush(stdout);
            };
        if (lines && counts) bot->onMorning = [&game, &countsDue] { countsDue = game.runtime().time().time + 10; };
        return bot;
    };
    Quillfen::Autoplayer* bot = start(static_cast<int>(days));
    if (!bot) return CommandResult::Error("the game is not running");
    // A day with its morning and evening takes well under an hour of game time; one that
    // does not end by then is a player stuck.
    double dayLimit = game.runtime().time().time + 3600;
    std::size_t played = 0;
    // With the checking mode on, its first broken rule ends the run.
    auto* check = game.runtime().FindObjectOfType<Quillfen::StoreInvariants>();
    std::vector<double> frameMs;
    std::string sums;
    double simSeconds = 0, wallSeconds = 0;
    const bool oneByOne = checksums || timing || reloadAt >= 0 || frameBudget > 0;
    if (slow) game.runtime().SetFrameProfile(&profile);
    long long framesPlayed = 0;
    bool outOfFrames = false;
    while (!bot->finished() && game.runtime().time().time < dayLimit && !outOfFrames) {
        if (!oneByOne) {
            game.Frames(30);
        } else {
            for (int f = 0; f < 30; ++f) {
                const auto t0 = std::chrono::steady_clock::now();
                const double g0 = game.runtime().time().time;
                game.Frames(1);
                outOfFrames = frameBudget > 0 && ++framesPlayed >= frameBudget;
                const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
                if (timing) frameMs.push_back(ms);
                if (slow && ms > 1.67) std::printf("%s\n", DescribeSlowFrame(profile, ms, frameSteps).c_str());
                frameSteps.clear();
                wallSeconds += ms / 1000.0;
                simSeconds += game.runtime().time().time - g0;
                const auto frame = game.runtime().time().frameCount;
                if (checksums && frame % 600 == 0)
                    sums += "frame " + std::to_string(frame) + " checksum " + console.State(game)["checksum"].get<std::string>() + "\n";
                if (reloadAt >= 0 && frame >= static_cast<unsigned long long>(reloadAt)) {
                    // Sent away mid-play and opened again: the save, the load, and a player
                    // who carries on with the days left.
                    reloadAt = -1;
                    const int left = static_cast<int>(days) - static_cast<int>(bot->days().size());
                    game.runtime().Destroy(bot->gameObject());
                    game.Frames(1);
                    game.Restart();
                    if (!game.scene().errors.empty()) return CommandResult::Error("the reload failed: " + game.scene().errors.front());
                    if (checksums) sums += "reloaded, checksum " + console.State(game)["checksum"].get<std::string>() + "\n";
                    bot = start(left);
                    if (slow) game.runtime().SetFrameProfile(&profile);
                    check = game.runtime().FindObjectOfType<Quillfen::StoreInvariants>();
                    played = 0;
                    break;
                }
                if (outOfFrames) break;
            }
        }
        if (countsDue >= 0 && (quiet() || game.runtime().time().time >= countsDue)) {
            countsDue = -1;
            printCounts();
        }
        if (check && !check->violation.empty()) break;
        if (!bot->violation.empty()) break;
        if (bot->days().size() != played) {
            played = bot->days().size();
            dayLimit = game.runtime().time().time + 3600;
        }
    }
    game.runtime().SetFrameProfile(nullptr);
    if (countsDue >= 0) printCounts();
    std::string out = sums;
    if (!out.empty() && !timing) out.pop_back();
    if (timing && !frameMs.empty()) {
        std::vector<double> sorted = frameMs;
        std::sort(sorted.begin(), sorted.end());
        auto at = [&](double q) { return sorted[std::min(sorted.size() - 1, static_cast<std::size_t>(q * static_cast<double>(sorted.size())))]; };
        char line[256];
        std::snprintf(line, sizeof line, "timing: %zu frames, %.1f s of game in %.2f s of wall (%.0fx), tick p50 %.3f ms, p99 %.3f ms, worst %.3f ms, over 1.67 ms %zu",
                      sorted.size(), simSeconds, wallSeconds, wallSeconds > 0 ? simSeconds / wallSeconds : 0.0, at(0.5), at(0.99), sorted.back(),
                      static_cast<std::size_t>(std::count_if(sorted.begin(), sorted.end(), [](double ms) { return ms > 1.67; })));
        out += line;
    }
    const bool done = bot->finished() || outOfFrames;
    const std::string doing = bot->doing(), missed = bot->violation;
    game.runtime().Destroy(bot->gameObject());
    game.Frames(1);
    if (check && !check->violation.empty())
        return CommandResult::Error(check->violation);
    if (!missed.empty()) return CommandResult::Error(missed);
    if (!done) return CommandResult::Error(out + (out.empty() ? "" : "; ") + "the player got stuck " + doing + " on day " + std::to_string(Prefs::DayCount()));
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
    auto* splash = SplashScreenManager::Instance();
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
    auto autoplay = [&console](SimGame& g, const CommandArgs& a) { return AutoplayDays(console, g, a); };
    console.Register({"day", "autoplay", "[DAYS] [lines] [counts] [checksums] [reload FRAME] [frames N] [timing] [slow] [strict] [trace]",
                      "the store's own player plays DAYS days (1): orders, stocks, prices, serves, ends the day and starts the next", autoplay});
    console.AddStatePart(CoreState);
}

const ConsoleSection coreSection{10, "core", RegisterCoreCommands};

}  // namespace

}  // namespace Tillwick::Sim
