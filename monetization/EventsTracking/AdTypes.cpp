// Names of the ad enumerations, as the reports carry them.
#include "monetization/EventsTracking/AdTypes.h"

namespace QuillfenMonetization::EventsTracking {

// Turns the ad enumerations into the text used in reports. Call locations go through a switch, ad
// types through a table indexed by their value, and networks through a single test; values without
// a name of their own get a fallback text.
std::string_view ToString(AdCallLocation location) {
    switch (location) {
        case AdCallLocation::None: return "None";
        case AdCallLocation::Auto: return "Auto";
        case AdCallLocation::Banner: return "Banner";
        case AdCallLocation::LoadingScreen: return "LoadingScreen";
        case AdCallLocation::AppUnpause: return "AppUnpause";
        case AdCallLocation::CustomerProcessed: return "CustomerProcessed";
        case AdCallLocation::InstantDelivery: return "InstantDelivery";
        case AdCallLocation::FreeCash: return "FreeCash";
        case AdCallLocation::FreeEnergy: return "FreeEnergy";
    }
    return "Unknown";
}

}  // namespace QuillfenMonetization::EventsTracking

namespace QuillfenMonetization::AdsManagement {

std::string_view ToString(AdType type) {
    // The order must match AdType, because the enumerator's value is the index: Rewarded is 3 and
    // reads the fourth name.
    static constexpr std::string_view kNames[] = {"Banner", "Mrec", "Interstitial", "Rewarded", "AppOpen",
                                                  "NativeAd", "CollapsableBanner", "TabBanner", "Undefined"};
    // A negative value wraps to a very large index, so the one comparison below catches both ends.
    auto i = static_cast<std::size_t>(type);
    return i < std::size(kNames) ? kNames[i] : "Unknown";
}

std::string_view ToString(AdSdkType type) { return type == AdSdkType::Admob ? "Admob" : "Applovin"; }

}  // namespace QuillfenMonetization::AdsManagement
