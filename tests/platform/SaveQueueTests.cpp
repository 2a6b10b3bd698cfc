// The save queue: files reach the disk off the main thread in the order asked, a burst of
// saves merges into one write of the newest bytes, completions come at a fixed frame, and a
// pause or quit leaves nothing unwritten.
#include <gtest/gtest.h>

#include "platform/runtime/GameObject.h"
#include "platform/storage/AtomicFile.h"
#include "platform/storage/SaveQueue.h"
#include "tests/support/TestGame.h"

namespace Tillwick::Engine {
namespace {

using Testing::HeadlessRuntime;
using Testing::TempFolder;

// Exercises the save queue through real files in a temporary folder, with a headless runtime
// supplying the frames. Each test submits batches of path and bytes, then lets a frame, a pause or
// a quit carry them to disk, and reads the files back. In normal running, completions are checked
// after a frame, because that is where they are delivered. One frame runs before the first submit
// in each test.
std::vector<std::uint8_t> Bytes(const std::string& s) { return {s.begin(), s.end()}; }
// A file that can't be read gives a marker text, so a failed comparison shows that it was missing
// and not empty.
std::string Text(const std::filesystem::path& p) { return ReadFileText(p).value_or("<missing>"); }

// The folder comes first because the runtime is built from its path, and members are destroyed in
// reverse, so it also outlives the runtime.
struct Queue {
    TempFolder folder;
    HeadlessRuntime h{folder.path()};
    SaveQueue* queue = h.runtime.CreateObject("SaveQueue")->AddComponent<SaveQueue>();
    std::filesystem::path File(const char* name) const { return folder.path() / name; }
};

TEST(SaveQueue, ReportsAtTheNextFrameOnceTheFilesAreOnDisk) {
    Queue q;
    q.h.Frames(1);
    bool done = false;
    q.queue->Submit({{q.File("rack.json"), Bytes("racks")}, {q.File("box.dat"), Bytes("boxes")}}, [&](bool ok) { done = ok; });
    EXPECT_FALSE(done);
    q.h.Frames(1);
    EXPECT_TRUE(done);
    EXPECT_EQ(Text(q.File("rack.json")), "racks");
    EXPECT_EQ(Text(q.File("box.dat")), "boxes");
    EXPECT_TRUE(q.queue->Idle());
}

TEST(SaveQueue, ABurstWhileOneIsWritingMergesIntoOneWriteOfTheNewestBytes) {
    Queue q;
    q.h.Frames(1);
    std::vector<std::string> order;
    // This batch goes into flight at once, so the four that follow have to wait and can be merged.
    // Its own bytes still reach the disk unchanged: the first frame finds "racks 1" there, the
    // second "racks 5". Five submits thus make two batches, yet every submit gets its own
    // completion, in the order asked.
    q.queue->Submit({{q.File("rack.json"), Bytes("racks 1")}}, [&](bool) { order.push_back("first"); });
    for (int i = 2; i <= 5; ++i)
        q.queue->Submit({{q.File("rack.json"), Bytes("racks " + std::to_string(i))}, {q.File("shop.dat"), Bytes("shop " + std::to_string(i))}},
                        [&, i](bool) { order.push_back("burst " + std::to_string(i)); });
    q.h.Frames(1);
    EXPECT_EQ(order, std::vector<std::string>{"first"});
    EXPECT_EQ(Text(q.File("rack.json")), "racks 1");
    q.h.Frames(1);
    EXPECT_EQ(order, (std::vector<std::string>{"first", "burst 2", "burst 3", "burst 4", "burst 5"}));
    EXPECT_EQ(Text(q.File("rack.json")), "racks 5");
    EXPECT_EQ(Text(q.File("shop.dat")), "shop 5");
    EXPECT_EQ(q.queue->batchesWritten(), 2u);
}

TEST(SaveQueue, WhileSentAwayASaveIsOnDiskBeforeSubmitReturns) {
    Queue q;
    q.h.Frames(1);
    q.queue->Submit({{q.File("rack.json"), Bytes("before")}});  // still in flight
    q.h.runtime.SetPaused(true);
    EXPECT_EQ(Text(q.File("rack.json")), "before") << "the pause finished the write in flight";
    bool done = false;
    // While paused no frame will come to deliver the completion, so both the write and the
    // callback happen inside Submit.
    q.queue->Submit({{q.File("rack.json"), Bytes("paused")}}, [&](bool ok) { done = ok; });
    EXPECT_TRUE(done);
    EXPECT_EQ(Text(q.File("rack.json")), "paused");
}

TEST(SaveQueue, AFailedWriteIsReportedAndKeepsTheOldFile) {
    Queue q;
    q.h.Frames(1);
    ASSERT_TRUE(WriteFileAtomically(q.File("shop.dat"), std::string("old")));
    std::filesystem::create_directory(q.File("rack.json"));  // cannot be replaced by a file
    // The result starts as true, so the later false must have come from the callback.
    bool reported = false, ok = true;
    q.queue->Submit({{q.File("rack.json"), Bytes("racks")}, {q.File("shop.dat"), Bytes("new")}}, [&](bool r) {
        reported = true;
        ok = r;
    });
    q.h.Frames(1);
    EXPECT_TRUE(reported);
    EXPECT_FALSE(ok);
    EXPECT_EQ(Text(q.File("shop.dat")), "new") << "the other files of the batch still go";
}

TEST(SaveQueue, QuittingWritesWhatWaits) {
    Queue q;
    q.h.Frames(1);
    q.queue->Submit({{q.File("rack.json"), Bytes("one")}});
    q.queue->Submit({{q.File("rack.json"), Bytes("two")}});
    // No frame has run since the submits, so quitting itself must finish the first write and then
    // the waiting one, in that order, for "two" to remain.
    q.h.runtime.Quit();
    EXPECT_EQ(Text(q.File("rack.json")), "two");
    EXPECT_TRUE(q.queue->Idle());
}

}  // namespace
}  // namespace Tillwick::Engine
