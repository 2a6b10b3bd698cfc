// Our own house cards: where a network's ads are cards drawn in the game's window (the
// desktop's, and the simulated ones), the full-screen card with its count-down and close
// button, and the banner and MREC strips, shown while the network shows them.
#pragma once

#include "platform/runtime/Component.h"
#include "platform/runtime/GameObject.h"
#include "platform/services/AdServices.h"
#include "platform/widgets/Widgets.h"

namespace Tillwick::Quillfen {
struct OperationResult;
}

namespace QuillfenMonetization::AdsManagement {

class AdCardView : public Tillwick::Engine::Component {
public:
    Tillwick::Engine::GameObject* card = nullptr;
    Tillwick::Engine::GameObject* rewardLine = nullptr;  // shown on rewarded cards only
    Tillwick::Engine::Text* countdownText = nullptr;
    Tillwick::Engine::GameObject* banner = nullptr;
    Tillwick::Engine::GameObject* mrec = nullptr;

    // The card showing now, and from which network; false when none is.
    bool ShowingCard(Tillwick::Engine::IAdNetworkService::Card& shown) const;
    // The card's close button.
    Tillwick::Quillfen::OperationResult CloseCard();

protected:
    void LateUpdate() override;

private:
    Tillwick::Engine::IAdNetworkService* Showing(Tillwick::Engine::IAdNetworkService::Card& shown) const;
};

}  // namespace QuillfenMonetization::AdsManagement
