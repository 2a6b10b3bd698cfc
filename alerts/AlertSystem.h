// Nolly's guided steps: one fixed list of twenty, each presented in the assistant's bubble
// with its markers, hints and a camera swing to what it is about, completed by the game
// actions the other subsystems report (core/Tutorial.h), stored per step so a restart
// resumes at the first step not done. It also gates the controls and features by progress
// and shows the day's urgent messages, which suspend the list until they are hidden.
#pragma once

#include <string>
#include <vector>

#include "core/AlertName.h"
#include "core/LocalizationType.h"
#include "core/Tutorial.h"
#include "platform/runtime/Math.h"
#include "platform/runtime/Routine.h"

namespace Tillwick::Engine {
class Animator;
class Camera;
class CameraBrain;
class Collider;
class FirstPersonController;
class GameObject;
class Localize;
class Transform;
}  // namespace Tillwick::Engine

namespace Tillwick::Quillfen {

class ScreenArrowHandler;

struct AlertStep {
    AlertName alertName = AlertName::Welcome3;
    AlertType alertType = AlertType::Tutorial;
    std::string stepMsg;  // only tested for emptiness: a spoken step or a silent one
    LocalizationType localization = LocalizationType::None;
    std::vector<Engine::GameObject*> worldRefrences;  // the first is the focus
    std::vector<Engine::GameObject*> uiRefrences;
    std::vector<Engine::Animator*> AnimatorRefrences;
};

class AlertSystem : public TutorialSteps {
public:
    static AlertSystem* Instance() { return s_Instance.Get(); }

    std::vector<AlertStep> ShopAlerts;

    // Scene references.
    Engine::Animator* AlertAnim = nullptr;  // "AssistantIn", "Complete"
    Engine::GameObject* NollyPopBubble = nullptr;
    Engine::Localize* localText = nullptr;       // the sentence, with "CUSTOMER" and "MAX"
    Engine::Localize* nollyTitleText = nullptr;  // the title's term
    Engine::Transform* TruckBoxPoint = nullptr;
    Engine::Collider* GateInteractionCollider = nullptr;
    Engine::GameObject* LookArea = nullptr;
    Engine::GameObject* MoveArea = nullptr;
    std::vector<Engine::GameObject*> RemaingBtnsToBeOn;
    Engine::GameObject* ShopBtn = nullptr;
    Engine::GameObject* LeaveCheckoutTutorialHand = nullptr;
    Engine::GameObject* PriceSliderTutorialHand = nullptr;
    Engine::Camera* vCam = nullptr;  // the tutorial camera
    Engine::Transform* LookPoint = nullptr;
    Engine::CameraBrain* cam = nullptr;
    Engine::Transform* MainCam = nullptr;  // the player's body
    Engine::Transform* PlayerEye = nullptr;  // the player's camera
    Engine::FirstPersonController* FPS = nullptr;
    ScreenArrowHandler* _ScreenArrowHandler = nullptr;

    static constexpr float duration = 1.5f;
    // The tutorial camera outranks the player's camera while it shows a target.
    static constexpr int kFocusPriority = 12;

    AlertName activeAlert = AlertName::Welcome3;
    int alertIndex = 0;
    float actionTime = 0;
    bool movementStarted = false;
    bool UrgentAlertHasTrrigered = false;
    LocalizationType urgentTerm = LocalizationType::None;
    float elapsedTime = 0;
    bool isControlsEnabledFirstTime = false;

    bool CanShopOpenAlert() const { return alertIndex > static_cast<int>(AlertName::StoreOpen); }
    bool CanStartInteractions() const { return alertIndex >= static_cast<int>(AlertName::BoxPick); }
    bool CanStartMoveRacks() const { return alertIndex >= static_cast<int>(AlertName::NewFurniturePurchase); }
    bool CanStartShoingShopBtn() const { return alertIndex >= static_cast<int>(AlertName::NewLicencePurchase); }
    bool Finished() const { return alertIndex >= static_cast<int>(ShopAlerts.size()); }
    bool Started() const override { return _started; }
    // The step being presented (bubble, markers) once its routine has shown it.
    bool Presented() const { return _presented; }

    // Starts presenting (once the language is known) and applies the gating.
    void StartCutom();
    void OnAlertStepCompleted();
    static bool IsStepCompleted(AlertName alertName);
    void OnCustomerProcessed();
    void ShowUrgentNollyAlert(LocalizationType type, const std::string& alertmsg);
    void HideNollyAlert();
    void ResumeActiveAlert();
    void ActivateControls();
    void WorldArrowOff();
    void InstructionDone();
    void SkipAlerts() override;
    // The welcome bubble's button.
    void WelcomeContinueClicked();

    // TutorialSteps.
    bool IsActive(AlertName step) const override;
    int Position() const override { return alertIndex; }
    void Complete(AlertName step) override;
    void CompleteOrPreempt(AlertName step) override;
    void BoxPicked() override;
    void ProductPlaced(bool emptiedTheBox) override;
    void PriceTagClicked() override;
    void CounterEntered() override;
    void PriceSliderMoved() override;

    // What the bubble says now: the sentence's term (after the shared-sentence rule).
    std::string SentenceTerm() const;
    // Steps completed, in list order.
    std::vector<AlertName> CompletedSteps() const;

protected:
    void Awake() override;
    void Update() override;
    void LateUpdate() override;
    void OnDestroy() override;

private:
    static inline Engine::Ref<AlertSystem> s_Instance;
    bool _started = false;
    bool _presented = false;
    bool _freeBoxWaiting = false;
    bool _bubbleWanted = false;
    bool _adsHeld = false;  // the ads wait for the guided steps
    float _fromYaw = 0, _fromPitch = 0;  // the view a focus turns from
    Engine::RoutineHandle _startAlerts;
    Engine::RoutineHandle _activateNext;
    Engine::RoutineHandle _urgent;
    Engine::RoutineHandle _freeBox;

    Engine::Routine StartAlerts();
    Engine::Routine ActivateNextAlert();
    Engine::Routine ActivationGate();
    Engine::Routine ReleaseCamera();
    Engine::Routine UrgentBubble();
    Engine::Routine PlaceFreeBox();
    void FindFirstNotDone();
    void ShowBubble(const AlertStep& step);
    void Deactivate(int index);
    void CheckGamePlayControllsStatus();
    void CheckAdsHeld();
    void SetControls(bool on);
    bool AtCounter() const;
    void FocusOn(Engine::GameObject* marker, bool fromCurrentView);
    void PlacePriceTagMarkers(const AlertStep& step);
    void SetBubbleText(LocalizationType type);
    void SetCount(int count, int max);
    void SetAssistantIn(bool in);
    void SetBubble(bool on);
    void Track(AlertName completed);
    void WatchLookAndMove();
    void TurnTowardsFocus();
    void FocusAngles(float& yaw, float& pitch) const;
    void PlaySoundOf(int sound, bool haptics);
};

}  // namespace Tillwick::Quillfen
