// The authored offer panels: their order, day rules and rewards (assets/offers/offers.json).
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "monetization/Offers/OfferPanel.h"

namespace QuillfenMonetization::Offers {

struct OfferEntry {
    std::string panel;  // "DiscordPanel" or "RateUsPanel"
    OfferDayRule dayRule;
    float openCloseTime = 0.8f;
    int rewardEnergyCount = 20;
    float validApplicationPauseDuration = 10;
};

struct OffersAsset {
    bool showOffersAtStart = false;
    std::string supportFormUrl;
    std::vector<OfferEntry> offers;
};

OffersAsset ParseOffers(const std::string& text, const std::string& label, std::vector<std::string>& errors);
OffersAsset LoadOffers(const std::filesystem::path& offersFolder, std::vector<std::string>& errors);

}  // namespace QuillfenMonetization::Offers
