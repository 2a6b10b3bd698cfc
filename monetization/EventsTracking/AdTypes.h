// The kinds of advertisement, the two networks and where an ad was asked for.
#pragma once

#include <string_view>

namespace QuillfenMonetization::EventsTracking {

// Where an ad was asked for; reported with every impression.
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
std::string_view ToString(AdCallLocation location);

}  // namespace QuillfenMonetization::EventsTracking

namespace QuillfenMonetization::AdsManagement {

using EventsTracking::AdCallLocation;

enum class AdType { Banner = 0, Mrec = 1, Interstitial = 2, Rewarded = 3, AppOpen = 4, NativeAd = 5, CollapsableBanner = 6, TabBanner = 7, Undefined = 8 };
inline constexpr int kAdTypeCount = 9;
enum class AdSdkType { Applovin = 0, Admob = 1 };

std::string_view ToString(AdType type);
std::string_view ToString(AdSdkType type);

}  // namespace QuillfenMonetization::AdsManagement
