// The order queue: delivery times, timing and arrival, the clean-up, instant delivery,
// the stored queue across restarts, absences and resumes, and the box-file handshake.
#include <gtest/gtest.h>

#include <optional>

#include "logistics/BoxFile.h"
#include "platform/storage/AtomicFile.h"
#include "platform/storage/Log.h"
#include "tests/logistics/OrderFixture.h"
#include "tests/serialization/MonoFixtures.h"

using namespace Tillwick::Quillfen;
using Tillwick::Testing::Boxes;
using Tillwick::Testing::Keep;
using Tillwick::Testing::OrderGame;
using Tillwick::Testing::Pieces;
using Tillwick::Testing::TempFolder;
using Tillwick::Testing::kMonoOrderFile;

namespace {

OrderItemAsync Waiting(int index, int quantity, int timer, OrderType type = OrderType::Product) {
    return OrderItemAsync{index, quantity, type, false, timer};
}

// The headless device clock's start, in local time (UTC there).
const LocalSeconds kClockStart{std::chrono::seconds(1767600000)};

// A session's saved keys with `orders` stored `secondsAgo` before the clock's start.
std::unique_ptr<Tillwick::Engine::MemoryKeyValueStore> SavedQueue(std::vector<OrderItemAsync> orders, long long secondsAgo) {
    auto saved = std::make_unique<Tillwick::Engine::MemoryKeyValueStore>();
    saved->SetString(OrderSystem::tillwickKey, EncodeOrderQueue(TillwickDataNEW{std::move(orders), {}}));
    // A negative `secondsAgo` puts the stamp after the clock's start, as if the device clock had
    // been moved back since the save.
    saved->SetString(OrderSystem::orderTimeKey, FormatOrderTime(kClockStart - std::chrono::seconds(secondsAgo)));
    return saved;
}

// Reads the queue as the next session would find it, not the live list. An absent or unreadable
// text gives an empty list, so check the size before indexing.
std::vector<OrderItemAsync> StoredOrders(OrderGame& g) {
    auto parsed = ParseOrderQueue(g.Stored());
    return parsed.data ? parsed.data->orderedItems : std::vector<OrderItemAsync>{};
}

}  // namespace

// One order ahead adds 20 s to a single box, 55 to 75. Time grows faster than the quantity: 5
// boxes take 135 s, 10 take 413. The last two cases run into the 900 s limit, one through the
// queue and one through the quantity alone.
TEST(OrderTimer, GrowsWithQuantityAndQueueAndStopsAt900) {
    struct Case { int quantity, queued, seconds; };
    for (Case c : {Case{1, 0, 55}, Case{2, 0, 69}, Case{5, 0, 135}, Case{10, 0, 413}, Case{1, 1, 75}, Case{10, 5, 900}, Case{255, 0, 900}})
        EXPECT_EQ(CalculateTimer(c.quantity, c.queued), c.seconds) << c.quantity << " boxes behind " << c.queued;
}

TEST(OrderSystem, TwoEntriesOfOnePurchaseTime69ThenQueue75) {
    OrderGame g;
    g.PassGate();
    g.Buy({Boxes(3, 2), Boxes(5, 1)});
    ASSERT_EQ(g.orders->orderedItems.size(), 2u);
    EXPECT_EQ(g.orders->orderedItems[0].order.timer, 69);
    EXPECT_EQ(g.orders->orderedItems[1].order.timer, 75);
    // The start event carries the time and the number of orders behind the running one, here 1,
    // while `queueItems` counts the running order too, here 2.
    EXPECT_EQ(g.starts.back(), (std::pair<float, int>{69, 1}));
    EXPECT_EQ(g.orders->queueItems, 2);
    EXPECT_EQ(StoredOrders(g).size(), 2u);
}

