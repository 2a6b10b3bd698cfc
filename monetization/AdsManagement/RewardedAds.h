// Asking for a rewarded advertisement. The ads manager serves it; LocalRewardedAds stands
// in where a test wants to answer by hand.
#pragma once

#include <functional>
#include <utility>
#include <vector>

#include "monetization/EventsTracking/AdTypes.h"
#include "platform/runtime/Component.h"

namespace QuillfenMonetization::AdsManagement {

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
