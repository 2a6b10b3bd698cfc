// Damage the loading query never reads (the key index, the free-page list) is still found
// when the player data opens, and the file is moved aside.
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <cstdio>
#include <fstream>

#include "platform/storage/KeyValueStore.h"
#include "platform/storage/Log.h"
#include "tests/support/TestGame.h"

namespace Tillwick::Engine {
namespace {

using Testing::TempFolder;

constexpr std::uint32_t kPageSize = 4096;

// A store of many keys with the first half deleted again, so it has free pages.
void BuildStoreWithFreePages(const std::filesystem::path& file) {
    auto store = SqliteKeyValueStore::Open(file);
    char key[16];
    for (int i = 0; i < 400; ++i) {
        std::snprintf(key, sizeof key, "key%05d", i);
        store->SetString(key, std::string(400, 'v'));
    }
    for (int i = 0; i < 200; ++i) {
        std::snprintf(key, sizeof key, "key%05d", i);
        store->DeleteKey(key);
    }
}

std::uint32_t BigEndian32(const std::vector<char>& bytes, std::size_t at) {
    std::uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v = (v << 8) | static_cast<std::uint8_t>(bytes[at + i]);
    return v;
}

std::uint32_t FirstFreelistPage(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::vector<char> header(100);
    in.read(header.data(), 100);
    return BigEndian32(header, 32);
}

std::uint32_t KeyIndexRootPage(const std::filesystem::path& file) {
    sqlite3* db = nullptr;
    sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* q = nullptr;
    sqlite3_prepare_v2(db, "SELECT rootpage FROM sqlite_master WHERE type='index' AND tbl_name='prefs';", -1, &q, nullptr);
    std::uint32_t page = sqlite3_step(q) == SQLITE_ROW ? static_cast<std::uint32_t>(sqlite3_column_int(q, 0)) : 0;
    sqlite3_finalize(q);
    sqlite3_close(db);
    return page;
}

void Scribble(const std::filesystem::path& file, std::uint32_t page) {
    std::fstream f(file, std::ios::binary | std::ios::in | std::ios::out);
    f.seekp(static_cast<std::streamoff>(page - 1) * kPageSize);
    const std::string junk(kPageSize, '\xA5');
    f.write(junk.data(), kPageSize);
}

// What the store's loading query sees: every row of the table, read without the index.
bool TableStillReads(const std::filesystem::path& file) {
    sqlite3* db = nullptr;
    sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* q = nullptr;
    bool ok = sqlite3_prepare_v2(db, "SELECT key, kind, value FROM prefs;", -1, &q, nullptr) == SQLITE_OK;
    int rc = SQLITE_DONE;
    while (ok && (rc = sqlite3_step(q)) == SQLITE_ROW) {
    }
    sqlite3_finalize(q);
    sqlite3_close(db);
    return ok && rc == SQLITE_DONE;
}

struct DamageCase {
    const char* name;
    std::uint32_t (*page)(const std::filesystem::path&);
};

void PrintTo(const DamageCase& c, std::ostream* os) { *os << c.name; }

class DamageOutsideTheTable : public ::testing::TestWithParam<DamageCase> {};

TEST_P(DamageOutsideTheTable, IsFoundAtOpenAndTheFileMovedAside) {
    TempFolder dir;
    const auto file = dir.path() / "prefs.db";
    BuildStoreWithFreePages(file);
    ASSERT_EQ(std::filesystem::file_size(file) % kPageSize, 0u) << "closed cleanly: everything is in the main file";
    const std::uint32_t page = GetParam().page(file);
    ASSERT_GT(page, 1u);
    Scribble(file, page);
    ASSERT_TRUE(TableStillReads(file)) << "the damage is where loading does not look";

    Log log;
    auto store = SqliteKeyValueStore::Open(file, &log);
    EXPECT_FALSE(store->quarantined().empty());
    EXPECT_TRUE(log.Contains("moved to"));
    EXPECT_TRUE(store->Entries().empty()) << "a fresh store";
    store->SetInt("DayCount", 4);
    EXPECT_EQ(SqliteKeyValueStore::Open(file)->GetInt("DayCount", 1), 4);
}

INSTANTIATE_TEST_SUITE_P(KeyValueStore, DamageOutsideTheTable,
                         ::testing::Values(DamageCase{"KeyIndexPage", KeyIndexRootPage}, DamageCase{"FreelistPage", FirstFreelistPage}),
                         [](const auto& info) { return std::string(info.param.name); });

// A store that cannot be written for a reason outside the file (here its write-ahead log
// cannot be created, as on a full disk or a read-only folder) is healthy: it is kept, not
// moved aside, and says that progress will not be kept.
TEST(UnwritableStore, IsKeptWithTheProgressInItAndSaysItCannotSave) {
    TempFolder dir;
    const auto file = dir.path() / "prefs.db";
    SqliteKeyValueStore::Open(file)->SetInt("DayCount", 9);
    std::filesystem::path wal = file;
    wal += "-wal";
    std::filesystem::create_directory(wal);

    Log log;
    auto store = SqliteKeyValueStore::Open(file, &log);
    EXPECT_TRUE(store->quarantined().empty());
    EXPECT_FALSE(log.Contains("moved to"));
    EXPECT_NE(store->saveProblem().find("cannot be saved"), std::string::npos) << store->saveProblem();
    EXPECT_EQ(store->GetInt("DayCount"), 9) << "the progress is shown";
    store->SetInt("DayCount", 10);  // played on in memory only
    EXPECT_EQ(store->GetInt("DayCount"), 10);

    store.reset();
    std::filesystem::remove(wal);
    auto later = SqliteKeyValueStore::Open(file);
    EXPECT_TRUE(later->saveProblem().empty());
    EXPECT_EQ(later->GetInt("DayCount", 1), 9) << "the player's progress survived the bad start";
}

TEST(UnwritableStore, InAFolderThatCannotExistPlaysFreshAndSaysSo) {
    TempFolder dir;
    std::ofstream(dir.path() / "a-file") << "x";
    Log log;
    auto store = SqliteKeyValueStore::Open(dir.path() / "a-file" / "prefs.db", &log);
    EXPECT_NE(store->saveProblem().find("progress will not be kept"), std::string::npos) << store->saveProblem();
    EXPECT_TRUE(store->quarantined().empty());
    store->SetInt("DayCount", 2);
    EXPECT_EQ(store->GetInt("DayCount"), 2);
}

}  // namespace
}  // namespace Tillwick::Engine