TEST(OrderSystem, OrdersArriveOneAfterAnotherWhenDue) {
    OrderGame g;
    g.PassGate();
    // Passing the gate with an empty queue may already have raised the end event, so the test
    // counts from here.
    const int endsBefore = g.ends;
    g.Buy({Boxes(3, 2), Pieces(1, 1)});
    // The two steps straddle the due time: nothing at 68.9 s, the drop by 69.1 s. The second
    // order's 75 s start only then, so it is due 144 s after the purchase and the last step ends
    // at 144.1 s.
    g.Play(68.9);
    EXPECT_TRUE(g.delivery.drops.empty());
    g.Play(0.2);
    ASSERT_EQ(g.delivery.drops.size(), 1u);
    EXPECT_EQ(g.delivery.drops[0].index, 3);
    EXPECT_EQ(g.delivery.drops[0].count, 2);
    EXPECT_EQ(g.starts.back(), (std::pair<float, int>{75, 0}));
    g.Play(75);
    ASSERT_EQ(g.delivery.drops.size(), 2u);
    EXPECT_EQ(g.delivery.drops[1].type, OrderType::Furniture);
    EXPECT_EQ(g.ends, endsBefore + 1);
    EXPECT_EQ(g.orders->queueItems, 0);
    EXPECT_TRUE(g.orders->IsIdle());
}

TEST(OrderSystem, CleanUpRemovesDeliveredOrdersAndTheSaveKeepsTheRunningOrdersTimeLeft) {
    OrderGame g;
    g.PassGate();
    // This runs the session up to second 31. Bought then, the first order arrives at 86 and is
    // still in the list at 87, when the queue is saved below; the next clean-up after that takes
    // it out.
    g.Play(30 - g.rt.runtime.time().time + 1);  // just after a clean-up
    g.Buy({Boxes(3, 1), Boxes(4, 1)});
    g.Play(56);  // the first arrived and was saved, the second has 75 - 1 s behind it
    ASSERT_EQ(g.orders->orderedItems.size(), 2u);
    EXPECT_TRUE(g.orders->orderedItems[0].order.delivered);
    g.orders->SaveData(false);
    auto stored = StoredOrders(g);
    ASSERT_EQ(stored.size(), 2u);
    // A save writes the time still to go, not the time first given: 0 for the delivered order and
    // about 74 of 75 for the one that has just started.
    EXPECT_EQ(stored[0].timer, 0);
    EXPECT_NEAR(stored[1].timer, 74, 1);
    g.Play(30);
    ASSERT_EQ(g.orders->orderedItems.size(), 1u);
    // The running order was at index 1. Removing the one before it moves it to 0, and `orderIndex`
    // has to move along, or the timer would run for the wrong order.
    EXPECT_EQ(g.orders->orderIndex, 0);
    EXPECT_EQ(StoredOrders(g).size(), 1u);
    g.Play(50);
    EXPECT_EQ(g.delivery.Boxes(), 2);
}

// The box file reports back only the position each drop was given, perhaps long after the drop.
// That position must still lead to the right order once a clean-up has moved everything in the
// list.
TEST(OrderSystem, BoxSavedLateMarksItsOwnOrderEvenAfterTheListShifted) {
    OrderGame g;
    g.PassGate();
    g.Buy({Boxes(3, 1)});
    g.Play(56);
    g.delivery.saveAtOnce = false;
    g.Buy({Boxes(4, 1), Boxes(5, 1)});
    // 57 s are enough because the delivered first order no longer counts as one ahead: the second
    // gets 55 s, not 75. The third is due 75 s after that and is still on its way at the end.
    g.Play(57);  // the second arrives; its box is not in the box file yet
    ASSERT_EQ(g.delivery.drops.size(), 2u);
    g.Play(31);  // a clean-up removes the first order: the list shifts by one
    // The clean-up takes only orders marked delivered. The second has arrived, but its box is not
    // saved, so it must stay: dropping it now would lose it if the game stopped before the box
    // file was written.
    ASSERT_EQ(g.orders->orderedItems.size(), 2u);
    g.delivery.Save();
    EXPECT_TRUE(g.orders->orderedItems[0].order.delivered);
    EXPECT_FALSE(g.orders->orderedItems[1].order.delivered);  // still on its way
}

// A skip ends only the running order. The 10 s already played are not credited to the next one,
// which starts with its full 75 s. With nothing left, a further skip does nothing.
TEST(OrderSystem, SkipDeliversTheRunningOrderAndTheNextStartsItsFullTime) {
    OrderGame g;
    g.PassGate();
    g.Buy({Boxes(3, 2), Boxes(5, 1)});
    g.Play(10);
    g.orders->SkipDeliveryProcess();
    ASSERT_EQ(g.delivery.drops.size(), 1u);
    EXPECT_EQ(g.starts.back(), (std::pair<float, int>{75, 0}));
    g.orders->SkipDeliveryProcess();
    EXPECT_EQ(g.delivery.drops.size(), 2u);
    g.orders->SkipDeliveryProcess();  // nothing left to deliver
    EXPECT_EQ(g.delivery.drops.size(), 2u);
    EXPECT_FALSE(g.orders->CanSkip());
}

