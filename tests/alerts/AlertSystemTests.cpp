// Nolly's steps in a whole headless store: a fresh player's start, a restart in the middle,
// urgent messages suspending the list, steps done ahead of their turn, the gates; and the
// authored step list's checks.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <functional>

#include "alerts/AlertSteps.h"
#include "ai/CustomerManager.h"
#include "alerts/AlertSystem.h"
#include "alerts/BubblePlacement.h"
#include "checkout/CheckoutPanel.h"
#include "platform/widgets/Layout.h"
#include "platform/widgets/Widgets.h"
#include "checkout/CashCounter.h"
#include "core/Prefs.h"
#include "core/Tutorial.h"
#include "monetization/EventsTracking/EventsTracker.h"
#include "platform/runtime/CameraRig.h"
#include "platform/runtime/GameObject.h"
#include "platform/runtime/Render.h"
#include "platform/widgets/Localization.h"
#include "tests/support/TestGame.h"
#include "tools/sim/Console.h"
#include "ui/UIManager.h"

using namespace Tillwick;
using namespace Tillwick::Quillfen;
using Tillwick::Testing::TempFolder;

namespace {

// Plays the tutorial in a complete headless store, driven by console command lines, and compares
// the state the console reports as JSON with what a player should see. Each store test builds a
// Store on its own temporary folder, brings the player to some step, lets game time pass and then
// reads gates, texts and counters. Progress lives in Prefs under keys spelled like the step names,
// so a test can write it directly, but a running step list takes it up only after a restart. The
// last tests need no store: they feed step lists to the parser and check the shipped list against
// the translations.
struct Store {
    explicit Store(const std::filesystem::path& dir) : game(Options(dir)) { Sim::RegisterAllCommands(console); }
    static SimOptions Options(const std::filesystem::path& dir) {
        SimOptions o;
        o.dataDir = dir;
        o.assets = Testing::AssetsFolder();
        return o;
    }
    // EXPECT rather than ASSERT, since gtest's ASSERT needs a function returning void. A failed
    // command therefore marks the test as failed but still hands its output back, and the test
    // runs on.
    std::string Run(const std::string& line) {
        Sim::CommandResult r = console.Execute(game, line);
        EXPECT_TRUE(r.ok) << line << ": " << r.output;
        return r.output;
    }
    // Asks the console again on each call, so a result kept in a variable is a snapshot and has to
    // be fetched anew after anything changes.
    nlohmann::json Tutorial() { return nlohmann::json::parse(Run("state tutorial"))["tutorial"]; }
    // Goes through the scene on each call instead of keeping a pointer, so it stays usable after
    // game.Restart().
    AlertSystem& alerts() { return *game.scene().alerts; }
    std::string Active() { return std::string(ToString(alerts().activeAlert)); }
    // The language chosen on the first launch's panel: the steps begin.
    void ChooseLanguage() {
        Run("clock frames 1");
        Run("ui press LanguageConfirmButton");
    }
    // Marks the steps before `step` done, as a player who got that far.
    static void DoneBefore(AlertName step) {
        // Relies on the AlertName values counting up from 0 in list order. `step` itself stays
        // undone: for LookAround, value 1, the loop writes only Welcome3.
        for (int i = 0; i < static_cast<int>(step); ++i) Prefs::SetInt(std::string(ToString(static_cast<AlertName>(i))), 1);
    }
    // A restarted store whose player had got as far as `step`.
    void StartAt(AlertName step) {
        // The order matters: the language panel belongs to the first launch, so it is answered
        // before the restart, and the marks are written before the restart that makes the list
        // read them. No time passes afterwards, so callers advance the clock before they expect
        // the step to be presented.
        ChooseLanguage();
        DoneBefore(step);
        game.Restart();
    }
    // Counts lines, not occurrences: a line holding the fragment twice adds one. The log outlasts
    // Restart, so a count covers the runs before and after it.
    int Count(const std::string& fragment) {
        int n = 0;
        for (const std::string& line : game.platform().events.lines()) n += line.find(fragment) != std::string::npos;
        return n;
    }
    // Declared before `game`, so it is constructed first and destroyed last. The commands are
    // registered in the constructor's body, when both exist.
    Sim::Console console;
    SimGame game;
};

TEST(AlertSystem, AFreshPlayerIsWelcomedAtOnceWithTheControlsOffAndGetsOneFreeBox) {
    TempFolder dir;
    Store s(dir.path());
    s.Run("clock frames 1");
    // Before the language is chosen nothing is gated and nothing is presented.
    EXPECT_FALSE(s.Tutorial()["started"]);
    EXPECT_EQ(Tutorial::Running(), nullptr);
    s.Run("ui press LanguageConfirmButton");
    nlohmann::json t = s.Tutorial();
    EXPECT_EQ(t["active"]["step"], "Welcome3");
    // No clock command stands between the button press and this check, so even a short delay in
    // presenting the welcome would fail here.
    EXPECT_TRUE(t["active"]["presented"]) << "the welcome waits for nothing";
    EXPECT_EQ(t["active"]["text"], "Hi, I'm Nolly! Welcome to your new store. Let's get it ready for customers.");
    EXPECT_FALSE(t["gates"]["interactions"]);
    EXPECT_FALSE(t["gates"]["shopButton"]);
    EXPECT_FALSE(t["gates"]["gate"]);
    EXPECT_FALSE(t["gates"]["lookArea"]);
    // True only when the canvas group exists and is not interactable; a missing group fails the
    // check instead of being dereferenced.
    EXPECT_TRUE(s.game.scene().hud->gameplayPanelCanvasgrp && !s.game.scene().hud->gameplayPanelCanvasgrp->interactable);
    // The free box waits for the box file to be read, then stands at the truck point.
    EXPECT_TRUE(nlohmann::json::parse(s.Run("state boxes"))["boxes"].empty());
    s.Run("clock advance 8");
    nlohmann::json boxes = nlohmann::json::parse(s.Run("state boxes"))["boxes"];
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0]["product"], "Apple");
    // The key speaks of an orange box, but the box it goes with is the Apple one checked above.
    EXPECT_TRUE(Prefs::GetFlag("FirstOrangeBox"));
    // It is in the box file already: a restart finds it and gives no second one.
    s.game.Restart();
    s.Run("clock advance 9");
    EXPECT_EQ(nlohmann::json::parse(s.Run("state boxes"))["boxes"].size(), 1u);
    // One box in the store could also be a replacement for a lost one; a single event over both
    // runs rules that out.
    EXPECT_EQ(s.Count("FreeBoxPlaced"), 1);
}

