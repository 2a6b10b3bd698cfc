// The key-value store and atomic file replacement.
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <chrono>
#include <fstream>
#include <thread>

#include "platform/storage/AtomicFile.h"
#include "platform/storage/KeyValueStore.h"
#include "platform/storage/Log.h"
#include "tests/support/TestGame.h"

using namespace Tillwick::Engine;
using Tillwick::Testing::TempFolder;

TEST(KeyValueStoreTest, ValuesSurviveReopeningAndWrongTypesReadDefaults) {
    TempFolder dir;
    {
        auto store = SqliteKeyValueStore::Open(dir.path() / "prefs.db");
        store->SetInt("UserEnergy", 90);
        store->SetFloat("UserCash", 12.345f);
        store->SetString("VERSION", "1.2");
        store->SetInt("gone", 1);
        store->DeleteKey("gone");
    }
    auto store = SqliteKeyValueStore::Open(dir.path() / "prefs.db");
    EXPECT_EQ(store->GetInt("UserEnergy", 100), 90);
    EXPECT_FLOAT_EQ(store->GetFloat("UserCash", 40), 12.345f);
    EXPECT_EQ(store->GetString("VERSION", "0"), "1.2");
    EXPECT_FALSE(store->HasKey("gone"));
    EXPECT_EQ(store->GetInt("UserCash", 7), 7);        // a float read as int
    EXPECT_EQ(store->GetString("UserEnergy", "x"), "x");
    store->DeleteAll();
    auto again = SqliteKeyValueStore::Open(dir.path() / "prefs.db");
    EXPECT_TRUE(again->Entries().empty());
}

TEST(KeyValueStoreTest, CorruptDatabaseIsMovedAsideLoggedAndReplaced) {
    TempFolder dir;
    {
        std::ofstream f(dir.path() / "prefs.db", std::ios::binary);
        f << "this is not a database, just some bytes that look nothing like one";
    }
    Log log;
    auto store = SqliteKeyValueStore::Open(dir.path() / "prefs.db", &log);
    ASSERT_FALSE(store->quarantined().empty());
    EXPECT_TRUE(std::filesystem::exists(store->quarantined()));
    EXPECT_TRUE(log.Contains("moved to"));
    store->SetInt("DayCount", 3);
    EXPECT_EQ(SqliteKeyValueStore::Open(dir.path() / "prefs.db")->GetInt("DayCount", 1), 3);
}

// The log is folded into the database file by the store's own thread while it is open: a
// read of the file alone (without the log) sees the early writes, and everything survives.
TEST(KeyValueStoreTest, WritesReachTheDatabaseFileWhileItIsOpen) {
    TempFolder dir;
    const auto file = dir.path() / "prefs.db";
    auto store = SqliteKeyValueStore::Open(file);
    // Exactly the writes that ask for one checkpoint, and none while it runs: the file is then still while it is read.
    for (int i = 0; i < 256; ++i) store->SetInt("UserXP", i);
    for (int wait = 0; wait < 500 && store->checkpointsDone() == 0; ++wait) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_GE(store->checkpointsDone(), 1u);
    // The database file alone, without its log beside it: what a checkpoint has folded in.
    const auto alone_file = dir.path() / "alone.db";
    std::filesystem::copy_file(file, alone_file);
    sqlite3* alone = nullptr;
    ASSERT_EQ(sqlite3_open_v2(alone_file.string().c_str(), &alone, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    sqlite3_stmt* read = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(alone, "SELECT value FROM prefs WHERE key='UserXP';", -1, &read, nullptr), SQLITE_OK) << sqlite3_errmsg(alone);
    ASSERT_EQ(sqlite3_step(read), SQLITE_ROW);
    EXPECT_EQ(sqlite3_column_int(read, 0), 255);
    sqlite3_finalize(read);
    sqlite3_close(alone);
    for (int i = 256; i < 300; ++i) store->SetInt("UserXP", i);
    store->SetInt("Level", 3);
    store.reset();
    auto again = SqliteKeyValueStore::Open(file);
    EXPECT_EQ(again->GetInt("UserXP", -1), 299);
    EXPECT_EQ(again->GetInt("Level", -1), 3);
}

TEST(AtomicFileTest, ReplacesWholeFileAndKeepsOldOneWhenTheWriteFails) {
    TempFolder dir;
    auto file = dir.path() / "shop.dat";
    ASSERT_TRUE(WriteFileAtomically(file, std::string_view("first")));
    ASSERT_TRUE(WriteFileAtomically(file, std::string_view("second version")));
    EXPECT_EQ(*ReadFileText(file), "second version");
    // A folder where the file should go: the rename fails, nothing is half-written.
    auto blocked = dir.path() / "blocked";
    std::filesystem::create_directories(blocked / "inner");
    auto written = WriteFileAtomically(blocked, std::string_view("x"));
    ASSERT_FALSE(written);
    EXPECT_EQ(written.error().kind, FileErrorKind::Unwritable);
    EXPECT_FALSE(written.error().message.empty());
    for (auto& entry : std::filesystem::directory_iterator(dir.path()))
        EXPECT_EQ(entry.path().filename().string().find(".tmp"), std::string::npos) << entry.path();
}
