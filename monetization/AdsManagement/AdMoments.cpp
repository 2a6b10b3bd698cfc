// The ad moments' entry points.
#include "monetization/AdsManagement/AdMoments.h"

#include "core/Prefs.h"
#include "core/Tutorial.h"
#include "monetization/AdsManagement/AdsCaller.h"
#include "monetization/AdsManagement/AdsManager.h"
#include "monetization/Offers/OfferPanel.h"
#include "platform/runtime/Runtime.h"

namespace QuillfenMonetization::AdsManagement {

// Passes moments of play on to the ad caller, the offers and the banner, looking each one up at
// the time of the call and doing nothing if it is absent.
void AdMoment() {
    if (AdsCaller* caller = AdsCaller::Instance()) caller->PlayAutoInterstitial();
}

void NewDayStarted() {
    AdMoment();
    if (Offers::OffersManager* offers = Offers::OffersManager::Instance()) offers->OnNewDayStarted();
}

void CheckAndShowBanner() {
    AdsManager* ads = AdsManager::Instance();
    if (!ads) return;
    // All three conditions must hold to show the banner. If one fails, a hide is asked for only
    // while a banner is marked visible.
    if (Prefs::UserLevel() >= 3 && !ads->runtime().services().app.isTablet && Tillwick::Quillfen::Tutorial::CanShowAds())
        ads->ShowBanner(AdCallLocation::Banner);
    else if (AdsManager::BannerIsVisible)
        ads->HideBanner();
}

}  // namespace QuillfenMonetization::AdsManagement
