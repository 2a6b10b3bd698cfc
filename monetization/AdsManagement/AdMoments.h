// The moments of play at which the game asks for an ad. The subsystems that own each moment
// call these; they do nothing where the ads are not part of the scene.
#pragma once

namespace QuillfenMonetization::AdsManagement {

// A natural pause in play: the automatic ad break may start its count-down.
void AdMoment();
// A new day has started, after its transition: an ad moment and the day's offer.
void NewDayStarted();
// The banner is shown from level 3 on (never on a tablet, nor during the guided first day)
// and hidden below.
void CheckAndShowBanner();

}  // namespace QuillfenMonetization::AdsManagement
