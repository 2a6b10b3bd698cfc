// The cashier licence's row of the shop panel: locked until its level, then sold for energy,
// then owned. Its button buys through the HUD, like the licence and expansion rows.
#pragma once

#include "catalogue/ShopData.h"
#include "core/Event.h"
#include "core/Operation.h"
#include "platform/runtime/Component.h"
#include "platform/runtime/Routine.h"
#include "platform/widgets/Widgets.h"

namespace Tillwick::Quillfen {

class ServicesLicenseHolder : public Engine::Component {
public:
    LicenseStatus _licenseStatus = LicenseStatus::Locked;
    Engine::Text* PriceText = nullptr;
    Engine::Text* UnlockAtText = nullptr;
    Engine::GameObject* UnlockedObject = nullptr;
    Engine::GameObject* LockedObject = nullptr;
    Engine::GameObject* AvailableObject = nullptr;
    License currentLicense;

    // Shows the row's look for the licence as the shop file and the player's level have it.
    void SetLicenseStatus();
    OperationResult PurchaseLicense();

protected:
    void Start() override;
    void OnDestroy() override;

private:
    Engine::Routine WaitForShopData();
    Event<>::Token _levelUpCard = 0;
};

}  // namespace Tillwick::Quillfen
