// An applicant and the hired cashier.
#include "ai/Cashier.h"

#include <cmath>
#include <glm/gtc/quaternion.hpp>

#include "ai/CashierManager.h"
#include "platform/animation/Animator.h"
#include "platform/navigation/NavComponents.h"
#include "platform/physics/Collider.h"
#include "platform/runtime/GameObject.h"
#include "platform/runtime/Runtime.h"
#include "ui/UIManager.h"

namespace Tillwick::Quillfen::AI {

const char* ToString(CashierState state) {
    switch (state) {
        case CashierState::JustInitialized: return "JustInitialized";
        case CashierState::GoingToOfferPoint: return "GoingToOfferPoint";
        case CashierState::WaitingOnOfferPoint: return "WaitingOnOfferPoint";
        case CashierState::BeingInterviewed: return "BeingInterviewed";
        case CashierState::Hired: return "Hired";
        case CashierState::Rejected: return "Rejected";
        case CashierState::GoingToCashCounter: return "GoingToCashCounter";
        case CashierState::WorkingOnCashCounter: return "WorkingOnCashCounter";
        case CashierState::GoingToEndPoint: return "GoingToEndPoint";
    }
    // Reached only by a number outside the enum, for instance one cast from an int.
    return "JustInitialized";
}

const char* ToString(CashierAnimationType type) {
    switch (type) {
        case CashierAnimationType::Idle: return "Idle";
        case CashierAnimationType::Walk: return "Walk";
        case CashierAnimationType::Working: return "Working";
        case CashierAnimationType::Reaction: return "Reaction";
    }
    return "Idle";
}

// The outline has no applicant until Cashier::Initialize points it at one; the remaining checks
// are made in StartInterview.
OperationResult CashierOutline::CashierClicked() {
    if (!cashier) return OperationResult::Silent("no applicant");
    return cashier->StartInterview();
}

namespace {

// Looked up afresh on each call and possibly null, so the callers test it or fall back to
// defaults.
CashierManager* Staff() { return CashierManager::Instance(); }

constexpr float kCashierPathCheckEvery = 0.5f;
// A walk that ends short of its target this close counts as there (a crowded counter).
constexpr float kSnapWhenUnreachableWithin = 8;
// The least arrival radius: PathState takes the larger of this and the agent's endReachedDistance,
// so 0.1 on the agent still counts as 0.15.
constexpr float kReachedWithin = 0.15f;


}  // namespace

// ---- setting out ------------------------------------------------------------------------

void Cashier::Initialize(const CashierRoadPointsDataSet& route) {
    // Sets up a fresh applicant and also a pooled one, so everything GoInSleepMode or an earlier
    // walk left behind is reset here before the first decision. The object itself is not activated
    // here.
    currentState = CashierState::JustInitialized;
    roadPointsDataSet = route;
    if (route.spawnPoint) transform().SetPositionAndRotation(route.spawnPoint->transform.position(), route.spawnPoint->transform.rotation());
    if (!aiPath) aiPath = gameObject()->GetComponent<Engine::NavAgent>();
    if (animator) {
        animator->SetEnabled(true);
        animator->SetFloat("GenderType", static_cast<float>(genderType));
    }
    // Emptied first, since a reused cashier would otherwise list its colliders a second time.
    colliders.clear();
    gameObject()->GetComponentsInChildren<Engine::Collider>(colliders, true);
    if (currentSkinOutLine) currentSkinOutLine->cashier = this;
    if (aiPath) {
        aiPath->SetEnabled(true);
        // The old route is dropped and movement held, so nothing walks until TakeNextDecision has
        // set the new destination.
        aiPath->ClearPath();
        aiPath->canMove = false;
    }
    currentAnimationType = CashierAnimationType::Walk;  // so the next switch takes
    SwitchToAnimation(CashierAnimationType::Idle);
    SetWalkType(CashierWalkType::CV_Holding_Simple);
    SetIdleType(CashierIdleType::CV_Holding);
    initialized = true;
    pathGlitchCheckingTimer = kCashierPathCheckEvery;
    if (headArrow) headArrow->SetActive(false);
    // Runs the JustInitialized case at once: on return the applicant is already heading for the
    // offer point with its CV out.
    TakeNextDecision();
}

// Goes through the whole applicant setup first and then overrides it: CV away, normal walk,
// counter as target. The order matters, because Initialize ends by sending the cashier to the
// offer point.
void Cashier::ResumeAtCounter(const CashierRoadPointsDataSet& route) {
    Initialize(route);
    CashierManager* m = Staff();
    Engine::GameObject* point = m ? m->counterCashierPoint() : nullptr;
    if (cvProp) cvProp->SetActive(false);
    SetColliders(false);
    SetWalkType(CashierWalkType::Normal);
    if (point) {
        transform().SetPositionAndRotation(point->transform.position(), point->transform.rotation());
        SetDestination(point);
    }
    // Placed on its target, the cashier reads as Reached in the next Update, and TakeNextDecision
    // then moves it on to WorkingOnCashCounter by the same path as a new hire.
    currentState = CashierState::GoingToCashCounter;
    ReleaseWalk();
}

// The target is remembered even without an agent, because PathState and Snap measure against it. A
// null target makes PathState answer WaitingToMove.
void Cashier::SetDestination(Engine::GameObject* target) {
    currentDestinationTarget = target;
    if (aiPath && target) aiPath->SetDestination(target->transform.position());
}

void Cashier::SetColliders(bool enabled) {
    for (Engine::Collider* c : colliders)
        if (c) c->SetEnabled(enabled);
}

// ---- the state machine ------------------------------------------------------------------

void Cashier::TakeNextDecision() {
    CashierManager* m = Staff();
    const float reaction = m ? m->ReactionTime : 1.0f;
    // Each case handles the end of the state it names: it picks the next state, target and
    // animation. Update calls this on arrival, and InterviewEnded calls it right after setting
    // Hired or Rejected.
    switch (currentState) {
        case CashierState::JustInitialized:
            currentState = CashierState::GoingToOfferPoint;
            SetDestination(roadPointsDataSet.offerPoint);
            if (cvProp) cvProp->SetActive(true);
            if (aiPath) aiPath->canMove = true;
            SwitchToAnimation(CashierAnimationType::Walk);
            // Colliders are on only while the applicant waits or is being interviewed; every walk
            // switches them off.
            SetColliders(false);
            break;
        case CashierState::GoingToOfferPoint:
            currentState = CashierState::WaitingOnOfferPoint;
            // Asked again on arrival, since the day may have ended or another applicant been hired
            // during the walk. Such a latecomer turns round without ever showing the arrow.
            if (!CanStayWaiting()) {
                GoToEndPoint(0);
                break;
            }
            if (headArrow) headArrow->SetActive(true);
            SetIdleType(CashierIdleType::CV_Holding);
            SwitchToAnimation(CashierAnimationType::Idle);
            if (aiPath) aiPath->canMove = false;
            SetColliders(true);
            break;
        case CashierState::Hired:
            SetColliders(false);
            SwitchToAnimation(CashierReactionType::Good, false);
            if (cvProp) cvProp->SetActive(false);
            // The target is set now but the walk is held until the reaction has had its time;
            // ReleaseWalk then starts both movement and walk animation.
            SetDestination(m ? m->counterCashierPoint() : nullptr);
            currentState = CashierState::GoingToCashCounter;
            SetWalkType(CashierWalkType::Normal);
            if (aiPath) aiPath->canMove = false;
            // Only one delayed walk may be pending, or an older one could release the cashier too
            // early.
            CancelInvoke(_walkCall);
            _walkCall = Invoke(reaction, [this] { ReleaseWalk(); });
            break;
        case CashierState::Rejected:
            SwitchToAnimation(CashierReactionType::Bad, false);
            // Bad news holds the applicant a little longer: a ReactionTime of 1 gives 1.2 seconds
            // before it walks off.
            GoToEndPoint(reaction * 1.2f);
            break;
        case CashierState::GoingToCashCounter:
            currentState = CashierState::WorkingOnCashCounter;
            if (m) m->setCashierReadyToWork(true);
            SetIdleType(CashierIdleType::Normal);
            if (aiPath) aiPath->canMove = false;
            // Customers may have queued before the cashier got here, so checkout is started for
            // them on arrival.
            if (m && m->counterHasWaitingCustomers()) m->startCashierCheckout();
            break;
        case CashierState::WorkingOnCashCounter:
            // This case runs every frame, not once: the cashier stands on its target, PathState
            // keeps answering Reached, and Update keeps calling in. SwitchToAnimation ignores a
            // repeated type, so the animator is touched only when the queue fills or empties.
            SwitchToAnimation(m && m->counterHasWaitingCustomers() ? CashierAnimationType::Working : CashierAnimationType::Idle);
            // Done once the day is over and the last customer has left.
            if (m && !m->customersInShop() && !m->IsDayTime()) {
                m->CashierLeftWork();
                GoToEndPoint(0);
            }
            break;
        case CashierState::GoingToEndPoint:
            // Cleared before the manager takes the cashier back, so Update stops at its second
            // check of this flag.
            initialized = false;
            if (m) m->DeactivateCashier(this);
            break;
        // Standing at the offer point also counts as Reached, so these states come through here
        // each frame and must do nothing. The way out is an interview, or for a waiting applicant
        // the timed check in Update.
        case CashierState::WaitingOnOfferPoint:
        case CashierState::BeingInterviewed:
            break;
    }
}

// Without a manager the answer is no, so an applicant does not wait for an interview nobody could
// hold.
bool Cashier::CanStayWaiting() const {
    CashierManager* m = Staff();
    return m && m->CanWorkAtThisTime() && !m->cashierHired && m->IsDayTime();
}

void Cashier::GoToEndPoint(float walkDelay) {
    SetColliders(false);
    const CashierState was = currentState;
    // The walk follows from the state being left: an applicant never interviewed keeps the plain
    // CV walk, a rejected one trudges at passiveWalkSpeed (0.8 against 1.5 by default), and a
    // cashier finishing work walks normally.
    SetWalkType(was == CashierState::WaitingOnOfferPoint || was == CashierState::GoingToOfferPoint ? CashierWalkType::CV_Holding_Simple
                : was == CashierState::Rejected                                                     ? CashierWalkType::CV_Holding_Passive
                                                                                                    : CashierWalkType::Normal);
    SetDestination(roadPointsDataSet.endPoint);
    currentState = CashierState::GoingToEndPoint;
    if (headArrow) headArrow->SetActive(false);
    // Held still first, so that a positive delay leaves room for the reaction; zero or less sets
    // off at once.
    if (aiPath) aiPath->canMove = false;
    CancelInvoke(_walkCall);
    if (walkDelay <= 0) ReleaseWalk();
    else _walkCall = Invoke(walkDelay, [this] { ReleaseWalk(); });
}

void Cashier::ReleaseWalk() {
    if (aiPath) aiPath->canMove = true;
    SwitchToAnimation(CashierAnimationType::Walk);
}

void Cashier::GoInSleepMode(Engine::GameObject* sleepingPoint) {
    // A delayed ReleaseWalk left pending would set a pooled cashier walking again.
    CancelInvoke(_walkCall);
    initialized = false;
    if (aiPath) {
        // Initialize is the counterpart that enables the agent and the animator again.
        aiPath->ClearPath();
        aiPath->SetEnabled(false);
    }
    if (animator) animator->SetEnabled(false);
    if (sleepingPoint) transform().SetPosition(sleepingPoint->transform.position());
    currentDestinationTarget = nullptr;
    SetColliders(false);
    if (headArrow) headArrow->SetActive(false);
    gameObject()->SetActive(false);
}

// ---- the interview ----------------------------------------------------------------------

OperationResult Cashier::StartInterview() {
    // Every refusal comes before the first change, so a click that is turned down leaves the
    // applicant waiting as it was, arrow included.
    UIManager* hud = UIManager::Instance();
    if (hud && hud->fullScreenUIVisible) return OperationResult::Silent("a full-screen panel is up");
    if (currentState != CashierState::WaitingOnOfferPoint) return OperationResult::Silent("the applicant is not waiting to be interviewed");
    CashierManager* m = Staff();
    if (!m) return OperationResult::Silent("no cashier manager");
    if (!m->interviewTransitionCooledDown) return OperationResult::Silent("an interview has only just opened or closed");
    if (headArrow) headArrow->SetActive(false);
    SetIdleType(CashierIdleType::JustBreathing);
    // Out of WaitingOnOfferPoint, the applicant is no longer subject to the timed check in Update,
    // so it is not sent away in the middle of the interview when the day ends.
    currentState = CashierState::BeingInterviewed;
    return m->StartInterview(this);
}

// None means the panel was closed without a decision: the applicant waits again under its arrow
// and can be interviewed later. The other two results set the state and act on it at once.
void Cashier::InterviewEnded(CashierHiringStatus status) {
    if (headArrow) headArrow->SetActive(status == CashierHiringStatus::None);
    switch (status) {
        case CashierHiringStatus::None:
            currentState = CashierState::WaitingOnOfferPoint;
            SetIdleType(CashierIdleType::CV_Holding);
            break;
        case CashierHiringStatus::Hired:
            currentState = CashierState::Hired;
            TakeNextDecision();
            break;
        case CashierHiringStatus::Rejected:
            currentState = CashierState::Rejected;
            TakeNextDecision();
            break;
    }
}

// ---- animation --------------------------------------------------------------------------

void Cashier::SwitchToAnimation(CashierAnimationType type) {
    // Repeated requests end here, which lets per-frame callers ask freely and keeps a trigger from
    // firing twice.
    if (type == currentAnimationType) return;
    currentAnimationType = type;
    if (!animator) return;
    // The reaction is a one-off trigger; the other types are held in MainState by their enum
    // number.
    if (type == CashierAnimationType::Reaction) animator->SetTrigger("ReactionBlend_Trigger");
    else animator->SetInteger("MainState", static_cast<int>(type));
}

void Cashier::SwitchToAnimation(CashierReactionType reaction, bool justSetParams) {
    // Passing through Idle first clears a Reaction left in currentAnimationType; otherwise a
    // second reaction would be dropped as a repeat.
    SwitchToAnimation(CashierAnimationType::Idle);
    lastReaction = reaction;
    // Halved for the blend: Bad gives 0 and Good gives 0.5.
    if (animator) animator->SetFloat("ReactionType", static_cast<float>(reaction) / 2.0f);
    if (!justSetParams) SwitchToAnimation(CashierAnimationType::Reaction);
}

void Cashier::SetWalkType(CashierWalkType type) {
    walkType = type;
    // Types 0, 1 and 2 become 0, 0.5 and 1 in the blend; the agent's top speed changes along with
    // them so that pace and animation agree.
    if (animator) animator->SetFloat("WalkType", static_cast<float>(type) / 2.0f);
    if (aiPath) aiPath->maxSpeed = type == CashierWalkType::CV_Holding_Passive ? passiveWalkSpeed : normalWalkSpeed;
}

void Cashier::SetIdleType(CashierIdleType type) {
    idleType = type;
    if (!animator) return;
    animator->SetFloat("IdleType", static_cast<float>(type) / 2.0f);
    // Holding the CV starts from variation 0, whatever SwitchIdleAnimation last drew.
    if (type == CashierIdleType::CV_Holding) animator->SetFloat("IdleVariation", 0);
}

void Cashier::OnAnimationEvent(const Engine::AnimationEvent& event) {
    if (event.function == "IdleAnimSwitch") SwitchIdleAnimation();
}

void Cashier::SwitchIdleAnimation() {
    // The upper bound is left out of the draw, so the variation is 0 or 1.
    if (animator) animator->SetFloat("IdleVariation", static_cast<float>(runtime().random().Range(0, 2)));
}

// ---- walking ----------------------------------------------------------------------------

AiPathState Cashier::PathState() const {
    // Null once the target is gone or after GoInSleepMode, and then there is nowhere to walk.
    Engine::GameObject* target = currentDestinationTarget.Get();
    if (!aiPath || !target) return AiPathState::WaitingToMove;
    const bool atTarget = FlatDistance(transform().position(), target->transform.position()) <= std::max(kReachedWithin, aiPath->endReachedDistance);
    // Tested before movement, because an agent stopped short may still have canMove set. A pending
    // path is given its chance first.
    if (!atTarget && !aiPath->pathPending() && (aiPath->destinationUnreachable() || aiPath->reachedEndOfPath())) return AiPathState::Unreachable;
    if (aiPath->canMove && !atTarget) return AiPathState::MovingToTarget;
    // Being at the target is enough even with canMove off; the waiting and working states rely on
    // this to be visited each frame.
    if (aiPath->canMove || atTarget) return AiPathState::Reached;
    return AiPathState::WaitingToMove;
}

void Cashier::Snap(float speedFactor) {
    Engine::GameObject* target = currentDestinationTarget.Get();
    if (!target) return;
    // The agent is stopped so that it and the snap do not both move the body.
    if (aiPath) aiPath->canMove = false;
    CashierManager* m = Staff();
    // A share of the remaining gap, not a fixed step: speed 5, a frame of 0.02 s and factor 1
    // close 10 percent of it. The clamp below keeps a long frame from overshooting.
    const float t = (m ? m->destinationSnappingSpeed : 5.0f) * runtime().time().deltaTime * speedFactor;
    const float f = std::clamp(t, 0.0f, 1.0f);
    Engine::Transform& self = transform();
    self.SetRotation(glm::slerp(self.rotation(), target->transform.rotation(), f));
    Engine::Vector3 at = self.position(), to = target->transform.position();
    // Only x and z are moved; the body keeps its own height.
    at.x += (to.x - at.x) * f;
    at.z += (to.z - at.z) * f;
    self.SetPosition(at);
}

void Cashier::Update() {
    if (!initialized) return;
    const AiPathState state = PathState();
    Engine::GameObject* target = currentDestinationTarget.Get();
    // Only these two walks may be finished by sliding. An applicant stuck on the way to the offer
    // point is not pulled there.
    const bool walkingOff = currentState == CashierState::GoingToEndPoint || currentState == CashierState::GoingToCashCounter;
    if (state == AiPathState::Unreachable && walkingOff && target && FlatDistance(transform().position(), target->transform.position()) < kSnapWhenUnreachableWithin) {
        // Slides at half speed over several frames, and the next decision waits until the gap is
        // within kReachedWithin.
        Snap(0.5f);
        if (FlatDistance(transform().position(), target->transform.position()) <= kReachedWithin) TakeNextDecision();
    } else if (state == AiPathState::Reached) {
        Snap(1);
        TakeNextDecision();
    }
    // The decision above may have handed the cashier back to the pool, and then nothing below may
    // run.
    if (!initialized) return;
    pathGlitchCheckingTimer -= runtime().time().deltaTime;
    if (pathGlitchCheckingTimer > 0) return;
    pathGlitchCheckingTimer = kCashierPathCheckEvery;
    // Sends waiting applicants home within about half a second of the day ending or someone else
    // being hired.
    if (currentState == CashierState::WaitingOnOfferPoint && !CanStayWaiting()) {
        GoToEndPoint(0);
        return;
    }
    // An infinite remaining distance means the agent has no usable route although it should be
    // walking, so the path is asked for again, at most once per check.
    if (aiPath && aiPath->isActiveAndEnabled() && aiPath->canMove && target && !aiPath->pathPending() && std::isinf(aiPath->remainingDistance()))
        aiPath->SearchPath();
}

}  // namespace Tillwick::Quillfen::AI
