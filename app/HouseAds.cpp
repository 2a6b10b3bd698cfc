// The desktop's house cards.
#include "app/HouseAds.h"

namespace Tillwick::App {

namespace {

void HouseCards(Engine::SimulatedAdNetwork& n) {
    n.fillPercent = 100;
    n.initDelay = 0.5f;
    n.loadLatency = 1;
    n.interstitialLength = 5;
    n.rewardedLength = 8;
    n.appOpenLength = 3;
    n.revenue.fill(0);
}

}  // namespace

HouseAds::HouseAds(Engine::Log* log, const std::string& locale) : _review(log) {
    // Both networks get identical settings, so a card behaves the same whichever of them serves
    // it.
    HouseCards(_first);
    HouseCards(_second);
    _consent.formAvailable = false;
    _consent.status = Engine::ConsentStatus::NotRequired;
    _region.countryCode = Engine::LocalRegionLookup::CountryOfLocale(locale);
    // The table points at this object's own members; a copy would still point into the first
    // object, hence the deleted copy operations.
    _services = {&_first, &_second, &_consent, &_region, &_connectivity, &_review};
}

bool HouseAds::CardShowing() const { return _first.FullScreenShowing() || _second.FullScreenShowing(); }

}  // namespace Tillwick::App