TEST(AlertSystem, ARestartInTheMiddleResumesAtTheFirstStepNotDoneWithItsMarkers) {
    TempFolder dir;
    Store s(dir.path());
    s.ChooseLanguage();
    s.Run("clock advance 8");
    s.Run("tutorial continue");
    s.Run("clock advance 1");
    s.Run("hands look 60 0 1.5");
    ASSERT_EQ(s.Active(), "MoveAround");
    s.game.Restart();
    s.Run("clock frames 1");
    // The language is known: the steps begin at once, at the first not done.
    EXPECT_EQ(s.Active(), "MoveAround");
    // The array is compared in order and in full: MoveAround was active before the restart but not
    // done, so it must not appear.
    EXPECT_EQ(s.Tutorial()["completed"], nlohmann::json::array({"Welcome3", "LookAround"}));
    EXPECT_TRUE(s.Tutorial()["gates"]["lookArea"]);
    EXPECT_FALSE(s.Tutorial()["gates"]["moveArea"]);
    s.Run("hands walk Laptop");
    s.Run("clock advance 2");
    nlohmann::json t = s.Tutorial();
    ASSERT_EQ(t["active"]["step"], "BoxPick");
    s.game.Restart();
    // This advance and the next bracket the moment of presentation: still hidden 1.2 s after the
    // restart, shown by 1.7 s.
    s.Run("clock advance 1.2");
    t = s.Tutorial();
    EXPECT_FALSE(t["active"]["presented"]) << "a later step is shown a second after the start";
    s.Run("clock advance 0.5");
    t = s.Tutorial();
    EXPECT_TRUE(t["active"]["presented"]);
    ASSERT_EQ(t["active"]["markers"].size(), 1u);
    EXPECT_TRUE(t["active"]["markers"][0]["shown"]);
    EXPECT_TRUE(t["arrow"]["inUse"]);
    EXPECT_EQ(t["camera"], "focus") << "the camera swings to the box";
    // The camera is only borrowed: on the box at 1.7 s after the restart, back with the player by
    // 3.7 s, when interactions are open as well.
    s.Run("clock advance 2");
    EXPECT_EQ(s.Tutorial()["camera"], "player");
    EXPECT_TRUE(s.Tutorial()["gates"]["interactions"]);
}

