// The in-game ad moments' entry point. The moments themselves join with the advertising
// capability; the game's calls are in place and counted.
#pragma once

#include "core/AbstractSingleton.h"
#include "platform/runtime/Component.h"

namespace QuillfenMonetization::AdsManagement {

class AdsCaller : public Tillwick::Engine::Component {
public:
    static inline Tillwick::Engine::Ref<AdsCaller> Instance;
    int autoInterstitialRequests = 0;

    void ShowAutoInterstitial() { ++autoInterstitialRequests; }
    void Awake() override { Tillwick::Quillfen::ClaimInstance(Instance, this, true); }
};

}  // namespace QuillfenMonetization::AdsManagement
