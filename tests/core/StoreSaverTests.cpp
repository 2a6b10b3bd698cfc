// The store on disk as one set: a game killed between a change of money and the files that
// go with it restarts into the store before the change, never into half of it.
#include <gtest/gtest.h>

#include "catalogue/ItemManager.h"
#include "core/StoreSaver.h"
#include "platform/storage/KeyValueStore.h"
#include "store/Purchases.h"
#include "tests/support/GameFixture.h"

namespace Tillwick::Quillfen {
namespace {

using Testing::GameFixture;
using Testing::TempFolder;

// The data folder as a kill would leave it now: the files on disk, and the key-value store
// with every write made so far (each is durable at once).
void KillInto(GameFixture& g, const std::filesystem::path& from, const std::filesystem::path& to) {
    for (const auto& e : std::filesystem::directory_iterator(from)) {
        const std::string name = e.path().filename().string();
        if (e.is_regular_file() && name.rfind("prefs.db", 0) != 0) std::filesystem::copy_file(e.path(), to / name);
    }
    auto store = Engine::SqliteKeyValueStore::Open(to / "prefs.db");
    for (const auto& [key, value] : g.platform.store->Entries()) {
        if (const auto* i = std::get_if<std::int32_t>(&value))
            store->SetInt(key, *i);
        else if (const auto* f = std::get_if<float>(&value))
            store->SetFloat(key, *f);
        else
            store->SetString(key, std::get<std::string>(value));
    }
}

struct Restarted {
    float cash;
    bool licence;
};

Restarted Restart(const std::filesystem::path& folder) {
    GameFixture g(folder);
    g.PassSplash();
    return {g.platform.store->GetFloat("UserCash"), g.scene.items->FindMeLicense(1).purchased};
}

TEST(StoreSaver, AKillBetweenAPaymentAndItsFilesRestartsBeforeThePayment) {
    TempFolder folder, beforeTheSet, afterTheSet;
    {
        GameFixture g(folder.path());
        g.PassSplash();
        g.Seconds(8);
        g.platform.store->SetFloat("UserCash", 200);
        g.Frames(2);  // the money's own set
        {
            StoreSaver::Hold hold;  // the moment between the payment and its set reaching the disk
            ASSERT_TRUE(Purchases::Instance()->PurchaseLicense(1));
            KillInto(g, folder.path(), beforeTheSet.path());
        }
        g.Frames(2);
        KillInto(g, folder.path(), afterTheSet.path());
    }
    const Restarted before = Restart(beforeTheSet.path());
    EXPECT_EQ(before.cash, 200.0f);
    EXPECT_FALSE(before.licence);
    const Restarted after = Restart(afterTheSet.path());
    EXPECT_EQ(after.cash, 150.0f);
    EXPECT_TRUE(after.licence);
}

// Cash that changes with no file (a reward, a cheat) is a set of its own, so a restart keeps it.
TEST(StoreSaver, MoneyAloneStillReachesTheDisk) {
    TempFolder folder, killed;
    {
        GameFixture g(folder.path());
        g.PassSplash();
        g.Seconds(8);
        g.platform.store->SetFloat("UserCash", 321);
        g.Frames(2);
        KillInto(g, folder.path(), killed.path());
    }
    EXPECT_EQ(Restart(killed.path()).cash, 321.0f);
}

}  // namespace
}  // namespace Tillwick::Quillfen
