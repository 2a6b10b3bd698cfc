// Asking for a rewarded advertisement. The ads manager serves it once the ad networks
// join; until then LocalRewardedAds stands in and grants or refuses as it is told.
#pragma once

#include <functional>
#include <utility>
#include <vector>

#include "platform/runtime/Component.h"

namespace QuillfenMonetization::EventsTracking {

// Where an ad was asked for.
enum class AdCallLocation {
    None = 0,
    Auto = 1,
    Banner = 2,
    LoadingScreen = 3,
    AppUnpause = 4,
    CustomerProcessed = 5,
    InstantDelivery = 6,
    FreeCash = 7,
    FreeEnergy = 8,
};

}  // namespace QuillfenMonetization::EventsTracking

namespace QuillfenMonetization::AdsManagement {

using EventsTracking::AdCallLocation;

class IRewardedAds {
public:
    virtual ~IRewardedAds() = default;
    // `userReward` runs once, on the main thread, with whether the reward was earned.
    virtual void PlayRewardedAd(AdCallLocation location, std::function<void(bool)> userReward) = 0;
};

// Answers at once with `grant`, or, when `holdAnswer` is set, keeps the request open until
// Answer is called (an ad still showing while the app is away).
class LocalRewardedAds final : public Tillwick::Engine::Component, public IRewardedAds {
public:
    bool grant = true;
    bool holdAnswer = false;
    std::vector<AdCallLocation> requests;

    void PlayRewardedAd(AdCallLocation location, std::function<void(bool)> userReward) override {
        requests.push_back(location);
        if (holdAnswer) {
            _pending.push_back(std::move(userReward));
            return;
        }
        if (userReward) userReward(grant);
    }
    bool HasOpenRequest() const { return !_pending.empty(); }
    // Answers the oldest open request.
    void Answer(bool rewarded) {
        if (_pending.empty()) return;
        auto reward = std::move(_pending.front());
        _pending.erase(_pending.begin());
        if (reward) reward(rewarded);
    }

private:
    std::vector<std::function<void(bool)>> _pending;
};

}  // namespace QuillfenMonetization::AdsManagement
