// Game events, single instances and the shared helpers.
#include <gtest/gtest.h>

#include "catalogue/ShopManager.h"
#include "core/Event.h"
#include "core/Extensions.h"
#include "core/Format.h"
#include "tests/support/TestGame.h"

using namespace Tillwick::Quillfen;
using Tillwick::Testing::HeadlessRuntime;

namespace {

// Checks the event type, the single-instance managers, the money texts and the small math and
// random helpers. The event tests have handlers append to a shared log, so one comparison covers
// who was called, with what values and in what order. The manager tests depend on runtime
// lifetime: an instance belongs to a living runtime and is gone when that runtime ends. The
// remaining tests compare results with fixed values, or with a second run on the same seed.
struct Listener {
    // Shared by the listeners and not owned; the vector has to outlive the raises that reach them.
    std::vector<std::string>* log;
    std::string name;
    void OnPrice(int item, float price) { log->push_back(name + ":" + std::to_string(item) + "@" + Format::UpTo2(price)); }
};

TEST(EventTest, HandlersRunInOrderAndMayUnsubscribeDuringARaise) {
    Event<int, float> onPrice;
    std::vector<std::string> log;
    Listener a{&log, "a"}, b{&log, "b"};
    onPrice.Subscribe(&a, &Listener::OnPrice);
    // Declared ahead of the subscription because the handler captures it by reference and reads it
    // during the raise, when Subscribe has already filled it in.
    Event<int, float>::Token self = 0;
    self = onPrice.Subscribe([&](int, float) {
        log.push_back("once");
        onPrice.Unsubscribe(self);
        onPrice.Unsubscribe(&b, &Listener::OnPrice);  // later in this raise: still called
    });
    onPrice.Subscribe(&b, &Listener::OnPrice);
    onPrice.Raise(3, 1.5f);
    // By now both removals have taken effect, so the second raise adds just "a:4@2" to the log.
    onPrice.Raise(4, 2);
    EXPECT_EQ(log, (std::vector<std::string>{"a:3@1.5", "once", "b:3@1.5", "a:4@2"}));
    onPrice.Unsubscribe(&b, &Listener::OnPrice);  // not there: harmless
    Event<> empty;
    empty.Raise();  // no subscribers: nothing happens
}

TEST(EventTest, HandlersAddedOrRemovedInANestedRaiseFollowTheRaiseTheyCameIn) {
    Event<int> onDepth;
    std::vector<std::string> log;
    Event<int>::Token late = 0, gone = 0;
    // The handler reacts to depth 0 alone; without that check the nested raise would subscribe and
    // raise again without end.
    onDepth.Subscribe([&](int depth) {
        log.push_back("first" + std::to_string(depth));
        if (depth == 0) {
            // Many new handlers: the list grows under this running handler.
            for (int i = 0; i < 64; ++i) late = onDepth.Subscribe([&](int d) { log.push_back("late" + std::to_string(d)); });
            // Removed before the nested raise, so "gone1" must not appear, while the outer raise
            // still reaches this handler and logs "gone0".
            onDepth.Unsubscribe(gone);
            onDepth.Raise(1);
        }
    });
    gone = onDepth.Subscribe([&](int depth) { log.push_back("gone" + std::to_string(depth)); });
    onDepth.Raise(0);
    // The outer raise still calls the handler removed in it, but not the ones added; the
    // nested raise began after both and sees the list as it was then.
    std::vector<std::string> expected = {"first0", "first1"};
    for (int i = 0; i < 64; ++i) expected.push_back("late1");
    expected.push_back("gone0");
    EXPECT_EQ(log, expected);
    // 65 is the first handler plus the 64 added ones; the removed one no longer counts, although
    // the outer raise still called it.
    EXPECT_EQ(onDepth.SubscriberCount(), 65u);
    // The variable was overwritten on each pass of the loop, so this removes the last of the 64
    // and leaves the other handlers for Clear.
    onDepth.Unsubscribe(late);
    onDepth.Clear();
    EXPECT_FALSE(onDepth.HasSubscribers());
}

TEST(SingletonTest, SecondManagerDestroysItsOwnObject) {
    HeadlessRuntime game;
    auto* first = game.runtime.CreateObject("shop")->AddComponent<ShopManager>();
    auto* secondObj = game.runtime.CreateObject("shop2");
    // A tracking reference taken before the manager is added: it turns false once the object is
    // destroyed, where the raw pointer would dangle.
    Tillwick::Engine::Ref<Tillwick::Engine::GameObject> second(secondObj);
    secondObj->AddComponent<ShopManager>();
    // The frame gives the destruction time to happen before the reference is checked.
    game.Frames(1);
    EXPECT_EQ(ShopManager::Instance(), first);
    EXPECT_FALSE(second);
}

TEST(SingletonTest, ANewRuntimesManagerReplacesTheDeadOne) {
    { HeadlessRuntime old; old.runtime.CreateObject("shop")->AddComponent<ShopManager>(); }
    // The inner block has ended the old runtime, so its manager must not linger as the instance
    // and block the next one.
    EXPECT_EQ(ShopManager::Instance(), nullptr);
    HeadlessRuntime game;
    auto* fresh = game.runtime.CreateObject("shop")->AddComponent<ShopManager>();
    EXPECT_EQ(ShopManager::Instance(), fresh);
}

TEST(FormatTest, InvariantMoneyTexts) {
    // One value goes through three forms: two fixed decimals, up to two decimals with trailing
    // zeros dropped, and that same short form with thousands separators. 999.999 shows that
    // rounding comes before grouping: it becomes 1000 and then "1,000". -0.001 rounds to zero and
    // must lose its minus sign. 2.675 sits slightly below the half as a float, yet still has to
    // give 2.68.
    struct Case { float value; const char* fixed2; const char* upTo2; const char* grouped; };
    for (Case c : {Case{1234.5f, "1234.50", "1234.5", "1,234.5"}, Case{0, "0.00", "0", "0"}, Case{9.5f, "9.50", "9.5", "9.5"},
                   Case{1234567.0f, "1234567.00", "1234567", "1,234,567"}, Case{0.125f, "0.13", "0.13", "0.13"},
                   Case{2.675f, "2.68", "2.68", "2.68"}, Case{-9.5f, "-9.50", "-9.5", "-9.5"}, Case{-0.001f, "0.00", "0", "0"},
                   Case{999.999f, "1000.00", "1000", "1,000"}}) {
        EXPECT_EQ(Format::Fixed2(c.value), c.fixed2) << c.value;
        EXPECT_EQ(Format::UpTo2(c.value), c.upTo2) << c.value;
        EXPECT_EQ(Format::Grouped(c.value), c.grouped) << c.value;
    }
}

TEST(ExtensionsTest, RoundOffTakesHalvesAwayFromZero) {
    EXPECT_FLOAT_EQ(Extensions::RoundOff(50.22f, 2), 50.22f);
    EXPECT_FLOAT_EQ(Extensions::RoundOff(125.55f * 0.4f, 2), 50.22f);
    // 0.125 is exact in binary, so this is a true half; rounding to even would give 0.12.
    EXPECT_FLOAT_EQ(Extensions::RoundOff(0.125f, 2), 0.13f);
    EXPECT_FLOAT_EQ(Extensions::RoundOff(-0.125f, 2), -0.13f);
    EXPECT_EQ(Extensions::ToString_F2_InvariantCulture(3), "3.00");
}

// Halfway along, x is 1 and the arc adds 2 * sin(0.5 pi) = 2 to y. At 1.5 the line part stays at
// its end, x = 2, while the arc goes on below the line.
TEST(ExtensionsTest, CurvedPositionClampsTheLineButNotTheArc) {
    using Tillwick::Engine::Vector3;
    Vector3 mid = Extensions::CalculateCurvedPosition({0, 0, 0}, {2, 0, 0}, 0.5f, 2);
    EXPECT_NEAR(mid.x, 1, 1e-5);
    EXPECT_NEAR(mid.y, 2, 1e-5);
    Vector3 past = Extensions::CalculateCurvedPosition({0, 0, 0}, {2, 0, 0}, 1.5f, 2);
    EXPECT_NEAR(past.x, 2, 1e-5);
    EXPECT_NEAR(past.y, -2, 1e-4);  // sin(1.5 pi) = -1
}

TEST(ExtensionsTest, ShuffleAndRandomPicksAreSeeded) {
    auto draw = [](std::uint64_t seed) {
        // A new runtime for each draw restarts the random sequence from the seed, so equal seeds
        // must give equal results.
        HeadlessRuntime game({}, seed);
        std::vector<int> v{1, 2, 3, 4, 5, 6, 7, 8};
        Extensions::Shuffle(v);
        // The random pick is appended to the shuffled list, so a single comparison covers both
        // helpers.
        v.push_back(*Extensions::GetRandomElement(v));
        return v;
    };
    EXPECT_EQ(draw(5), draw(5));
    EXPECT_NE(draw(5), draw(6));
    HeadlessRuntime game;
    std::vector<int> none;
    // An empty list has nothing to point at: callers get null or -1 and must check before using
    // the result.
    EXPECT_EQ(Extensions::GetRandomElement(none), nullptr);
    EXPECT_EQ(Extensions::GetRandomIndex(none), -1);
}

}  // namespace
