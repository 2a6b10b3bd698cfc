// Local advertising services: a simulated ad network with a seeded fill rate, load latency,
// failures and revenue per impression, so the headless game and the tests can drive every
// branch (no fill, load failure, an ad closed early, a reward refused) the same way on
// every run; and a consent form, region lookup, connectivity test and in-app review that
// answer from the device's own settings. None of them opens a connection.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "platform/runtime/Random.h"
#include "platform/services/AdServices.h"

namespace Tillwick::Engine {

class Log;

class SimulatedAdNetwork final : public IAdNetworkService {
public:
    // What the next loads do.
    enum class FillMode { Fill, NoFill, Fail };

    SimulatedAdNetwork(std::string name, std::uint64_t seed);

    // Tuning. Lengths and delays are real seconds.
    FillMode mode = FillMode::Fill;
    int fillPercent = 100;         // of the loads in Fill mode that find an ad
    float initDelay = 0.5f;
    float loadLatency = 1.0f;
    float interstitialLength = 5;  // then it closes by itself
    float rewardedLength = 30;     // then the reward is earned and it closes
    float appOpenLength = 3;
    // A rewarded ad whose reward is refused is closed by the viewer after this long.
    bool grantRewards = true;
    float refusedCloseAfter = 5;
    // Revenue per impression in dollars; each impression varies by up to a fifth.
    std::array<double, kAdFormatCount> revenue{0.0008, 0.002, 0.012, 0.02, 0.01};

    // What is on screen: the full-screen ad showing (or none) and since when.
    bool FullScreenShowing() const { return _showing; }
    AdFormat ShowingFormat() const { return _showingFormat; }
    float ShowingLength() const;
    double ShowingSince() const { return _showingSince; }
    bool ViewShown(AdFormat format) const { return _views[Index(format)]; }
    bool initialized() const { return _initialized; }
    // The viewer ends the showing ad: `completed` watched to the end (a rewarded ad earns
    // first), else closed early.
    void CloseShowing(bool completed);

    // Counters for the tests and the state.
    std::array<int, kAdFormatCount> loads{}, impressions{};
    std::vector<std::string> requestLog;  // "Load Interstitial unit" ...

    std::string Name() const override { return _name; }
    void SetListener(IAdNetworkListener* listener) override { _listener = listener; }
    void Initialize(const std::string& sdkKey) override;
    void Load(AdFormat format, const AdRequest& request) override;
    bool IsReady(AdFormat format) const override { return _loaded[Index(format)]; }
    void Show(AdFormat format) override;
    void Hide(AdFormat format) override { _views[Index(format)] = false; }
    void Destroy(AdFormat format) override;
    void DispatchCallbacks(double realTime) override;
    bool ShowingCard(Card& card) const override;
    bool ShowingView(AdFormat format) const override { return ViewShown(format); }
    void CloseCard() override { CloseShowing(false); }

private:
    struct Pending {
        double due;
        std::function<void(IAdNetworkListener&)> call;
    };
    static std::size_t Index(AdFormat f) { return static_cast<std::size_t>(f); }
    void Queue(double delay, std::function<void(IAdNetworkListener&)> call);
    void Paid(AdFormat format);
    void Finish(bool completed);

    std::string _name;
    Random _random;
    IAdNetworkListener* _listener = nullptr;
    double _now = 0;
    bool _initialized = false;
    bool _initializing = false;
    std::array<bool, kAdFormatCount> _loaded{}, _loading{}, _views{};
    std::array<std::string, kAdFormatCount> _units{};
    std::array<std::uint64_t, kAdFormatCount> _loadGeneration{};
    bool _showing = false;
    AdFormat _showingFormat = AdFormat::Interstitial;
    double _showingSince = 0;
    std::uint64_t _showGeneration = 0;
    std::deque<Pending> _pending;
};

// The consent platform on a device that keeps its answer in memory: the form is shown
// once; after it the consent is obtained.
class LocalConsent final : public IConsentService {
public:
    bool formAvailable = true;
    ConsentStatus status = ConsentStatus::Required;
    std::string updateError, formError;  // set to make the step fail
    int formsShown = 0;

    void RequestInfoUpdate(const ConsentRequest& request, std::function<void(const std::string&)> done) override;
    bool IsFormAvailable() const override { return formAvailable; }
    ConsentStatus Status() const override { return status; }
    void LoadForm(std::function<void(const std::string&)> done) override { done(formError); }
    void ShowForm(std::function<void(const std::string&)> dismissed) override;
    ConsentRequest lastRequest;
};

// Answers where the player is from the device's region setting (the country of its
// language setting, "fr_FR.UTF-8" is in "FR"; none named: "ZZ"). The errors, when set,
// stand for a service that cannot be reached.
class LocalRegionLookup final : public IRegionLookup {
public:
    std::string countryCode;
    std::string ipError, locateError;
    std::vector<std::string> asked;  // the addresses it was asked, as given

    void PublicIp(const std::string& url, std::function<void(const std::string&, const std::string&)> done) override;
    void Locate(const std::string& url, std::function<void(const std::string&, const std::string&, const std::string&)> done) override;
    // "fr_FR.UTF-8" -> "FR"; empty when the text names no region.
    static std::string CountryOfLocale(const std::string& locale);
};

class LocalConnectivity final : public IConnectivity {
public:
    bool reachable = true;
    bool InternetReachable() const override { return reachable; }
};

// Records each review request and logs it; the flow always succeeds.
class LocalInAppReview final : public IInAppReview {
public:
    explicit LocalInAppReview(Log* log = nullptr) : _log(log) {}
    int requests = 0, launches = 0;
    void RequestReviewFlow(std::function<void(bool)> done) override;
    void LaunchReviewFlow(std::function<void()> finished) override;
    void SetLog(Log* log) { _log = log; }

private:
    Log* _log;
};

}  // namespace Tillwick::Engine
