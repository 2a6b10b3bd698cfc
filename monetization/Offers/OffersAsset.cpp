// Reading and checking the authored offer panels.
#include "monetization/Offers/OffersAsset.h"

#include <nlohmann/json.hpp>

#include "platform/storage/AtomicFile.h"
#include "platform/storage/JsonEntry.h"

namespace QuillfenMonetization::Offers {

using Tillwick::Engine::JsonEntry;

// Problems are appended to errors and parsing carries on where it can, so one run reports as many
// as possible. A returned asset may therefore be partial, and callers need to look at errors as
// well.
OffersAsset ParseOffers(const std::string& text, const std::string& label, std::vector<std::string>& errors) {
    OffersAsset out;
    // The last argument turns exceptions off, so broken text comes back as a discarded value.
    nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
    if (j.is_discarded()) {
        errors.push_back(label + ": not valid JSON");
        return out;
    }
    JsonEntry root(j, label, errors, {"showOffersAtStart", "supportFormUrl", "offers"});
    if (!root.ok()) return out;
    out.showOffersAtStart = root.Flag("showOffersAtStart", false);
    out.supportFormUrl = root.Text("supportFormUrl");
    const nlohmann::json* list = root.List("offers");
    if (!list) return out;
    for (std::size_t i = 0; i < list->size(); ++i) {
        JsonEntry e((*list)[i], label + ": offers[" + std::to_string(i) + "]", errors,
                    {"panel", "everyDay", "startingFromDay", "afterEveryNDay", "endingOnDay", "openCloseTime", "rewardEnergyCount",
                     "validApplicationPauseDuration"});
        // A bad entry is dropped alone; the ones after it are still read.
        if (!e.ok()) continue;
        OfferEntry o;
        o.panel = e.Text("panel");
        // An empty name passes here so that the remaining fields are still checked; the entry is
        // left out at the end of the loop.
        if (!o.panel.empty() && o.panel != "DiscordPanel" && o.panel != "RateUsPanel") {
            e.Error("'panel' must be DiscordPanel or RateUsPanel, not '" + o.panel + "'");
            continue;
        }
        o.dayRule.everyDay = e.Flag("everyDay", false);
        o.dayRule.startingFromDay = e.Whole("startingFromDay", 1, !o.dayRule.everyDay);
        o.dayRule.afterEveryNDay = e.Whole("afterEveryNDay", 0);
        // Falls back to the starting day, so a rule with only startingFromDay 4 covers day 4
        // alone.
        o.dayRule.endingOnDay = e.Whole("endingOnDay", o.dayRule.startingFromDay, !o.dayRule.everyDay);
        // Reported, but the entry is kept; unless everyDay is set, such a range matches no day.
        if (o.dayRule.endingOnDay < o.dayRule.startingFromDay) e.Error("'endingOnDay' comes before 'startingFromDay'");
        o.openCloseTime = e.Number("openCloseTime", 0.8f);
        // Written as a negated range so that a NaN, which fails every comparison, is rejected too.
        if (!(o.openCloseTime >= 0 && o.openCloseTime <= 5)) {
            e.Error("'openCloseTime' must be 0 to 5 seconds");
            o.openCloseTime = 0.8f;
        }
        o.rewardEnergyCount = e.Whole("rewardEnergyCount", 20);
        if (o.rewardEnergyCount < 0 || o.rewardEnergyCount > 255) {
            e.Error("'rewardEnergyCount' must be 0 to 255");
            // An out-of-range value is replaced by the default after the error, so the kept entry
            // holds a usable amount.
            o.rewardEnergyCount = 20;
        }
        o.validApplicationPauseDuration = e.Number("validApplicationPauseDuration", 10);
        if (!o.panel.empty()) out.offers.push_back(o);
    }
    return out;
}

// An unreadable file adds one error and yields a default asset with nothing parsed into it.
OffersAsset LoadOffers(const std::filesystem::path& offersFolder, std::vector<std::string>& errors) {
    const std::filesystem::path file = offersFolder / "offers.json";
    auto text = Tillwick::Engine::ReadFileText(file);
    if (!text) {
        errors.push_back(file.string() + ": cannot be read");
        return {};
    }
    return ParseOffers(*text, file.string(), errors);
}

}  // namespace QuillfenMonetization::Offers
