// When a purchase reaches "/shop.dat": never in the first seven seconds after start, and
// each purchase on its own once past them. Times are literal on purpose.
#include <gtest/gtest.h>

#include "catalogue/ItemManager.h"
#include "tests/support/GameFixture.h"

namespace Tillwick::Quillfen {
namespace {

using Testing::GameFixture;
using Testing::TempFolder;

// Steps whole frames, so the clock stops at the first frame at or after the given second. The
// small overshoot is why the test allows up to 0.1 s more.
void RunUntilRealTime(GameFixture& g, double seconds) {
    while (g.runtime.time().realTime < seconds) g.Frames(1);
}

struct PurchaseCase {
    const char* name;
    double atSeconds;
    // Must make a single purchase, since the test is about a purchase causing a save by itself.
    void (*buy)(ItemManager&);
    // Looks for that same purchase in the file read back; it is called only when a file was
    // expected.
    bool (*bought)(const ShopSaveData&);
    bool written;
};

// GoogleTest finds this overload by itself and prints the case's name in its messages instead of
// the raw bytes of the struct.
void PrintTo(const PurchaseCase& c, std::ostream* os) { *os << c.name; }

// Checks that the list exists and is long enough before reading it, so a missing or short list
// counts as not bought.
bool Has(const std::optional<std::vector<bool>>& flags, std::size_t i) { return flags && flags->size() > i && (*flags)[i]; }

// Each kind of purchase is tried on both sides of the limit. At 6 nothing may be written; at 7 the
// limit itself already allows the save.
const PurchaseCase kPurchases[] = {
    {"LicenceAtSixSeconds", 6, [](ItemManager& m) { m.PurchaseLicense(2); }, [](const ShopSaveData& d) { return Has(d.licenses, 2); }, false},
    {"LicenceAtSevenSeconds", 7, [](ItemManager& m) { m.PurchaseLicense(2); }, [](const ShopSaveData& d) { return Has(d.licenses, 2); }, true},
    {"ExpansionAtSixSeconds", 6, [](ItemManager& m) { m.PurchaseExpension(0); }, [](const ShopSaveData& d) { return Has(d.expends, 0); }, false},
    {"ExpansionAtSevenSeconds", 7, [](ItemManager& m) { m.PurchaseExpension(0); }, [](const ShopSaveData& d) { return Has(d.expends, 0); }, true},
    {"CashierAtSixSeconds", 6, [](ItemManager& m) { m.PurchaseCashier(); }, [](const ShopSaveData& d) { return d.cashierHire; }, false},
    {"CashierAtSevenSeconds", 7, [](ItemManager& m) { m.PurchaseCashier(); }, [](const ShopSaveData& d) { return d.cashierHire; }, true},
};

class PurchaseSave : public ::testing::TestWithParam<PurchaseCase> {};

TEST_P(PurchaseSave, ReachesTheShopFileOnlyPastSevenSeconds) {
    const PurchaseCase& c = GetParam();
    TempFolder folder;
    GameFixture g(folder.path());
    RunUntilRealTime(g, c.atSeconds);
    ASSERT_LT(g.runtime.time().realTime, c.atSeconds + 0.1);
    // With the load finished, a missing file can be put down to the time of the purchase and not
    // to a load still under way.
    ASSERT_TRUE(g.scene.items->isDataLoaded);

    c.buy(*g.scene.items);  // alone: nothing else in this test saves
    g.Frames(1);            // the save queue has written it by the next frame

    const auto file = folder.path() / "shop.dat";
    ASSERT_EQ(std::filesystem::exists(file), c.written);
    if (!c.written) return;
    auto saved = ReadShopSaveFile(file);
    ASSERT_TRUE(saved) << saved.error().ToString();
    EXPECT_TRUE(c.bought(*saved));
}

INSTANTIATE_TEST_SUITE_P(ItemManager, PurchaseSave, ::testing::ValuesIn(kPurchases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace Tillwick::Quillfen
