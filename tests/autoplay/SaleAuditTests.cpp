// Following each sale from its payment to its credit: what the customer kept beyond the change
// due shows, and money that moves outside the sale (a cart bought, a wage paid) does not.
#include <gtest/gtest.h>

#include <vector>

#include "autoplay/SaleAudit.h"

namespace Tillwick::Testing {
namespace {

using Quillfen::SaleAudit;
using Stage = Quillfen::CheckoutSale::Stage;

// Replays short frame sequences through a SaleAudit and compares the credits it reports with the
// expected list. Cases are rows in one table; a loop feeds a row's frames in order to Observe,
// gathers creditedCents from the sales that close, then checks that no sale is left open. Frame
// order matters, because a credit is worked out from cash in earlier frames.
struct Case {
    const char* name;
    std::vector<SaleAudit::Seen> frames;  // {stage, bill, cash, spent}
    std::vector<long long> credited;      // one per sale closed, in order
};

TEST(SaleAudit, TellsWhatEachSaleCredited) {
    // Amounts are in cents. Kept change counts: cash goes from 1000 to 1330, so 330 is credited on
    // a bill of 430. Spending is added back: 1130 + 300 - 1000 gives 430 for the cart case. Cash
    // that falls after the closing frame, as with the wage, changes nothing.
    const std::vector<Case> cases = {
        {"a card sale credits its bill",
         {{Stage::Scanning, 0, 1000, 0}, {Stage::AwaitingPayment, 430, 1000, 0}, {Stage::Paying, 430, 1000, 0}, {Stage::Reacted, 430, 1000, 0},
          {Stage::Completed, 430, 1430, 0}},
         {430}},
        {"extra change the customer kept is the sale's",
         {{Stage::AwaitingPayment, 430, 1000, 0}, {Stage::Paying, 430, 1000, 0}, {Stage::Reacted, 430, 900, 0}, {Stage::Completed, 430, 1330, 0}},
         {330}},
        {"a wage paid after the credit, before the next customer, is not the sale's",
         {{Stage::Paying, 2110, 5000, 0}, {Stage::Completed, 2110, 7110, 0}, {Stage::Completed, 2110, 6060, 0}, {Stage::Idle, 2110, 6060, 0},
          {Stage::Scanning, 0, 6060, 0}},
         {2110}},
        {"a cart bought while the customer pays is not the sale's",
         {{Stage::Paying, 430, 1000, 0}, {Stage::Reacted, 430, 700, 300}, {Stage::Completed, 430, 1130, 300}},
         {430}},
        {"a cashier's sale goes from the last scan straight to the credit",
         {{Stage::Scanning, 0, 1000, 0}, {Stage::AwaitingPayment, 1200, 1000, 0}, {Stage::Completed, 1200, 2200, 0}},
         {1200}},
        {"the next customer laid out in the frame of the credit still closes the sale",
         {{Stage::AwaitingPayment, 650, 1000, 0}, {Stage::Scanning, 0, 1650, 0}, {Stage::AwaitingPayment, 200, 1650, 0},
          {Stage::Completed, 200, 1850, 0}},
         {650, 200}},
        {"nothing paid, nothing closed", {{Stage::Idle, 0, 1000, 0}, {Stage::Scanning, 0, 1000, 0}, {Stage::Completed, 0, 900, 0}}, {}},
    };
    for (const Case& c : cases) {
        // A new audit per case, since it carries an open sale from frame to frame.
        SaleAudit audit;
        std::vector<long long> credited;
        // Observe gives an empty result on frames that close no sale.
        for (const SaleAudit::Seen& f : c.frames)
            if (auto closed = audit.Observe(f)) credited.push_back(closed->creditedCents);
        EXPECT_EQ(credited, c.credited) << c.name;
        EXPECT_FALSE(audit.open()) << c.name;
    }
}

}  // namespace
}  // namespace Tillwick::Testing