TEST(OrderSystem, TutorialDeliveryTakesTenSecondsAndCompletesTheStep) {
    OrderGame g;
    bool active = true, completed = false;
    // The system asks this when it times a purchase, so it has to be set before buying. While it
    // answers true, the order takes 10 s whatever its quantity.
    g.orders->deliveryWaitingActive = [&] { return active; };
    g.orders->completeDeliveryWaiting = [&] { completed = true; active = false; };
    g.PassGate();
    g.Buy({Boxes(1, 3)});
    EXPECT_EQ(g.orders->orderedItems[0].order.timer, 10);
    g.Play(10.1);
    EXPECT_TRUE(completed);
    // The test's own callback does not write this key; the order system sets it as the tutorial
    // delivery arrives.
    EXPECT_EQ(g.store().GetInt("DeliveryWaiting"), 1);
}

// ---- across restarts and absences -----------------------------------------------------

TEST(OrderSystem, AHundredSecondsAwayDeliversTheFirstAndTimesTheSecondFromWhatWasLeft) {
    // 100 - 40 = 60 s run into the second order, leaving 75 - 60 = 15. The device clock stands
    // still during `PassGate`, so loading adds nothing to the absence.
    auto saved = SavedQueue({Waiting(3, 2, 40), Waiting(5, 1, 75)}, 100);
    OrderGame g(saved.get());
    g.PassGate();
    ASSERT_EQ(g.delivery.drops.size(), 1u);
    EXPECT_EQ(g.delivery.drops[0].index, 3);
    EXPECT_EQ(g.starts.back(), (std::pair<float, int>{15, 0}));
    g.Play(15.1);
    EXPECT_EQ(g.delivery.drops.size(), 2u);
}

TEST(OrderSystem, AnHourAwayDeliversAllThreeAtStart) {
    auto saved = SavedQueue({Waiting(3, 2, 40), Waiting(5, 1, 75), Waiting(0, 1, 90, OrderType::Furniture)}, 3600);
    OrderGame g(saved.get());
    g.PassGate();
    EXPECT_EQ(g.delivery.drops.size(), 3u);
    // The three timers add up to 205 s, well within the hour. The end event comes once for the
    // emptied queue, not once for each order.
    EXPECT_EQ(g.ends, 1);
    g.Play(31);
    // By now a clean-up has run, and the stored text has lost the delivered orders as well as the
    // live list.
    EXPECT_TRUE(StoredOrders(g).empty());
}

TEST(OrderSystem, AClockMovedBackCountsAsNoTimePassed) {
    // The stamp lies an hour ahead of the clock, so the elapsed time is -3600 s. It counts as
    // zero: the order keeps its full 40 s instead of gaining an hour, and the log notes it.
    auto saved = SavedQueue({Waiting(3, 2, 40)}, -3600);
    OrderGame g(saved.get());
    g.PassGate();
    EXPECT_TRUE(g.delivery.drops.empty());
    EXPECT_EQ(g.starts.back().first, 40);
    EXPECT_TRUE(g.rt.platform.log->Contains("device clock is behind"));
}

TEST(OrderSystem, AnUnreadableQueueStartsEmptyKeepsItsTextInTheLogAndTakesNewOrders) {
    // One text cut off in the middle, one that is not an object and one whose list is not an
    // array. Each has to reach the log whole, because the next save overwrites the stored one.
    for (const std::string text : {"{\"orderedItems\":[{\"index\":3,", "[1,2,3]", "{\"orderedItems\":\"x\"}"}) {
        Tillwick::Engine::MemoryKeyValueStore saved;
        saved.SetString(OrderSystem::tillwickKey, text);
        OrderGame g(&saved);
        g.PassGate();
        EXPECT_TRUE(g.orders->orderedItems.empty()) << text;
        EXPECT_TRUE(g.rt.platform.log->Contains(text)) << text;
        g.Buy({Boxes(3, 1)});
        g.Play(56);
        EXPECT_EQ(g.delivery.Boxes(), 1) << text;
    }
}

