// Cashier hiring in the store scene.
#include "scene/Staffing.h"

#include "ai/CashierManager.h"
#include "checkout/CashCounter.h"
#include "platform/runtime/Render.h"
#include "scene/world/StoreScene.h"
#include "scene/world/StoreWorld.h"
#include "ui/UIManager.h"

namespace Tillwick::Quillfen {

using Engine::GameObject;

namespace {

// The interview shows each look's face: one that names no sprite would show an empty frame.
void CheckFaces(const AI::CashierTuning& t, const Engine::SpriteLibrary* sprites, std::vector<std::string>& errors) {
    // Indexed by g, so the order must match t.looks: 0 is female, 1 is male.
    const char* genders[] = {"female", "male"};
    for (std::size_t g = 0; g < t.looks.size(); ++g)
        for (std::size_t i = 0; i < t.looks[g].size(); ++i) {
            const std::string& face = t.looks[g][i].face;
            // A look with no face is accepted. Without a sprite library each named face is
            // reported, since none can be shown.
            if (!face.empty() && (!sprites || !sprites->Has(face)))
                errors.push_back(std::string("cashiers.json: ") + genders[g] + " look " + std::to_string(i + 1) + ": face '" + face +
                                 "' is not among the sprites (assets/sprites)");
        }
}

}  // namespace

// Loads the tuning, copies it into the manager's own fields and binds the hiring panel when the
// HUD has one. The walking points and the counter are left to JoinStaffingToStore, which finds the
// manager through scene.cashiers, so this must run first.
void BuildStaffing(Engine::Runtime& rt, const GameSceneOptions& options, GameScene& scene) {
    auto* manager = rt.CreateObject("CashierManager")->AddComponent<AI::CashierManager>();
    std::vector<std::string> problems;
    manager->tuning = AI::LoadCashierTuning(options.assets / "ai" / "cashiers.json", problems);
    // Problems in the tuning don't stop the build: they join the scene's errors and the manager
    // gets whatever was loaded.
    for (auto& p : problems) scene.errors.push_back(std::move(p));
    const AI::CashierTuning& t = manager->tuning;
    manager->spawnGap = t.spawnGap;
    manager->maxPopulation = t.maxPopulation;
    manager->spawnProbability = AI::BinomialProbability(t.spawnProbability);
    manager->femaleToMaleProbability = AI::BinomialProbability(t.femaleToMaleProbability);
    manager->animatorController = scene.animations.Find("Cashier");
    manager->minWorkingHours = t.minWorkingHours;
    manager->maxWorkingHours = t.maxWorkingHours;
    manager->customerProcessingTime = t.customerProcessingTime;
    manager->ReactionTime = t.reactionTime;
    manager->cashiersWageData = t.wageBrackets;
    manager->names = t.names;
    manager->poolContainer = rt.CreateObject("CashierPool");
    manager->interviewCam = rt.CreateObject("CashierInterviewCamera")->AddComponent<Engine::Camera>();
    manager->interviewCam->priority = 0;

    UIManager* hud = scene.hud;
    if (hud && hud->canvas) CheckFaces(t, hud->canvas->sprites.get(), scene.errors);
    // Without a canvas or the named panel, hiringPanel is left unset and the rest of the manager
    // is still built.
    if (hud && hud->canvas)
        if (GameObject* panel = hud->canvas->Find("CashierHiringPanel")) {
            auto* hiring = panel->AddComponent<AI::CashierHiringPanel>();
            hiring->Bind(*hud->canvas, scene.errors);
            manager->hiringPanel = hiring;
        }
    // Holds a Ref and tests it on each call, so with no HUD the answer is false.
    manager->customersInShop = [hud = Engine::Ref<UIManager>(hud)] { return hud && hud->customersInShop(); };
    scene.cashiers = manager;
}

// Does nothing until both the manager and the store are in the scene.
void JoinStaffingToStore(GameScene& scene) {
    AI::CashierManager* manager = scene.cashiers;
    StoreWorld* store = scene.store;
    if (!manager || !store) return;
    // Emptied first so that joining again replaces the routes instead of doubling them.
    manager->roadPointsDataSets.clear();
    manager->offerPoints.clear();
    for (const auto& r : store->cashierRoutes) {
        // Both lists grow together: entry i of offerPoints is the offer point of route i.
        manager->roadPointsDataSets.push_back({r.spawnPoint, r.offerPoint, r.endPoint});
        manager->offerPoints.push_back(r.offerPoint);
    }
    manager->sleepingPoint = store->Point(StoreNames::SleepingPoint);
    CashCounter* counter = scene.counter;
    // A store without a counter still has its routes and sleeping point joined; just the counter's
    // settings and callbacks are skipped.
    if (!counter) return;
    // The hired cashier serves through the counter's own operations, as the player does.
    counter->cashierProcessingTime = manager->customerProcessingTime;
    // The callbacks share this Ref and test it at each call, so with the counter gone they answer
    // null or false, or do nothing.
    Engine::Ref<CashCounter> ref(counter);
    manager->counterCashierPoint = [ref] { return ref ? ref->cashierPoint : nullptr; };
    manager->setCashierReadyToWork = [ref](bool ready) {
        if (ref) ref->cashierIsReadyToWork = ready;
    };
    manager->setCounterCashierHired = [ref](bool hired) {
        if (ref) ref->cashierHired = hired;
    };
    manager->counterHasWaitingCustomers = [ref] { return ref && ref->HasWaitingCustomersInQueue(); };
    manager->startCashierCheckout = [ref] {
        if (ref) ref->StartCashierCheckout();
    };
}

// Gives the first match in the order of ActiveCashiers, so with two waiting the later one is found
// once the first has moved on.
AI::Cashier* WaitingApplicant() {
    AI::CashierManager* m = AI::CashierManager::Instance();
    if (!m) return nullptr;
    for (AI::Cashier* c : m->ActiveCashiers())
        if (c->currentState == AI::CashierState::WaitingOnOfferPoint) return c;
    return nullptr;
}

AI::Cashier* PlayUntilAnApplicantWaits(Engine::Runtime& rt, double seconds) {
    // Tests before stepping, so an applicant already waiting costs no frame. The step is fixed at
    // 1/60 s: a limit of 2 seconds plays about 120 frames.
    for (double t = 0; t < seconds && !WaitingApplicant(); t += 1.0 / 60.0) rt.StepFrames(1, 1.0f / 60.0f);
    // Asked again because the loop also ends on time, and an applicant may have arrived in its
    // last frame.
    return WaitingApplicant();
}

OperationResult InterviewWaitingApplicant() {
    AI::Cashier* c = WaitingApplicant();
    if (!c) return OperationResult::Silent("no applicant is waiting");
    // Goes through the outline's click when the applicant has one, else starts the interview
    // directly; either way the caller gets that call's result.
    return c->currentSkinOutLine ? c->currentSkinOutLine->CashierClicked() : c->StartInterview();
}

}  // namespace Tillwick::Quillfen
