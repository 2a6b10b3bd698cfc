// The headless day's summary.
#include "tools/sim/Summary.h"

#include <cstdio>

#include "alerts/AlertSystem.h"
#include "core/Prefs.h"
#include "ui/UIManager.h"

namespace Tillwick::Sim {

namespace {

// Two decimals and the sign after the dollar mark: 12.5 gives "$12.50" and -3 gives "$-3.00".
// snprintf cuts off whatever does not fit in buf.
std::string Dollars(double value) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "$%.2f", value);
    return buf;
}

// Each event name with how often it came, in the order they first came.
std::string WhatHappened(const std::vector<std::pair<std::string, std::size_t>>& counts) {
    if (counts.empty()) return "nothing was logged";
    std::string out;
    // The separator is chosen while out still holds only the earlier names, so the first name gets
    // none. Counts of sale 3 and restock 1 give "sale x3, restock"; a single occurrence carries no
    // number.
    for (auto& [name, n] : counts) out += (out.empty() ? "" : ", ") + name + (n > 1 ? " x" + std::to_string(n) : "");
    return out;
}

// How far Nolly's steps have come.
std::string TutorialProgress(const Quillfen::AlertSystem* alerts) {
    // An empty answer leaves the line out of the summary altogether, which is why the other
    // answers bring their own newline and DaySummary adds none.
    if (!alerts || alerts->ShopAlerts.empty()) return {};
    const std::size_t done = alerts->CompletedSteps().size(), all = alerts->ShopAlerts.size();
    if (!alerts->Started()) return "Nolly's steps: not begun (the language is not chosen)\n";
    if (alerts->Finished()) return "Nolly's steps: all " + std::to_string(all) + " done\n";
    return "Nolly's steps: " + std::to_string(done) + " of " + std::to_string(all) + " done, now " + std::string(ToString(alerts->activeAlert)) + "\n";
}

}  // namespace

std::string DaySummary(SimGame& game, const std::vector<std::pair<std::string, std::size_t>>& events) {
    auto* hud = Quillfen::UIManager::Instance();
    std::string out;
    out += "Day " + std::to_string(Prefs::DayCount());
    // Without a HUD there is no clock text to show, so the day number is followed directly by the
    // game time.
    out += hud ? (Quillfen::DayClock::Instance()->_dayEnded ? ", ended at " : ", running at ") + hud->ClockText() : std::string();
    // The cast drops the fraction: 93.7 prints as 93.
    out += " (" + std::to_string(static_cast<long long>(game.runtime().time().time)) + " s of game time)\n";
    out += "Cash " + Dollars(Prefs::UserCash()) + ", energy " + std::to_string(Prefs::UserEnergy()) + ", level " +
           std::to_string(Prefs::UserLevel()) + " (" + std::to_string(Prefs::UserXp()) + " XP)\n";
    out += "Customers served today: " + std::to_string(Prefs::InDayServedCustomerCount()) + ", their income " +
           Dollars(Prefs::InDayCustomerIncome()) + "\n";
    out += TutorialProgress(game.scene().alerts);
    out += "What happened: " + WhatHappened(events) + "\n";
    return out;
}

}  // namespace Tillwick::Sim
