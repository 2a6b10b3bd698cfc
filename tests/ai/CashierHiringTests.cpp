// Cashier hiring: the wage brackets' formulas on the panel, when applicants come, the
// interview with its cooldown, a hire paid once and in full, and a hire kept across a restart
// on the same day.
#include <gtest/gtest.h>

#include "ai/CashierManager.h"
#include "catalogue/ShopManager.h"
#include "checkout/CashCounter.h"
#include "core/Prefs.h"
#include "interaction/InteractionSystem.h"
#include "monetization/AdsManagement/AdsCaller.h"
#include "platform/runtime/Render.h"
#include "store/DayClock.h"
#include "tests/support/GameFixture.h"
#include "ui/UIManager.h"

using namespace Tillwick::Quillfen;
using namespace Tillwick::Quillfen::AI;
using Tillwick::Testing::GameFixture;
using Tillwick::Testing::TempFolder;

namespace {

const CashierWageDatum kBracket{"test", 2, 6, 20, 60};

struct HiringGame : GameFixture {
    explicit HiringGame(std::filesystem::path folder = {}) : GameFixture(std::move(folder)) {
        PassSplash();
        manager = CashierManager::Instance();
        manager->spawnProbability = BinomialProbability(100);
        manager->cashiersWageData = {kBracket};
    }
    CashierManager* manager = nullptr;
    void OwnLicence() { manager->hasLicense = true; }
    void SetHoursLeft(int minutes) { DayClock::Instance()->_remainingDayTime = minutes; }
    Cashier* WaitingApplicant() {
        Cashier* c = manager->SpawnApplicant();
        for (int i = 0; c && i < 60 * 30 && c->currentState != CashierState::WaitingOnOfferPoint; ++i) Frames(1);
        return c && c->currentState == CashierState::WaitingOnOfferPoint ? c : nullptr;
    }
};

TEST(CashierWage, TheSliderTradesEnergyAgainstCash) {
    struct Case {
        float slider;
        float perHour;
        int energy;
    };
    for (Case c : {Case{0.5f, 4, 40}, Case{1, 6, 20}, Case{0, 2, 60}, Case{0.25f, 3, 50}, Case{0.26f, 3.04f, 49}, Case{-1, 2, 60}, Case{2, 6, 20}}) {
        EXPECT_FLOAT_EQ(kBracket.PerHourWage(c.slider), c.perHour) << c.slider;
        EXPECT_EQ(kBracket.EnergyToConsume(c.slider), c.energy) << c.slider;  // 49.6 is truncated
    }
}

TEST(CashierHiring, NoApplicantComesBeforeTheLicenceOutsideTheHoursAtNightOrWhileOneIsHired) {
    HiringGame g;
    g.SetHoursLeft(300);
    EXPECT_EQ(g.manager->SpawnApplicant(), nullptr);  // no licence
    g.OwnLicence();
    ShopManager* shop = ShopManager::Instance();
    shop->isDayTime = true;
    g.SetHoursLeft(60);  // 1 hour left: below the window
    EXPECT_FALSE(g.manager->CanWorkAtThisTime());
    EXPECT_EQ(g.manager->SpawnApplicant(), nullptr);
    g.SetHoursLeft(300);
    shop->isDayTime = false;
    EXPECT_EQ(g.manager->SpawnApplicant(), nullptr);
    shop->isDayTime = true;
    g.manager->cashierHired = true;
    EXPECT_EQ(g.manager->SpawnApplicant(), nullptr);
    g.manager->cashierHired = false;
    EXPECT_NE(g.manager->SpawnApplicant(), nullptr);
    EXPECT_EQ(g.manager->existingPopulationCount, 1);
}

TEST(CashierHiring, TheInterviewShowsTheWageForTheHoursLeftAndAHireIsPaidOnce) {
    HiringGame g;
    g.OwnLicence();
    ShopManager::Instance()->isDayTime = true;
    g.SetHoursLeft(300);  // 5 hours
    Cashier* applicant = g.WaitingApplicant();
    ASSERT_NE(applicant, nullptr);
    EXPECT_TRUE(applicant->headArrow == nullptr || applicant->headArrow->activeSelf());
    Prefs::SetUserCash(100);
    Prefs::SetUserEnergy(100);
    ASSERT_TRUE(applicant->StartInterview());
    CashierHiringPanel* panel = g.manager->hiringPanel;
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(panel->isActive);
    EXPECT_TRUE(g.manager->interviewCamIsLive);
    EXPECT_EQ(g.manager->interviewCam->priority, 20);
    EXPECT_EQ(panel->workTimeLocText->gameObject()->GetComponent<Tillwick::Engine::Text>()->text, "Works 5.00 hours today");
    EXPECT_EQ(panel->totalWageText->text, "$20.00");
    EXPECT_EQ(panel->consumeEnergyText->text, "40");
    panel->priceAdjustmentSlider->SetValue(1);
    EXPECT_EQ(panel->totalWageText->text, "$30.00");
    EXPECT_EQ(panel->consumeEnergyText->text, "20");
    // Within the half second after the interview opened, a hire is refused.
    EXPECT_FALSE(panel->HiredCashierClicked());
    g.Seconds(0.6);
    auto* ads = QuillfenMonetization::AdsManagement::AdsCaller::Instance();
    ASSERT_TRUE(ads);
    const int interstitials = ads->autoInterstitialRequests;
    EXPECT_TRUE(panel->HiredCashierClicked());
    EXPECT_FALSE(panel->HiredCashierClicked());
    EXPECT_EQ(ads->autoInterstitialRequests, interstitials + 1);  // asked for once the interview closed
    g.Seconds(0.6);
    EXPECT_FALSE(panel->HiredCashierClicked());
    EXPECT_FLOAT_EQ(Prefs::UserCash(), 70);
    EXPECT_EQ(Prefs::UserEnergy(), 80);
    EXPECT_TRUE(g.manager->cashierHired);
    EXPECT_EQ(Prefs::GetInt(CashierManager::kHiredOnDayKey), Prefs::DayCount());
    EXPECT_EQ(applicant->currentState, CashierState::GoingToCashCounter);
    g.Seconds(1.1);
    EXPECT_EQ(g.manager->interviewCam->priority, 0);  // off after the reaction
}

TEST(CashierHiring, AHireThePlayerCannotPayIsPromptedAndPaysNothing) {
    HiringGame g;
    g.OwnLicence();
    ShopManager::Instance()->isDayTime = true;
    g.SetHoursLeft(300);
    Cashier* applicant = g.WaitingApplicant();
    ASSERT_NE(applicant, nullptr);
    Prefs::SetUserCash(100);
    Prefs::SetUserEnergy(39);
    ASSERT_TRUE(applicant->StartInterview());
    g.Seconds(0.6);
    CashierHiringPanel* panel = g.manager->hiringPanel;
    EXPECT_EQ(panel->CheckHire().toast, LocalizationType::HireNotEnoughEnergy);
    EXPECT_FALSE(panel->promptRt->activeSelf());  // the check alone shows nothing
    EXPECT_EQ(panel->HiredCashierClicked().toast, LocalizationType::HireNotEnoughEnergy);
    EXPECT_TRUE(panel->promptRt->activeSelf());
    EXPECT_EQ(panel->promptText->term, "HireNotEnoughEnergy");
    Prefs::SetUserEnergy(100);
    Prefs::SetUserCash(19.99f);
    EXPECT_EQ(panel->HiredCashierClicked().toast, LocalizationType::HireNotEnoughCash);
    EXPECT_EQ(panel->promptText->term, "HireNotEnoughCash");
    // Nor can the manager be asked to hire for a wage the player cannot pay.
    EXPECT_EQ(g.manager->HireInterviewed(20, 40).toast, LocalizationType::HireNotEnoughCash);
    EXPECT_FLOAT_EQ(Prefs::UserCash(), 19.99f);
    EXPECT_EQ(Prefs::UserEnergy(), 100);
    EXPECT_FALSE(g.manager->cashierHired);
    // Closing without a decision leaves the applicant waiting, its arrow up.
    EXPECT_TRUE(panel->ClosePanelClicked());
    EXPECT_EQ(applicant->currentState, CashierState::WaitingOnOfferPoint);
    EXPECT_FALSE(g.manager->interviewCamIsLive);
    g.Seconds(0.6);
    EXPECT_TRUE(applicant->StartInterview());
    g.Seconds(0.6);
    EXPECT_TRUE(panel->RejectCashierClicked());
    EXPECT_EQ(applicant->currentState, CashierState::GoingToEndPoint);
}

// A tap interviews the waiting applicant only while the player aims at it.
TEST(CashierHiring, ATapInterviewsOnlyTheApplicantAimedAt) {
    HiringGame g;
    g.OwnLicence();
    ShopManager::Instance()->isDayTime = true;
    g.SetHoursLeft(300);
    Cashier* applicant = g.WaitingApplicant();
    ASSERT_NE(applicant, nullptr);
    InteractionSystem* hands = InteractionSystem::Instance();
    ASSERT_TRUE(hands && applicant->currentSkinOutLine);
    auto tap = [&] {
        hands->ObjectPointerDown(applicant->currentSkinOutLine);
        return hands->ObjectPointerUp(applicant->currentSkinOutLine);
    };
    hands->InteractionInView = nullptr;
    EXPECT_FALSE(tap());
    EXPECT_EQ(applicant->currentState, CashierState::WaitingOnOfferPoint);
    // Aimed at, as the player's sight does.
    applicant->currentSkinOutLine->Interact(true);
    hands->TriggerInteractionInView(applicant->currentSkinOutLine);
    EXPECT_TRUE(applicant->currentSkinOutLine->OutlineIsHighlighted());
    EXPECT_TRUE(tap());
    EXPECT_EQ(applicant->currentState, CashierState::BeingInterviewed);
    EXPECT_TRUE(g.manager->hiringPanel->isActive);
}

// A waiting applicant gives up once the hours left leave the window or another one is hired.
TEST(CashierHiring, AWaitingApplicantWalksAwayWhenTheWindowClosesOrAnotherIsHired) {
    for (bool hireAnother : {false, true}) {
        HiringGame g;
        g.OwnLicence();
        ShopManager::Instance()->isDayTime = true;
        g.SetHoursLeft(300);
        Prefs::SetUserCash(100);
        Prefs::SetUserEnergy(100);
        Cashier* first = g.manager->SpawnApplicant();
        Cashier* second = g.manager->SpawnApplicant();
        ASSERT_TRUE(first && second) << hireAnother;
        for (int i = 0; i < 60 * 30 && (first->currentState != CashierState::WaitingOnOfferPoint || second->currentState != CashierState::WaitingOnOfferPoint); ++i)
            g.Frames(1);
        ASSERT_EQ(second->currentState, CashierState::WaitingOnOfferPoint) << hireAnother;
        if (hireAnother) {
            ASSERT_TRUE(first->StartInterview());
            g.Seconds(0.6);
            ASSERT_TRUE(g.manager->hiringPanel->HiredCashierClicked());
        } else {
            g.SetHoursLeft(119);  // one whole hour left
        }
        g.Seconds(0.6);
        EXPECT_EQ(second->currentState, CashierState::GoingToEndPoint) << hireAnother;
        EXPECT_FALSE(second->StartInterview()) << hireAnother;
        EXPECT_NE(first->currentState, hireAnother ? CashierState::GoingToEndPoint : CashierState::WaitingOnOfferPoint) << hireAnother;
    }
}

// The wage is paid in full at hiring, so a restart later that day brings the cashier back.
TEST(CashierHiring, AHireIsKeptAcrossARestartOnTheSameDayOnly) {
    TempFolder folder;
    {
        HiringGame g(folder.path());
        g.OwnLicence();
        ShopManager::Instance()->isDayTime = true;
        g.SetHoursLeft(300);
        Cashier* applicant = g.WaitingApplicant();
        ASSERT_NE(applicant, nullptr);
        ASSERT_TRUE(applicant->StartInterview());
        g.Seconds(0.6);
        ASSERT_TRUE(g.manager->hiringPanel->HiredCashierClicked());
        g.Seconds(1);
        Tillwick::Quillfen::SendGameAway(g.runtime);
    }
    {
        HiringGame g(folder.path());
        g.OwnLicence();
        g.Frames(2);
        EXPECT_TRUE(g.manager->cashierHired);
        ASSERT_NE(g.manager->HiredCashier(), nullptr);
        EXPECT_EQ(g.manager->SpawnApplicant(), nullptr);  // no second applicant today
        g.Seconds(8);  // past the start-up seconds: a day changed before them is not saved
        Prefs::SetDayCount(Prefs::DayCount() + 1);
        Tillwick::Quillfen::SendGameAway(g.runtime);
    }
    {
        HiringGame g(folder.path());
        g.OwnLicence();
        g.Frames(2);
        EXPECT_FALSE(g.manager->cashierHired);
    }
}

}  // namespace

namespace {

// One server per customer: a cashier hired while the player stands at the counter neither
// scans nor hurries the payment of the customer the player is serving.
TEST(CashierAtTheCounter, ThePlayerAtTheCounterFinishesTheirCustomerAlone) {
    HiringGame g;
    Prefs::SetUserCash(0);
    CashCounter* counter = CashCounter::Instance();
    ASSERT_TRUE(counter);
    ASSERT_TRUE(counter->Activate());
    g.Seconds(1);
    ASSERT_TRUE(counter->ReadyToBeProcessed({1.10f, 2.25f}));
    counter->cashierHired = counter->cashierIsReadyToWork = true;
    EXPECT_FALSE(counter->ScanItem(0, false));
    EXPECT_TRUE(counter->ScanItem(0, true));
    EXPECT_TRUE(counter->ScanItem(1, true));
    // The player takes the payment, as without a cashier: nothing is credited meanwhile.
    EXPECT_FALSE(counter->ProcessPending());
    g.Seconds(4);
    EXPECT_EQ(counter->sale.stage(), CheckoutSale::Stage::AwaitingPayment);
    EXPECT_FLOAT_EQ(Prefs::UserCash(), 0);
}

}  // namespace
