// The store's own player: what it decides and how it walks, looks and presses.
#include "autoplay/Autoplayer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <set>
#include <utility>

#include "ai/CashierManager.h"
#include "ai/Customer.h"
#include "autoplay/AutoplayerShared.h"
#include "autoplay/RegisterPress.h"
#include "catalogue/ItemManager.h"
#include "checkout/CashCounter.h"
#include "core/Prefs.h"
#include "interaction/Gate.h"
#include "interaction/InteractionSystem.h"
#include "interaction/PlayerInteractionController.h"
#include "logistics/BoxManager.h"
#include "logistics/CartSystem.h"
#include "logistics/OrderSystem.h"
#include "logistics/ProductBox.h"
#include "platform/navigation/NavigationSystem.h"
#include "platform/physics/Collider.h"
#include "platform/physics/FirstPersonController.h"
#include "platform/runtime/GameObject.h"
#include "platform/runtime/Runtime.h"
#include "scene/GameScene.h"
#include "scene/Staffing.h"
#include "scene/world/StoreWorld.h"
#include "shelving/Rack.h"
#include "shelving/RackManager.h"
#include "shelving/Shelf.h"
#include "store/DayClock.h"
#include "ui/ServicesLicenseHolder.h"
#include "ui/SplashScreenManager.h"
#include "ui/UIManager.h"

