// The store's collision matrix.
#include "core/StoreLayers.h"

#include "platform/physics/PhysicsWorld.h"

namespace Tillwick::Quillfen {

// Switches off collisions for five layer pairs in the physics world it is given; a pair not listed
// here keeps the setting that world already has.
void ApplyStoreCollisionMatrix(Engine::PhysicsWorld& physics) {
    using namespace StoreLayers;
    physics.SetLayerCollision(Held, Player, false);
    physics.SetLayerCollision(Held, Held, false);
    physics.SetLayerCollision(Held, IgnoreRaycast, false);
    physics.SetLayerCollision(Player, Characters, false);
    physics.SetLayerCollision(Characters, Characters, false);
}

}  // namespace Tillwick::Quillfen
