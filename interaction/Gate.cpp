// The entrance gate.
#include "interaction/Gate.h"

#include "catalogue/ShopManager.h"
#include "core/Prefs.h"
#include "core/SoundManager.h"
#include "platform/runtime/GameObject.h"
#include "platform/services/EventLog.h"
#include "monetization/AdsManagement/AdMoments.h"
#include "store/DayClock.h"

namespace Tillwick::Quillfen {

// Opens and closes the store's entrance, keeping the saved flag, the shop manager, the two meshes
// and the outline in step with isOpen. Start restores the saved state through the same
// ShopOpenClose that a tap goes through.
void Gate::OnEnable() {
    if (auto* shop = ShopManager::Instance(); shop && !shop->shopGate) shop->shopGate = this;
}

void Gate::Start() {
    OnEnable();  // the store may have joined after the gate
    ShopOpenClose(Prefs::ShopIsOpened(), true);
}

void Gate::ShopOpenClose(bool open, bool disableOutline) {
    DayClock* clock = DayClock::Instance();
    if (open && clock && !clock->hasShopOpened && !clock->_dayEnded) clock->StartDayTimer();
    // Read after StartDayTimer, which may have begun the day just now. Closing passes whatever the
    // clock says; opening needs a begun day, and without a clock isOpen stays as it was.
    bool dayBegun = clock && clock->hasShopOpened;
    if (dayBegun || !open) {
        // isOpen still holds the old state here, so restoring a closed gate that is already closed
        // reports no event.
        if (isOpen != open) Engine::ReportEvent(open ? "GateOpened" : "GateClosed");
        isOpen = open;
        Prefs::SetShopIsOpened(open);
        if (auto* shop = ShopManager::Instance()) shop->isOpened = open;
        if (auto* sound = SoundManager::Instance()) sound->PlaySound(SoundType::ShopOpenClosed, hapticForce::Light);
        if (OpenMesh) OpenMesh->SetActive(open);
        if (CloseMesh) CloseMesh->SetActive(!open);
    }
    outline = isOpen ? OpenOutline : CloseOutline;
    if (!disableOutline) Interact(!isOpen);
}

void Gate::ShopOpenCloseClicked() {
    ShopOpenClose(!isOpen, false);
    QuillfenMonetization::AdsManagement::AdMoment();
}

void Gate::Interact(bool isRightInteraction) {
    (void)isRightInteraction;
    outline = isOpen ? OpenOutline : CloseOutline;
    // A closed gate glows in the right colour, an open one in the wrong colour.
    Interactable::Interact(!isOpen);
}

}  // namespace Tillwick::Quillfen