TEST(AlertSystem, AnUrgentMessageSuspendsTheListAndItResumesAfterIt) {
    TempFolder dir;
    Store s(dir.path());
    s.StartAt(AlertName::Complete2Checkouts);
    s.Run("clock advance 2");
    ASSERT_EQ(s.Active(), "Complete2Checkouts");
    UIManager& hud = *s.game.scene().hud;
    // The first argument comes back as `urgent` in the state, the second as the text in the
    // bubble.
    hud.ShowUrgentAlert("Onboarding34", "You can't end the day without dealing all the customers inside the shop");
    s.Run("clock advance 1");
    nlohmann::json t = s.Tutorial();
    EXPECT_EQ(t["urgent"], "Onboarding34");
    EXPECT_EQ(t["active"]["title"], "Urgent");
    EXPECT_EQ(t["active"]["text"], "You can't end the day without dealing all the customers inside the shop");
    // Served customers count while the message is up, but the list does not move on.
    s.alerts().OnCustomerProcessed();
    EXPECT_EQ(Prefs::GetInt("CompleteCheckouts"), 1);
    s.alerts().OnCustomerProcessed();
    EXPECT_TRUE(AlertSystem::IsStepCompleted(AlertName::Complete2Checkouts));
    // Reaching the goal puts the shared counter back to zero: it goes 0, 1, then 0 again on the
    // second customer. The later objective for five customers uses the same key and has to start
    // from nothing.
    EXPECT_EQ(Prefs::GetInt("CompleteCheckouts"), 0);
    // Completed and active are separate facts: the step is already stored as done, yet it stays
    // the active one until the message is hidden.
    EXPECT_EQ(s.Active(), "Complete2Checkouts");
    EXPECT_EQ(s.Tutorial()["active"]["text"], "You can't end the day without dealing all the customers inside the shop");
    hud.HideUrgentAlert();
    s.Run("clock advance 2");
    t = s.Tutorial();
    EXPECT_EQ(t["urgent"], "");
    EXPECT_EQ(t["active"]["step"], "LaptopInteractToOpenShop");
    EXPECT_EQ(t["active"]["text"], "Well done! Now use the laptop to order more stock.");
    EXPECT_EQ(t["active"]["title"], "Tutorial");
}

TEST(AlertSystem, TheCheckoutObjectivesCountTheirCustomersInTheSharedSentence) {
    TempFolder dir;
    Store s(dir.path());
    s.StartAt(AlertName::Complete2Checkouts);
    s.Run("gate open");  // a closed store would have Nolly remind the player first
    s.Run("clock advance 2");
    EXPECT_EQ(s.Tutorial()["active"]["text"], "Serve your customers: scan their items and take the payment. Served: 0/2");
    s.alerts().OnCustomerProcessed();
    EXPECT_EQ(s.Tutorial()["active"]["text"], "Serve your customers: scan their items and take the payment. Served: 1/2");
    // Takes back the customer just served. The count is kept in Prefs and would outlive the
    // restart below, so the next objective would begin at 1/5 instead of 0/5.
    Prefs::SetInt("CompleteCheckouts", 0);
    const auto* first = QuillfenMonetization::EventsTracking::EventsTracker::Instance()->LastEvent("tutorialInProgress");
    ASSERT_TRUE(first);
    // Each served customer is reported under a numbered name, here after one of two, so the event
    // does not wait for the whole step.
    EXPECT_EQ(std::get<std::string>(*first->Find("stepName")), "checkoutCompleted_1");

    // The last checkouts' objective says the same sentence, counted to five.
    for (int i = static_cast<int>(AlertName::Complete2Checkouts); i < static_cast<int>(AlertName::Complete5Checkouts); ++i)
        Prefs::SetInt(std::string(ToString(static_cast<AlertName>(i))), 1);
    // The loop wrote its marks straight to Prefs, from Complete2Checkouts up to but not including
    // Complete5Checkouts; the restart makes the list find its place from them.
    s.game.Restart();
    s.Run("gate open");
    s.Run("clock advance 2");
    ASSERT_EQ(s.Active(), "Complete5Checkouts");
    EXPECT_EQ(s.alerts().SentenceTerm(), "Onboarding20");
    EXPECT_EQ(s.Tutorial()["active"]["text"], "Serve your customers: scan their items and take the payment. Served: 0/5");
    // Four customers leave the objective at 4 of 5, so the step must hold; the fifth moves the
    // list on within the call, with no message up to suspend it.
    for (int i = 0; i < 4; ++i) s.alerts().OnCustomerProcessed();
    EXPECT_EQ(s.Active(), "Complete5Checkouts");
    s.alerts().OnCustomerProcessed();
    EXPECT_EQ(s.Active(), "NewLicencePurchase");
}

