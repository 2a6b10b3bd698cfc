// Every file of the data folder damaged at once: the game still starts, finishes loading,
// keeps each bad file aside for support, plays, and its next save writes good files.
#include <gtest/gtest.h>

#include <fstream>

#include "catalogue/ShopSaveFile.h"
#include "logistics/BoxFile.h"
#include "platform/storage/AtomicFile.h"
#include "platform/storage/SaveSet.h"
#include "shelving/RackFile.h"
#include "store/Wallet.h"
#include "tests/support/GameFixture.h"
#include "ui/SplashScreenManager.h"

namespace Tillwick::Quillfen {
namespace {

using Testing::GameFixture;
using Testing::TempFolder;

// Fills a temporary data folder with files broken in different ways, starts a full game on it, and
// follows the damage through to recovery. The fixture must pass the splash before the folder is
// examined, because the checks on set-aside files rely on loading being over. Cash is then added
// and a few frames run, after which the same files are read back from disk and decoded.
void Write(const std::filesystem::path& file, const std::string& bytes) {
    std::ofstream out(file, std::ios::binary);
    out << bytes;
}

// Matches on the start of the name, so "rack.json" counts "rack.json.broken-" plus any ending, but
// neither "rack.json" itself nor "rack.json.next".
int KeptAside(const std::filesystem::path& folder, const std::string& name) {
    int n = 0;
    for (const auto& e : std::filesystem::directory_iterator(folder))
        if (e.path().filename().string().rfind(name + ".broken-", 0) == 0) ++n;
    return n;
}

TEST(DamagedFolder, EveryFileDamagedAtOnceStillPlaysAndSavesAfresh) {
    TempFolder folder;
    const auto& dir = folder.path();
    Write(dir / "prefs.db", "SQLite format 3" + std::string(200, '\x7f'));
    Write(dir / "rack.json", "{\"objectDatas\":[{\"rackType\":");
    // The length 6 is passed because the bytes begin with a zero: built from the literal alone,
    // the string would be empty.
    Write(dir / "box.dat", std::string("\x00\x01\x00\x00\x00\xff", 6));
    std::filesystem::create_directory(dir / "shop.dat");  // a folder where a file should be
    Write(dir / "order.dat", "not a queue");
    Write(dir / Engine::kSaveSetFileName, "{\"version\":1,\"files\":[");
    Write(dir / "rack.json.next", "half a save");

    GameFixture g(dir);
    g.PassSplash();
    ASSERT_FALSE(QuillfenMonetization::AdsManagement::SplashScreenManager::isLoading) << "loading finished";
    // Exactly one copy is expected: none would mean the bad file was lost, two that it was set
    // aside twice.
    for (const char* name : {"prefs.db", "rack.json", "box.dat", "shop.dat", Engine::kSaveSetFileName})
        EXPECT_EQ(KeptAside(dir, name), 1) << name << " is kept for support";
    EXPECT_FALSE(std::filesystem::exists(dir / "rack.json.next"));
    EXPECT_EQ(g.platform.store->GetFloat("UserCash", -1), 40.0f) << "a fresh player";

    g.Seconds(8);
    ASSERT_TRUE(Wallet::Instance()->AddCash(5, QuillfenMonetization::EventsTracking::CashSourceType::FurnitureSold));
    g.Frames(3);
    EXPECT_TRUE(DecodeRackFile(Engine::ReadFileText(dir / "rack.json").value_or("")).ok());
    // Asserted before use, since the decode below dereferences the optional.
    auto box = Engine::ReadFileBytes(dir / "box.dat");
    ASSERT_TRUE(box);
    EXPECT_TRUE(DecodeBoxFile(*box).ok());
    EXPECT_TRUE(ReadShopSaveFile(dir / "shop.dat"));
    Engine::MemoryKeyValueStore store;
    EXPECT_TRUE(Engine::RecoverSaveSet(dir, {"rack.json", "box.dat", "shop.dat"}, {}, store, nullptr).complete);
}

}  // namespace
}  // namespace Tillwick::Quillfen