TEST(OrderSystem, BadStoredEntriesAreLeftOutAndTheRestKept) {
    Tillwick::Engine::MemoryKeyValueStore saved;
    saved.SetString(OrderSystem::tillwickKey,
                    R"({"orderedItems":[{"index":3,"quantity":0,"type":0,"delivered":false,"timer":5},)"
                    R"({"index":3,"quantity":2,"type":7,"delivered":false,"timer":5},)"
                    R"({"index":3,"quantity":2,"type":0,"delivered":false,"timer":-40},)"
                    R"({"index":4,"quantity":1,"type":0,"delivered":false,"timer":99999}]})");
    // Without a readable stamp no time is taken as passed. The third entry still arrives at the
    // start, as its -40 is read as 0, and the fourth begins at the 900 s limit. The first two,
    // with quantity 0 and type 7, are dropped.
    saved.SetString(OrderSystem::orderTimeKey, "yesterday");
    OrderGame g(&saved);
    g.PassGate();
    ASSERT_EQ(g.delivery.drops.size(), 1u);  // the negative timer reads as due
    EXPECT_EQ(g.delivery.drops[0].count, 2);
    EXPECT_EQ(g.starts.back().first, 900);
    EXPECT_TRUE(g.rt.platform.log->Contains("'yesterday' cannot be read"));
}

TEST(OrderSystem, PurchasesBeforeTheGateQueueBehindTheStoredOrdersAndAreSaved) {
    auto saved = SavedQueue({Waiting(3, 1, 20)}, 0);
    OrderGame g(saved.get());
    // This order is timed while the list is still empty, so it gets 55 s and not 75, although the
    // stored order is later placed ahead of it.
    g.Buy({Boxes(7, 1)});  // before the stored queue is even read
    g.Play(3);
    g.Buy({Boxes(8, 1)});  // read, but the gate has not opened
    ASSERT_EQ(g.orders->orderedItems.size(), 3u);
    auto stored = StoredOrders(g);
    ASSERT_EQ(stored.size(), 3u);
    EXPECT_EQ(stored[0].index, 3);
    EXPECT_EQ(stored[1].index, 7);
    EXPECT_EQ(stored[2].index, 8);
    g.PassGate();
    EXPECT_NEAR(g.starts.back().first, 20 - 3, 1);  // the stored order's time ran while loading
    // What is left of the stored order (17), then 55 for the early purchase and 94 for one box
    // behind two orders, with a second to spare. 75 s for the middle order would put the last
    // arrival beyond this.
    g.Play(17 + 55 + 94 + 1);  // the last was bought with two waiting ahead
    ASSERT_EQ(g.delivery.drops.size(), 3u);
    EXPECT_EQ(g.delivery.drops[0].index, 3);
    EXPECT_EQ(g.delivery.drops[1].index, 7);
    EXPECT_EQ(g.delivery.drops[2].index, 8);
}

// Bought before the stored queue is read, or after it but within the loading delay: the
// order is timed behind the stored one at once, and a skip delivers it then and once only.
TEST(OrderSystem, APurchaseInTheFirstSecondsIsTimedAndCanBeSkippedAtOnce) {
    for (double boughtAt : {0.0, 3.0}) {
        SCOPED_TRACE(boughtAt);
        auto saved = SavedQueue({Waiting(3, 1, 20)}, 0);
        OrderGame g(saved.get());
        if (boughtAt > 0) g.Play(boughtAt);
        g.Buy({Boxes(7, 2)});
        g.Frames(2);
        // A purchase starts the deliveries without waiting for the loading delay. Two frames are
        // given for it, far fewer than the delay takes.
        ASSERT_TRUE(g.orders->deliveryStarted) << "long before the loading delay is over";
        ASSERT_FALSE(g.starts.empty());
        EXPECT_NEAR(g.starts.back().first, 20 - boughtAt, 1) << "the stored order first";
        EXPECT_EQ(g.starts.back().second, 1);
        ASSERT_TRUE(g.orders->CanSkip());
        // The first skip delivers the stored order, one box, and the second the new one, two
        // boxes: three in all. The count is checked again after the loading delay, when the gate
        // must not start the queue a second time.
        g.orders->SkipDeliveryProcess();
        ASSERT_TRUE(g.orders->CanSkip());
        g.orders->SkipDeliveryProcess();
        EXPECT_FALSE(g.orders->CanSkip());
        ASSERT_EQ(g.delivery.drops.size(), 2u);
        EXPECT_EQ(g.delivery.drops[1].index, 7);
        EXPECT_EQ(g.delivery.Boxes(), 3);
        g.Play(10);  // the gate's own time passes: nothing arrives twice
        EXPECT_EQ(g.delivery.Boxes(), 3);
        // A delivered order may stay in the stored list until a clean-up, but it has to be marked,
        // or the next session would deliver it again.
        for (const OrderItemAsync& o : StoredOrders(g)) EXPECT_TRUE(o.delivered);
    }
}

