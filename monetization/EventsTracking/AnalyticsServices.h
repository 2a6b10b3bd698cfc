// The analytics and attribution services the event tracker reports to. None reaches a
// network: each local service keeps the newest of what it was sent (the simulator's state
// and the tests read it), and the tracker writes every event a service took to the event
// log ("events.jsonl") once. A real service joins by implementing the same interface.
#pragma once

#include <cstddef>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "monetization/EventsTracking/EventTypes.h"
#include "platform/runtime/Recent.h"

namespace QuillfenMonetization::EventsTracking {

using EventValue = std::variant<int, float, double, std::string>;
// In the order the report lists them.
using EventParameters = std::vector<std::pair<std::string, EventValue>>;

class IAnalyticsService {
public:
    virtual ~IAnalyticsService() = default;
    virtual std::string_view Name() const = 0;
    virtual bool IsInitialized() const = 0;
    virtual void LogEvent(const std::string& name, const EventParameters& parameters) = 0;
    virtual void SetUserProperty(const std::string& key, const std::string& value) = 0;
    // A level started, completed or failed (the services that count progressions apart).
    virtual void LogProgression(LevelProgStatusType status, const std::string& level) = 0;
};

class IAttributionService {
public:
    virtual ~IAttributionService() = default;
    virtual void TrackEvent(const std::string& token) = 0;
    // The network the install is attributed to; empty while there is no attribution.
    virtual std::string Network() const = 0;
};

// Stands in for a service the build has no SDK of; it keeps the newest of what it was sent
// (a whole game's would grow every day played) and counts all of it.
class LocalAnalyticsService final : public IAnalyticsService {
public:
    static constexpr std::size_t kKept = 1024;
    explicit LocalAnalyticsService(std::string name) : _name(std::move(name)) {}
    bool initialized = true;
    std::vector<std::string> events;  // the newest names, in the order sent
    std::size_t eventsSent = 0;
    std::map<std::string, std::string> userProperties;
    std::vector<std::string> progressions;  // the newest, "Completed 3"

    std::string_view Name() const override { return _name; }
    bool IsInitialized() const override { return initialized; }
    void LogEvent(const std::string& name, const EventParameters&) override {
        Tillwick::Engine::AppendRecent(events, name, kKept);
        ++eventsSent;
    }
    void SetUserProperty(const std::string& key, const std::string& value) override { userProperties[key] = value; }
    void LogProgression(LevelProgStatusType status, const std::string& level) override {
        Tillwick::Engine::AppendRecent(progressions, std::string(ToString(status)) + " " + level, kKept);
    }

private:
    std::string _name;
};

class LocalAttributionService final : public IAttributionService {
public:
    std::vector<std::string> tokens;  // the newest
    std::string network;
    void TrackEvent(const std::string& token) override { Tillwick::Engine::AppendRecent(tokens, token, 256); }
    std::string Network() const override { return network; }
};

}  // namespace QuillfenMonetization::EventsTracking
