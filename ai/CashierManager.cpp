// Cashier hiring: applicants, the interview, the hire and the pool.
#include "ai/CashierManager.h"

#include <algorithm>
#include <cmath>

#include "catalogue/ShopManager.h"
#include "core/StoreLayers.h"
#include "monetization/AdsManagement/AdsCaller.h"
#include "platform/animation/Animator.h"
#include "platform/physics/Collider.h"
#include "core/Extensions.h"
#include "core/Format.h"
#include "core/Money.h"
#include "core/Prefs.h"
#include "platform/navigation/NavComponents.h"
#include "platform/runtime/Debugger.h"
#include "platform/runtime/GameObject.h"
#include "platform/runtime/Render.h"
#include "platform/runtime/Runtime.h"
#include "platform/services/EventLog.h"
#include "platform/storage/KeyValueStore.h"
#include "ui/UIManager.h"

namespace Tillwick::Quillfen::AI {

namespace {
// Brings job applicants to the store, runs their interview, and keeps the hire and the pool. A
// spawn tick calls SpawnApplicant, which lends an applicant a route out of roadPointsDataSets;
// DeactivateCashier gives the route back and pools the body. StartInterview sets
// interviewingCashier, which CheckHire and HireInterviewed read and OnHiringPanelClosed clears. A
// hire sets cashierHired, which stops further applicants, and stores the day number, from which
// RestoreHire brings a cashier back after a restart. CashierLeftWork undoes both.
constexpr float kInterviewCooldown = 0.5f;
// The interview camera's priority while it is live; ToggleInterviewCam sets it to 0 to give up the
// view.
constexpr int kLiveCamPriority = 20;

// The slot in names, looks, pooledCashiers and nameIndexes. It must agree with ParseCashierTuning,
// which puts the female lists in slot 0 and the male ones in slot 1.
int GenderIndex(GenderType g) { return g == GenderType::Female ? 0 : 1; }

template <class T>
void ShuffleFromTheStart(std::vector<T>& list, Engine::Random& rng) {
    // Position i swaps with a random position from i to the end, itself included, so each order is
    // equally likely. The upper bound of Range is exclusive, which is why the size itself is
    // passed.
    for (int i = 0; i < static_cast<int>(list.size()); ++i) std::swap(list[static_cast<std::size_t>(i)], list[static_cast<std::size_t>(rng.Range(i, static_cast<int>(list.size())))]);
}
}  // namespace

void CashierManager::Awake() {
    ClaimInstance(s_Instance, this, false);
    // Read, not drawn: the session's stream stays where it was.
    _random.Seed(runtime().random().StateChecksum() ^ 0xC0FFEE5EEDull);
    spawnTimer = spawnGap;
    interviewingCashier = nullptr;
    interviewTransitionCooledDown = true;
    if (hiringPanel) hiringPanel->gameObject()->SetActive(false);
}

void CashierManager::Start() {
    // Shuffled once here, the names are then handed out in list order by FetchNewName, so an entry
    // comes again only after the whole list has been used.
    for (auto& list : names) ShuffleFromTheStart(list, _random);
    ShuffleFromTheStart(roadPointsDataSets, _random);
    // A null point leaves the camera where it stands and only drops its priority.
    ToggleInterviewCam(false, 0, nullptr);
    // Each waiting applicant needs a standing point: with 2 points a maximum of 3 becomes 2.
    // Without any offer points the maximum is left as it is.
    if (!offerPoints.empty() && maxPopulation > static_cast<int>(offerPoints.size())) {
        Debugger::LogWarning("Max population should not be more than standing points");
        maxPopulation = static_cast<int>(offerPoints.size());
    }
}

void CashierManager::OnDestroy() {
    // A manager created later may have claimed the instance already; its claim must survive the
    // end of this one.
    if (s_Instance.Get() == this) s_Instance = nullptr;
}

bool CashierManager::IsDayTime() const {
    ShopManager* shop = ShopManager::Instance();
    return shop && shop->isDayTime;
}

bool CashierManager::CanWorkAtThisTime() const {
    UIManager* hud = UIManager::Instance();
    const float hours = hud ? hud->RemainingWorkingHours() : 0;
    // The lower bound is exclusive and the upper inclusive: with the default window, exactly 2
    // hours left is too few and exactly 12 is accepted. A missing HUD counts as 0 hours, which
    // fails that window too.
    return minWorkingHours < hours && hours <= maxWorkingHours;
}

// ---- the spawner --------------------------------------------------------------------------

void CashierManager::Update() {
    // A hire of earlier today comes back once the shop file has said the licence is owned.
    if (!_restored && hasLicense) RestoreHire();
    // The spawn clock runs only once the licence is owned.
    if (hasLicense) Abst_AI_Management::Update();
}

Cashier* CashierManager::SpawnApplicant() {
    Engine::Random& random = _random;
    if (!IsDayTime() || existingPopulationCount >= maxPopulation) return nullptr;
    // The chance is drawn before the licence, hours and route checks, so a tick that those checks
    // stop has still used up a draw of _random.
    if (!spawnProbability.IsFirstCaseTrue(random)) return nullptr;
    // The two emptiness tests guard the random index into cashiersWageData and the front() of
    // roadPointsDataSets further down.
    if (!hasLicense || !CanWorkAtThisTime() || cashierHired || roadPointsDataSets.empty() || cashiersWageData.empty()) return nullptr;
    ++existingPopulationCount;
    ++totalSpawnedCount;
    const GenderType gender = femaleToMaleProbability.IsFirstCaseTrue(random) ? GenderType::Female : GenderType::Male;
    Cashier* cashier = TakeCashier(gender);
    cashier->displayingName = FetchNewName(gender);
    cashier->cashierWageDatum = cashiersWageData[static_cast<std::size_t>(random.Range(0, static_cast<int>(cashiersWageData.size())))];
    // Copied, because the erase below destroys the element. While the route is off the list no
    // other applicant can be given it.
    const CashierRoadPointsDataSet route = roadPointsDataSets.front();
    roadPointsDataSets.erase(roadPointsDataSets.begin());
    cashier->Initialize(route);
    Engine::ReportEvent("CashierApplicantArrived", {{"name", cashier->displayingName}});
    return cashier;
}

// Reuses the body of that gender that has been pooled longest, and makes a new one only when that
// pool is empty. The look is drawn again on each use, so a reused body can come back with another
// face.
Cashier* CashierManager::TakeCashier(GenderType gender) {
    auto& pool = pooledCashiers[static_cast<std::size_t>(GenderIndex(gender))];
    Cashier* cashier = nullptr;
    if (!pool.empty()) {
        cashier = pool.front();
        pool.erase(pool.begin());
        cashier->gameObject()->SetActive(true);
    } else {
        cashier = MakeCashier();
    }
    cashier->genderType = gender;
    const auto& looks = tuning.looks[static_cast<std::size_t>(GenderIndex(gender))];
    // With no looks for the gender the index is 0 and the cashier keeps the look it has.
    cashier->skinIndex = looks.empty() ? 0 : GetSkinIndex(gender, static_cast<int>(looks.size()));
    if (!looks.empty()) cashier->look = looks[static_cast<std::size_t>(cashier->skinIndex)];
    return cashier;
}

// A body that walks, is drawn with the cashier's animations, wears its CV and the arrow
// over its head while it waits, and can be aimed at while it may be interviewed.
Cashier* CashierManager::MakeCashier() {
    Engine::Runtime& rt = runtime();
    Engine::GameObject* root = rt.CreateObject("Cashier " + std::to_string(cashiers.size() + 1), poolContainer);
    root->SetLayer(StoreLayers::Characters);
    auto* animator = root->AddComponent<Engine::Animator>(animatorController);
    auto* agent = root->AddComponent<Engine::NavAgent>();
    agent->radius = 0.3f;
    auto* cashier = root->AddComponent<Cashier>();
    cashier->animator = animator;
    cashier->aiPath = agent;
    cashier->normalWalkSpeed = tuning.normalWalkSpeed;
    cashier->passiveWalkSpeed = tuning.passiveWalkSpeed;
    // Makes a named object under the given parent, at a position local to that parent, shown or
    // hidden from the start.
    auto child = [&](Engine::GameObject* under, const char* name, const Engine::Vector3& at, bool active) {
        Engine::GameObject* o = rt.CreateObject(name, under);
        o->transform.SetLocalPosition(at);
        o->SetActive(active);
        return o;
    };
    cashier->cvProp = child(root, "CV", {0.25f, 1.0f, 0.3f}, false);
    cashier->headArrow = child(root, "HeadArrow", {0, 2.2f, 0}, false);
    cashier->interviewCamPoint = child(root, "InterviewCamPoint", {0, 0, 0}, true);
    // The aiming ray finds the applicant through this volume (the body's own layer is left out
    // of the aim so customers never block it).
    Engine::GameObject* volume = child(root, "InterviewVolume", {0, 0, 0}, true);
    volume->SetLayer(StoreLayers::Default);
    // The centre sits at 0.9, half of the 1.8 height, so the box reaches from the root's own
    // height up to 1.8 above it.
    volume->AddComponent<Engine::BoxCollider>(Engine::Vector3(0.7f, 1.8f, 0.7f), Engine::Vector3(0, 0.9f, 0))->SetTrigger(true);
    auto* outline = root->AddComponent<CashierOutline>();
    outline->cashier = cashier;
    cashier->currentSkinOutLine = outline;
    // Bodies are not taken off this list when they are pooled; its size also numbers the next one
    // made.
    cashiers.push_back(cashier);
    return cashier;
}

std::string CashierManager::FetchNewName(GenderType gender) {
    const auto& list = names[static_cast<std::size_t>(GenderIndex(gender))];
    // Returning here also keeps the modulo below from dividing by zero.
    if (list.empty()) return {};
    int& i = nameIndexes[static_cast<std::size_t>(GenderIndex(gender))];
    std::string name = list[static_cast<std::size_t>(i)];
    // Wraps at the end: three names are given out as 0, 1, 2, 0.
    i = (i + 1) % static_cast<int>(list.size());
    return name;
}

void CashierManager::DeactivateCashier(Cashier* cashier) {
    if (!cashier) return;
    existingPopulationCount = std::max(0, existingPopulationCount - 1);
    // The route joins the back of the list while new applicants take from the front, so the free
    // routes are used in turn.
    if (cashier->roadPointsDataSet.offerPoint) roadPointsDataSets.push_back(cashier->roadPointsDataSet);
    // Emptied so that the same route cannot be put on the free list a second time.
    cashier->roadPointsDataSet = {};
    cashier->GoInSleepMode(sleepingPoint);
    pooledCashiers[static_cast<std::size_t>(GenderIndex(cashier->genderType))].push_back(cashier);
}

std::vector<Cashier*> CashierManager::ActiveCashiers() const {
    std::vector<Cashier*> out;
    for (Cashier* c : cashiers)
        if (c->initialized && c->gameObject()->activeSelf()) out.push_back(c);
    return out;
}

// The first active cashier that was hired, is on its way to the counter or works there; null while
// applicants are merely walking, waiting or being interviewed.
Cashier* CashierManager::HiredCashier() const {
    for (Cashier* c : ActiveCashiers())
        if (c->currentState == CashierState::Hired || c->currentState == CashierState::GoingToCashCounter ||
            c->currentState == CashierState::WorkingOnCashCounter)
            return c;
    return nullptr;
}

// ---- the interview ------------------------------------------------------------------------

void CashierManager::StartInterviewCooldown() {
    interviewTransitionCooledDown = false;
    // An older timer must not end the new cooldown early: restarted after 0.4 s, the old call
    // would lift it only 0.1 s later.
    CancelInvoke(_cooldown);
    _cooldown = Invoke(kInterviewCooldown, [this] { interviewTransitionCooledDown = true; });
}

OperationResult CashierManager::StartInterview(Cashier* cashier) {
    if (!interviewTransitionCooledDown) return OperationResult::Silent("an interview has only just opened or closed");
    StartInterviewCooldown();
    if (interviewingCashier) Debugger::Log("Already Interviewing " + gameObject()->name + " Cashier");
    interviewingCashier = cashier;
    ToggleInterviewCam(true, 0, cashier->interviewCamPoint ? cashier->interviewCamPoint : cashier->gameObject());
    // The controls stay off for the interview and are given back by OnHiringPanelClosed.
    if (UIManager* hud = UIManager::Instance()) hud->ControlsStatusChange(false);
    if (hiringPanel) return hiringPanel->OpenPanel(cashier);
    return OperationResult::Ok();
}

void CashierManager::ToggleInterviewCam(bool enable, float delay, Engine::GameObject* point) {
    if (!interviewCam) return;
    if (point) {
        // In front of the applicant, at its eye, looking at it.
        Engine::Transform& t = point->transform;
        // The offset is turned with the point, so 1.4 is measured along its own forward direction
        // and 1.6 upwards.
        Engine::Vector3 eye = t.position() + t.rotation() * Engine::Vector3(0, 1.6f, 1.4f);
        // A half turn about the vertical axis, so the camera looks back at the point instead of
        // along its forward direction.
        interviewCam->transform().SetPositionAndRotation(eye, t.rotation() * Engine::Quaternion(0, 0, 1, 0));
    }
    // The flag changes at once, even when the priority follows after a delay.
    interviewCamIsLive = enable;
    // A switch-off still pending from the last interview would otherwise take the view away from
    // one opened meanwhile.
    CancelInvoke(_camOff);
    // The delayed call can outlive the camera, so it holds a Ref and tests it before use.
    auto apply = [cam = Engine::Ref<Engine::Camera>(interviewCam), enable] {
        if (Engine::Camera* c = cam.Get()) c->priority = enable ? kLiveCamPriority : 0;
    };
    if (delay <= 0) apply();
    else _camOff = Invoke(delay, apply);
}

// The first failing test decides the answer. Energy is tested before cash, so a player short of
// both gets the energy prompt.
OperationResult CashierManager::CheckHire(float wage, int energy) const {
    if (!interviewingCashier || interviewingCashier->currentState != CashierState::BeingInterviewed)
        return OperationResult::Silent("no applicant is being interviewed");
    if (!interviewTransitionCooledDown) return OperationResult::Silent("the interview has only just opened");
    if (cashierHired) return OperationResult::Silent("a cashier is already hired today");
    if (!UIManager::Instance()) return OperationResult::Silent("no HUD");
    // NaN compares false with everything and would pass the test for a negative wage, so
    // finiteness is tested separately.
    if (!std::isfinite(wage) || wage < 0 || energy < 0) return OperationResult::Silent("not a wage");
    // Having exactly the energy asked is enough: 5 of 5 passes and 4 of 5 is refused.
    if (Prefs::UserEnergy() < energy)
        return OperationResult::Refused(LocalizationType::HireNotEnoughEnergy,
                                        "costs " + std::to_string(energy) + " energy, have " + std::to_string(Prefs::UserEnergy()));
    if (!Money::CanAfford(Prefs::UserCash(), wage))
        return OperationResult::Refused(LocalizationType::HireNotEnoughCash,
                                        "costs $" + Format::Fixed2(wage) + ", have $" + Format::Fixed2(Prefs::UserCash()));
    return OperationResult::Ok();
}

OperationResult CashierManager::HireInterviewed(float wage, int energy) {
    return Perform([&] { return CheckHire(wage, energy); }, [&] {
        // Used without a null test, as is interviewingCashier below: both rest on CheckHire having
        // passed just before.
        UIManager* hud = UIManager::Instance();
        {
            // The wage, the energy and the hire reach the disk together: a hire is never paid
            // twice nor paid without being kept.
            Engine::KeyValueStore::Batch batch(Prefs::Store());
            (void)hud->DeductCash(wage, CashSinkType::CashierHired);
            (void)hud->DeductEnergy(energy, EnergySinkType::CashierLessWage);
            Prefs::SetInt(kHiredOnDayKey, Prefs::DayCount());
        }
        cashierHired = true;
        setCounterCashierHired(true);
        Engine::ReportEvent("CashierHired", {{"name", interviewingCashier->displayingName}, {"wage", wage}, {"energy", energy}});
    });
}

void CashierManager::OnHiringPanelClosed(CashierHiringStatus status) {
    if (!interviewingCashier) return;
    if (interviewingCashier->currentState != CashierState::BeingInterviewed) {
        Debugger::Log("Cashier was not in interview state");
        return;
    }
    // Closing without a decision cuts the camera at once; after a hire or a rejection it stays on
    // the applicant for ReactionTime seconds.
    ToggleInterviewCam(false, status == CashierHiringStatus::None ? 0 : ReactionTime, nullptr);
    // Customers may already be queuing when the hire is made, so the checkout is started from here
    // for them.
    if (status == CashierHiringStatus::Hired && counterHasWaitingCustomers()) startCashierCheckout();
    if (UIManager* hud = UIManager::Instance()) hud->ControlsStatusChange(true);
    if (auto* ads = QuillfenMonetization::AdsManagement::AdsCaller::Instance()) ads->ShowAutoInterstitial();
    Cashier* cashier = interviewingCashier;
    // Cleared before InterviewEnded, so whatever that call sets off finds no interview in
    // progress.
    interviewingCashier = nullptr;
    cashier->InterviewEnded(status);
}

void CashierManager::CashierLeftWork() {
    cashierHired = false;
    setCashierReadyToWork(false);
    setCounterCashierHired(false);
    // Day 0 stands for no hire, so a restart later the same day does not bring back a cashier who
    // has left.
    Prefs::SetInt(kHiredOnDayKey, 0);
    Engine::ReportEvent("CashierLeftWork", {});
}

// A cashier hired today and paid in full works the rest of the day, whatever happened to the
// game meanwhile.
void CashierManager::RestoreHire() {
    // Set before the checks, so the attempt is made once per manager even when it finds nothing to
    // restore.
    _restored = true;
    const int day = Prefs::GetInt(kHiredOnDayKey);
    // The stored day must be today's: a hire of day 4 read on day 5 is ignored.
    if (day == 0 || day != Prefs::DayCount() || cashierHired || roadPointsDataSets.empty()) return;
    cashierHired = true;
    setCounterCashierHired(true);
    ++existingPopulationCount;
    // Only the day is stored, not the person, so gender, name and look are drawn anew and can
    // differ from those of the cashier who was hired.
    const GenderType gender = femaleToMaleProbability.IsFirstCaseTrue(_random) ? GenderType::Female : GenderType::Male;
    Cashier* cashier = TakeCashier(gender);
    cashier->displayingName = FetchNewName(gender);
    // No interview follows, so the first bracket serves without a draw.
    if (!cashiersWageData.empty()) cashier->cashierWageDatum = cashiersWageData.front();
    const CashierRoadPointsDataSet route = roadPointsDataSets.front();
    roadPointsDataSets.erase(roadPointsDataSets.begin());
    cashier->ResumeAtCounter(route);
}

}  // namespace Tillwick::Quillfen::AI
