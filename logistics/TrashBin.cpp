// The trash bin and the clean-up of empty boxes.
#include "logistics/TrashBin.h"

#include <algorithm>
#include <cmath>

#include "core/SoundManager.h"
#include "core/Tutorial.h"
#include "interaction/InteractionSystem.h"
#include "logistics/BoxManager.h"
#include "logistics/ProductBox.h"
#include "monetization/AdsManagement/AdsCaller.h"
#include "monetization/EventsTracking/EventsTracker.h"
#include "platform/physics/Rigidbody.h"
#include "platform/runtime/GameObject.h"
#include "platform/runtime/Runtime.h"
#include "platform/runtime/Tween.h"
#include "platform/services/EventLog.h"
#include "store/Wallet.h"
#include "ui/UIManager.h"

namespace Tillwick::Quillfen {

namespace ET = QuillfenMonetization::EventsTracking;

namespace {

// Gets rid of boxes in two ways: an object handed to DumpItem flies into the bin in an arc, and a
// loose box that hits the bin while the player looks at one shrinks away where it is. Both freeze
// the body first and end in Discarded for the event, sound and ad. isInTransition makes the bin
// ignore further objects while a flight runs. A separate paid clean-up spends energy to clear
// empty boxes.
void Freeze(Engine::GameObject* obj) {
    if (auto* rb = obj->GetComponent<Engine::Rigidbody>()) rb->SetKinematic(true);
}

// Any box that is not a product box counts as having something left in it.
bool LeftItems(const Box& box) {
    const auto* product = dynamic_cast<const ProductBox*>(&box);
    return !product || product->ItemsAvailable();
}

}  // namespace

void TrashBin::DumpItem(Engine::GameObject* obj) {
    if (isInTransition || !obj) return;
    // Set before the flight starts, so a second call cannot begin another one; the end of
    // DumpFlight clears it.
    isInTransition = true;
    StartRoutine(DumpFlight(Engine::Ref<Engine::GameObject>(obj)));
}

Engine::Routine TrashBin::DumpFlight(Engine::Ref<Engine::GameObject> obj) {
    obj->SetLayer(0);
    obj->transform.SetParent(nullptr, true);
    Freeze(obj.Get());
    const Engine::Vector3 start = obj->transform.position();
    const Engine::Vector3 end = dumpTarget ? dumpTarget->transform.position() : transform().position();
    const Engine::Vector3 startScale = obj->transform.localScale();
    const InteractionSystem* is = InteractionSystem::Instance();
    const float duration = is ? is->PlaceItemSpeedTime : 0.2f;
    const float height = is ? is->tempHeight : 2.0f;
    float elapsed = 0;
    while (elapsed < duration) {
        // The object may be destroyed between frames. The flight then stops early, but the flag is
        // still cleared and Discarded still runs.
        if (!obj) break;
        const float t = elapsed / duration;
        // The sine lifts the straight path into an arc, highest halfway: with a height of 2 the
        // object is 2 units above the line at t 0.5.
        obj->transform.SetPosition(start + (end - start) * t + Engine::Vector3(0, std::sin(3.14159265f * t) * height, 0));
        // Full size for the first half, then shrinking evenly: at t 0.75 shrink is 0.5, so the
        // object is at half scale.
        const float shrink = t < 0.5f ? 0.0f : std::clamp((t - 0.5f) / 0.5f, 0.0f, 1.0f);
        obj->transform.SetLocalScale(startScale * (1.0f - shrink));
        elapsed += runtime().time().deltaTime;
        co_await Engine::NextFrame{};
    }
    if (obj) {
        // The loop ends without a step at t 1, so the final place and zero scale are set here.
        obj->transform.SetPosition(end);
        obj->transform.SetLocalScale(Engine::Vector3(0));
        runtime().Destroy(obj.Get());
    }
    isInTransition = false;
    Discarded();
}

void TrashBin::Discarded() {
    Engine::ReportEvent("BoxDiscarded");
    if (::SoundManager::Instance()) ::SoundManager::Instance()->PlaySound(SoundType::TrashThrow, hapticForce::Medium);
    if (auto* ads = QuillfenMonetization::AdsManagement::AdsCaller::Instance()) ads->ShowAutoInterstitial();
}

void TrashBin::OnCollisionEnter(const Engine::Collision& collision) {
    if (isInTransition || !collision.gameObject) return;
    Box* box = collision.gameObject->GetComponentInParent<Box>();
    InteractionSystem* is = InteractionSystem::Instance();
    // The player must be looking at a trash bin, so a box that merely rolls against one is kept.
    if (!box || box->isDumping || !is || !dynamic_cast<TrashBin*>(is->InView())) return;
    if (box == is->Picked()) return;  // the box in the hands goes in through the trash action
    if (!Tutorial::TrashAllowed()) return;
    is->InteractionInView = nullptr;
    // The manager lets go of the box now, before the tween destroys its object.
    if (BoxManager* boxes = BoxManager::Instance()) boxes->RemoveBox(box);
    // Only a notice: a box with items left is thrown away all the same.
    if (LeftItems(*box))
        if (UIManager* hud = UIManager::Instance()) hud->ShowRefusal(OperationResult::Refused(LocalizationType::ItemsLeftInBox));
    Engine::GameObject* obj = box->gameObject();
    obj->SetLayer(0);
    Freeze(obj);
    // The tween finishes later, so the callback holds a reference it can test in case the object
    // is already gone.
    Engine::Ref<Engine::GameObject> ref(obj);
    Engine::Tweens::Scale(obj->transform, 0.0f, kShrinkSeconds).OnComplete([ref] {
        if (Engine::GameObject* o = ref.Get()) Engine::Runtime::Current().Destroy(o);
    });
    Discarded();
    Tutorial::Complete(AlertName::DumpEmptyBox);
}

OperationResult DeleteExtraEmptyBoxes() {
    Wallet* wallet = Wallet::Instance();
    BoxManager* boxes = BoxManager::Instance();
    if (!wallet || !boxes) return OperationResult::Silent("the store is not here");
    // Affordability is the condition and the payment belongs to the action, with the energy taken
    // before the boxes are cleared.
    OperationResult r = Perform([&] { return wallet->CanAffordEnergy(kCleanUpEnergy); },
                   [&] {
                       (void)wallet->DeductEnergy(kCleanUpEnergy, EnergySinkType::CleanGarbage);
                       if (auto* tracker = ET::EventsTracker::Instance())
                           tracker->TrackGameItemPurchased(ET::PurchasableGameItemType::CleaningSupplies, ET::PurchasableGameItemCategory::Services,
                                                           ET::GameItemPurchaseSources::Energy, static_cast<float>(kCleanUpEnergy), 0);
                       boxes->ClearBoxesEmpty();
                   });
    if (UIManager* hud = UIManager::Instance()) hud->ShowRefusal(r);
    return r;
}

}  // namespace Tillwick::Quillfen