TEST(AlertSystem, AStepDoneAheadOfItsTurnIsSkippedAndReportedWhenItsTurnComes) {
    TempFolder dir;
    Store s(dir.path());
    s.StartAt(AlertName::Complete5Checkouts);
    s.Run("gate open");
    s.Run("clock advance 2");
    ASSERT_EQ(s.Active(), "Complete5Checkouts");
    // The cash comes first so that the licence can be paid for.
    s.Run("cheat cash 100");
    s.Run("buy licence 1");
    EXPECT_TRUE(AlertSystem::IsStepCompleted(AlertName::NewLicencePurchase));
    EXPECT_EQ(s.Active(), "Complete5Checkouts");
    // Taken after the purchase, so the one extra event expected below has to come from the step's
    // turn and not from the buying.
    const int unlockedBefore = s.Count("\"stepName\":\"unlockedLicense\"");
    for (int i = 0; i < 5; ++i) s.alerts().OnCustomerProcessed();
    EXPECT_EQ(s.Active(), "NewFurniturePurchase");
    EXPECT_EQ(s.Count("\"stepName\":\"unlockedLicense\""), unlockedBefore + 1);
    EXPECT_TRUE(Tutorial::CanStartMoveRacks());
    EXPECT_TRUE(s.Tutorial()["gates"]["shopButton"]);
}

TEST(AlertSystem, TheLaptopStepWaitsForEmptyShelvesAndTheLaptopCannotCompleteItBefore) {
    TempFolder dir;
    Store s(dir.path());
    s.StartAt(AlertName::LaptopInteractToOpenShop);
    s.Run("clock advance 8");
    s.Run("gate open");
    // The command answers with the new box's name, which is spliced into the shelf commands below.
    const std::string box = s.Run("box create Apple");
    s.Run("shelf stock rack#1/shelf1 " + box + " 2");
    // Three seconds is longer than the usual delay before a step is shown, so a step still hidden
    // here is held back by the stocked shelf and not by the timer.
    s.Run("clock advance 3");
    EXPECT_EQ(s.Active(), "LaptopInteractToOpenShop");
    EXPECT_FALSE(s.Tutorial()["active"]["presented"]) << "not presented while a rack holds products";
    s.Run("shop open");
    s.Run("shop close");
    EXPECT_FALSE(AlertSystem::IsStepCompleted(AlertName::LaptopInteractToOpenShop));
    // Takes back the same two that were stocked, which leaves the shelf empty and lets the step be
    // presented.
    s.Run("shelf takeback rack#1/shelf1 " + box + " 2");
    s.Run("clock advance 2");
    EXPECT_TRUE(s.Tutorial()["active"]["presented"]);
    s.Run("shop open");
    EXPECT_EQ(s.Active(), "AddProductToCart");
}

TEST(AlertSystem, WhileTheApplesAreStockedTheBinTakesNoBox) {
    TempFolder dir;
    Store s(dir.path());
    s.StartAt(AlertName::ProductPlace);
    s.Run("clock advance 9");
    s.Run("hands walk box#1");
    ASSERT_EQ(s.Run("hands aim box#1"), "box#1");
    ASSERT_EQ(s.Run("hands press pick"), "ok");
    s.Run("hands walk Trash-Bin");
    ASSERT_EQ(s.Run("hands aim Trash-Bin"), "Trash Bin");
    // The refusal is ordinary output of a command that itself succeeded; otherwise Run would
    // already have failed the test.
    EXPECT_EQ(s.Run("hands press trash"), "refused: the apples are being stocked");
    EXPECT_EQ(s.Active(), "ProductPlace");
}

