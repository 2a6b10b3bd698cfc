// A sale's credit reaches the disk as one write: a game killed in the middle never keeps the
// cash without the day's income, or the served customer without the XP.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "checkout/CheckoutSale.h"
#include "core/Prefs.h"
#include "platform/storage/KeyValueStore.h"
#include "tests/support/GameFixture.h"

using namespace Tillwick::Quillfen;
using Tillwick::Testing::GameFixture;

namespace {

// Notes each key as it would reach the disk, and whether a batch held it back.
class RecordingStore final : public Tillwick::Engine::KeyValueStore {
public:
    std::vector<std::string> batched, alone;
    int commits = 0;

protected:
    void Persist(const std::string& key, const Value&) override { (_inBatch ? batched : alone).push_back(key); }
    void PersistDelete(const std::string&) override {}
    void PersistDeleteAll() override {}
    void BeginBatch() override { _inBatch = true; }
    void CommitBatch() override {
        _inBatch = false;
        ++commits;
    }

private:
    bool _inBatch = false;
};

bool Has(const std::vector<std::string>& keys, const std::string& key) { return std::find(keys.begin(), keys.end(), key) != keys.end(); }

TEST(SaleCreditTest, CashIncomeServedCountAndXpAreWrittenTogether) {
    GameFixture g;
    g.PassSplash();
    CheckoutSale sale;
    ASSERT_TRUE(sale.BeginCustomer({2.0f, 3.0f}));
    ASSERT_TRUE(sale.ScanItem(0));
    ASSERT_TRUE(sale.ScanItem(1));
    ASSERT_TRUE(sale.PaymentReceived(PaymentMethod::Cash, 5));
    ASSERT_TRUE(sale.CashPanelTapped(CurrencyPanelButtonType::Enter));

    RecordingStore store;
    auto& services = g.runtime.services();
    auto* previous = services.store;
    services.store = &store;
    OperationResult credited = sale.ProcessCustomer();
    services.store = previous;

    ASSERT_TRUE(credited);
    EXPECT_EQ(store.commits, 1);
    for (const char* key : {"UserCash", "InDayCustomerIncome", "InDayServedCustomerCount", "UserXP"}) {
        EXPECT_TRUE(Has(store.batched, key)) << key;
        EXPECT_FALSE(Has(store.alone, key)) << key;
    }
    EXPECT_FLOAT_EQ(store.GetFloat("InDayCustomerIncome"), 5.0f);
    EXPECT_EQ(store.GetInt("InDayServedCustomerCount"), 1);
}

}  // namespace
