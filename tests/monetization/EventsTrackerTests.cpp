// The event tracker: which services receive an event by the flags, what a service that is not
// up loses, the session count and the user properties across launches, offer counts, ad
// impressions and the attribution's level tokens.
#include <gtest/gtest.h>

#include <algorithm>

#include "core/Prefs.h"
#include "monetization/EventsTracking/EventsTracker.h"
#include "platform/services/EventLog.h"
#include "scene/SimGame.h"
#include "tests/support/TestGame.h"

using namespace Tillwick;
using namespace QuillfenMonetization::EventsTracking;
using Tillwick::Testing::TempFolder;

namespace {

// A tracker alone in a headless runtime, without the ads manager or the game around it. One frame
// runs before a test touches it, so flags and service states set by the test come after the
// tracker's first frame.
struct Tracked {
    Testing::HeadlessRuntime rt;
    EventsTracker* tracker = nullptr;
    Tracked() {
        tracker = rt.runtime.CreateObject("EventsTracker")->AddComponent<EventsTracker>();
        rt.Frames(1);
    }
    // Counts log lines and not occurrences. The closing quote is part of the search text, so a
    // name does not match a longer one that merely begins with it.
    int LogLines(const std::string& name) {
        int n = 0;
        for (const std::string& line : rt.platform.events.lines()) n += line.find("\"name\":\"" + name + "\"") != std::string::npos;
        return n;
    }
};

int Count(const std::vector<std::string>& v, const std::string& name) { return static_cast<int>(std::count(v.begin(), v.end(), name)); }

// One row of the table: the flags and which services are up, then how many copies each service and
// the log should receive.
struct FanOut {
    int flags;
    bool byteBrewUp, firebaseUp;
    int toByteBrew, toFirebase, logged;
};

TEST(EventsTracker, EachEnabledServiceThatIsUpGetsTheEventAndTheLogHasItOnce) {
    // Flag 1 stands for ByteBrew, 2 for Firebase and 3 for both. The log follows delivery and not
    // the flags: with 3 and one service down it still gets its line, with 3 and both down it gets
    // none, and with both up it gets one, not two.
    const FanOut cases[] = {
        {0, true, true, 0, 0, 0},  {1, true, true, 1, 0, 1},   {2, true, true, 0, 1, 1},
        {3, true, true, 1, 1, 1},  {3, false, true, 0, 1, 1},  {3, false, false, 0, 0, 0},
    };
    for (const FanOut& c : cases) {
        // A fresh tracker for each row, so the events and log lines of one row cannot add to the
        // counts of the next.
        Tracked t;
        t.tracker->_sdkType = c.flags;
        // Overwrites the state the service has after the first frame, which is how a service that
        // failed to start is imitated.
        t.tracker->localByteBrew().initialized = c.byteBrewUp;
        t.tracker->localFirebase().initialized = c.firebaseUp;
        t.tracker->TrackEvent("userRated", {{"starCount", 5}});
        const std::string what = "flags " + std::to_string(c.flags) + (c.byteBrewUp ? "" : ", ByteBrew down") + (c.firebaseUp ? "" : ", Firebase down");
        EXPECT_EQ(Count(t.tracker->localByteBrew().events, "userRated"), c.toByteBrew) << what;
        EXPECT_EQ(Count(t.tracker->localFirebase().events, "userRated"), c.toFirebase) << what;
        EXPECT_EQ(t.LogLines("userRated"), c.logged) << what;
    }
}

TEST(EventsTracker, LevelTokensGoToAttributionOnlyForTheLevelsThatHaveOne) {
    Tracked t;
    // Level 3 is the only one with a token, so the two calls for level 4 check that a level
    // without one sends nothing to attribution.
    t.tracker->adjustLevelTokenDatas = {{3, "tok3"}};
    t.tracker->TrackLevelProgressionStatus(LevelProgStatusType::Completed, 3);
    t.tracker->TrackLevelProgressionStatus(LevelProgStatusType::Started, 4);
    t.tracker->TrackLevelProgressionStatus(LevelProgStatusType::Completed, 4);
    t.tracker->TrackLevelProgressionStatus(LevelProgStatusType::Quit, 5);
    EXPECT_EQ(t.tracker->localAdjust().tokens, std::vector<std::string>{"tok3"});
    // ByteBrew counts progressions; Firebase and the log take the event.
    EXPECT_EQ(t.tracker->localByteBrew().progressions, (std::vector<std::string>{"Completed 3", "Started 4", "Completed 4"}));
    EXPECT_EQ(Count(t.tracker->localByteBrew().events, "levelProgression"), 0);
    EXPECT_EQ(Count(t.tracker->localFirebase().events, "levelProgression"), 3);
    EXPECT_EQ(t.LogLines("levelProgression"), 3);
    EXPECT_EQ(t.LogLines("adjustEvent"), 1);
}

TEST(EventsTracker, OffersCountTheirShowingsAndAdsTheirImpressions) {
    Tracked t;
    // Each showing raises a count kept in the prefs under the panel's name, so it can carry over
    // to later launches. The click below reports the same 3, because a click does not count as a
    // showing.
    for (int i = 0; i < 3; ++i) t.tracker->TrackOfferInteractionStatus(InteractionStatusType::Shown, OfferTypeForEvents::DiscordPanel);
    EXPECT_EQ(std::get<int>(*t.tracker->LastEvent("offerInteractionShown")->Find("offerCount")), 3);
    t.tracker->TrackOfferInteractionStatus(InteractionStatusType::Clicked, OfferTypeForEvents::DiscordPanel);
    const TrackedEvent* click = t.tracker->LastEvent("offerInteractionClicked");
    ASSERT_TRUE(click);
    EXPECT_EQ(std::get<int>(*click->Find("offerCount")), 3);
    EXPECT_EQ(std::get<std::string>(*click->Find("offerID")), "discordPanel");
    EXPECT_EQ(std::get<std::string>(*click->Find("interactionSTATUS")), "clicked");
    EXPECT_EQ(Prefs::GetInt("DiscordPanel_shownCount"), 3);

    // Passed as "CustomerProcessed" and reported as "customerProcessed": the location gets a small
    // first letter in the event.
    t.tracker->TrackAdImpressionCompletedStatus("Interstitial", 1, "CustomerProcessed", 0.02, "AppLovin", "unit-1");
    const TrackedEvent* shown = t.tracker->LastEvent("adShown");
    ASSERT_TRUE(shown);
    EXPECT_EQ(std::get<std::string>(*shown->Find("type")), "Interstitial");
    EXPECT_EQ(std::get<std::string>(*shown->Find("location")), "customerProcessed");
    // Without an ad unit no "adShown" and no counting, but the impression is still reported.
    t.tracker->TrackAdImpressionCompletedStatus("Interstitial", 1, "CustomerProcessed", 0.02, "AppLovin", "");
    // Two impressions were reported but only the first named an ad unit. That gives one adShown
    // and two adImpressionCompleted, and the counts in the second one stay at 1.
    EXPECT_EQ(t.LogLines("adShown"), 1);
    EXPECT_EQ(t.LogLines("adImpressionCompleted"), 2);
    const TrackedEvent* done = t.tracker->LastEvent("adImpressionCompleted");
    EXPECT_EQ(std::get<int>(*done->Find("adCount")), 1);
    EXPECT_EQ(std::get<int>(*done->Find("adTypeCount")), 1);
    EXPECT_EQ(std::get<std::string>(*done->Find("type")), "interstitial");

    t.tracker->SocialMediaClicked(::SocialMediaType::Instagram);
    EXPECT_EQ(std::get<std::string>(*t.tracker->LastEvent("socialMediaClicked")->Find("platform")), "instagram");
}

// Returns a marker text for a missing key, so a test can check absence with the same comparison it
// uses for values.
std::string Property(const EventsTracker& tracker, const std::string& key) {
    for (auto& [k, v] : tracker.UserProperties())
        if (k == key) return v;
    return "(not set)";
}

TEST(EventsTracker, TheFirstLaunchSetsTheInstallOnceAndEveryStartCountsASession) {
    // Declared before the game so that it is destroyed after it. The folder has to outlast the
    // game and its restart.
    TempFolder dir;
    Quillfen::SimOptions o;
    o.dataDir = dir.path();
    o.assets = Testing::AssetsFolder();
    // 4 March 2026 at 15:00. The install date drops the time of day, and the day of the year is 31
    // + 28 + 4 = 63.
    o.deviceTime = std::chrono::sys_days{std::chrono::year{2026} / 3 / 4} + std::chrono::hours(15);
    Quillfen::SimGame game(o);
    game.Seconds(1);
    EventsTracker* tracker = EventsTracker::Instance();
    ASSERT_TRUE(tracker && tracker->servicesStarted());
    EXPECT_EQ(Property(*tracker, "InstallDate"), "03/04/2026 00:00:00");
    EXPECT_EQ(Property(*tracker, "FirstLaunch_DOY"), "63");
    EXPECT_EQ(Property(*tracker, "Sessions"), "1");
    EXPECT_EQ(Property(*tracker, "DaysSinceInstall"), "0");
    EXPECT_EQ(Property(*tracker, "Network"), "undefined");
    EXPECT_EQ(tracker->localFirebase().userProperties.at("TabUser"), "False");

    // 74 hours take the clock from 4 March 15:00 to 7 March 17:00, which is three days since the
    // install.
    game.platform().clock.Advance(std::chrono::hours(24 * 3 + 2));
    game.Restart();
    game.Seconds(1);
    // The tracker is fetched again after the restart, since the pointer from before belongs to the
    // earlier run.
    tracker = EventsTracker::Instance();
    EXPECT_EQ(Property(*tracker, "InstallDate"), "(not set)") << "the install is sent once";
    EXPECT_EQ(Property(*tracker, "Sessions"), "2");
    EXPECT_EQ(Property(*tracker, "DaysSinceInstall"), "3");
}

}  // namespace
