// The house cards in the window.
#include "monetization/AdsManagement/AdCards.h"

#include <cmath>
#include <string>

#include "core/Operation.h"
#include "platform/runtime/Runtime.h"

namespace QuillfenMonetization::AdsManagement {

namespace Engine = Tillwick::Engine;
using Tillwick::Quillfen::OperationResult;

// Mirrors the ad networks' state in the game's window. The view keeps no state of its own about
// what is showing: LateUpdate and CloseCard both ask the networks afresh through Showing, which
// returns the first one with a card, AdMob before AppLovin. Closing only tells the network; the
// objects change at the next LateUpdate.
Engine::IAdNetworkService* AdCardView::Showing(Engine::IAdNetworkService::Card& shown) const {
    const Engine::AdServices* ads = runtime().services().ads;
    if (!ads) return nullptr;
    for (Engine::IAdNetworkService* n : {ads->admob, ads->applovin})
        if (n && n->ShowingCard(shown)) return n;
    return nullptr;
}

bool AdCardView::ShowingCard(Engine::IAdNetworkService::Card& shown) const { return Showing(shown) != nullptr; }

OperationResult AdCardView::CloseCard() {
    Engine::IAdNetworkService::Card shown;
    Engine::IAdNetworkService* network = Showing(shown);
    if (!network) return OperationResult::Silent("no ad card is showing");
    network->CloseCard();
    return OperationResult::Ok();
}

namespace {

void SetShown(Engine::GameObject* o, bool shown) {
    // Switches only on a change, so calling it every frame does not set the same state again.
    // Unassigned objects are skipped.
    if (o && o->activeSelf() != shown) o->SetActive(shown);
}

bool AnyView(const Engine::AdServices* ads, Engine::AdFormat format) {
    if (!ads) return false;
    for (const Engine::IAdNetworkService* n : {ads->admob, ads->applovin})
        if (n && n->ShowingView(format)) return true;
    return false;
}

}  // namespace

// After the ads manager has taken this frame's callbacks: the card follows what they did.
void AdCardView::LateUpdate() {
    Engine::IAdNetworkService::Card shown;
    const bool showing = Showing(shown) != nullptr;
    SetShown(card, showing);
    if (showing) {
        SetShown(rewardLine, shown.format == Engine::AdFormat::Rewarded);
        // Rounded up, so 4.2 seconds reads 5 and 0 appears only when the time has run out.
        if (countdownText) countdownText->text = std::to_string(static_cast<int>(std::ceil(shown.secondsLeft)));
    }
    const Engine::AdServices* ads = runtime().services().ads;
    // Both strips give way while a full-screen card is up and return by themselves afterwards.
    SetShown(banner, !showing && AnyView(ads, Engine::AdFormat::Banner));
    SetShown(mrec, !showing && AnyView(ads, Engine::AdFormat::Mrec));
}

}  // namespace QuillfenMonetization::AdsManagement