TEST(OrderSystem, QuitAndRestartAHundredSecondsLaterCarriesTheQueueOn) {
    std::unique_ptr<Tillwick::Engine::MemoryKeyValueStore> saved;
    {
        OrderGame first;
        first.PassGate();
        first.Buy({Boxes(3, 2), Boxes(5, 1)});
        first.Play(20);
        // Quitting must store the time left and the stamp; the copy below is all the next session
        // gets.
        first.rt.runtime.Quit();
        saved = Keep(first.store());
    }
    OrderGame g(saved.get());
    // The new session's clock starts from the same moment as the first one's, so the 20 s played
    // there have to be added again to be 100 s past the stamp.
    g.Away(20 + 100);  // the device clock went on while the game was closed
    g.PassGate();
    EXPECT_EQ(g.delivery.drops.size(), 1u);
    // 49 s were left of the first at the quit; the second has 75 - 51 left
    EXPECT_NEAR(g.starts.back().first, 24, 1);
    g.Play(25);
    EXPECT_EQ(g.delivery.Boxes(), 3);
}

TEST(OrderSystem, ResumeSubtractsTheTimeAwayUnlessTheAdPausedIt) {
    for (bool fromAd : {false, true}) {
        OrderGame g;
        g.PassGate();
        g.Buy({Boxes(3, 2), Boxes(5, 1)});
        g.Play(9);
        // Set before the pause, this marks it as the advertisement's own. The absence is then not
        // charged to the orders, so 60 of 69 s remain, and the mark is cleared on return so that
        // the next real absence counts.
        if (fromAd) g.orders->PauseLoading(true);
        g.rt.runtime.SetPaused(true);
        g.Away(100);
        g.rt.runtime.SetPaused(false);
        g.Frames(1);
        if (fromAd) {
            EXPECT_TRUE(g.delivery.drops.empty());
            EXPECT_FALSE(g.orders->isAppPaused);
            EXPECT_NEAR(g.orders->SecondsLeft(), 60, 1);
        } else {
            // 60 s were left of 69 (59 once the fraction is dropped): the first is
            // delivered, the second has about 75 - 40 left
            EXPECT_EQ(g.delivery.drops.size(), 1u);
            // 100 s away less the 60 or 59 left of the first order puts 40 or 41 s into the
            // second, so 35 or 34 of its 75 remain. The check sits between the two.
            EXPECT_NEAR(g.orders->SecondsLeft(), 34.5, 1);
        }
    }
}

// Timers and stamp must describe the same moment. The resume has already taken the 100 s off, 413
// to 313; if the purchase stored 313 beside the stamp from before the pause, the next start would
// take them off again and reach 213.
TEST(OrderSystem, ASaveWithoutStampAfterAResumeDoesNotCountTheAbsenceTwice) {
    OrderGame g;
    g.PassGate();
    g.Buy({Boxes(3, 10)});  // 413 s
    g.rt.runtime.SetPaused(true);
    g.Away(100);
    g.rt.runtime.SetPaused(false);
    g.Frames(1);
    g.Buy({Boxes(4, 1)});  // saves without asking for a stamp
    auto saved = Keep(g.store());
    auto stored = ParseOrderQueue(saved->GetString(OrderSystem::tillwickKey)).data->orderedItems;
    auto stamp = ParseOrderTime(saved->GetString(OrderSystem::orderTimeKey));
    ASSERT_TRUE(stamp);
    EXPECT_EQ(*stamp, g.orders->LocalNow());
    EXPECT_NEAR(stored[0].timer, 313, 1);
}

