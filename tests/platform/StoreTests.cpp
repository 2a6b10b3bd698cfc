// The key-value store and atomic file replacement.
#include <gtest/gtest.h>

#include <fstream>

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
