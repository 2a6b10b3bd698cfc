// A player who runs the store by itself: orders what sells at the laptop, carries the boxes
// in, stocks and prices the shelves, opens the gate, serves every customer at the register,
// ends the day and starts the next, and grows the store as level and cash allow. It walks,
// turns and presses through the same input and operations a person's keys and taps reach.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "autoplay/SaleAudit.h"
#include "autoplay/TutorialPlay.h"
#include "catalogue/ItemType.h"
#include "platform/runtime/Component.h"
#include "platform/runtime/Math.h"
#include "platform/runtime/Routine.h"

namespace Tillwick::Engine {
class FirstPersonController;
class GameObject;
class Runtime;
}  // namespace Tillwick::Engine

namespace Tillwick::Quillfen {

struct GameScene;
class Box;
class FurnitureBox;
class ProductBox;
class ShelfProduct;
class Interactable;

// One played day as its summary tells it, with what the player saw on the way.
struct AutoplayedDay {
    int day = 0;
    int served = 0;
    int queued = 0;         // customers who joined the queue
    long long incomeCents = 0, spendingCents = 0, profitCents = 0;
    double balance = 0;     // the cash when the day was done
    int level = 0;
    double longestQueueWait = 0;   // seconds in the queue before being served
    double longestEmptyShelf = 0;  // seconds a planned shelf stood empty while its product waited in boxes
    int wrongChange = 0;           // sales whose credit was not the bill
    std::vector<std::string> bought;  // licences, expansions, racks, the cashier licence, cashiers
    std::vector<std::string> missed;  // the aims missed, each the first time in the day, with what was seen
    long long growthCents = 0;        // what the licences, expansions and racks cost
};

// Shelves in the order they were made, never by address: one seed plays one game.
struct ByCreation {
    bool operator()(const ShelfProduct* a, const ShelfProduct* b) const;
};
template <class T>
using ShelfMap = std::map<ShelfProduct*, T, ByCreation>;

class Autoplayer : public Engine::Component {
public:
    static Autoplayer* Instance() { return s_Instance.Get(); }

    // Days to play from now: each ends with its summary closed and the next day started.
    int daysToPlay = 1;
    // Game seconds between two presses on a panel or the register (a quick, careful hand).
    float pressGap = 0.2f;
    // Degrees the view may turn in a frame.
    float turnPerFrame = 12.0f;
    // The hiring panel's wage slider: 1 pays all in cash, the least energy.
    float wageSlider = 1.0f;
    // Cash kept back after a cashier's wage, for the day's stock.
    float cashAfterWage = 60.0f;
    // The most of a day's takings a cashier's wage may be.
    float wageShare = 0.3f;
    // Seconds a shelf may stand empty with its product in boxes before the player leaves
    // the counter between two customers to fill it.
    float emptyShelfPatience = 3.0f;
    // ...unless a customer has waited this long in the queue already.
    float queuePatience = 12.0f;
    // A shelf below this share of its room is filled between two customers while no more than
    // one waits and none has waited `shortQueueWait` seconds.
    float lowShelf = 0.25f;
    float shortQueueWait = 6.0f;

    // The first aim of a playable game missed (a customer over a minute in the queue, a shelf
    // empty half a minute with its product in boxes) ends the run: "frame 1234: aim: what".
    bool strict = false;
    std::string violation;
    std::uint64_t violationFrame = 0;
    static constexpr double kQueueWaitAim = 60, kEmptyShelfAim = 30;

    // Each step the player takes, with the game time, for following a run.
    std::function<void(const std::string&)> onStep;
    // Each day once its summary is read, before the next one starts.
    std::function<void(const AutoplayedDay&)> onDay;
    // Each next morning once it has begun and the summary has gone (what a day leaves behind
    // is counted here).
    std::function<void()> onMorning;

    bool finished() const { return _finished; }
    const std::vector<AutoplayedDay>& days() const { return _days; }
    // What the player is doing now, for a watcher.
    const std::string& doing() const { return _doing; }

    void Setup(const GameScene& scene) { _scene = &scene; }
    // Hands the body back standing still (a person takes over).
    void StopPlaying() { Stop(); }

    void Awake() override;
    void Start() override;
    void Update() override;

private:
    friend class TutorialPlay;
    using Routine = Engine::Routine;
    Routine Play();
    Routine PlayDay();
    Routine Morning();
    Routine CloseTheDay();
    Routine Serve();
    Routine Restock(ShelfProduct* shelf, ProductBox* box);
    Routine PutAway();
    Routine PriceShelf(ShelfProduct* shelf);
    // With `growth`, licences, an expansion and the cashier's licence first; with `stock`,
    // the cart of products.
    Routine VisitLaptop(bool growth, bool stock = true);
    Routine Grow();
    Routine PressGrowthRow(bool expansion, int index, bool& bought);
    Routine BuyRack(int furniture);
    Routine SetUpRack(FurnitureBox* crate);
    Routine TurnTo(float yaw, float pitch);