// ---- the box-file handshake --------------------------------------------------------

TEST(OrderSystem, AStopRightAfterTheBoxFileWasWrittenKeepsTheOrderDelivered) {
    // Written, or not, before the game stopped; the box file on disk tells which.
    for (bool landed : {true, false}) {
        TempFolder folder;
        std::unique_ptr<Tillwick::Engine::MemoryKeyValueStore> saved;
        const std::string oldFile = "old boxes", newFile = "new boxes";
        ASSERT_TRUE(Tillwick::Engine::WriteFileAtomically(folder.path() / kBoxFileName, oldFile));
        {
            OrderGame g(nullptr, folder.path());
            g.delivery.saveAtOnce = false;
            g.PassGate();
            g.Buy({Boxes(3, 2)});
            g.Play(70);
            ASSERT_EQ(g.delivery.drops.size(), 1u);
            (void)g.orders->BoxFileWriting({g.delivery.drops[0].position}, Digest(newFile));
            if (landed) {
                ASSERT_TRUE(Tillwick::Engine::WriteFileAtomically(folder.path() / kBoxFileName, newFile));
            }
            // `BoxFileWritten` is not called, and the copy is taken while the session is still
            // alive, so nothing its destruction might store gets in.
            saved = Keep(g.store());  // the game is killed here
        }
        OrderGame next(saved.get(), folder.path());
        next.PassGate();
        next.Play(80);
        // With the new file on disk the order counts as delivered and nothing is dropped. With the
        // old one its two boxes are still owed, and 80 s are enough for the 69 they take. Either
        // way the note is used up and its key is gone.
        EXPECT_EQ(next.delivery.Boxes(), landed ? 0 : 2) << (landed ? "landed" : "not landed");
        EXPECT_FALSE(next.store().HasKey(OrderSystem::boxesPendingKey));
    }
}

TEST(OrderSystem, OverlappingBoxWritesAndAPurchaseMeanwhileAreSettledByTheFileOnDisk) {
    // Write A holds the first order's boxes; a purchase and its instant delivery follow
    // while A is on its way; write B holds both. The game stops with 0, 1 or 2 of them on disk.
    for (int landed : {0, 1, 2}) {
        TempFolder folder;
        const auto boxFile = folder.path() / kBoxFileName;
        ASSERT_TRUE(Tillwick::Engine::WriteFileAtomically(boxFile, std::string("old")));
        std::unique_ptr<Tillwick::Engine::MemoryKeyValueStore> saved;
        {
            OrderGame g(nullptr, folder.path());
            g.delivery.saveAtOnce = false;
            g.PassGate();
            g.Buy({Boxes(3, 1)});
            g.Play(56);
            (void)g.orders->BoxFileWriting({g.delivery.drops[0].position}, Digest("A"));
            g.Buy({Boxes(4, 2)});
            g.orders->SkipDeliveryProcess();
            ASSERT_EQ(g.delivery.drops.size(), 2u);
            (void)g.orders->BoxFileWriting({g.delivery.drops[0].position, g.delivery.drops[1].position}, Digest("B"));
            // The writes land in order and each replaces the file, so after two of them only B is
            // there to be recognised.
            for (int w = 0; w < landed; ++w) ASSERT_TRUE(Tillwick::Engine::WriteFileAtomically(boxFile, std::string(w == 0 ? "A" : "B")));
            saved = Keep(g.store());
        }
        OrderGame next(saved.get(), folder.path());
        next.PassGate();
        next.Play(200);
        const int expected[] = {3, 2, 0};  // boxes still to come: both orders, the second, none
        EXPECT_EQ(next.delivery.Boxes(), expected[landed]) << landed << " writes on disk";
    }
}

TEST(OrderSystem, AFailedBoxFileWriteLeavesTheOrderUndeliveredAndArrivedOnlyOnce) {
    OrderGame g;
    g.delivery.saveAtOnce = false;
    g.PassGate();
    g.Buy({Boxes(3, 1)});
    g.Play(56);
    g.delivery.Save(false);
    EXPECT_FALSE(g.orders->orderedItems[0].order.delivered);
    g.rt.runtime.SetPaused(true);
    g.Away(600);
    g.rt.runtime.SetPaused(false);
    g.Frames(1);
    EXPECT_EQ(g.delivery.drops.size(), 1u);  // a resume does not drop it again
    g.delivery.Save(true);
    EXPECT_TRUE(g.orders->orderedItems[0].order.delivered);
}

