// The advertising services the game reaches: an ad network (load, show, fill, failure,
// revenue), the consent form, the region lookup, the connectivity test and the store's
// in-app review. Each network's callbacks are queued by the service and handed out only by
// DispatchCallbacks, which the game calls on the main thread each frame, so no callback
// ever touches game state from another thread. The local implementations are in
// LocalAdServices.h; nothing here opens a connection.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace Tillwick::Engine {

enum class AdFormat { Banner = 0, Mrec = 1, Interstitial = 2, Rewarded = 3, AppOpen = 4 };
inline constexpr int kAdFormatCount = 5;
const char* ToString(AdFormat format);

// One paid impression as the network reports it.
struct AdPaidInfo {
    AdFormat format = AdFormat::Banner;
    std::string unitId;
    std::int64_t valueMicros = 0;  // the revenue in millionths of `currency`
    std::string currency = "USD";
    std::string sourceNetwork;     // the network that filled it behind a mediation
    std::string formatLabel;       // the network's own name of the format ("INTER")
};

// What a network tells its adapter. Every call comes from DispatchCallbacks.
class IAdNetworkListener {
public:
    virtual ~IAdNetworkListener() = default;
    virtual void OnInitialized() {}
    virtual void OnAdLoaded(AdFormat) {}
    virtual void OnAdLoadFailed(AdFormat, const std::string& /*error*/) {}
    virtual void OnAdOpened(AdFormat) {}
    virtual void OnAdShowFailed(AdFormat, const std::string& /*error*/) {}
    virtual void OnAdPaid(const AdPaidInfo&) {}
    virtual void OnRewardEarned() {}
    virtual void OnAdClosed(AdFormat) {}
};

// A load request. A collapsible banner sends its extras with it.
struct AdRequest {
    std::string unitId;
    bool collapsible = false;
    std::string collapsibleRequestId;
};

class IAdNetworkService {
public:
    virtual ~IAdNetworkService() = default;
    virtual std::string Name() const = 0;
    virtual void SetListener(IAdNetworkListener* listener) = 0;
    // Starts the SDK; OnInitialized follows.
    virtual void Initialize(const std::string& sdkKey) = 0;
    virtual void Load(AdFormat format, const AdRequest& request) = 0;
    virtual bool IsReady(AdFormat format) const = 0;
    // Full-screen formats cover the game until OnAdClosed; banner and MREC views show
    // the loaded ad until hidden.
    virtual void Show(AdFormat format) = 0;
    virtual void Hide(AdFormat format) = 0;
    virtual void Destroy(AdFormat format) = 0;
    // Hands the queued callbacks to the listener; `realTime` is the real seconds since start.
    virtual void DispatchCallbacks(double realTime) = 0;

    // A network whose ads are our own house cards, drawn by the game in its window, says
    // what it shows; a network with a screen of its own shows nothing of ours.
    struct Card {
        AdFormat format = AdFormat::Interstitial;
        float secondsLeft = 0;  // of its count-down
    };
    virtual bool ShowingCard(Card& /*card*/) const { return false; }
    virtual bool ShowingView(AdFormat /*format*/) const { return false; }
    // The card's close button: a rewarded card closed before its count-down ends earns nothing.
    virtual void CloseCard() {}
};

enum class ConsentStatus { Unknown = 0, NotRequired = 1, Required = 2, Obtained = 3 };
enum class ConsentDebugGeography { Disabled = 0, EEA = 1, NotEEA = 2 };
const char* ToString(ConsentStatus status);

struct ConsentRequest {
    bool tagForUnderAgeOfConsent = false;
    ConsentDebugGeography debugGeography = ConsentDebugGeography::Disabled;
    std::string testDeviceHashedId;  // empty: none
};

// The consent platform. An empty error text means success.
class IConsentService {
public:
    virtual ~IConsentService() = default;
    virtual void RequestInfoUpdate(const ConsentRequest& request, std::function<void(const std::string& error)> done) = 0;
    virtual bool IsFormAvailable() const = 0;
    virtual ConsentStatus Status() const = 0;
    virtual void LoadForm(std::function<void(const std::string& error)> done) = 0;
    virtual void ShowForm(std::function<void(const std::string& error)> dismissed) = 0;
};

// The public address and where it is. An empty error text means success.
class IRegionLookup {
public:
    virtual ~IRegionLookup() = default;
    virtual void PublicIp(const std::string& url, std::function<void(const std::string& error, const std::string& ip)> done) = 0;
    virtual void Locate(const std::string& url,
                        std::function<void(const std::string& error, const std::string& country, const std::string& countryCode)> done) = 0;
};

class IConnectivity {
public:
    virtual ~IConnectivity() = default;
    virtual bool InternetReachable() const = 0;
};

// The store's in-app review: asks for the review flow, then launches it.
class IInAppReview {
public:
    virtual ~IInAppReview() = default;
    virtual void RequestReviewFlow(std::function<void(bool ok)> done) = 0;
    virtual void LaunchReviewFlow(std::function<void()> finished) = 0;
};

// What the game is built with for advertising. A null network is one the device does not
// offer (ads turned off): the game plays on without it.
struct AdServices {
    IAdNetworkService* admob = nullptr;
    IAdNetworkService* applovin = nullptr;
    IConsentService* consent = nullptr;
    IRegionLookup* region = nullptr;
    IConnectivity* connectivity = nullptr;
    IInAppReview* review = nullptr;
};

}  // namespace Tillwick::Engine
