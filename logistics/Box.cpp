// Box base.
#include "logistics/Box.h"

#include "core/SoundManager.h"
#include "logistics/BoxManager.h"

namespace Tillwick::Quillfen {

void Box::OnCollisionEnter(const Engine::Collision&) {
    if (!hasThrown) return;
    hasThrown = false;
    if (::SoundManager::Instance()) ::SoundManager::Instance()->PlaySound(SoundType::Box_Drop, hapticForce::Light);
}

void Box::OnDestroy() {
    // However a box goes, the world list must not keep it.
    if (BoxManager* boxes = BoxManager::Instance()) boxes->Forget(this);
}

}  // namespace Tillwick::Quillfen