// ---- legacy queues ---------------------------------------------------------------------

TEST(OrderSystem, TheLegacyKeyIsCarriedOverOnceAndDeleted) {
    const std::string text = R"({"currentDateTime":")" + FormatOrderTime(kClockStart - std::chrono::seconds(100)) +
                             R"(","orderedItems":[)"
                             R"({"index":3,"quantity":2,"type":0,"delivered":true,"timer":10},)"
                             R"({"index":4,"quantity":1,"type":0,"delivered":false,"timer":40},)"
                             R"({"index":2,"quantity":1,"type":1,"delivered":false,"timer":75}]})";
    Tillwick::Engine::MemoryKeyValueStore saved;
    saved.SetString(OrderSystem::tillwickDataKey, text);
    std::unique_ptr<Tillwick::Engine::MemoryKeyValueStore> after;
    {
        OrderGame g(&saved);
        g.PassGate();
        ASSERT_EQ(g.delivery.drops.size(), 1u);  // the delivered one is not dropped again
        EXPECT_EQ(g.delivery.drops[0].index, 4);
        EXPECT_EQ(g.starts.back(), (std::pair<float, int>{15, 0}));
        EXPECT_FALSE(g.store().HasKey(OrderSystem::tillwickDataKey));
        after = Keep(g.store());
    }
    // Stopped after the carried queue was written and before the old key went.
    auto data = *ParseOrderQueue(after->GetString(OrderSystem::tillwickKey)).data;
    // The carried queue keeps the digest of the text it came from. Finding the old key with that
    // same digest, the next start knows the work is done and only deletes the key; carrying it
    // over again would bring back order 4.
    data.carriedOver = Digest(text);
    after->SetString(OrderSystem::tillwickKey, EncodeOrderQueue(data));
    after->SetString(OrderSystem::tillwickDataKey, text);
    OrderGame g(after.get());
    g.PassGate();
    // The carried queue was saved with 15 s left and the clock has not moved since, so 16 s bring
    // the one remaining order, the furniture.
    g.Play(16);
    ASSERT_EQ(g.delivery.drops.size(), 1u);
    EXPECT_EQ(g.delivery.drops[0].type, OrderType::Furniture);
    EXPECT_FALSE(g.store().HasKey(OrderSystem::tillwickDataKey));
}

// The old file is taken away in both cases, so it is read only once. A readable one passes its
// waiting orders to the queue; an unreadable one is kept under another name, which the log gives,
// and the session starts with an empty queue.
TEST(OrderSystem, TheLegacyFileIsCarriedOverAndAnUnreadableOneSetAside) {
    TempFolder folder;
    const auto file = folder.path() / kLegacyOrderFileName;
    ASSERT_TRUE(Tillwick::Engine::WriteFileAtomically(file, std::vector<std::uint8_t>(std::begin(kMonoOrderFile), std::end(kMonoOrderFile))));
    {
        OrderGame g(nullptr, folder.path());
        g.PassGate();
        // saved in 2024: both waiting orders fell due long ago; the delivered one stays delivered
        ASSERT_EQ(g.delivery.drops.size(), 2u);
        EXPECT_EQ(g.delivery.drops[0].index, 7);
        EXPECT_EQ(g.delivery.drops[1].index, 33);
        EXPECT_FALSE(std::filesystem::exists(file));
    }
    ASSERT_TRUE(Tillwick::Engine::WriteFileAtomically(file, std::string("not a save")));
    // No saved keys are passed in, so the bad file is the only possible source of orders and the
    // empty drop list below depends on it alone.
    OrderGame g(nullptr, folder.path());
    g.PassGate();
    EXPECT_TRUE(g.delivery.drops.empty());
    EXPECT_FALSE(std::filesystem::exists(file));
    EXPECT_TRUE(g.rt.platform.log->Contains("old order queue cannot be read"));
    EXPECT_TRUE(g.rt.platform.log->Contains("the old order file is kept as " + file.string() + ".broken-"));
}
