// The player's hands on the first-person body: each frame the aiming ray from the camera
// tells the interaction system what is aimed at, with the right or wrong highlight for what
// is held; and the hands carry out what it decides: hold a box before the camera, throw
// it, carry a rack (a crate opened in the hands becomes one) at a depth set by the look
// pitch, turn it, set it down, put it back, remove it when sold.
#pragma once

#include <vector>

#include "interaction/Interactable.h"
#include "interaction/InteractionSystem.h"
#include "platform/physics/PhysicsTypes.h"
#include "platform/runtime/Component.h"

namespace Tillwick::Engine {
class Camera;
class Collider;
class GameObject;
class Transform;
}  // namespace Tillwick::Engine

namespace Tillwick::Quillfen {

class InteractionSystem;
class Rack;

class PlayerInteractionController : public Engine::Component {
public:
    Engine::Transform* cam = nullptr;      // the player's camera
    Engine::Transform* CamRoot = nullptr;  // the pitch pivot
    float rayDistance = 3.5f;
    Engine::LayerMask IntractLayerMask = 0;       // nothing held
    Engine::LayerMask ShelfIntractLayerMask = 0;  // a box held: shelves and the bin
    Engine::GameObject* BoxHolder = nullptr;
    Engine::GameObject* RackHolder = nullptr;

    Engine::Vector3 startRackPos{0};
    Engine::Vector3 startRackRot{0};
    float RackYRot = 0;
    float rotChangeVal = 0;
    Engine::GameObject* rackTrans = nullptr;
    // The held rack's look: green where it may stand, red where it overlaps, plain at rest.
    enum class RackLook { Rest, Green, Red };
    RackLook rackMaterial = RackLook::Rest;
    std::vector<Rack*> racksInHold;

    Engine::Ref<Interactable> InteractionPicked;
    Engine::Ref<Interactable> InteractionInView;
    Engine::Ref<Engine::Collider> hitCollider;

    float ThrowForce = 10;
    float PickupSpeedTime = 0.5f;
    bool isBoxInHold = false;
    bool isRackInHold = false;
    bool isNewRack = false;

    // The rack holder's depth for a look pitch in degrees (positive looks down): 5 looking
    // up, 1.5 from 45 degrees down.
    static float RackDepthForPitch(float pitchDegrees);
    // The direction a box is thrown in: 45 degrees above the view.
    static Engine::Vector3 ThrowDirection(const Engine::Transform& camera);

    void Aim();

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void LateUpdate() override;
    void OnApplicationPause(bool paused) override;

private:
    void Subscribe(bool on);
    void ClearView();
    void OnInteractionPicked();
    void OnInteractionDroped();
    void OnInteractionPlaced();
    void OnBoxOpenClose(bool isOpen);
    void OnRackRotated(float angleChange);
    void OnCancelRackBuild();
    void OnRackCollision(bool collided);
    void OnRackInteractionDelete();
    void Offer(Interactable& target);
    void HoldBox(Interactable& box);
    void HoldRack(Rack& rack);
    void TakeRack(Engine::GameObject* root);
    void PutRackBack(bool animate);
    void ForgetHeld();
    void CarryRack();
    Engine::Ref<InteractionSystem> _is;
    bool _subscribed = false;
};

// The held box's wall watch: while it touches a wall the box cannot be thrown.
class BoxInteract : public Engine::Component {
public:
    Engine::GameObject* redOutLineObj = nullptr;
    void OnCollisionStay(const Engine::Collision& collision) override;
    void OnCollisionExit(const Engine::Collision& collision) override;
    void OnDisable() override;
};

// The player's body pushes loose boxes it walks into.
class CharacterPush : public Engine::Component {
public:
    float pushStrength = 5;
    // A push of the body along the horizontal part of the walk's direction.
    static void Push(Engine::Rigidbody& body, const Engine::Vector3& moveDirection, float strength);
};

// Keeps its object's world rotation while the parent turns.
class FixedWorldRotation : public Engine::Component {
protected:
    void Start() override;
    void LateUpdate() override;

private:
    Engine::Quaternion _rotation{1, 0, 0, 0};
};

}  // namespace Tillwick::Quillfen
