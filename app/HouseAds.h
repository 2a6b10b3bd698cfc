// The desktop's advertising: our own house cards, drawn by the game in its window and served
// by two local networks that never open a connection. They always fill, earn nothing, and a
// rewarded card grants once its count-down has run out. House cards collect nothing, so no
// consent form is needed; the region is the one the desktop's language setting names.
#pragma once

#include <string>

#include "platform/services/AdServices.h"
#include "platform/services/LocalAdServices.h"

namespace Tillwick::Engine {
class Log;
}

namespace Tillwick::App {

class HouseAds {
public:
    HouseAds(Engine::Log* log, const std::string& locale);
    HouseAds(const HouseAds&) = delete;
    HouseAds& operator=(const HouseAds&) = delete;

    Engine::AdServices* services() { return &_services; }
    // A full-screen card is up: the player's hands and look wait, the pointer is for its button.
    bool CardShowing() const;

private:
    Engine::SimulatedAdNetwork _first{"House", 1}, _second{"House", 2};
    Engine::LocalConsent _consent;
    Engine::LocalRegionLookup _region;
    Engine::LocalConnectivity _connectivity;
    Engine::LocalInAppReview _review;
    Engine::AdServices _services;
};

}  // namespace Tillwick::App
