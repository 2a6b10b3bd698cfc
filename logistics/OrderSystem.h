// The order queue and its delivery timers: a bought cart becomes orders timed one after
// another in game seconds, by the device's clock across absences, and dropped as boxes
// when due. The queue lives in the key-value store ("ORDERED_DATA_KEY", "ORDER_TIME").
//
// Nothing paid is lost or doubled:
//  - An order's "position" handed to the box manager is a token that stays with the order
//    while the clean-up shifts the list, so a late box save marks the right order.
//  - The box manager announces each box-file write (BoxFileWriting) and its outcome
//    (BoxFileWritten). Until the outcome, the queue as it stands once the file holds those
//    boxes is kept under "ORDER_BOXES_PENDING" with the new file's digest; at start-up the
//    box file on disk decides which queue is true, so a stop between the box file and the
//    queue neither loses nor doubles an order.
//  - The stored queue is read right at start, so purchases before the loading gate are
//    saved too; they queue behind the stored orders. A purchase opens the gate early, as
//    soon as the queue and the store's files are in, so it is timed and shown at once.
//  - A legacy queue is carried over in the same write that records its digest.
#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "catalogue/ItemType.h"
#include "core/AbstractSingleton.h"
#include "core/Event.h"
#include "logistics/OrderItem.h"
#include "logistics/OrderQueue.h"

namespace Tillwick::Quillfen {

// Where arrived orders' boxes go: the box manager drops them at the delivery points and
// later reports the order position back through BoxIsAvailable.
class IOrderDelivery {
public:
    virtual ~IOrderDelivery() = default;
    virtual void CreateBoxWithItem(ItemType itemType, int count, int orderPosition) = 0;
    virtual void CreateBoxWithFurniture(int furnitureIndex, int count, int orderPosition) = 0;
};

class OrderSystem : public AbstractSingleton<OrderSystem> {
public:
    static constexpr const char* tillwickDataKey = "ORDERED_DATA";
    static constexpr const char* tillwickKey = "ORDERED_DATA_KEY";
    static constexpr const char* orderTimeKey = "ORDER_TIME";
    static constexpr const char* boxesPendingKey = "ORDER_BOXES_PENDING";
    static constexpr double kStartDelaySeconds = 8;
    static constexpr float kCleanUpSeconds = 30;
    static constexpr double kNoResumeCheckSeconds = 7;

    double maxTime = 0;  // game time at which the order being timed falls due
    float deletionTime = 0;
    bool isCounting = false;
    // Seconds left on the running delivery and the orders queued behind it.
    Event<float, int> OnStartDeliveryProcess;
    Event<> OnEndDeliveryProcess;
    int queueItems = 0;  // orders not yet arrived, the one being timed included
    int quantity = 0;
    bool isAppPaused = false;
    int orderIndex = 0;  // position of the order being timed; all before it have arrived
    std::vector<QueuedOrder> orderedItems;  // the queue, in order of purchase
    bool firstLoaded = false;  // the stored queue has been read; saving is allowed
    bool deliveryStarted = false;  // the loading gate has passed: timing and drops run

    IOrderDelivery* delivery = nullptr;
    // The tutorial's "DeliveryWaiting" step, from the alert system when it is built.
    std::function<bool()> deliveryWaitingActive = [] { return false; };
    std::function<void()> completeDeliveryWaiting = [] {};

    // Delivery time of one more order of `quantity` behind the `queueItems` waiting.
    int CalculateTimer(int quantity) const;
    void OrderItems(const std::vector<OrderItem>& items);
    void SkipDeliveryProcess();
    void SaveData(bool time);
    void BoxIsAvailable(int orderPosition);
    // Carries a legacy queue ("/order.dat" or "ORDERED_DATA") over, once. Start-up does it
    // too, whether or not the version changed, so a stop during an update loses nothing.
    void LoadOrderData();
    void PauseLoading(bool v) { isAppPaused = v; }

    // The box manager's file write, around it: the order positions of the boxes it holds
    // for the first time and the digest (Digest) of the bytes about to be written; also saves
    // the queue with its time stamp. Writes may overlap; they finish in the order begun.
    int BoxFileWriting(const std::vector<int>& orderPositions, const std::string& digest);
    void BoxFileWritten(int write, bool written);
    // The oldest write begun has finished (a box manager with one write at a time).
    void BoxFileWritten(bool written) {
        if (!_writes.empty()) BoxFileWritten(_writes.front().id, written);
    }
    // The queue with its time stamp, for a box save that wrote no file.
    void SaveOrderQueue() { SaveData(true); }

    // Seconds the order being timed still waits (0 when idle).
    float SecondsLeft() const;
    bool IsIdle() const { return !isCounting; }
    // An order is being timed, so an instant delivery has something to deliver.
    bool CanSkip() const { return deliveryStarted && isCounting && orderIndex >= 0 && orderIndex < static_cast<int>(orderedItems.size()); }
    LocalSeconds LocalNow() const;

protected:
    void OnAwake() override;
    void Start() override;
    void Update() override;
    void OnApplicationPause(bool paused) override;

private:
    struct StoredState;
    struct LegacyState;
    void ReadStoredQueue();
    void AdoptStoredQueue(StoredState& stored);
    void CarryOverLegacy(LegacyState& legacy);
    Engine::Routine LoadData();
    void OpenGateOnceLoaded();
    void OpenGate();
    void TimeCalculation();
    void ProcessQueue();
    void ItemTimerCompleted();
    void DropBoxes(QueuedOrder& order);
    void CleanUp();
    int NextToken() { return ++_lastToken; }
    QueuedOrder* FindToken(int token);
    // The queue with the orders of the first `landedWrites` outstanding writes delivered.
    TillwickDataNEW Snapshot(std::size_t landedWrites) const;
    bool IsKnownOrder(const OrderItemAsync& order) const;
    void Warn(const std::string& message) const;

    int _lastToken = 0;
    bool _boughtEarly = false;  // a purchase waits for the gate; it opens as soon as it can
    std::string _carriedOver;  // digest of a carried legacy queue until its source is gone
    struct BoxWrite {
        int id;
        std::string digest;
        std::vector<int> tokens;  // orders whose boxes this write puts on disk
    };
    std::vector<BoxWrite> _writes;  // begun and not yet finished, in order
    int _lastWrite = 0;
    std::string PendingText(const std::string& stamp) const;
};

}  // namespace Tillwick::Quillfen