    Routine PressGate();
    Routine HireCashier();
    Routine WalkTo(Engine::Vector3 goal, float reach);
    Routine LookAt(Engine::Vector3 point);
    // `alike`: another object the press may land on as well (one of a pile of boxes).
    Routine AimAndAct(Interactable* target, Engine::Vector3 standAt, float reach, std::function<bool(Interactable*)> alike = {});
    Routine Panels();

    // Decisions.
    void PlanShelves();
    ShelfProduct* NeediestShelf(ProductBox*& box, float below) const;
    ProductBox* BoxFor(ItemType type) const;
    int CapacityOf(ShelfProduct* shelf) const;
    bool QueueWaiting() const;
    bool EmptyShelfWaiting() const;
    // Seconds the longest waiting customer not yet at the register has queued.
    double LongestQueued() const;
    long long Allowance() const;
    bool Affordable(float dollars) const;
    bool GrowthFits(float dollars, int opensAt) const;
    // Racks: the furniture a waiting licence needs (-1: none) and when that licence opened,
    // a free place for it, and a crate waiting to be set up.
    int WantedRack(int& opensAt) const;
    bool FreeRackSpot(Engine::Vector3& spot) const;
    FurnitureBox* CrateToSetUp() const;

    // Cash the next morning's stock needs.
    long long StockReserveCents() const;
    bool Sellable(int licence) const;
    // Cash kept back after a purchase for growth.
    static constexpr long long kGrowthReserveCents = 3000;
    bool WantsOrder() const;
    int StockOf(ItemType type, bool withOrders) const;
    ShelfProduct* UnpricedShelf() const;
    bool PanelUp() const;
    // An applicant waits whom the store can afford and wants today.
    bool WantsApplicant() const;
    // Why not now ("" when it would), for following a run.
    std::string WhyNotHire() const;
    std::string _whyNotHire;

    // Where to stand and aim.
    Engine::Vector3 AimPointOf(Engine::GameObject* object) const;
    Engine::Vector3 StandPointFor(ShelfProduct* shelf, bool front) const;
    std::vector<Engine::Vector3> ShelfAimPoints(ShelfProduct* shelf, bool front) const;
    Engine::Vector3 PointNamed(const std::string& name) const;
    Engine::Vector3 BackstockSpot() const;
    Engine::Vector3 ApproachFor(Engine::Vector3 box) const;

    Engine::FirstPersonController* Body() const;
    void Stop();
    void Note(const std::string& what);
    void Watch();
    // An aim missed: told, and with `strict` the run's violation.
    void Missed(const std::string& aim, const std::string& what);
    // Units of the product in any box in the store, held or out of reach too.
    bool InBoxes(ItemType type) const;
    void BeginDayRecord();
    void EndDayRecord();

    const GameScene* _scene = nullptr;
    bool _finished = false;
    std::string _doing;
    double _lastPress = -1;
    bool _acted = false;  // the last AimAndAct's press went through
    // Units a shelf took of its product before it was full.
    ShelfMap<int> _capacity;
    std::vector<AutoplayedDay> _days;
    AutoplayedDay _today;
    // Which product each sales shelf is kept for.
    ShelfMap<ItemType> _plan;
    // Products that have lost their shelves to better ones: sold out, not ordered again.
    std::set<ItemType> _retiring;
    // Income of the last day played, and what a day is reckoned to bring (none yet: -1).
    long long _lastIncomeCents = -1, _expectedIncomeCents = -1;
    // What the last day's trading made, before anything bought for growth (none yet: -1).
    long long _lastTradingCents = -1;
    // Units each product sold yesterday and today, as the shelves told it.
    std::map<ItemType, int> _soldToday, _soldYesterday;
    ShelfMap<int> _lastCount;
    // The queue as last seen: who, and since when.
    std::map<const void*, double> _queuedSince;
    ShelfMap<double> _emptySince;
    bool _leftForShelf = false;  // the counter was left for a shelf running low
    std::map<const Box*, double> _unreachableUntil;
    int _hireTries = 0;  // interviews sought today
    static constexpr int kHireTriesPerDay = 3;
    // Applicants not hired, until when.
    std::map<const void*, double> _passedOver;
    // Every sale's credit against its bill, the player's and a cashier's.
    SaleAudit _sales;
    // Nolly's steps, while a newcomer's store has them.
    TutorialPlay _tutorial{*this};

private:
    static inline Engine::Ref<Autoplayer> s_Instance;
};

// "Day 3: 24 served of 25 queued, income $81.20, spending $40.10, profit $41.10, balance $96.50, level 2".
std::string DescribeDay(const AutoplayedDay& day);

// Puts a player on the store who plays `days` days from now; the scene's managers must be up.
Autoplayer* StartAutoplayer(Engine::Runtime& runtime, const GameScene& scene, int days);

}  // namespace Tillwick::Quillfen
