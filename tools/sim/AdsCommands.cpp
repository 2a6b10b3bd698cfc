// Console commands and state of the advertisements: the simulated networks' outcomes, ads
// asked for by hand, the viewer skipping or closing the showing ad.
#include <cmath>
#include <optional>

#include "monetization/AdsManagement/AdsCaller.h"
#include "monetization/AdsManagement/AdsManager.h"
#include "monetization/EventsTracking/EventTypes.h"
#include "tools/sim/Console.h"

namespace Tillwick::Sim {

namespace {

namespace Ads = QuillfenMonetization::AdsManagement;
using Ads::AdCallLocation;
using Ads::AdsManager;
using Engine::SimulatedAdNetwork;

// What the last rewarded ad asked for by hand answered; none while it runs.
struct HandRewarded {
    // Lets a script steer the simulated ad networks and act as the viewer. Reward and Network
    // change how the networks behave, Show and Hide ask AdsManager, and Skip and Close end a
    // full-screen ad that is on screen. The handlers check their words first and return an error
    // before changing anything. g_handRewarded carries the answer to a rewarded ad from its
    // callback to AdsState, which reports it beside the state of the manager and the networks.
    bool asked = false;
    // Empty between the request and the callback, so AdsState can tell waiting from a refusal.
    std::optional<bool> answer;
};
// Kept outside Show because the callback can run after that command has returned.
HandRewarded g_handRewarded;

// The position of the optional network word is given by at. Left out, both networks are meant;
// with "grant admob" and at = 1, only admob. An empty list means that error has been set, and
// callers test for that, since a valid choice gives at least one network. Extra words are an error
// too.
std::vector<SimulatedAdNetwork*> Networks(SimGame& game, const CommandArgs& args, std::size_t at, std::string& error) {
    if (args.size() <= at) return {&game.platform().admob, &game.platform().applovin};
    if (args.size() == at + 1 && args[at] == "admob") return {&game.platform().admob};
    if (args.size() == at + 1 && args[at] == "applovin") return {&game.platform().applovin};
    error = "the network is 'admob' or 'applovin' (or none: both)";
    return {};
}

CommandResult Reward(SimGame& game, const CommandArgs& args) {
    if (args.empty() || (args[0] != "grant" && args[0] != "refuse")) return CommandResult::Error("expects 'grant' or 'refuse'");
    std::string error;
    auto nets = Networks(game, args, 1, error);
    if (nets.empty()) return CommandResult::Error(error);
    for (auto* n : nets) n->grantRewards = args[0] == "grant";
    return CommandResult::Ok();
}

CommandResult Network(SimGame& game, const CommandArgs& args) {
    if (args.empty() || (args[0] != "fill" && args[0] != "nofill" && args[0] != "fail"))
        return CommandResult::Error("expects 'fill', 'nofill' or 'fail', then optionally 'admob' or 'applovin'");
    std::string error;
    auto nets = Networks(game, args, 1, error);
    if (nets.empty()) return CommandResult::Error(error);
    // The words were checked above, so whatever is neither fill nor nofill here is fail.
    const auto mode = args[0] == "fill" ? SimulatedAdNetwork::FillMode::Fill
                      : args[0] == "nofill" ? SimulatedAdNetwork::FillMode::NoFill
                                            : SimulatedAdNetwork::FillMode::Fail;
    for (auto* n : nets) n->mode = mode;
    return CommandResult::Ok();
}

std::optional<AdCallLocation> ParseLocation(const std::string& text) {
    // Goes through the enumerators by number, so it relies on FreeEnergy being the last and on
    // there being no gaps; a value added after it would not be found.
    for (int i = 0; i <= static_cast<int>(AdCallLocation::FreeEnergy); ++i) {
        auto l = static_cast<AdCallLocation>(i);
        if (QuillfenMonetization::EventsTracking::FirstLetterSmall(ToString(l)) == text || ToString(l) == text) return l;
    }
    return std::nullopt;
}

// An Ok only says that the manager was asked, not that an ad came up.
CommandResult Show(SimGame&, const CommandArgs& args) {
    AdsManager* ads = AdsManager::Instance();
    if (!ads) return CommandResult::Error("there is no ads manager");
    if (args.empty() || args.size() > 2) return CommandResult::Error("expects interstitial|rewarded|banner|mrec|appopen and optionally a call location");
    std::optional<AdCallLocation> location = AdCallLocation::None;
    // The name is parsed only when given. A failed parse returns here, so location holds a value
    // at every dereference below.
    if (args.size() == 2 && !(location = ParseLocation(args[1]))) return CommandResult::Error("no call location named '" + args[1] + "'");
    const std::string& type = args[0];
    if (type == "interstitial") {
        ads->PlayInterstitialAd(*location);
    } else if (type == "rewarded") {
        // Cleared before the call: if the callback ran inside PlayRewardedAd, clearing afterwards
        // would wipe its answer.
        g_handRewarded = {true, std::nullopt};
        ads->PlayRewardedAd(*location, [](bool rewarded) { g_handRewarded.answer = rewarded; });
    } else if (type == "banner") {
        // A banner without a named location counts as Banner, not as the None the other types get.
        ads->ShowBanner(args.size() == 2 ? *location : AdCallLocation::Banner);
    } else if (type == "mrec") {
        ads->ShowMrec(*location);
    } else if (type == "appopen") {
        ads->ShowAppOpen(*location);
    } else {
        return CommandResult::Error("no ad type '" + type + "' (interstitial, rewarded, banner, mrec, appopen)");
    }
    return CommandResult::Ok();
}

CommandResult Hide(SimGame&, const CommandArgs& args) {
    AdsManager* ads = AdsManager::Instance();
    if (!ads) return CommandResult::Error("there is no ads manager");
    if (args.size() != 1 || (args[0] != "banner" && args[0] != "mrec")) return CommandResult::Error("expects 'banner' or 'mrec'");
    if (args[0] == "banner")
        ads->HideBanner();
    else
        ads->HideMrec();
    return CommandResult::Ok();
}

// The viewer ends the showing full-screen ad: skipped (early, a rewarded ad earns nothing)
// or closed once watched to the end.
CommandResult EndShowing(SimGame& game, const CommandArgs& args, bool completed) {
    if (!args.empty()) return CommandResult::Error("takes no arguments");
    // Admob is asked first, and the return after the first match means that one command ends at
    // most one ad.
    for (SimulatedAdNetwork* n : {&game.platform().admob, &game.platform().applovin})
        if (n->FullScreenShowing()) {
            n->CloseShowing(completed);
            game.Frames(1);  // the close reaches the game
            return CommandResult::Ok();
        }
    // Not an error, so a script that skips or closes without an ad can go on to its next line.
    return CommandResult::Ok("no advertisement is showing");
}

CommandResult Skip(SimGame& game, const CommandArgs& args) { return EndShowing(game, args, false); }
CommandResult Close(SimGame& game, const CommandArgs& args) { return EndShowing(game, args, true); }

const char* ModeName(SimulatedAdNetwork::FillMode m) {
    return m == SimulatedAdNetwork::FillMode::Fill ? "fill" : m == SimulatedAdNetwork::FillMode::NoFill ? "nofill" : "fail";
}

nlohmann::ordered_json NetworkState(const SimulatedAdNetwork& n) {
    nlohmann::ordered_json ready = nlohmann::ordered_json::object(), shown = nlohmann::ordered_json::object();
    // One number serves as the format and as the index into impressions, so the two must keep the
    // same order.
    for (int i = 0; i < Engine::kAdFormatCount; ++i) {
        auto f = static_cast<Engine::AdFormat>(i);
        ready[Engine::ToString(f)] = n.IsReady(f);
        shown[Engine::ToString(f)] = n.impressions[static_cast<std::size_t>(i)];
    }
    nlohmann::ordered_json s = {{"initialized", n.initialized()}, {"mode", ModeName(n.mode)}, {"rewards", n.grantRewards ? "grant" : "refuse"},
                                {"ready", ready}, {"impressions", shown}};
    // ShowingFormat is asked only while a full-screen ad shows; otherwise the entry is null.
    s["showing"] = n.FullScreenShowing() ? nlohmann::ordered_json(Engine::ToString(n.ShowingFormat())) : nlohmann::ordered_json(nullptr);
    return s;
}

void AdsState(SimGame& game, nlohmann::ordered_json& s) {
    AdsManager* ads = AdsManager::Instance();
    // Without a manager the whole ads entry is left out, networks included.
    if (!ads) return;
    nlohmann::ordered_json last = nlohmann::ordered_json::object();
    // The position in lastCallLocations is taken as the AdType value.
    for (int i = 0; i < static_cast<int>(ads->lastCallLocations.size()); ++i)
        last[std::string(ToString(static_cast<Ads::AdType>(i)))] = std::string(ToString(ads->lastCallLocations[static_cast<std::size_t>(i)]));
    nlohmann::ordered_json out = {{"lastCallLocation", last},
                                  {"gapTimer", std::round(static_cast<double>(ads->adGapTimer) * 100) / 100},
                                  {"gapOver", ads->adsGapOver},
                                  {"bannerVisible", AdsManager::BannerIsVisible},
                                  {"mrecVisible", AdsManager::MrecIsVisible},
                                  {"rewardedRunning", ads->RewardedAdRunning()}};
    // Null until a rewarded ad has been asked for by hand, "waiting" until its callback, then
    // "rewarded" or "not rewarded". The middle test asks only whether there is an answer; the
    // dereference after it reads which one.
    out["pendingRewardedResult"] = !g_handRewarded.asked      ? nlohmann::ordered_json(nullptr)
                                   : g_handRewarded.answer    ? nlohmann::ordered_json(*g_handRewarded.answer ? "rewarded" : "not rewarded")
                                                              : nlohmann::ordered_json("waiting");
    // The adBreak entry exists only when there is an AdsCaller, and its countDown is null unless
    // _autoAdInvoked is set.
    if (auto* caller = Ads::AdsCaller::Instance())
        out["adBreak"] = {{"gapTimer", caller->_autoAdsGapTimer},
                          {"countDown", caller->_autoAdInvoked ? nlohmann::ordered_json(caller->countDownShown) : nlohmann::ordered_json(nullptr)},
                          {"customersForAd", caller->_customerCountForAds},
                          {"moments", caller->autoInterstitialRequests}};
    out["admob"] = NetworkState(game.platform().admob);
    out["applovin"] = NetworkState(game.platform().applovin);
    s["ads"] = out;
}

void RegisterAdsCommands(Console& console) {
    console.Register({"ads", "reward", "grant|refuse [admob|applovin]", "whether the simulated networks' rewarded ads are watched to their reward", Reward});
    console.Register({"ads", "network", "fill|nofill|fail [admob|applovin]", "what the simulated networks' next loads do", Network});
    console.Register({"ads", "show", "interstitial|rewarded|banner|mrec|appopen [LOCATION]", "asks the ads manager for an ad, as the game does", Show});
    console.Register({"ads", "hide", "banner|mrec", "hides the banner or the MREC", Hide});
    console.Register({"ads", "skip", "", "the viewer skips the showing full-screen ad (a rewarded one earns nothing)", Skip});
    console.Register({"ads", "close", "", "the viewer closes the showing full-screen ad as watched to its end", Close});
    console.AddStatePart(AdsState);
}

// Hands RegisterAdsCommands over to the section; nothing else here refers to that function.
const ConsoleSection adsSection{60, "ads", RegisterAdsCommands};

}  // namespace

}  // namespace Tillwick::Sim
