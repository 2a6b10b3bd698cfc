// The event tracker's part of `state`: the services' flags, the session and play-time
// counters, the user properties as last set, and what each local service was sent.
#include "monetization/EventsTracking/EventsTracker.h"
#include "tools/sim/Console.h"

namespace Tillwick::Sim {

namespace {

namespace ET = QuillfenMonetization::EventsTracking;

void AnalyticsState(SimGame&, nlohmann::ordered_json& s) {
    ET::EventsTracker* tracker = ET::EventsTracker::Instance();
    if (!tracker) return;
    nlohmann::ordered_json a;
    a["sdkType"] = tracker->_sdkType;
    a["sessionCount"] = tracker->sessionCount;
    a["totalPlayTime"] = tracker->totalPlayTime;
    a["servicesStarted"] = tracker->servicesStarted();
    nlohmann::ordered_json properties = nlohmann::ordered_json::object();
    for (const auto& [key, value] : tracker->UserProperties()) properties[key] = value;
    a["userProperties"] = properties;
    a["byteBrewEvents"] = tracker->localByteBrew().eventsSent;
    a["firebaseEvents"] = tracker->localFirebase().eventsSent;
    a["adjustEvents"] = tracker->localAdjust().tokens;
    a["adCount"] = tracker->_adCount;
    s["analytics"] = a;
}

void RegisterAnalyticsCommands(Console& console) { console.AddStatePart(AnalyticsState); }

const ConsoleSection analyticsSection{75, "analytics", RegisterAnalyticsCommands};

}  // namespace

}  // namespace Tillwick::Sim
