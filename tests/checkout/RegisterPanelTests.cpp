// The register panel in the store scene: its buttons pressed as a player taps them, the
// terminal and the tray sliding in and out, the change line's colours, the prompts in the
// player's language, change the player cannot pay for, and the leave button.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "checkout/CashCounter.h"
#include "checkout/CheckoutPanel.h"
#include "core/Prefs.h"
#include "monetization/EventsTracking/EventsTracker.h"
#include "platform/widgets/Localization.h"
#include "tests/support/GameFixture.h"
#include "ui/UIManager.h"

using namespace Tillwick::Quillfen;
using Tillwick::Engine::Button;
using Tillwick::Engine::Localizer;
using Tillwick::Engine::Text;
using Tillwick::Testing::GameFixture;
using QuillfenMonetization::EventsTracking::EventsTracker;

namespace {

// A running store with its counter and register panel. The fixture is declared first because
// members are built in order, and both Instance() calls need the store to exist.
struct Register {
    GameFixture g;
    CashCounter* counter = CashCounter::Instance();  // the store's own, on its fixture
    CheckoutPanel* panel = CheckoutPanel::Instance();

    // A known starting cash, which the expected amounts below are worked out from. A test that
    // needs another sum sets it after building this.
    Register() { Prefs::SetUserCash(100); }

    // Taps a widget of the panel; false when it takes no tap (hidden or not interactable).
    bool Tap(const std::string& name) {
        // The result says only that the button took the press. Whether the sale accepted the entry
        // is in panel->lastResult: Enter with too little change returns true here and leaves a
        // refusal there.
        Button* button = UIManager::Instance()->canvas->Get<Button>(name);
        EXPECT_NE(button, nullptr) << name;
        return button && button->Press();
    }
    // Buttons are found by the name the panel derives from the enum's number, so the tests hold no
    // widget names for pieces or keys.
    bool TapPiece(CurrencyPanelButtonType piece) { return Tap(CheckoutPanel::CashButtonName(static_cast<int>(piece))); }
    bool TapKey(PosKeyType key) { return Tap(CheckoutPanel::PosKeyName(static_cast<int>(key))); }
    std::string TextOf(const Tillwick::Engine::Component* part) { return part->gameObject()->GetComponent<Text>()->text; }

