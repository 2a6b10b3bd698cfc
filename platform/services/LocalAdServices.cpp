// The simulated ad network and the local consent, region, connectivity and review services.
#include "platform/services/LocalAdServices.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <utility>

#include "platform/runtime/Recent.h"
#include "platform/storage/Log.h"

namespace Tillwick::Engine {

// Plays an ad network without a connection: calls such as Load and Show put the listener's
// callbacks in a queue ordered by due time, and nothing reaches the listener until
// DispatchCallbacks moves the clock on and runs the entries that are due. Generation counters let
// a late entry see that its load or showing has been replaced. The consent, region and review
// services use no clock: they call back before they return.
const char* ToString(AdFormat format) {
    switch (format) {
        case AdFormat::Banner: return "Banner";
        case AdFormat::Mrec: return "Mrec";
        case AdFormat::Interstitial: return "Interstitial";
        case AdFormat::Rewarded: return "Rewarded";
        case AdFormat::AppOpen: return "AppOpen";
    }
    return "Unknown";
}

const char* ToString(ConsentStatus status) {
    switch (status) {
        case ConsentStatus::Unknown: return "Unknown";
        case ConsentStatus::NotRequired: return "NotRequired";
        case ConsentStatus::Required: return "Required";
        case ConsentStatus::Obtained: return "Obtained";
    }
    return "Unknown";
}

namespace {

// The format names a mediation reports its impressions with.
const char* FormatLabel(AdFormat format) {
    switch (format) {
        case AdFormat::Banner: return "BANNER";
        case AdFormat::Mrec: return "MREC";
        case AdFormat::Interstitial: return "INTER";
        case AdFormat::Rewarded: return "REWARDED";
        case AdFormat::AppOpen: return "APPOPEN";
    }
    return "";
}

bool FullScreen(AdFormat f) { return f == AdFormat::Interstitial || f == AdFormat::Rewarded || f == AdFormat::AppOpen; }

}  // namespace

SimulatedAdNetwork::SimulatedAdNetwork(std::string name, std::uint64_t seed) : _name(std::move(name)), _random(seed) {}

void SimulatedAdNetwork::Queue(double delay, std::function<void(IAdNetworkListener&)> call) {
    // Due times count from _now, the time of the last dispatch, and a negative delay counts as
    // zero.
    _pending.push_back({_now + std::max(0.0, delay), std::move(call)});
    // The sort must be stable: entries with the same due time keep the order they were queued in,
    // which is what puts "opened" before "paid" and a reward before "closed".
    std::stable_sort(_pending.begin(), _pending.end(), [](const Pending& a, const Pending& b) { return a.due < b.due; });
}

void SimulatedAdNetwork::Initialize(const std::string&) {
    // _initializing stays set, so OnInitialized is queued at most once however often this is
    // called.
    if (_initialized || _initializing) return;
    _initializing = true;
    Queue(initDelay, [this](IAdNetworkListener& l) {
        _initialized = true;
        l.OnInitialized();
    });
}

void SimulatedAdNetwork::Load(AdFormat format, const AdRequest& request) {
    const std::size_t i = Index(format);
    AppendRecent(requestLog, std::string("Load ") + ToString(format) + " " + request.unitId, 1024);
    ++loads[i];
    _units[i] = request.unitId;
    // A new request gives up the ad already loaded, so IsReady is false until the new outcome is
    // dispatched.
    _loaded[i] = false;
    _loading[i] = true;
    const std::uint64_t generation = ++_loadGeneration[i];
    // Drawn now, so the outcome does not depend on when the frame loop collects it.
    const bool fills = mode == FillMode::Fill && _random.Chance(fillPercent);
    std::string error = mode == FillMode::Fail ? "Network error" : "No fill";
    Queue(loadLatency, [this, format, i, generation, fills, error](IAdNetworkListener& l) {
        if (generation != _loadGeneration[i]) return;  // replaced by a later request
        _loading[i] = false;
        _loaded[i] = fills;
        if (fills)
            l.OnAdLoaded(format);
        else
            l.OnAdLoadFailed(format, error);
    });
}

float SimulatedAdNetwork::ShowingLength() const {
    switch (_showingFormat) {
        case AdFormat::Rewarded: return rewardedLength;
        case AdFormat::AppOpen: return appOpenLength;
        default: return interstitialLength;
    }
}

void SimulatedAdNetwork::Paid(AdFormat format) {
    ++impressions[Index(format)];
    AdPaidInfo info;
    info.format = format;
    info.unitId = _units[Index(format)];
    // The base revenue is scaled by 0.8 plus 0.4 times the draw: 0.012 dollars with a draw of 0.5
    // stays 0.012 and is reported as 12000 micros. The generator is shared with Load, so each
    // impression also shifts later fill draws.
    const double dollars = revenue[Index(format)] * (0.8 + 0.4 * _random.Value01());
    info.valueMicros = static_cast<std::int64_t>(std::llround(dollars * 1e6));
    info.sourceNetwork = _name;
    info.formatLabel = FormatLabel(format);
    Queue(0, [info](IAdNetworkListener& l) { l.OnAdPaid(info); });
}

void SimulatedAdNetwork::Show(AdFormat format) {
    const std::size_t i = Index(format);
    if (!FullScreen(format)) {
        // A banner or MREC without an ad is ignored silently; only full-screen formats report a
        // failed show.
        if (!_loaded[i]) return;
        // Showing a view that is already up earns nothing more, but a Show after Hide counts as a
        // new impression. The ad stays loaded throughout.
        if (!_views[i]) Paid(format);
        _views[i] = true;
        return;
    }
    if (!_loaded[i] || _showing) {
        Queue(0, [format](IAdNetworkListener& l) { l.OnAdShowFailed(format, "No ad to show"); });
        return;
    }
    _loaded[i] = false;  // a full-screen ad is shown once
    _showing = true;
    // Must be set before the close is queued below, because ShowingLength picks the length by this
    // format.
    _showingFormat = format;
    _showingSince = _now;
    const std::uint64_t generation = ++_showGeneration;
    Queue(0, [format](IAdNetworkListener& l) { l.OnAdOpened(format); });
    Paid(format);
    const bool refused = format == AdFormat::Rewarded && !grantRewards;
    Queue(refused ? refusedCloseAfter : ShowingLength(), [this, generation, refused](IAdNetworkListener&) {
        // If the ad was closed by hand, Finish has already raised the generation, so this timer
        // cannot close a later ad.
        if (generation == _showGeneration && _showing) Finish(!refused);
    });
}

bool SimulatedAdNetwork::ShowingCard(Card& card) const {
    if (!_showing) return false;
    card.format = _showingFormat;
    // A rewarded ad of 30 seconds opened at 10 has 18 left at 22; an overdue one shows 0 until the
    // dispatch that closes it.
    card.secondsLeft = std::max(0.0f, ShowingLength() - static_cast<float>(_now - _showingSince));
    return true;
}

void SimulatedAdNetwork::CloseShowing(bool completed) {
    if (_showing) Finish(completed);
}

void SimulatedAdNetwork::Finish(bool completed) {
    const AdFormat format = _showingFormat;
    _showing = false;
    // Makes the automatic close still waiting in the queue stale.
    ++_showGeneration;
    // Queued ahead of the close, so the listener knows of the reward when OnAdClosed arrives.
    if (completed && format == AdFormat::Rewarded) Queue(0, [](IAdNetworkListener& l) { l.OnRewardEarned(); });
    Queue(0, [format](IAdNetworkListener& l) { l.OnAdClosed(format); });
}

void SimulatedAdNetwork::Destroy(AdFormat format) {
    const std::size_t i = Index(format);
    _views[i] = false;
    _loaded[i] = false;
    _loading[i] = false;
    // A load still under way is dropped when it comes due, with no callback. A full-screen ad
    // already showing is not affected.
    ++_loadGeneration[i];
}

void SimulatedAdNetwork::DispatchCallbacks(double realTime) {
    // The clock never runs backwards; an earlier time leaves it where it is.
    _now = std::max(_now, realTime);
    // Callbacks may queue more (a paid event after an open); those due now run too.
    while (!_pending.empty() && _pending.front().due <= _now) {
        // Taken out of the queue before it runs, since the call may queue more entries and re-sort
        // the deque under a reference to its front.
        Pending next = std::move(_pending.front());
        _pending.pop_front();
        // Without a listener a due entry is discarded along with the state changes inside it, so
        // set the listener before dispatching.
        if (_listener) next.call(*_listener);
    }
}

void LocalConsent::RequestInfoUpdate(const ConsentRequest& request, std::function<void(const std::string&)> done) {
    lastRequest = request;
    done(updateError);
}

void LocalConsent::ShowForm(std::function<void(const std::string&)> dismissed) {
    ++formsShown;
    // Set before the callback, so that it reads the new status; a form error leaves the status as
    // it was.
    if (formError.empty()) status = ConsentStatus::Obtained;
    dismissed(formError);
}

std::string LocalRegionLookup::CountryOfLocale(const std::string& locale) {
    const std::size_t sep = locale.find_first_of("_-");
    // Two characters must follow the separator: "fr_FR.UTF-8" has it at 2 and gives "FR", while
    // "fr" and "en_U" give an empty string.
    if (sep == std::string::npos || sep + 3 > locale.size()) return {};
    std::string code = locale.substr(sep + 1, 2);
    // The unsigned char parameter matters: isalpha is undefined for negative char values.
    if (!std::all_of(code.begin(), code.end(), [](unsigned char c) { return std::isalpha(c); })) return {};
    for (char& c : code) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return code;
}

void LocalRegionLookup::PublicIp(const std::string& url, std::function<void(const std::string&, const std::string&)> done) {
    asked.push_back(url);
    if (!ipError.empty()) return done(ipError, "");
    done("", "127.0.0.1");
}

void LocalRegionLookup::Locate(const std::string& url, std::function<void(const std::string&, const std::string&, const std::string&)> done) {
    asked.push_back(url);
    // A device that names no region is placed in none ("ZZ", unknown), outside every list.
    const std::string code = countryCode.empty() ? "ZZ" : countryCode;
    if (!locateError.empty()) return done(locateError, "", "");
    done("", code, code);
}

void LocalInAppReview::RequestReviewFlow(std::function<void(bool)> done) {
    ++requests;
    // The log is optional; the request is counted and answered without one.
    if (_log) _log->Info("review", "in-app review requested");
    done(true);
}

void LocalInAppReview::LaunchReviewFlow(std::function<void()> finished) {
    ++launches;
    if (_log) _log->Info("review", "in-app review flow launched (local: nothing is shown)");
    finished();
}

}  // namespace Tillwick::Engine