TEST(AlertSystem, TheCustomerSentForTheCounterStepNeverOverfillsTheStore) {
    TempFolder dir;
    Store s(dir.path());
    s.StartAt(AlertName::StartCheckOut);
    s.Run("clock advance 8");
    s.Run("gate open");
    s.Run("clock advance 20");
    auto& customers = *AI::CustomerManager::Instance();
    const int capacity = s.game.scene().counter->MaxCustomerCapacity();
    // The count is set by hand, so no crowd has to be simulated to make the store full.
    customers.customerCountInShop = capacity;
    EXPECT_FALSE(customers.SendCustomerImmediately());
    // Leaves exactly one free place: a single customer sent by the counter step brings the count
    // to capacity, a second would exceed it.
    customers.customerCountInShop = capacity - 1;
    s.Run("hands walk Cash-Counter");
    ASSERT_EQ(s.Run("hands aim Cash-Counter"), "Cash Counter");
    s.Run("hands press action");
    EXPECT_EQ(s.Active(), "Complete2Checkouts");
    // An upper bound only: the test does not demand that a customer was sent, just that the limit
    // held.
    EXPECT_LE(customers.customerCountInShop, capacity);
}

// Played with a keyboard and mouse, the sentences about the controls name the keys; on a
// touch screen they keep the stick and taps.
TEST(AlertSystem, TheControlSentencesNameTheKeysWherePlayedWithAKeyboard) {
    struct Case {
        AlertName step;
        // Empty stands for a touch screen; otherwise it is the text the sentence names the keys
        // with.
        const char* moveKeys;
        const char* text;
    };
    // Each step appears once per way of playing. MoveAround uses arrow names instead of WASD,
    // which shows that its sentence takes the names from moveKeys and has no fixed keys.
    const Case cases[] = {
        {AlertName::LookAround, "", "Look around by dragging on the screen."},
        {AlertName::LookAround, "WASD", "Look around by moving the mouse."},
        {AlertName::MoveAround, "", "Walk around with the stick on the left."},
        {AlertName::MoveAround, "Up/Left/Down/Right", "Walk around with the Up/Left/Down/Right keys."},
        {AlertName::PriceAdjust, "", "Tap a price tag to set the price of a product."},
        {AlertName::PriceAdjust, "WASD", "Aim at a price tag and press E to set the price of a product."},
    };
    for (const Case& c : cases) {
        TempFolder dir;
        Store s(dir.path());
        s.StartAt(c.step);
        // Set after the restart but before the clock moves, so the keys are known by the time the
        // step is presented.
        s.game.runtime().services().app.moveKeys = c.moveKeys;
        // Tests the first character: for an empty string that is the terminating zero, so the
        // touch cases get no action key either.
        s.game.runtime().services().app.actKey = *c.moveKeys ? "E" : "";
        s.Run("clock advance 2");
        nlohmann::json t = s.Tutorial();
        ASSERT_EQ(t["active"]["step"], ToString(c.step)) << c.moveKeys;
        EXPECT_TRUE(t["active"]["presented"]);
        EXPECT_EQ(t["active"]["text"], c.text);
    }
}

// The hint hand on the price slider goes once the slider has been moved.
TEST(AlertSystem, MovingThePriceSliderPutsItsHintHandAway) {
    TempFolder dir;
    Store s(dir.path());
    s.StartAt(AlertName::SliderPriceChange);
    s.Run("clock advance 2");
    ASSERT_EQ(s.Active(), "SliderPriceChange");
    Engine::GameObject* hand = s.alerts().PriceSliderTutorialHand;
    ASSERT_NE(hand, nullptr);
    hand->SetActive(true);  // as a click on a price tag shows it
    // The hand must survive two frames untouched, so that its going below can be put down to the
    // slider.
    s.Run("clock frames 2");
    EXPECT_TRUE(hand->activeSelf());
    // No frame runs before the next check: the handler itself has to hide the hand.
    s.game.scene().hud->PriceChangeValueChange(1.5f);
    EXPECT_FALSE(hand->activeSelf());
}

