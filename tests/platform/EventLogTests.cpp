// The event log: its JSON lines, the in-memory and file sinks, and the running game's frame.
#include <gtest/gtest.h>

#include <fstream>
#include <limits>

#include "platform/services/EventLog.h"
#include "platform/storage/Log.h"
#include "tests/support/TestGame.h"

using namespace Tillwick::Engine;
using Tillwick::Testing::HeadlessRuntime;
using Tillwick::Testing::TempFolder;

namespace {

TEST(EventLog, OneJsonLinePerEventWithFrameNameAndArgs) {
    // 0.95f widened to double is about 0.949999988, so the expected "0.95" holds the writer to the
    // float's own short form. The arguments also keep the order in which they are listed.
    EXPECT_EQ(EventLine(12, "PriceChanged", {{"product", "Apple"}, {"price", 0.95f}, {"count", 3}, {"first", true}}),
              R"({"frame":12,"name":"PriceChanged","args":{"product":"Apple","price":0.95,"count":3,"first":true}})");
    EXPECT_EQ(EventLine(0, "GateOpened", {}), R"({"frame":0,"name":"GateOpened","args":{}})");
    // Text that would break the line is escaped, numbers that JSON cannot hold are null.
    EXPECT_EQ(EventLine(1, "Odd", {{"text", "a\"b\nc"}, {"nan", std::numeric_limits<double>::quiet_NaN()}}),
              R"({"frame":1,"name":"Odd","args":{"text":"a\"b\nc","nan":null}})");
}

TEST(EventLog, ReportedEventsCarryTheRunningFrame) {
    HeadlessRuntime game;
    game.Frames(5);
    // ReportEvent is given no frame number, so the 5 in the expected line has to come from the
    // runtime that has just run five frames.
    ReportEvent("Ping", {{"n", 1}});
    // An ASSERT, because indexing lines()[0] in an empty log would be undefined behaviour.
    ASSERT_EQ(game.platform.events.lines().size(), 1u);
    EXPECT_EQ(game.platform.events.lines()[0], R"({"frame":5,"name":"Ping","args":{"n":1}})");
    // TakeNew hands out a line once: with nothing written in between, the second call returns an
    // empty list.
    EXPECT_EQ(game.platform.events.TakeNew().size(), 1u);
    EXPECT_TRUE(game.platform.events.TakeNew().empty());
}

TEST(EventLog, MemoryKeepsTheNewestLinesWithinItsCapacity) {
    RecordingEventLog log(4);
    for (int i = 0; i < 10; ++i) log.Write(static_cast<std::uint64_t>(i), "E", {});
    // At most four rather than exactly four, which leaves the log free to drop several old lines
    // at a time.
    ASSERT_LE(log.lines().size(), 4u);
    EXPECT_TRUE(log.Contains(R"("frame":9)"));
    EXPECT_FALSE(log.Contains(R"("frame":0,)"));
}

TEST(EventLog, CountsEveryEventPastItsCapacity) {
    RecordingEventLog log(4);
    log.WriteLine(R"({"frame":0,"name":"Carried","args":{}})");
    // Text without an event name is accepted as a line but adds no entry to the counts expected
    // below.
    log.WriteLine("not a line of ours");
    // Of 1 to 9, the multiples of three (3, 6, 9) are written as F and the other six as E, ten
    // named events in all with the carried one.
    for (int i = 1; i <= 9; ++i) log.Write(static_cast<std::uint64_t>(i), i % 3 ? "E" : "F", {});
    using Counts = std::vector<std::pair<std::string, std::size_t>>;
    EXPECT_EQ(log.Counts(), (Counts{{"Carried", 1}, {"E", 6}, {"F", 3}}));
    // What was dropped for the capacity is not handed out as new.
    const auto fresh = log.TakeNew();
    ASSERT_FALSE(fresh.empty());
    EXPECT_EQ(fresh.back(), R"({"frame":9,"name":"F","args":{}})");
    EXPECT_LE(fresh.size(), 4u);
}

TEST(EventLog, FileAppendsAndMovesAnOversizedFileAside) {
    TempFolder dir;
    auto file = dir.path() / "events.jsonl";
    { FileEventLog log(file); log.Write(1, "A", {}); }
    { FileEventLog log(file); log.Write(2, "B", {}); }
    std::ifstream in(file);
    std::string a, b;
    std::getline(in, a);
    std::getline(in, b);
    EXPECT_NE(a.find("\"A\""), std::string::npos);
    EXPECT_NE(b.find("\"B\""), std::string::npos);
    { FileEventLog log(file, 10); log.Write(3, "C", {}); }
    // One line here is 32 characters plus its line break, so the two already written pass the
    // limit of 10 and are moved aside before C goes in. Two lines would take over 60 bytes, so the
    // size check below also shows that C stands alone.
    EXPECT_TRUE(std::filesystem::exists(dir.path() / "events.jsonl.old"));
    EXPECT_LT(std::filesystem::file_size(file), 60u);
}

TEST(EventLog, EachLineIsInTheFileWhileTheGameStillRuns) {
    TempFolder dir;
    auto file = dir.path() / "events.jsonl";
    FileEventLog log(file);
    log.Write(7, "GateOpened", {});
    // The log object is still alive, so no destructor has flushed it: the line can be read here
    // only if Write itself pushes it out to the file.
    std::ifstream in(file);
    std::string line;
    ASSERT_TRUE(std::getline(in, line));
    EXPECT_EQ(line, R"({"frame":7,"name":"GateOpened","args":{}})");
}

}  // namespace

namespace {

TEST(PlatformLog, ErrorsGoToStderrWhenTheLogFileCannotBeWritten) {
    TempFolder dir;
    // A regular file takes the place of the folder, so no log can be created beneath it, whatever
    // the permissions.
    std::ofstream(dir.path() / "a-file") << "x";
    Tillwick::Engine::Log log(dir.path() / "a-file" / "quillfen.log", false);
    ::testing::internal::CaptureStderr();
    log.Error("storage", "cannot write in it");
    EXPECT_NE(::testing::internal::GetCapturedStderr().find("cannot write in it"), std::string::npos);
}

}  // namespace