    // A customer of 1.10 + 2.25 + 0.99 = 4.34 at the taken counter, every unit scanned.
    void Scanned() {
        // The counter is taken before scanning because a player's scan is refused away from it. A
        // failed assertion here ends only this helper, and the calling test runs on.
        ASSERT_TRUE(counter->Activate());
        ASSERT_TRUE(counter->ReadyToBeProcessed({1.10f, 2.25f, 0.99f}));
        for (int i = 0; i < 3; ++i) ASSERT_TRUE(counter->ScanItem(i, true));
    }
};

using C = CurrencyPanelButtonType;
using K = PosKeyType;

TEST(RegisterPanel, CashOpensTheTrayAndTheRightChangeClosesIt) {
    Register r;
    ASSERT_NE(r.panel, nullptr);
    EXPECT_TRUE(r.g.scene.errors.empty()) << r.g.scene.errors.front();
    ASSERT_TRUE(r.counter->Activate());
    EXPECT_TRUE(r.panel->LeaveButtonShown());
    ASSERT_TRUE(r.counter->ReadyToBeProcessed({1.10f, 2.25f, 0.99f}));
    ASSERT_TRUE(r.counter->ScanItem(0, true));
    EXPECT_FALSE(r.panel->LeaveButtonShown());  // from the first scan
    EXPECT_FALSE(r.Tap("LeaveCounterButton"));
    r.counter->ScanItem(1, true);
    r.counter->ScanItem(2, true);
    // The tap itself fails, so no refusal from the sale is involved.
    EXPECT_FALSE(r.TapPiece(C::Dollar5));  // no payment yet: the tray is closed

    ASSERT_TRUE(r.counter->PaymentReceived(PaymentMethod::Cash, 10));
    EXPECT_TRUE(r.panel->CashPanelShown());
    EXPECT_FALSE(r.panel->POSShown());
    EXPECT_TRUE(r.panel->touchBlocker->activeSelf());
    EXPECT_EQ(r.TextOf(r.panel->cashReceivedText), "Received: $10.00");
    EXPECT_EQ(r.TextOf(r.panel->cashChangeToGiveText), "Change: $5.66");
    // Long enough for the slide in to end, so the tray must stand exactly at its resting height.
    r.g.Seconds(0.6);
    EXPECT_FLOAT_EQ(r.panel->cashPanelRt->anchoredPosition.y, r.panel->cashPanelRtDefaultY);

    // 5 + 0.50 + 0.10 + 0.05 + 0.01 = 5.66, the change due on 10.00 for a bill of 4.34.
    for (auto piece : {C::Dollar5, C::Cent50, C::Cent10, C::Cent5, C::Cent1}) ASSERT_TRUE(r.TapPiece(piece));
    EXPECT_EQ(r.TextOf(r.panel->givenCashChangeText), "Given: $5.66");
    ASSERT_TRUE(r.TapPiece(C::Enter));
    EXPECT_TRUE(r.panel->lastResult);
    EXPECT_EQ(r.counter->sale.lastReactionType(), CustomerReactionType::Normal);
    // The panel counts as closed from the moment Enter is accepted, although its object stays
    // active until the slide out has ended.
    EXPECT_FALSE(r.panel->CashPanelShown());
    EXPECT_FALSE(r.panel->touchBlocker->activeSelf());
    // The button is back before the credit. A tap on it this early is still refused, as the
    // leaving test below shows.
    EXPECT_TRUE(r.panel->LeaveButtonShown());
    r.g.Seconds(0.6);
    EXPECT_FALSE(r.panel->cashPanelRt->gameObject()->activeSelf());  // deactivated once slid away
    EXPECT_FLOAT_EQ(r.panel->cashPanelRt->anchoredPosition.y, r.panel->settings.outOfScreenBottomY);
    EXPECT_FALSE(r.TapPiece(C::Enter));
    r.g.Seconds(1.5);
    EXPECT_EQ(r.counter->sale.stage(), CheckoutSale::Stage::Completed);
    // The change was exact, so nothing was deducted and the cash is 100 + 4.34.
    EXPECT_FLOAT_EQ(Prefs::UserCash(), 104.34f);
}

TEST(RegisterPanel, GivenChangeTakesTheColourOfHowItCompares) {
    struct Case {
        std::vector<C> thrown;
        const char* given;
        int compared;
    };
    // Each case compares with 5.66 due. Undo takes back only the last piece, so 5 and 1 become
    // 5.00, while Clear empties the tray.
    const std::vector<Case> cases = {
        {{C::Dollar5}, "Given: $5.00", -1},
        {{C::Dollar5, C::Cent50, C::Cent10, C::Cent5, C::Cent1}, "Given: $5.66", 0},
        {{C::Dollar5, C::Dollar1}, "Given: $6.00", 1},
        {{C::Dollar5, C::Dollar1, C::Undo}, "Given: $5.00", -1},
        {{C::Dollar5, C::Dollar1, C::Clear}, "Given: $0.00", -1},
    };
    for (const auto& c : cases) {
        // A new store for each case, so no thrown piece or colour carries over from the one
        // before.
        Register r;
        r.Scanned();
        r.counter->PaymentReceived(PaymentMethod::Cash, 10);
        for (auto piece : c.thrown) r.TapPiece(piece);
        r.g.Seconds(1);  // the take-back of every piece runs over the clear time
        const auto& s = r.panel->settings;
        // The sign of compared picks the colour: below zero for too little, zero for exact, above
        // zero for too much.
        const auto expected = c.compared < 0 ? s.lessChangeTextColor : c.compared == 0 ? s.exactChangeTextColor : s.extraChangeTextColor;
        EXPECT_EQ(r.TextOf(r.panel->givenCashChangeText), c.given);
        EXPECT_EQ(r.panel->givenCashChangeText->gameObject()->GetComponent<Text>()->color, expected) << c.given;
    }
}

TEST(RegisterPanel, WrongEntriesPromptInThePlayersLanguageAndKeepThePanelOpen) {
    Register r;
    // The language is set before any prompt is raised, so both messages below must come out
    // translated, the second with its amount filled in.
    ASSERT_TRUE(Localizer::Instance()->SetCurrentLanguage("Chinese"));
    r.Scanned();
    r.counter->PaymentReceived(PaymentMethod::Cash, 10);
    r.TapPiece(C::Dollar5);
    EXPECT_TRUE(r.TapPiece(C::Enter));
    EXPECT_EQ(r.panel->lastResult.toast, LocalizationType::NotEnoughChange);
    EXPECT_EQ(r.panel->PromptTextShown(), "不够找零!");
    EXPECT_TRUE(r.panel->CashPanelShown());
    // A refused Enter still records a reaction, and the sale stays open for another try.
    EXPECT_EQ(r.counter->sale.lastReactionType(), CustomerReactionType::Bad);
    r.g.Seconds(2.5);
    EXPECT_FALSE(r.panel->PromptShown());  // it hides itself

    // The 5 is still in the tray after the refusal, so adding 1 makes 6.00 against 5.66 due.
    r.TapPiece(C::Dollar1);
    ASSERT_TRUE(r.TapPiece(C::Enter));
    EXPECT_EQ(r.panel->PromptTextShown(), "你给了 $0.34 额外找零!");
    EXPECT_FALSE(r.panel->CashPanelShown());
    // 100 - 0.34. No time has run since Enter, so the 4.34 of the sale is not in yet.
    EXPECT_FLOAT_EQ(Prefs::UserCash(), 99.66f);
}

TEST(RegisterPanel, CardTotalIsTypedOnTheTerminal) {
    Register r;
    ASSERT_TRUE(r.counter->Activate());
    ASSERT_TRUE(r.counter->ReadyToBeProcessed({10.0f, 2.5f}));
    r.counter->ScanItem(0, true);
    r.counter->ScanItem(1, true);
    // A card payment is passed 0 as its amount; the total to type comes from the bill.
    ASSERT_TRUE(r.counter->PaymentReceived(PaymentMethod::Card, 0));
    EXPECT_TRUE(r.panel->POSShown());
    EXPECT_FALSE(r.panel->CashPanelShown());
    EXPECT_EQ(r.TextOf(r.panel->cardTotalText), "Total: $12.50");
    EXPECT_EQ(r.TextOf(r.panel->displayedNumText), "0");
    // Without the point, 1 2 5 reads as 125 and not as 12.50, so Enter must refuse it and leave
    // the terminal open.
    for (auto key : {K::Num1, K::Num2, K::Num5}) r.TapKey(key);
    EXPECT_EQ(r.TextOf(r.panel->displayedNumText), "125");
    r.TapKey(K::Enter);
    EXPECT_EQ(r.panel->lastResult.toast, LocalizationType::WrongPaymentAmount);
    EXPECT_EQ(r.panel->PromptTextShown(), "Wrong payment amount!");
    EXPECT_TRUE(r.panel->POSShown());
    // The 7 is taken as a second decimal, giving 12.57, and BackSpace removes it again. Had the 7
    // been ignored, BackSpace would have left "12." instead.
    for (auto key : {K::Clear, K::Num1, K::Num2, K::Point, K::Num5, K::Num7, K::BackSpace}) r.TapKey(key);
    EXPECT_EQ(r.TextOf(r.panel->displayedNumText), "12.5");
    r.TapKey(K::Enter);
    EXPECT_TRUE(r.panel->lastResult);
    EXPECT_FALSE(r.panel->POSShown());
    // No time has passed since the wrong entry, so it is the accepted total that removes the
    // prompt, not its own timeout.
    EXPECT_FALSE(r.panel->PromptShown());
}

// The worked example of a player who throws far more change than the cash can pay for: the
// piece is refused with a toast and nothing is deducted or forgiven.
TEST(RegisterPanel, ChangeThePlayerCannotPayForStaysInTheTray) {
    Register r;
    // Replaces the 100 set by Register, so that the limit on extra change is 10.00.
    Prefs::SetUserCash(10);
    r.Scanned();
    r.counter->PaymentReceived(PaymentMethod::Cash, 10);
    // The button takes the tap but the sale refuses the piece: 50 against 5.66 due is 44.34 extra,
    // and the player has 10.
    EXPECT_TRUE(r.TapPiece(C::Dollar50));
    EXPECT_EQ(r.panel->lastResult.toast, LocalizationType::NotEnoughCash);
    EXPECT_EQ(UIManager::Instance()->toastTerm, LocalizationType::NotEnoughCash);
    EXPECT_EQ(r.TextOf(r.panel->givenCashChangeText), "Given: $0.00");
    // Extra change up to the whole cash is the player's to give, not a cent more.
    for (auto piece : {C::Dollar10, C::Dollar5, C::Cent50, C::Cent10, C::Cent5, C::Cent1}) {
        ASSERT_TRUE(r.TapPiece(piece));
        EXPECT_TRUE(r.panel->lastResult) << r.panel->lastResult.Describe();
    }
    // The tray holds 15.66, which is exactly 10.00 over the change due. One more cent would make
    // the extra 10.01.
    r.TapPiece(C::Cent1);
    EXPECT_EQ(r.panel->lastResult.toast, LocalizationType::NotEnoughCash);
    EXPECT_EQ(r.counter->sale.tray.ThrownCents(), 1566);
    ASSERT_TRUE(r.TapPiece(C::Enter));
    EXPECT_EQ(r.counter->sale.lastReactionType(), CustomerReactionType::Good);
    // Enter takes the whole 10.00 of extra. Only the later credit of 4.34 brings the cash above
    // zero again.
    EXPECT_FLOAT_EQ(Prefs::UserCash(), 0.0f);
    r.g.Seconds(2);
    EXPECT_FLOAT_EQ(Prefs::UserCash(), 4.34f);
}

TEST(RegisterPanel, LeavingWaitsForTheSaleAndClearsTheTutorialHint) {
    Register r;
    // Stands for a tutorial waiting for the player to leave. It must outlast a refused leave and
    // be cleared by a successful one.
    Prefs::SetInt("canleaveCheckout", 1);
    r.Scanned();
    // Hidden during the sale, so the press does not even reach the counter.
    EXPECT_FALSE(r.Tap("LeaveCounterButton"));
    r.counter->PaymentReceived(PaymentMethod::Card, 0);
    for (auto key : {K::Num4, K::Point, K::Num3, K::Num4, K::Enter}) r.TapKey(key);
    ASSERT_TRUE(r.panel->LeaveButtonShown());
    // The button is shown again and takes the press, so the refusal has to be read from
    // lastResult.
    ASSERT_TRUE(r.Tap("LeaveCounterButton"));
    EXPECT_FALSE(r.panel->lastResult);  // still being served until the credit
    EXPECT_TRUE(r.counter->IsActivated());
    EXPECT_EQ(Prefs::GetInt("canleaveCheckout"), 1);
    // Lets the credit happen, after which the same tap succeeds.
    r.g.Seconds(2);
    ASSERT_TRUE(r.Tap("LeaveCounterButton"));
    EXPECT_TRUE(r.panel->lastResult);
    EXPECT_FALSE(r.counter->IsActivated());
    EXPECT_FALSE(r.panel->LeaveButtonShown());
    EXPECT_EQ(Prefs::GetInt("canleaveCheckout"), 0);
    const auto* step = EventsTracker::Instance()->LastEvent("tutorialInProgress");
    // The event may not have been recorded, and the pointer is dereferenced below, so this must
    // stop the test.
    ASSERT_NE(step, nullptr);
    EXPECT_NE(EventsTracker::Describe(*step).find("leaveCheckout"), std::string::npos) << EventsTracker::Describe(*step);
}

TEST(RegisterPanelSettings, WrongEntriesAreNamedAndKeepTheirDefaults) {
    struct Case {
        const char* json;
        const char* error;
    };
    // Each text holds one mistake: out of range, a fraction for a whole number, a colour by name,
    // a misspelt key, a wrong top-level type, or broken JSON. A misspelt key is reported so that a
    // setting does not silently keep its default.
    const std::vector<Case> cases = {
        {R"({"maxDigits": 12})", "register.json: 'maxDigits' must be from 1 to 9"},
        {R"({"maxDecimalPlaces": 1.5})", "register.json: 'maxDecimalPlaces' must be a whole number"},
        {R"({"clearCashDuration": -1})", "register.json: 'clearCashDuration' must be from 0 to 10"},
        {R"({"exactChangeTextColor": "green"})", "register.json: 'exactChangeTextColor' must be a colour \"#rrggbb\" or \"#rrggbbaa\""},
        {R"({"maxDigit": 7})", "register.json: unknown key 'maxDigit'"},
        {R"([1, 2])", "register.json: expected an object"},
        {"{", "register.json: not JSON"},
    };
    const CheckoutPanelSettings defaults;
    for (const auto& c : cases) {
        std::vector<std::string> errors;
        CheckoutPanelSettings s = ParseCheckoutPanelSettings(c.json, "register.json", errors);
        // The whole list is compared, so one mistake must give exactly one message, naming the
        // file and the key where there is one.
        EXPECT_EQ(errors, std::vector<std::string>{c.error}) << c.json;
        // A rejected value is dropped, not clamped: 12 digits falls back to the default and does
        // not become 9.
        EXPECT_EQ(s.maxDigits, defaults.maxDigits);
        EXPECT_EQ(s.maxDecimalPlaces, defaults.maxDecimalPlaces);
        EXPECT_EQ(s.exactChangeTextColor, defaults.exactChangeTextColor);
    }
    std::vector<std::string> errors;
    CheckoutPanelSettings s = ParseCheckoutPanelSettings(R"({"lessChangeTextColor": "#FF000080", "maxDigits": 5})", "register.json", errors);
    EXPECT_TRUE(errors.empty());
    EXPECT_EQ(s.maxDigits, 5);
    // With eight hex digits the last two are the alpha: 80 is 128 of 255.
    EXPECT_FLOAT_EQ(s.lessChangeTextColor.a, 128 / 255.0f);
}

}  // namespace