// What the bubble covers of what the player may press: the shown buttons, sliders and hint
// hands under it, by name.
std::vector<std::string> CoveredByBubble(AlertSystem& alerts, Engine::UICanvas& canvas) {
    const Engine::Vector2 size = canvas.referenceSize;
    // The bubble and the widgets are measured against the same reference size, so their rectangles
    // can be compared directly.
    const Engine::Rect b = alerts.NollyPopBubble->GetComponent<Engine::RectTransform>()->CanvasRect(size);
    std::vector<std::string> covered;
    for (Engine::GameObject* w : canvas.widgets()) {
        // What is switched off or practically transparent is not shown, so covering it does no
        // harm.
        if (!w->activeInHierarchy() || Engine::EffectiveAlpha(w) < 0.01f) continue;
        bool inBubble = false;
        // Climbs from the widget itself to the root, so the bubble and whatever sits inside it do
        // not count as covered by it.
        for (const Engine::GameObject* p = w; p; p = p->parentObject()) inBubble = inBubble || p == alerts.NollyPopBubble;
        // Hint hands are recognised by name, so one counts even without a Button or Slider;
        // renaming one would silently drop it from this check.
        const bool hand = w->name.find("TutorialHand") != std::string::npos;
        if (inBubble || !(hand || w->GetComponent<Engine::Button>() || w->GetComponent<Engine::Slider>())) continue;
        const Engine::Rect r = w->GetComponent<Engine::RectTransform>()->CanvasRect(size);
        // The comparisons are strict, so rectangles that merely touch do not overlap: a bubble
        // ending at x = 100 leaves a button starting at 100 free. Widgets without area are
        // ignored.
        const bool overlaps = r.width > 0 && r.height > 0 && r.x < b.x + b.width && b.x < r.x + r.width && r.y < b.y + b.height && b.y < r.y + r.height;
        if (overlaps) covered.push_back(w->name);
    }
    return covered;
}

// Nolly's bubble stands where it covers nothing the player may press: the money tray at the
// register, the shop's rows and hands (and, there, under the rows, none of their names); with
// nothing under it, at its authored place.
TEST(AlertSystem, TheBubbleStandsClearOfWhatThePlayerMayPress) {
    struct Case {
        const char* what;
        AlertName step;
        std::function<void(Store&)> open;
        // Whether the bubble is expected to leave its authored place.
        bool moved;
    };
    const Case cases[] = {
        {"nothing open", AlertName::MoveAround, [](Store&) {}, false},
        {"the money tray", AlertName::Complete2Checkouts,
         [](Store&) {
             auto* panel = CheckoutPanel::Instance();
             // Switches on the panel and each of its ancestors, since an object is active in the
             // hierarchy only if its parents are too.
             for (Engine::GameObject* p = panel->cashPanelRt->gameObject(); p; p = p->parentObject()) p->SetActive(true);
             panel->ShowCashPanel(true);
         },
         true},
        {"the laptop's shop", AlertName::AddProductToCart, [](Store& s) { EXPECT_TRUE(s.game.scene().hud->OpenShopPanelFromLaptop()); }, true},
    };
    for (const Case& c : cases) {
        TempFolder dir;
        Store s(dir.path());
        s.StartAt(c.step);
        s.Run("clock advance 2");
        ASSERT_EQ(s.Active(), ToString(c.step)) << c.what;
        c.open(s);
        s.Run("clock advance 1");
        auto* placement = s.alerts().NollyPopBubble->GetComponent<BubblePlacement>();
        ASSERT_NE(placement, nullptr);
        // Required first: for a hidden bubble, covering nothing would prove nothing.
        ASSERT_TRUE(s.alerts().NollyPopBubble->activeInHierarchy()) << c.what;
        EXPECT_EQ(CoveredByBubble(s.alerts(), *s.game.scene().hud->canvas), std::vector<std::string>{}) << c.what;
        // Choice 0 is the authored place, so any other value means the bubble has moved.
        EXPECT_EQ(placement->chosen() != 0, c.moved) << c.what;
    }
}

TEST(AlertSystem, SkippingCompletesEveryStepAndOpensEveryGate) {
    TempFolder dir;
    Store s(dir.path());
    s.ChooseLanguage();
    s.Run("tutorial skip");
    nlohmann::json t = s.Tutorial();
    EXPECT_TRUE(t["active"]["finished"]);
    EXPECT_EQ(t["completed"].size(), static_cast<std::size_t>(kAlertCount));
    for (const char* gate : {"interactions", "moveRacks", "shopButton", "gate", "lookArea", "moveArea", "closedStoreReminder"})
        EXPECT_TRUE(t["gates"][gate]) << gate;
    // Completions after the end change nothing.
    s.alerts().OnAlertStepCompleted();
    Tutorial::Complete(AlertName::BoxPick);
    // The index already stands one past the last step; the two extra completions must not push it
    // further.
    EXPECT_EQ(s.alerts().alertIndex, kAlertCount);
    s.game.Restart();
    // Nine seconds is as long as the free box tests wait, so an empty store here means no box was
    // given, not that it is still to come.
    s.Run("clock advance 9");
    EXPECT_EQ(nlohmann::json::parse(s.Run("state boxes"))["boxes"].size(), 0u) << "a skipped tutorial gives no free box";
}

