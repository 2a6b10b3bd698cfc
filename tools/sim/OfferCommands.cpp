// Console commands and state of the offer panels: the day's offer, the community and the
// rating panels, what the player chose.
#include "core/Prefs.h"
#include "monetization/Offers/OfferPanel.h"
#include "tools/sim/Console.h"

namespace Tillwick::Sim {

namespace {

namespace Offers = QuillfenMonetization::Offers;

// Finds a panel by its class: the first one in the manager's priority list that is a T. Null means
// either no manager or no such panel. The list is searched on every call and nothing is cached.
template <class T>
T* Panel() {
    Offers::OffersManager* m = Offers::OffersManager::Instance();
    if (!m) return nullptr;
    for (Offers::OfferPanel* p : m->_priorityViseOffers)
        if (auto* t = dynamic_cast<T*>(p)) return t;
    return nullptr;
}

// Turns a game result into command output: nothing on success, the reason as text on refusal.
// Either way the command counts as carried out.
CommandResult Answer(const Quillfen::OperationResult& r) { return CommandResult::Ok(r.ok ? std::string() : r.Describe()); }

CommandResult OfferShow(SimGame&, const CommandArgs& args) {
    Offers::OffersManager* m = Offers::OffersManager::Instance();
    if (!m) return CommandResult::Error("there is no offers manager");
    // Without arguments this goes through the manager's own handler for a new day, so the choice
    // of panel is left to the manager.
    if (args.empty()) {
        m->OnNewDayStarted();
        // The last offered panel may date from an earlier call, so it counts only if it is open
        // now.
        return CommandResult::Ok(m->lastOfferedPanel && m->lastOfferedPanel->isActive ? "" : "no offer today");
    }
    // Naming a panel skips the day's choice and asks the manager to show that very panel.
    if (args.size() == 1 && args[0] == "discord") return Answer(m->ShowOffer(Panel<Offers::DiscordPanel>()));
    if (args.size() == 1 && args[0] == "rate") return Answer(m->ShowOffer(Panel<Offers::RateUsPanel>()));
    return CommandResult::Error("expects nothing (the day's offer), 'discord' or 'rate'");
}

CommandResult OfferDay(SimGame&, const CommandArgs& args) {
    long long day = 0;
    Offers::OffersManager* m = Offers::OffersManager::Instance();
    if (!m) return CommandResult::Error("there is no offers manager");
    // The count is tested before args[0] is read, and the upper limit keeps the cast to int below
    // from overflowing.
    if (args.size() != 1 || !ParseInt(args[0], day) || day < 1 || day > 100000) return CommandResult::Error("expects a day from 1 to 100000");
    // Whether a panel opened is not said here; `state` shows it under lastOffered and in each
    // panel's open flag.
    m->TestDayStart(static_cast<int>(day));
    return CommandResult::Ok();
}

CommandResult RateShow(SimGame&, const CommandArgs& args) {
    if (!args.empty()) return CommandResult::Error("takes no arguments");
    Offers::OffersManager* m = Offers::OffersManager::Instance();
    if (!m) return CommandResult::Error("there is no offers manager");
    // Does the same as `offer show rate`, under a command of its own.
    return Answer(m->ShowOffer(Panel<Offers::RateUsPanel>()));
}

void OffersState(SimGame& game, nlohmann::ordered_json& s) {
    Offers::OffersManager* m = Offers::OffersManager::Instance();
    if (!m) return;
    nlohmann::ordered_json panels = nlohmann::ordered_json::array();
    // Read once, so that every panel in the list is judged against the same day.
    const int day = Prefs::DayCount();
    for (Offers::OfferPanel* p : m->_priorityViseOffers)
        panels.push_back({{"panel", p->gameObject()->name}, {"open", p->isActive}, {"blocked", p->IsOfferBlocked()},
                          {"eligibleToday", p->dayRule.EligibleOn(day)}});
    // lastOffered is a JSON null, not an empty string, when nothing has been offered. The review
    // requests and opened pages are taken from the game's platform layer, not from the offers
    // manager.
    nlohmann::ordered_json out = {{"panels", panels},
                                  {"lastOffered", m->lastOfferedPanel ? nlohmann::ordered_json(m->lastOfferedPanel->gameObject()->name)
                                                                      : nlohmann::ordered_json(nullptr)},
                                  {"followingOnDiscord", Prefs::IsFollowingOnSocialMedia(SocialMediaType::Discord)},
                                  {"userRatedUs", Prefs::UserRatedUs()},
                                  {"reviewRequests", game.platform().review.requests},
                                  {"opened", game.platform().browser.opened}};
    // Present only if there is a rating panel, so a missing key differs from a count of 0 stars.
    if (auto* rate = Panel<Offers::RateUsPanel>()) out["stars"] = rate->_starCount;
    s["offers"] = out;
}

void RegisterOfferCommands(Console& console) {
    console.Register({"offer", "show", "[discord|rate]", "opens the day's offer panel (as a new day does), or the one named", OfferShow});
    console.Register({"offer", "day", "N", "sets the day count to N and picks that day's offer", OfferDay});
    console.Register({"rate", "show", "", "opens the rating panel", RateShow});
    console.AddStatePart(OffersState);
}

const ConsoleSection offerSection{65, "offers", RegisterOfferCommands};

}  // namespace

}  // namespace Tillwick::Sim
