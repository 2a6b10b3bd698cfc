// One job applicant and, once hired, the store's cashier for the day: it walks to an offer
// point with its CV, waits to be interviewed, reacts to the decision, and either works the
// counter until the day is over and the store empty, or walks away to be pooled.
#pragma once

#include <string>
#include <vector>

#include "ai/AiTypes.h"
#include "ai/CashierHiringPanel.h"
#include "ai/CashierTuning.h"
#include "core/SoundTypes.h"
#include "interaction/Interactable.h"

namespace Tillwick::Engine {
class Collider;
class NavAgent;
}  // namespace Tillwick::Engine
#include "platform/animation/Animator.h"
#include "platform/runtime/Component.h"
#include "platform/runtime/Object.h"


namespace Tillwick::Quillfen::AI {

enum class CashierState : int {
    JustInitialized = 0, GoingToOfferPoint = 1, WaitingOnOfferPoint = 2, BeingInterviewed = 3, Hired = 4, Rejected = 5,
    GoingToCashCounter = 6, WorkingOnCashCounter = 7, GoingToEndPoint = 8,
};
const char* ToString(CashierState state);

enum class CashierAnimationType : int { Idle = 0, Walk = 1, Working = 2, Reaction = 3 };
enum class CashierWalkType : int { CV_Holding_Simple = 0, CV_Holding_Passive = 1, Normal = 2 };
enum class CashierIdleType : int { JustBreathing = 0, Normal = 1, CV_Holding = 2 };
enum class CashierReactionType : int { Bad = 0, Good = 1 };
const char* ToString(CashierAnimationType type);

// Where an applicant comes from, waits, and leaves to.
struct CashierRoadPointsDataSet {
    Engine::GameObject* spawnPoint = nullptr;
    Engine::GameObject* offerPoint = nullptr;
    Engine::GameObject* endPoint = nullptr;
};

class Cashier;

// The cashier as the player aims at it.
class CashierOutline : public Interactable {
public:
    CashierOutline() { interactionType = InteractionType::Cashier; }
    Cashier* cashier = nullptr;
    bool OutlineIsHighlighted() const { return outlineShown; }
    // The action button, or a tap while the outline is highlighted.
    OperationResult CashierClicked();
};

class Cashier : public Engine::Component, public Engine::AnimationEventReceiver {
public:
    GenderType genderType = GenderType::Male;
    CashierState currentState = CashierState::JustInitialized;
    bool initialized = false;
    float pathGlitchCheckingTimer = 0;
    Engine::GameObject* cvProp = nullptr;
    Engine::GameObject* headArrow = nullptr;
    int skinIndex = 0;
    CashierLook look;
    std::string displayingName;
    CashierWageDatum cashierWageDatum;
    Engine::GameObject* interviewCamPoint = nullptr;
    CashierRoadPointsDataSet roadPointsDataSet;
    Engine::Ref<Engine::GameObject> currentDestinationTarget;
    Engine::NavAgent* aiPath = nullptr;
    float normalWalkSpeed = 1.5f;
    float passiveWalkSpeed = 0.8f;
    Engine::Animator* animator = nullptr;
    CashierAnimationType currentAnimationType = CashierAnimationType::Idle;
    CashierWalkType walkType = CashierWalkType::CV_Holding_Simple;
    CashierIdleType idleType = CashierIdleType::CV_Holding;
    CashierReactionType lastReaction = CashierReactionType::Good;
    std::vector<Engine::Collider*> colliders;
    CashierOutline* currentSkinOutLine = nullptr;

    void Initialize(const CashierRoadPointsDataSet& route);
    // A hire kept from earlier today: at the counter at once, working.
    void ResumeAtCounter(const CashierRoadPointsDataSet& route);
    void TakeNextDecision();
    OperationResult StartInterview();
    void InterviewEnded(CashierHiringStatus status);
    void GoToEndPoint(float walkDelay);
    void ReleaseWalk();
    void GoInSleepMode(Engine::GameObject* sleepingPoint);
    void SwitchToAnimation(CashierAnimationType type);
    void SwitchToAnimation(CashierReactionType reaction, bool justSetParams);
    void SetWalkType(CashierWalkType type);
    void SetIdleType(CashierIdleType type);
    // Called by an event of the idle animation.
    void SwitchIdleAnimation();
    void OnAnimationEvent(const Engine::AnimationEvent& event) override;
    const std::string& FaceSprite() const { return look.face; }
    // Where the walk stands, worked out as for customers without a pending path counting.
    AiPathState PathState() const;

protected:
    void Update() override;

private:
    void SetDestination(Engine::GameObject* target);
    void SetColliders(bool enabled);
    void Snap(float speedFactor);
    bool CanStayWaiting() const;
    Engine::DelayedCallHandle _walkCall = 0;
};

}  // namespace Tillwick::Quillfen::AI
