// Cashier hiring: the spawner of job applicants (once the cashier licence is owned, during
// the working hours), the interview with its camera and cooldown, the hire paid in full, and
// the pool the applicants return to. A hire is kept for the rest of its day across a restart.
#pragma once

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ai/Abst_AI_Management.h"
#include "ai/Cashier.h"
#include "ai/CashierHiringPanel.h"
#include "ai/CashierTuning.h"
#include "core/AbstractSingleton.h"
#include "core/Event.h"
#include "core/Operation.h"
#include "platform/runtime/Random.h"

namespace Tillwick::Engine {
class AnimatorController;
class Camera;
}

namespace Tillwick::Quillfen::AI {

class CashierManager : public Abst_AI_Management {
public:
    // The last one created wins.
    static CashierManager* Instance() { return s_Instance.Get(); }
    // The key-value key holding the day a cashier was hired on.
    static constexpr const char* kHiredOnDayKey = "CashierHiredOnDay";

    Event<> OnCashierLicensePurchased;
    // The cashier licence is owned: restored from the shop file, set when bought.
    bool hasLicense = false;

    // A spawn tick brings an applicant this often.
    BinomialProbability spawnProbability{30};

    float customerProcessingTime = 1;
    float minWorkingHours = 2;
    float maxWorkingHours = 12;
    float ReactionTime = 1;
    CashierTuning tuning;
    std::vector<CashierWageDatum> cashiersWageData;
    std::array<std::vector<std::string>, 2> names;  // by GenderType
    std::array<int, 2> nameIndexes{0, 0};
    std::vector<Engine::GameObject*> offerPoints;
    std::vector<CashierRoadPointsDataSet> roadPointsDataSets;  // the free ones
    Engine::GameObject* sleepingPoint = nullptr;
    Engine::GameObject* poolContainer = nullptr;

    Cashier* interviewingCashier = nullptr;
    bool interviewCamIsLive = false;
    Engine::Camera* interviewCam = nullptr;
    CashierHiringPanel* hiringPanel = nullptr;
    std::array<std::vector<Cashier*>, 2> pooledCashiers;  // by GenderType
    std::vector<Cashier*> cashiers;                        // every one made, pooled or not
    // A cashier is hired for the current day.
    bool cashierHired = false;
    bool interviewTransitionCooledDown = true;

    // What the counter, the customers and the HUD answer; the scene wires them (harmless
    // answers until the counter is in the store).
    std::function<Engine::GameObject*()> counterCashierPoint = [] { return nullptr; };
    std::function<void(bool ready)> setCashierReadyToWork = [](bool) {};
    std::function<void(bool hired)> setCounterCashierHired = [](bool) {};
    std::function<bool()> counterHasWaitingCustomers = [] { return false; };
    std::function<void()> startCashierCheckout = [] {};
    std::function<bool()> customersInShop = [] { return false; };
    // Makes a new applicant's body (the scene's characters); null leaves a bare one.
    std::shared_ptr<const Engine::AnimatorController> animatorController;

    // Applicants come and wait only while the day's whole hours left are in the window.
    bool CanWorkAtThisTime() const;
    bool IsDayTime() const;
    // The applicant asks for its interview; refused while the cooldown runs.
    OperationResult StartInterview(Cashier* cashier);
    // Whether the interviewed applicant can be hired for this wage and energy now: silent
    // without an interview, during the cooldown or with a cashier hired already; the panel's
    // prompt terms when the player lacks the energy or the cash.
    OperationResult CheckHire(float wage, int energy) const;
    // Pays the wage and the energy and hires the applicant, in one step, once CheckHire
    // passes; refused, paying nothing, otherwise.
    OperationResult HireInterviewed(float wage, int energy);
    void OnHiringPanelClosed(CashierHiringStatus status);
    void DeactivateCashier(Cashier* cashier);
    // The cashier is done for the day: the counter falls back to the player.
    void CashierLeftWork();
    std::string FetchNewName(GenderType gender);
    void ToggleInterviewCam(bool enable, float delay, Engine::GameObject* point);
    void StartInterviewCooldown();
    // The applicants alive now (walking, waiting or working).
    std::vector<Cashier*> ActiveCashiers() const;
    Cashier* HiredCashier() const;
    // One spawn attempt, as the clock's tick makes it; the applicant, or null.
    Cashier* SpawnApplicant();
    void SpawnTimerCompleted() override { (void)SpawnApplicant(); }

protected:
    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    Cashier* TakeCashier(GenderType gender);
    Cashier* MakeCashier();
    void RestoreHire();
    Engine::DelayedCallHandle _cooldown = 0;
    Engine::DelayedCallHandle _camOff = 0;
    bool _restored = false;
    // The applicants draw from a stream of their own, so hiring never changes what the
    // customers of the same seed do.
    Engine::Random _random;

private:
    static inline Engine::Ref<CashierManager> s_Instance;
};

}  // namespace Tillwick::Quillfen::AI