// ---- the authored list ----

struct BrokenSteps {
    const char* what;
    std::string json;
    // The complete message, not a fragment: the test compares it for equality.
    std::string error;
};

// Puts `first` at position 0 and fills the other positions with valid minimal steps, so the list
// has the right length and the fault under test lies in `first`.
std::string Steps(const std::string& first) {
    std::string out = "{\"steps\": [" + first;
    for (int i = 1; i < kAlertCount; ++i)
        out += ",{\"alertName\": \"" + std::string(ToString(static_cast<AlertName>(i))) + "\", \"alertType\": \"Tutorial\"}";
    return out + "]}";
}

TEST(AlertSteps, BrokenListsAreReportedWithTheStepAndTheFault) {
    const BrokenSteps cases[] = {
        {"not JSON", "{", "alert steps: not JSON"},
        {"too few", "{\"steps\": [{\"alertName\": \"Welcome3\", \"alertType\": \"Tutorial\"}]}", "alert steps: 1 steps, the tutorial has 20"},
        {"out of order", Steps("{\"alertName\": \"LookAround\", \"alertType\": \"Tutorial\"}"),
         "alert step 0 (LookAround): stands at position 0, its name's place is 1"},
        {"unknown step", Steps("{\"alertName\": \"Hello\", \"alertType\": \"Tutorial\"}"), "alert step 0: unknown step 'Hello'"},
        {"unknown title", Steps("{\"alertName\": \"Welcome3\", \"alertType\": \"Loud\"}"),
         "alert step 0 (Welcome3): 'alertType' must be Tutorial, Objective or Urgent"},
        {"spoken without a sentence", Steps("{\"alertName\": \"Welcome3\", \"alertType\": \"Tutorial\", \"stepMsg\": \"hi\", \"localization\": \"Nope\"}"),
         "alert step 0 (Welcome3): 'localization' must name a sentence's term"},
        {"a marker without a place", Steps("{\"alertName\": \"Welcome3\", \"alertType\": \"Tutorial\", \"world\": [{\"offset\": [0, 1, 0]}]}"),
         "alert step 0 (Welcome3) marker 0: missing 'at'"},
        {"an unknown key", Steps("{\"alertName\": \"Welcome3\", \"alertType\": \"Tutorial\", \"camera\": 1}"),
         "alert step 0: unknown key 'camera'"},
    };
    for (const BrokenSteps& c : cases) {
        std::vector<std::string> errors;
        ParseAlertSteps(c.json, errors);
        // Has to stop the test here, because the next check reads errors.front() for its message.
        ASSERT_FALSE(errors.empty()) << c.what;
        // Looks for the expected message among the errors, since one fault may bring others along
        // and their order is not under test.
        EXPECT_NE(std::find(errors.begin(), errors.end(), c.error), errors.end()) << c.what << ": " << errors.front();
    }
}

TEST(AlertSteps, TheShippedListHasEveryStepAndEverySpokenSentenceInEveryLanguage) {
    std::vector<std::string> errors;
    std::vector<AuthoredAlertStep> steps = LoadAlertSteps(Testing::AssetsFolder(), errors);
    // The streamed message is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(errors.empty()) << errors.front();
    ASSERT_EQ(steps.size(), static_cast<std::size_t>(kAlertCount));
    Testing::HeadlessRuntime rt;
    auto* localizer = rt.runtime.CreateObject("Localizer")->AddComponent<Engine::Localizer>();
    std::vector<std::string> loadErrors;
    ASSERT_TRUE(localizer->LoadLanguages(Testing::AssetsFolder() / "localization", loadErrors));
    // A fixed number, so adding or removing a language means changing this line too.
    ASSERT_EQ(localizer->languages().size(), 13u);
    for (const AuthoredAlertStep& step : steps) {
        // A step without a message says nothing and needs no translation.
        if (step.stepMsg.empty()) continue;
        for (const auto& table : localizer->languages()) {
            EXPECT_TRUE(localizer->HasTerm(table.name, std::string(TermName(step.localization)))) << table.name << " " << ToString(step.alertName);
            // The bubble's title is translated as well, with the alert type's own name as its
            // term.
            EXPECT_TRUE(localizer->HasTerm(table.name, std::string(ToString(step.alertType)))) << table.name;
        }
    }
}

}  // namespace