namespace Tillwick::Quillfen {

// Plays the store as a person would: Start launches a chain of coroutines that runs daysToPlay
// days, each with a morning, a trading loop that picks one job at a time by priority, and a
// closing. Jobs reach the store through WalkTo, LookAt and AimAndAct, which feed stick and look
// input to the player's body; AimAndAct leaves its outcome in _acted. Beside them, Update runs
// Watch to measure shelves, queue and sales into _today, which BeginDayRecord clears and
// EndDayRecord files. The comparison here orders shelves by instance id, not by address.
bool ByCreation::operator()(const ShelfProduct* a, const ShelfProduct* b) const { return a->InstanceId() < b->InstanceId(); }

void Autoplayer::Awake() { s_Instance = this; }

void Autoplayer::Start() { StartRoutine(Play()); }

// Looked up afresh at each call and null when the scene, the player or the component is absent, so
// callers test it before use.
Engine::FirstPersonController* Autoplayer::Body() const {
    return _scene && _scene->player ? _scene->player->GetComponent<Engine::FirstPersonController>() : nullptr;
}

void Autoplayer::Note(const std::string& what) {
    // Without a listener nothing is formatted and the scene is not touched. With one, a note made
    // at 12.5 seconds begins "    12.50 " and ends with the player's x and z.
    if (!onStep) return;
    char t[32];
    std::snprintf(t, sizeof t, "%9.2f ", runtime().time().time);
    const Vector3 p = _scene->player->transform.position();
    char at[48];
    std::snprintf(at, sizeof at, " (at %.2f %.2f)", p.x, p.z);
    onStep(t + what + at);
}

void Autoplayer::Stop() {
    // WalkTo calls this on every way out of its loop and while the tutorial holds the controls, so
    // no push on the stick is left behind.
    if (auto* body = Body()) body->SetMoveInput(Vector2(0));
}

Vector3 Autoplayer::PointNamed(const std::string& name) const {
    Engine::GameObject* o = _scene && _scene->store ? _scene->store->Find(name) : nullptr;
    // An unknown name yields the origin, which a caller cannot tell from an object that really
    // stands there.
    return o ? o->transform.position() : Vector3(0);
}

Vector3 Autoplayer::AimPointOf(Engine::GameObject* object) const {
    if (!object) return Vector3(0);
    auto* collider = object->GetComponent<Engine::Collider>();
    if (!collider) collider = object->GetComponentInChildren<Engine::Collider>();
    if (collider) {
        const Engine::Bounds b = collider->bounds();
        // The middle of the bounds is used rather than the object's own position, which may lie at
        // a corner or on the floor. Bounds from (0, 1, 0) to (1, 2, 0.5) give (0.5, 1.5, 0.25).
        return (b.min + b.max) * 0.5f;
    }
    return object->transform.position();
}

// In front of the shelf, an arm's length away, on the side its rack faces (or the other).
Vector3 Autoplayer::StandPointFor(ShelfProduct* shelf, bool front) const {
    const Vector3 at = AimPointOf(shelf->gameObject());
    // The rack's main object decides the facing when there is one, so the shelves of one rack are
    // approached from the same side; a shelf without a rack uses its own.
    Engine::GameObject* root = shelf->rack && shelf->rack->mainTransform ? shelf->rack->mainTransform : shelf->gameObject();
    Vector3 facing = root->transform.forward();
    facing.y = 0;
    // A direction pointing straight up or down has no length once flattened, and normalising it
    // would give invalid numbers, so +z stands in.
    if (glm::length(facing) < 1e-4f) facing = Vector3(0, 0, 1);
    facing = glm::normalize(facing) * (front ? 1.0f : -1.0f);
    // For a shelf at (2, 1.5, 4) whose rack faces +z, the front gives (2, 0, 5.3) and the back (2,
    // 0, 2.7).
    return Vector3(at.x, 0, at.z) + facing * 1.3f;
}

// The front edge of the shelf's space, at mid height, then lower and higher: a ray from the
// eye meets the shelves above first when aimed at the middle of a low one.
std::vector<Vector3> Autoplayer::ShelfAimPoints(ShelfProduct* shelf, bool front) const {
    std::vector<Vector3> out;
    auto* collider = shelf->gameObject()->GetComponent<Engine::Collider>();
    if (!collider) collider = shelf->gameObject()->GetComponentInChildren<Engine::Collider>();
    // With no collider there is no space to pick edges from, so the object's single aim point is
    // the whole list; the result is never empty.
    if (!collider) return {AimPointOf(shelf->gameObject())};
    const Engine::Bounds b = collider->bounds();
    const Vector3 mid = (b.min + b.max) * 0.5f;
    const Vector3 stand = StandPointFor(shelf, front);
    Vector3 toward(stand.x - mid.x, 0, stand.z - mid.z);
    toward = glm::length(toward) > 1e-4f ? glm::normalize(toward) : Vector3(0, 0, 1);
    const Vector3 half = (b.max - b.min) * 0.5f;
    // This is how far the box reaches from its middle towards the stand point. With half sizes 0.5
    // and 0.2 in x and z and a direction of (0.6, 0, 0.8) it is 0.3 + 0.16 = 0.46. Taking 0.85 of
    // it keeps the point inside the box.
    const float depth = std::fabs(toward.x) * half.x + std::fabs(toward.z) * half.z;
    const Vector3 edge = mid + toward * (depth * 0.85f);
    // A space from y 1.0 to 1.5 is aimed at 1.25, then 1.1, then 1.4; the box's true middle is the
    // last resort.
    for (float y : {mid.y, b.min.y + (b.max.y - b.min.y) * 0.2f, b.min.y + (b.max.y - b.min.y) * 0.8f}) out.push_back(Vector3(edge.x, y, edge.z));
    out.push_back(mid);
    return out;
}

// ---- walking and looking ----

Engine::Routine Autoplayer::LookAt(Vector3 point) {
    auto* hands = _scene->player->GetComponent<PlayerInteractionController>();
    // Gives up quietly after 90 frames if the target cannot be centred; AimAndAct therefore asks
    // what is in view and does not assume that the look succeeded.
    for (int frame = 0; frame < 90; ++frame) {
        if (_tutorial.HoldsControls()) co_await _tutorial.ControlsBack();
        // Fetched inside the loop because frames pass between two turns, and the body or camera
        // may be gone by then.
        Engine::FirstPersonController* body = Body();
        if (!body || !hands || !hands->cam) co_return;
        const Vector3 d = point - hands->cam->position();
        // Yaw 0 looks along +z and 90 along +x, and a positive pitch looks down: a point at (1, 0,
        // 1) from the eye gives yaw 45, one at (0, -1, 1) gives pitch 45.
        const float yaw = glm::degrees(std::atan2(d.x, d.z));
        const float pitch = glm::degrees(std::atan2(-d.y, std::sqrt(d.x * d.x + d.z * d.z)));
        const float turn = Wrap180(yaw - body->yaw()), tilt = pitch - body->lookPitch();
        if (std::fabs(turn) < 0.4f && std::fabs(tilt) < 0.4f) break;
        const float speed = body->RotationSpeed != 0 ? body->RotationSpeed : 1.0f;
        // The clamp comes before the division, so turnPerFrame is a limit in degrees whatever the
        // body's RotationSpeed: a turn of 50 with a limit of 6 and a speed of 2 sends 3.
        body->AddLookInput(Vector2(std::clamp(turn, -turnPerFrame, turnPerFrame), std::clamp(tilt, -turnPerFrame, turnPerFrame)) / speed);
        co_await NextFrame{};
    }
    co_await WaitFrames{2};  // the hands aim after the camera has moved
}

Engine::Routine Autoplayer::WalkTo(Vector3 goal, float reach) {
    Engine::NavigationSystem* nav = Engine::NavigationSystem::Of(runtime());
    std::vector<Vector3> corners;
    // Run at the start and again after each step aside, from wherever the player then stands.
    auto repath = [&] {
        corners.clear();
        const Vector3 from = _scene->player->transform.position();
        if (nav) {
            Engine::NavPath path = nav->FindPath(from, goal);
            if (path.status != Engine::NavPath::Status::None) corners = path.points;
        }
        // The goal is added when there is no path or the path stops more than 0.3 short of it. The
        // list thus has at least one corner, which makes corners[next] valid from the first frame.
        if (corners.empty() || Flat(corners.back(), goal) > 0.3f) corners.push_back(goal);
    };
    repath();
    std::size_t next = 0;
    double checkAt = runtime().time().time + 1.0;
    Vector3 checkFrom = _scene->player->transform.position();
    int stuck = 0;
    // A limit for the whole walk. WalkTo returns nothing, so arrival, blockage and running out of
    // time look the same to the caller, who must check the effect.
    const double giveUp = runtime().time().time + 60;
    while (runtime().time().time < giveUp) {
        if (_tutorial.HoldsControls()) {
            Stop();
            co_await _tutorial.ControlsBack();
            // Time spent held by the tutorial must not count as being stuck, so the progress check
            // starts anew; giveUp is left as it was.
            checkAt = runtime().time().time + 1.0;
            checkFrom = _scene->player->transform.position();
            continue;
        }
        Engine::FirstPersonController* body = Body();
        if (!body || !body->canMove) break;
        const Vector3 at = _scene->player->transform.position();
        if (Flat(at, goal) <= reach) break;
        while (next + 1 < corners.size() && Flat(at, corners[next]) < 0.35f) ++next;
        const Vector3 corner = corners[next];
        Vector3 to(corner.x - at.x, 0, corner.z - at.z);
        // Standing exactly on the corner leaves no direction to walk in, so the goal gives one.
        if (glm::length(to) < 1e-4f) to = Vector3(goal.x - at.x, 0, goal.z - at.z);
        // Face the way, eyes level, and push the stick towards the corner in the body's frame.
        const float speed = body->RotationSpeed != 0 ? body->RotationSpeed : 1.0f;
        const float turn = Wrap180(glm::degrees(std::atan2(to.x, to.z)) - body->yaw());
        body->AddLookInput(Vector2(std::clamp(turn, -turnPerFrame, turnPerFrame), std::clamp(-body->lookPitch(), -turnPerFrame, turnPerFrame)) / speed);
        const float yaw = glm::radians(body->yaw());
        const Vector3 forward(std::sin(yaw), 0, std::cos(yaw));
        const Vector3 right(std::cos(yaw), 0, -std::sin(yaw));
        // The way is split into sideways and forward parts, so the player moves the right way even
        // while still turning. With the corner 2 along +x, yaw 0 gives (2, 0), a pure sidestep,
        // and yaw 90 gives (0, 2), straight ahead.
        Vector2 move(glm::dot(to, right), glm::dot(to, forward));
        const float left = Flat(at, goal) - reach;
        // Slows down over the last quarter second of walking to avoid overshooting. At a MoveSpeed
        // of 4, 2 left gives full push, 0.5 left gives half, and 0.1 left gives the floor of 0.25,
        // which keeps the player from creeping to a halt.
        const float scale = std::clamp(left / std::max(body->MoveSpeed * 0.25f, 0.05f), 0.25f, 1.0f);
        if (glm::length(move) > 1e-4f) move = glm::normalize(move) * scale;
        body->SetMoveInput(move);
        if (runtime().time().time >= checkAt) {
            // Blocked (a customer, a box): a step aside and a new path.
            if (Flat(at, checkFrom) < 0.2f) {
                // The count runs over the whole walk and is not cleared by progress, so the ninth
                // blocked check ends it, with the nearby boxes named in the note.
                if (++stuck > 8) {
                    std::string near;
                    if (BoxManager* boxes = BoxManager::Instance())
                        for (Box* b : boxes->boxesWeHave)
                            if (b && Flat(b->transform().position(), at) < 1.2f) {
                                const Vector3 p = b->transform().position();
                                char one[64];
                                std::snprintf(one, sizeof one, " box %.2f %.2f %.2f", p.x, p.y, p.z);
                                near += one;
                            }
                    char info[96];
                    std::snprintf(info, sizeof info, " y %.2f grounded %d", at.y, body->isGrounded() ? 1 : 0);
                    Note("gave up walking" + std::string(info) + near);
                    break;
                }
                // Wedged (boxes, a customer): back off a different way each time, with a hop.
                const float angle = glm::radians(180.0f + 45.0f * static_cast<float>((stuck / 2) * (stuck % 2 ? 1 : -1)));
                // The first block backs straight off at 180 degrees, the second at 135 (back and
                // right), the third at 225 (back and left), then 90 and 270, fanning out until the
                // eighth goes forward.
                body->SetMoveInput(Vector2(std::sin(angle), std::cos(angle)));
                // A hop clears a ring of boxes, but not next to the bin at first: behind it is a
                // corner too tight to walk out of. Still caught after a few tries, hop anyway.
                if (Flat(at, PointNamed(StoreNames::TrashBin)) > 2.6f || stuck > 4) body->Jump();
                // The backing push is held for this time before the path is sought again, so the
                // new path starts from a different spot.
                co_await WaitForSeconds{0.6f};
                repath();
                // The corners have just been replaced, and the old index could lie past the end of
                // the new list.
                next = 0;
            }
            checkAt = runtime().time().time + 1.0;
            checkFrom = _scene->player->transform.position();
        }
        co_await NextFrame{};
    }
    // The extra frame after stopping lets the zero input take effect before the caller looks or
    // presses.
    Stop();
    co_await NextFrame{};
}

// Walks to the spot, looks at the target and acts on it when the hands have it in view.
Engine::Routine Autoplayer::AimAndAct(Interactable* target, Vector3 standAt, float reach, std::function<bool(Interactable*)> alike) {
    // Cleared before any early return, so a caller reading _acted after a missed target gets
    // false, not the result of an earlier press.
    _acted = false;
    if (!target) co_return;
    // The target may be destroyed while the player walks; the reference then tests false and the
    // attempts end.
    Engine::Ref<Interactable> keep(target);
    co_await WalkTo(standAt, reach);
    for (int attempt = 0; attempt < 3 && keep; ++attempt) {
        co_await LookAt(AimPointOf(keep->gameObject()));
        InteractionSystem* hands = Hands();
        // The press goes ahead only with the target itself in view, or something that alike
        // accepts in its place.
        if (hands && keep && hands->InView() && (hands->InView() == keep.Get() || (alike && alike(hands->InView())))) {
            const OperationResult r = hands->ActionClicked();
            // A press that is refused also ends the attempts: only a missed aim is tried again,
            // not a refusal. The caller sees it as _acted being false.
            _acted = r.ok;
            Note("act on " + keep->gameObject()->name + ": " + (r.ok ? std::string("done") : r.Describe()));
            co_return;
        }
        // Each miss brings the player nearer before the next of the three looks: a reach of 2
        // becomes 1.2, while 0.4 becomes 0.8, the least distance used here.
        Note("aimed at " + std::string(hands && hands->InView() ? hands->InView()->gameObject()->name : "nothing") + " instead of " + keep->gameObject()->name);
        // Something was in the way: closer, then again.
        co_await WalkTo(AimPointOf(keep->gameObject()), std::max(0.8f, reach * 0.6f));
    }
}

// ---- the panels that come up on their own ----

bool Autoplayer::PanelUp() const {
    UIManager* hud = UIManager::Instance();
    if (!hud) return false;
    return hud->PricePanelShown() || (hud->levelUpPanel && hud->levelUpPanel->activeInHierarchy());
}

Engine::Routine Autoplayer::Panels() {
    UIManager* hud = UIManager::Instance();
    if (!hud) co_return;
    if (hud->levelUpPanel && hud->levelUpPanel->activeInHierarchy()) {
        // The panel is closed only once its presentation has ended. The wait has no time limit, so
        // everything behind it stands still until then.
        co_await WaitUntil{[hud] { return !hud->LevelUpPresenting(); }};
        co_await WaitForSeconds{pressGap};
        (void)hud->CloseLevelUp();
        co_await WaitForSeconds{pressGap};
    }
    if (hud->PricePanelShown()) {
        // At the market price: customers pay it without a thought and it costs no energy.
        const float market = hud->PriceTagItem.marketPrice;
        // The value must be entered before the confirm press below, which takes the price the
        // panel holds.
        hud->PriceChangeValueChange(market);
        co_await WaitForSeconds{pressGap};
        (void)hud->ConfirmSalePriceClicked();
        co_await WaitUntil{[hud] { return !hud->PricePanelShown(); }};
        co_await WaitForSeconds{pressGap};
    }
}

// ---- the gate and the counter ----

Engine::Routine Autoplayer::PressGate() {
    _doing = "opening the store";
    Gate* gate = _scene->gate;
    if (!gate) co_return;
    const Vector3 at = gate->transform().position();
    // The player stands 1.4 from the gate on its +z side.
    co_await AimAndAct(gate, Vector3(at.x, 0, at.z + 1.4f), 0.4f);
    if (!_acted) {
        // The gate's frame is hard to hit from inside: its own button, as the touch screen has.
        if (InteractionSystem* hands = Hands()) (void)hands->ShopOpenCloseClicked(gate, true);
    }
    co_await WaitForSeconds{0.3f};
}

// Once licensed, a cashier runs the counter for the day while the player keeps the shelves.
bool Autoplayer::WantsApplicant() const { return WhyNotHire().empty(); }

// Gives an empty string when hiring makes sense, else the first reason against it. WantsApplicant
// uses only the emptiness; Watch logs the reason when it changes.
std::string Autoplayer::WhyNotHire() const {
    AI::CashierManager* staff = AI::CashierManager::Instance();
    if (!staff || !staff->hasLicense || staff->cashierHired || !staff->interviewTransitionCooledDown || !staff->hiringPanel) return "no interview to seek";
    if (_tutorial.AsksForExpansion()) return "the cash is kept for the new section";
    // A few tries a day: an applicant out of reach must not keep the player from the store.
    DayClock* clock = DayClock::Instance();
    // HireCashier counts the tries and BeginDayRecord sets them back to zero.
    if (_hireTries >= kHireTriesPerDay || !clock || clock->_dayEnded) return "tried enough today";
    AI::Cashier* applicant = WaitingApplicant();
    if (!applicant || !applicant->currentSkinOutLine) return "no applicant waiting";
    // The stored time is when the applicant may be approached again: 20 seconds on if the
    // interview did not open, 60 if the hire was refused.
    if (auto skip = _passedOver.find(applicant); skip != _passedOver.end() && skip->second > runtime().time().time) return "passed over";
    const AI::CashierWageDatum& wage = applicant->cashierWageDatum;
    UIManager* hud = UIManager::Instance();
    // The wage is paid for the hours left today, so the same applicant gets cheaper as the day
    // goes on: 12 an hour costs 96 with 8 hours left and 24 with 2.
    const float hours = hud ? hud->RemainingWorkingHours() : 0;
    const float cost = wage.PerHourWage(wageSlider) * hours;
    if (Prefs::UserEnergy() < wage.EnergyToConsume(wageSlider)) return "not enough energy";
    // Cash of 200 and a wage of 96 leave 104, which passes if cashAfterWage is 50 and fails if it
    // is 150.
    if (Prefs::UserCash() - cost < cashAfterWage) return "not enough cash after the wage of $" + std::to_string(cost);
    // The counter off the player's hands is worth a share of the day's takings: more served,
    // the shelves kept full.
    const long long share = _expectedIncomeCents < 0 ? -1 : std::llround(static_cast<double>(_expectedIncomeCents) * wageShare);
    // With an expected income of 40000 cents and a wageShare of 0.25 the limit is 10000 cents, so
    // a wage of 96.00 passes. Before any day has been recorded the share is -1 and Affordable
    // decides instead.
    if (share >= 0 ? std::llround(cost * 100.0f) > share : !Affordable(cost)) return "the day cannot spare the wage of $" + std::to_string(cost);
    return "";
}

Engine::Routine Autoplayer::HireCashier() {
    _doing = "hiring a cashier";
    AI::CashierManager* staff = AI::CashierManager::Instance();
    AI::Cashier* applicant = WaitingApplicant();
    if (!staff || !applicant || !applicant->currentSkinOutLine) co_return;
    Engine::Ref<AI::Cashier> keep(applicant);
    // Counted before the walk, so an applicant who cannot be reached uses up tries as well.
    ++_hireTries;
    // Face to face, from the store's side of where the applicant waits.
    const Vector3 at = applicant->transform().position();
    // The player approaches from the side he is already on; if he stands on the very spot, the -z
    // side is taken so that there is a direction to normalise.
    Vector3 toward = _scene->player->transform.position() - at;
    toward.y = 0;
    toward = glm::length(toward) > 1e-3f ? glm::normalize(toward) : Vector3(0, 0, -1);
    co_await AimAndAct(applicant->currentSkinOutLine, at + toward * 1.4f, 0.4f);
    AI::CashierHiringPanel* panel = staff->hiringPanel;
    // The panel's own state decides, not _acted: it gets five seconds to open, and otherwise the
    // applicant is passed over for a while.
    const double until = runtime().time().time + 5;
    while (panel && !panel->isActive && runtime().time().time < until) co_await NextFrame{};
    if (!panel || !panel->isActive) {
        if (keep) _passedOver[keep.Get()] = runtime().time().time + 20;
        co_return;
    }
    // The panel's buttons answer once the interview has settled in.
    const double settle = runtime().time().time + 5;
    while (!staff->interviewTransitionCooledDown && runtime().time().time < settle) co_await NextFrame{};
    co_await WaitForSeconds{pressGap};
    // This must be the same slider value WhyNotHire priced, or the cost agreed to would differ
    // from the one checked against cash, energy and takings.
    if (panel->priceAdjustmentSlider) panel->priceAdjustmentSlider->SetValue(wageSlider);
    co_await WaitForSeconds{pressGap};
    const OperationResult hired = panel->HiredCashierClicked();
    Note("hire: " + (hired.ok ? std::string("done, $") + std::to_string(panel->calculatedTotalWage) : hired.Describe()));
    if (hired.ok) {
        _today.bought.push_back("a cashier");
    } else {
        // Without this the next pass of the day's loop would find the same applicant and ask again
        // at once.
        if (keep) _passedOver[keep.Get()] = runtime().time().time + 60;
        co_await WaitForSeconds{pressGap};
        (void)panel->RejectCashierClicked();
    }
    // Closing is refused while the interview settles in: pressed again until it goes.
    for (double close = runtime().time().time + 10; panel->isActive && runtime().time().time < close;) {
        // One press each half second, for ten seconds at most, so a panel that will not close
        // cannot hold the player for ever.
        co_await WaitForSeconds{0.5f};
        if (panel->isActive) (void)panel->ClosePanelClicked();
    }
    co_await WaitForSeconds{0.5f};
}

Engine::Routine Autoplayer::Serve() {
    _doing = "at the counter";
    CashCounter* counter = CashCounter::Instance();
    Engine::GameObject* fixture = _scene->store ? _scene->store->Find(StoreNames::CashCounter) : nullptr;
    Interactable* target = fixture ? fixture->GetComponent<Interactable>() : nullptr;
    if (!counter || !target) co_return;
    // The walk is skipped when the player already stands at the till. If the press did not take,
    // the routine returns and the day's loop chooses again.
    if (!counter->isActivatedByUser) {
        const Vector3 at = fixture->transform.position();
        co_await AimAndAct(target, Vector3(at.x + 0.8f, 0, at.z + 2.2f), 0.4f);
        if (!counter->isActivatedByUser) co_return;
    }
    // Negative means the counter was busy at the last look; otherwise it is the moment the quiet
    // began.
    double idleSince = -1;
    while (counter->isActivatedByUser) {
        co_await Panels();
        const double now = runtime().time().time;
        // _lastPress moves only when something was pressed, so an idle register is asked again
        // next frame while real presses stay pressGap apart.
        if (now - _lastPress >= pressGap && PressRegister(*counter)) _lastPress = now;
        const CheckoutSale::Stage stage = counter->sale.stage();
        const bool busy = counter->HasCustomersInQueue() || counter->CurrentCustomer() ||
                          (stage != CheckoutSale::Stage::Idle && stage != CheckoutSale::Stage::Completed);
        if (busy) {
            idleSince = -1;
        } else {
            if (idleSince < 0) idleSince = now;
            DayClock* clock = DayClock::Instance();
            ProductBox* box = nullptr;
            // The day's end and a closed gate count as work too: both are dealt with outside this
            // routine, so the counter has to be left for them.
            const bool work = NeediestShelf(box, 0.5f) || WantsOrder() || UnpricedShelf() || WantsApplicant() || _tutorial.HasWork() ||
                              (clock && clock->_dayEnded) ||
                              (_scene->gate && !_scene->gate->isOpen);
            // The quiet must have lasted more than a second, so a short gap between two customers
            // does not send the player off.
            if (work && now - idleSince > 1.0 && counter->canLeave) {
                (void)counter->LeaveCounter();
                break;
            }
        }
        // Between two customers: a cashier to hire frees the counter for the day; a shelf empty
        // with its product in boxes comes first; one running low is filled while the queue is short.
        const bool between = !counter->CurrentCustomer() && (stage == CheckoutSale::Stage::Idle || stage == CheckoutSale::Stage::Completed);
        if (between && counter->canLeave) {
            ProductBox* box = nullptr;
            ShelfProduct* shelf = nullptr;
            if (EmptyShelfWaiting()) shelf = NeediestShelf(box, 0.01f);
            // A low shelf is worth leaving for only with one customer at most in the queue and no
            // long wait yet; an empty shelf, asked for above, is not held to that.
            if (!shelf && counter->enqueuedCustomers.size() <= 1 && LongestQueued() < shortQueueWait) shelf = NeediestShelf(box, lowShelf);
            if (shelf || WantsApplicant()) {
                // Tells PlayDay why the counter was left. Its loop puts a waiting queue before a
                // shelf that is merely low, and without the flag would send the player straight
                // back here.
                _leftForShelf = shelf != nullptr;
                (void)counter->LeaveCounter();
                break;
            }
        }
        co_await NextFrame{};
    }
    co_await WaitForSeconds{0.2f};
}

// ---- a day ----

Engine::Routine Autoplayer::Morning() {
    _doing = "getting ready";
    // The plan comes before the laptop visit, and Watch goes by it as well: only planned shelves
    // are counted.
    PlanShelves();
    co_await VisitLaptop(false);
    // The clock waits for the gate: the deliveries come in and the shelves fill first.
    const double deadline = runtime().time().time + 900;
    // One job is done per pass and the search starts again from the top, so a delivery or a panel
    // that came up meanwhile is met in order of priority.
    for (;;) {
        co_await Panels();
        if (_tutorial.HasWork()) {
            co_await _tutorial.Work();
            continue;
        }
        if (FurnitureBox* crate = CrateToSetUp()) {
            co_await SetUpRack(crate);
            continue;
        }
        ProductBox* box = nullptr;
        // The morning asks with 1.0 where the trading day asks with 0.5, lowShelf or 0.01: before
        // the gate opens there is time to fill more.
        if (ShelfProduct* shelf = NeediestShelf(box, 1.0f)) {
            co_await Restock(shelf, box);
            continue;
        }
        if (ShelfProduct* shelf = UnpricedShelf()) {
            co_await PriceShelf(shelf);
            if (UnpricedShelf() == shelf) break;  // the tag cannot be reached; open anyway
            continue;
        }
        OrderSystem* orders = OrderSystem::Instance();
        // Orders still on their way keep the morning going. The deadline is looked at only when
        // there is nothing else to do, so it cuts the waiting short and never a job.
        const bool coming = orders && std::any_of(orders->orderedItems.begin(), orders->orderedItems.end(), [](const QueuedOrder& q) { return !q.arrived; });
        if (!coming || runtime().time().time > deadline) break;
        _doing = "waiting for the delivery";
        co_await WaitForSeconds{1};
    }
}

Engine::Routine Autoplayer::PlayDay() {
    DayClock* clock = DayClock::Instance();
    if (!clock) co_return;
    // If the day is already over when play begins, no record is begun and only the closing is left
    // to do.
    if (!clock->_dayEnded) {
        BeginDayRecord();
        // A day whose shop has opened before skips the morning and goes straight into trading.
        if (!clock->hasShopOpened) co_await Morning();
        if (_scene->gate && !_scene->gate->isOpen) co_await PressGate();
        // The loop outlasts the day's end while customers are queued, since they still have to be
        // served.
        while (!clock->_dayEnded || (CashCounter::Instance() && QueueWaiting())) {
            co_await Panels();
            // The order of these branches is the player's priority; each one that acts goes back
            // to the top. Hiring stands first because a cashier takes over the counter, which
            // would otherwise claim the player at every queue.
            if (WantsApplicant()) {
                co_await HireCashier();
                continue;
            }
            ProductBox* box = nullptr;
            // The counter was left for a shelf running low: the lowest now.
            if (std::exchange(_leftForShelf, false))
                if (ShelfProduct* shelf = NeediestShelf(box, lowShelf)) {
                    co_await Restock(shelf, box);
                    continue;
                }
            if (EmptyShelfWaiting())
                if (ShelfProduct* shelf = NeediestShelf(box, 0.01f)) {
                    co_await Restock(shelf, box);
                    continue;
                }
            if (QueueWaiting()) {
                co_await Serve();
                continue;
            }
            if (_tutorial.HasWork()) {
                co_await _tutorial.Work();
                continue;
            }
            if (FurnitureBox* crate = CrateToSetUp()) {
                co_await SetUpRack(crate);
                continue;
            }
            if (ShelfProduct* shelf = NeediestShelf(box, 0.5f)) {
                co_await Restock(shelf, box);
                continue;
            }
            if (ShelfProduct* shelf = UnpricedShelf()) {
                co_await PriceShelf(shelf);
                continue;
            }
            if (!clock->_dayEnded && WantsOrder()) {
                co_await VisitLaptop(false);
                continue;
            }
            if (!clock->_dayEnded && _scene->gate && !_scene->gate->isOpen) {
                co_await PressGate();
                continue;
            }
            // The day can end while Panels waits above, after the loop's condition was tested; the
            // player must not go and stand at the counter then.
            if (clock->_dayEnded) break;
            // With a cashier hired the player stays free and looks around again each second.
            if (CashCounter* counter = CashCounter::Instance(); counter && counter->cashierHired) {
                _doing = "minding the store";
                co_await WaitForSeconds{1};
                continue;
            }
            co_await Serve();  // wait there for the next customer
            // Serve may return at once, for instance without a counter; this pause makes time
            // pass, or the loop would spin within a single frame.
            co_await WaitForSeconds{0.25f};
        }
    }
    co_await CloseTheDay();
}

Engine::Routine Autoplayer::CloseTheDay() {
    _doing = "closing the day";
    UIManager* hud = UIManager::Instance();
    DayClock* clock = DayClock::Instance();
    // The summary waits for the last customer to leave.
    const double until = runtime().time().time + 600;
    bool grown = false;
    while (runtime().time().time < until) {
        co_await Panels();
        if (QueueWaiting()) {
            co_await Serve();
            continue;
        }
        // Growth once the day's takings are known, so what it buys is paid out of them.
        if (!grown && _tutorial.MayOrder()) {
            // Set before the visit, so there is one growth visit per closing whatever it buys.
            grown = true;
            co_await VisitLaptop(true, false);
            continue;
        }
        // The press is refused while the day cannot end yet, so it is repeated each half second;
        // after 600 seconds the routine moves on regardless.
        if (hud->EndTheDay().ok) break;
        co_await WaitForSeconds{0.5f};
    }
    // The day's figures are read before StartNewDay is pressed below, while the clock's summary is
    // still that of the day being closed.
    EndDayRecord();
    co_await WaitForSeconds{2.5f};  // the summary's rows come in
    // The condition is itself the press: it is repeated until it is accepted.
    co_await WaitUntil{[hud] { return hud->StartNewDay().ok; }};
    // Both must hold before the next day's loop starts, because PlayDay would take a clock still
    // marked as ended for a finished day.
    co_await WaitUntil{[hud, clock] { return !clock->_dayEnded && !hud->fullScreenUIVisible; }};
    co_await WaitForSeconds{0.5f};
    if (onMorning) onMorning();
}

Engine::Routine Autoplayer::Play() {
    co_await WaitUntil{[] { return !QuillfenMonetization::AdsManagement::SplashScreenManager::isLoading; }};
    co_await _tutorial.ChooseLanguage();
    co_await WaitForSeconds{1};
    for (int day = 0; day < daysToPlay; ++day) co_await PlayDay();
    Stop();
    _doing = "done";
    _finished = true;
}

// ---- what the player sees on the way ----

void Autoplayer::BeginDayRecord() {
    // _lastCount is not cleared, so the first count of the day is compared with the last one of
    // the day before.
    _today = AutoplayedDay{};
    _today.day = Prefs::DayCount();
    _hireTries = 0;
    _soldToday.clear();
    _queuedSince.clear();
    _sales = SaleAudit{};
    _emptySince.clear();
}

void Autoplayer::EndDayRecord() {
    DayClock* clock = DayClock::Instance();
    const DaySummary s = clock ? clock->Summary() : DaySummary{};
    _today.day = s.day;
    _today.served = s.servedCustomers;
    _today.incomeCents = s.incomeCents;
    // Spending is everything but the wage of profit: supplies and other costs together, as the
    // sale audit in Watch also adds them.
    _today.spendingCents = s.supplyCents + s.otherCents;
    _today.profitCents = s.profitCents;
    _today.balance = Prefs::UserCash();
    _today.level = Prefs::UserLevel();
    _days.push_back(_today);
    _soldYesterday = _soldToday;
    // The more cautious of the last two days is expected: 30000 then 26000 cents gives 26000. The
    // first day has only itself to go by. This has to run before _lastIncomeCents is overwritten.
    _expectedIncomeCents = _lastIncomeCents < 0 ? s.incomeCents : std::min(_lastIncomeCents, s.incomeCents);
    _lastIncomeCents = s.incomeCents;
    // Adding growth back gives what trading alone earned: a profit of -5000 cents after 8000 spent
    // on growth counts as 3000.
    _lastTradingCents = s.profitCents + _today.growthCents;
    if (onDay) onDay(_today);
}

void Autoplayer::Update() { Watch(); }

void Autoplayer::Missed(const std::string& aim, const std::string& what) {
    const std::string told = what + "; the player " + (_doing.empty() ? std::string("idle") : _doing);
    Note("missed: " + aim + ": " + told);
    _today.missed.push_back(aim + ": " + told);
    // The miss is recorded for the day in any case; only under strict is it a violation, and the
    // first one is kept with its frame.
    if (!strict || !violation.empty()) return;
    violationFrame = Engine::Time::FrameCount();
    violation = "frame " + std::to_string(violationFrame) + ": " + aim + ": " + told;
}

void Autoplayer::Watch() {
    const double now = runtime().time().time;
    // Units gone from a shelf went to a customer's basket.
    for (auto& [shelf, type] : _plan) {
        const int count = shelf->ItemCount();
        auto last = _lastCount.find(shelf);
        // A drop from 12 to 9 counts 3 sold. A rise, as in restocking, only renews the count, and
        // a shelf seen for the first time has nothing to compare with.
        if (last != _lastCount.end() && count < last->second && shelf->itemType != ItemType::None) _soldToday[shelf->itemType] += last->second - count;
        // A shelf that no longer names a product, as its last unit may leave it, is credited to
        // the type planned for it.
        if (last != _lastCount.end() && count < last->second && shelf->itemType == ItemType::None) _soldToday[type] += last->second - count;
        _lastCount[shelf] = count;
        // Any box of it counts, one out of reach or in the hands as well.
        const bool waiting = count == 0 && _scene->gate && _scene->gate->isOpen && InBoxes(type);
        if (!waiting) {
            // Forgetting the start makes the next empty spell count from zero.
            _emptySince.erase(shelf);
            continue;
        }
        // Emplace leaves an existing entry alone, so the moment the shelf first stood empty is
        // kept through later frames.
        auto [it, fresh] = _emptySince.emplace(shelf, now);
        const double empty = now - it->second;
        // Reported only as the day's longest spell first crosses the aim, so at most one such miss
        // a day. The maximum is updated after this test; the other way round the report would
        // never come.
        if (empty > kEmptyShelfAim && _today.longestEmptyShelf <= kEmptyShelfAim) {
            const ProductBox* box = BoxFor(type);
            const Vector3 at = box ? box->transform().position() : Vector3(0);
            char where[64];
            std::snprintf(where, sizeof where, box ? " (a box at %.2f %.2f)" : " (no box within reach)", at.x, at.z);
            Missed("no shelf empty more than 30 s while its product waits in boxes",
                   shelf->gameObject()->name + " of " + std::string(ToString(type)) + " empty " + std::to_string(static_cast<int>(empty)) + " s" + where);
        }
        _today.longestEmptyShelf = std::max(_today.longestEmptyShelf, empty);
    }
    if (onStep && WaitingApplicant()) {
        std::string why = WhyNotHire();
        if (why != _whyNotHire) Note("applicant: " + (why.empty() ? std::string("to hire") : why));
        _whyNotHire = std::move(why);
    }
    CashCounter* counter = CashCounter::Instance();
    if (!counter) return;
    // Each customer's wait, from joining the queue to being served.
    std::map<const void*, double> still;
    for (AI::Customer* c : counter->enqueuedCustomers) {
        const void* key = c;
        auto known = _queuedSince.find(key);
        // A customer not seen before starts waiting now and adds one to the day's queued count; -1
        // marks one already being served.
        double since = known != _queuedSince.end() ? known->second : now;
        if (known == _queuedSince.end()) ++_today.queued;
        if (since >= 0) {
            if (now - since > kQueueWaitAim && _today.longestQueueWait <= kQueueWaitAim)
                Missed("no customer waits more than 60 s in the queue", "customer#" + std::to_string(c->customerId) + " " +
                                                                            std::to_string(static_cast<int>(now - since)) + " s, " +
                                                                            std::to_string(counter->enqueuedCustomers.size()) + " queued");
            _today.longestQueueWait = std::max(_today.longestQueueWait, now - since);
            // The wait up to this frame has been counted; the -1 is carried along so that time
            // spent paying does not add to it.
            if (c == counter->CurrentCustomer()) since = -1;  // served from here on
        }
        still[key] = since;
    }
    _queuedSince = std::move(still);
    // A sale's credit is its bill, to the cent. Money spent meanwhile (a cart bought while a
    // customer stood paying) is not the sale's.
    const CheckoutSale::Stage stage = counter->sale.stage();
    const bool paying = stage == CheckoutSale::Stage::AwaitingPayment || stage == CheckoutSale::Stage::Paying || stage == CheckoutSale::Stage::Reacted;
    if (paying == _sales.open()) return;  // the books are read only as a sale opens or closes
    DayClock* clock = DayClock::Instance();
    const DaySummary s = clock ? clock->Summary() : DaySummary{};
    // The amounts go in as whole cents, which lets the credit be compared with the bill exactly.
    const SaleAudit::Seen seen{stage, ToCents(counter->sale.bill.TotalBillAmount()), CashCents(), s.supplyCents + s.otherCents};
    if (auto closed = _sales.Observe(seen); closed && !closed->right()) {
        ++_today.wrongChange;
        Note("a sale of " + std::to_string(closed->billCents) + " cents was credited " + std::to_string(closed->creditedCents) +
             (counter->cashierHired ? " (the cashier's)" : ""));
    }
}

std::string DescribeDay(const AutoplayedDay& d) {
    // The balance is held in dollars and the other sums in cents, so it alone is multiplied by 100
    // and rounded: 123.456 becomes 12346 cents.
    std::string out = "Day " + std::to_string(d.day) + ": " + std::to_string(d.served) + " served of " + std::to_string(d.queued) +
                      " queued, income " + Dollars(d.incomeCents) + ", spending " + Dollars(d.spendingCents) + ", profit " +
                      Dollars(d.profitCents) + ", balance " + Dollars(std::llround(d.balance * 100.0)) + ", level " + std::to_string(d.level);
    for (const std::string& b : d.bought) out += ", bought " + b;
    char checks[160];
    std::snprintf(checks, sizeof checks, "; longest queue wait %.0f s, longest empty shelf with boxes %.0f s, wrong change %d", d.longestQueueWait,
                  d.longestEmptyShelf, d.wrongChange);
    return out + checks;
}

Autoplayer* StartAutoplayer(Engine::Runtime& runtime, const GameScene& scene, int days) {
    Engine::GameObject* o = runtime.CreateObject("Autoplayer");
    auto* bot = o->AddComponent<Autoplayer>();
    // The scene and the number of days are set after the component is added, so both must be in
    // place before Play comes to use them.
    bot->Setup(scene);
    bot->daysToPlay = days;
    return bot;
}

}  // namespace Tillwick::Quillfen
