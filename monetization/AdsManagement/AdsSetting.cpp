// Reading and checking the authored ad settings.
#include "monetization/AdsManagement/AdsSetting.h"

#include <algorithm>
#include <cctype>
#include <initializer_list>
#include <nlohmann/json.hpp>

#include "platform/storage/AtomicFile.h"
#include "platform/storage/JsonEntry.h"

namespace QuillfenMonetization::AdsManagement {

namespace {

using Tillwick::Engine::JsonEntry;
using Tillwick::Engine::ConsentDebugGeography;

// A text that may be empty (an id not configured).
std::string OptionalText(const JsonEntry& e, const char* key, const std::string& fallback = {}) {
    // A missing key is normal and gives the fallback silently, while a value of the wrong type
    // also adds an error. The check is needed because at() throws on a missing key.
    if (!e.Has(key)) return fallback;
    const auto& v = e.value().at(key);
    if (!v.is_string()) {
        e.Error(std::string("'") + key + "' must be a text");
        return fallback;
    }
    return v.get<std::string>();
}

// Bad entries are reported and left out while the good ones keep their order: ["a", "", 5, "b"]
// gives a and b with two errors. An absent list gives an empty result.
std::vector<std::string> TextList(const JsonEntry& e, const char* key) {
    std::vector<std::string> out;
    const nlohmann::json* list = e.List(key, false);
    if (!list) return out;
    for (const auto& v : *list) {
        // The type test must come first, since get<std::string>() throws on a value that is not a
        // string.
        if (!v.is_string() || v.get<std::string>().empty()) {
            e.Error(std::string("'") + key + "' must list ad unit ids as texts");
            continue;
        }
        out.push_back(v.get<std::string>());
    }
    return out;
}

// A name out of a fixed list.
std::string OneOf(const JsonEntry& e, const char* key, std::initializer_list<const char*> names, const std::string& fallback) {
    // The fallback passes through the same check, so it must be one of the names or a missing key
    // would be reported as an error. A value of the wrong type is reported once, by OptionalText,
    // and its fallback then passes.
    std::string v = OptionalText(e, key, fallback);
    // The comparison is exact: "admob" does not match "Admob", so it is reported and replaced by
    // the fallback.
    if (std::none_of(names.begin(), names.end(), [&](const char* n) { return v == n; })) {
        std::string all;
        for (const char* n : names) all += (all.empty() ? "" : ", ") + std::string(n);
        e.Error(std::string("'") + key + "' must be one of " + all + ", not '" + v + "'");
        return fallback;
    }
    return v;
}

AdSdkType Sdk(const JsonEntry& e, const char* key, AdSdkType fallback) {
    // The fallback travels as its name, so ToString must give one of the two names listed here.
    // After OneOf, anything other than "Admob" can only be "Applovin".
    return OneOf(e, key, {"Applovin", "Admob"}, std::string(ToString(fallback))) == "Admob" ? AdSdkType::Admob : AdSdkType::Applovin;
}

// The two networks name their positions differently: "Bottom" is valid only here and
// "BottomCenter" only in the list below, while the four corners are in both. The defaults in
// AdsSetting must stay within the matching list.
constexpr std::initializer_list<const char*> kAdmobPositions = {"Top", "Bottom", "TopLeft", "TopRight", "BottomLeft", "BottomRight", "Center"};
constexpr std::initializer_list<const char*> kMaxPositions = {"TopLeft",    "TopCenter",  "TopRight",     "Centered",   "CenterLeft",
                                                              "CenterRight", "BottomLeft", "BottomCenter", "BottomRight"};

// Fills the settings key by key and carries on after an error, so one run reports as many problems
// as it can. The errors list is passed separately because the nested token entries need their own
// JsonEntry.
void ReadSettings(const JsonEntry& e, AdsSetting& s, std::vector<std::string>& errors) {
    s.bannerIds = TextList(e, "bannerIds");
    s.mrecIds = TextList(e, "mrecIds");
    s.interstitialIds = TextList(e, "interstitialIds");
    s.rewardedIds = TextList(e, "rewardedIds");
    s.appOpenIds = TextList(e, "appOpenIds");
    s.maxSDKKey = OptionalText(e, "maxSDKKey");
    // An empty key means none is configured and passes. A malformed one is reported but kept as
    // read. The lambda takes unsigned char because isalnum is undefined for negative values.
    if (!s.maxSDKKey.empty() &&
        (s.maxSDKKey.size() != 86 || !std::all_of(s.maxSDKKey.begin(), s.maxSDKKey.end(), [](unsigned char c) { return std::isalnum(c) || c == '-' || c == '_'; })))
        e.Error("'maxSDKKey' must be 86 letters, digits, '-' or '_'");
    s.maxBanner = OptionalText(e, "maxBanner");
    s.maxInterstitial = OptionalText(e, "maxInterstitial");
    s.maxRewarded = OptionalText(e, "maxRewarded");
    s.maxAppOpen = OptionalText(e, "maxAppOpen");
    s.maxMrecId = OptionalText(e, "maxMrecId");
    s.maxTestGoogleAdvIds = TextList(e, "maxTestGoogleAdvIds");
    s.admobBannerSize = OneOf(e, "admobBannerSize", {"Full", "Half"}, "Full") == "Half" ? BannerWidth::Half : BannerWidth::Full;
    // The position fields pass their current value as the fallback, so these defaults are written
    // only in the struct. Most other keys here state their default in the call.
    s.admobBannerPos = OneOf(e, "admobBannerPos", kAdmobPositions, s.admobBannerPos);
    s.admobMrecPos = OneOf(e, "admobMrecPos", kAdmobPositions, s.admobMrecPos);
    s.applovinBannerPos = OneOf(e, "applovinBannerPos", kMaxPositions, s.applovinBannerPos);
    s.applovinMrecPos = OneOf(e, "applovinMrecPos", kMaxPositions, s.applovinMrecPos);
    s.useCustomApplovinMrecPos = e.Flag("useCustomApplovinMrecPos", false);
    s.screenRectPointX = e.Number("screenRectPointX", 0.5f);
    s.screenRectPointY = e.Number("screenRectPointY", 1);
    s.debugLogs = e.Flag("debugLogs", false);
    s.showDebugOnToast = e.Flag("showDebugOnToast", false);
    s.interstitialGap = e.Whole("interstitialGap", 0);
    // An out-of-range gap becomes 0 instead of the nearest limit: 4000 is reported and gives 0,
    // not 3600. SetAdsGapTime, used at run time, applies the lower limit only.
    if (s.interstitialGap < 0 || s.interstitialGap > 3600) {
        e.Error("'interstitialGap' must be 0 to 3600 seconds");
        s.interstitialGap = 0;
    }
    s.showMediationOn2Gb = e.Flag("showMediationOn2Gb", false);
    s.autoplayInterstitial = e.Flag("autoplayInterstitial", false);
    s.showAppOpenOnEditor = e.Flag("showAppOpenOnEditor", false);
    s.showAppOpenOnLoad = e.Flag("showAppOpenOnLoad", false);
    s.showBannerOnLoad = e.Flag("showBannerOnLoad", false);
    s.testAds = e.Flag("testAds", false);
    s.blockInterstitials = e.Flag("blockInterstitials", false);
    s.blockBanner = e.Flag("blockBanner", false);
    s.bannerAdSdkType = Sdk(e, "bannerAdSdkType", AdSdkType::Applovin);
    s.mrecAdSdkType = Sdk(e, "mrecAdSdkType", AdSdkType::Applovin);
    s.appOpenSdkType = Sdk(e, "appOpenSdkType", AdSdkType::Applovin);
    s.useAdmobCollapsableBanner = e.Flag("useAdmobCollapsableBanner", false);
    // Relies on bannerAdSdkType having been read above. The conflict is reported, but both values
    // stay as authored.
    if (s.useAdmobCollapsableBanner && s.bannerAdSdkType != AdSdkType::Admob)
        e.Error("'useAdmobCollapsableBanner' needs 'bannerAdSdkType' \"Admob\" (the banner is hidden on the network that shows it)");
    s.interstitialAdPriority = Sdk(e, "interstitialAdPriority", AdSdkType::Applovin);
    s.rewardedAdPriority = Sdk(e, "rewardedAdPriority", AdSdkType::Applovin);
    s.showConsentMsg = e.Flag("showConsentMsg", false);
    s.tagForUnderAgeOfConsent = e.Flag("tagForUnderAgeOfConsent", false);
    const std::string geo = OneOf(e, "debugGeography", {"Disabled", "EEA", "NotEEA"}, "Disabled");
    s.debugGeography = geo == "EEA" ? ConsentDebugGeography::EEA : geo == "NotEEA" ? ConsentDebugGeography::NotEEA : ConsentDebugGeography::Disabled;
    const std::string sdk = OneOf(e, "eventsSdkType", {"None", "ByteBrew", "GoogleAnalytics", "Both"}, "None");
    // OneOf has already replaced unknown names with "None", so the closing 0 stands for that name
    // alone.
    s.eventsSdkType = sdk == "ByteBrew" ? 1 : sdk == "GoogleAnalytics" ? 2 : sdk == "Both" ? 3 : 0;
    s.showLogsOnEditor = e.Flag("showLogsOnEditor", false);
    s.showLogsOnDevice = e.Flag("showLogsOnDevice", false);
    s.showLogsOnAndroidToast = e.Flag("showLogsOnAndroidToast", false);
    if (const nlohmann::json* tokens = e.List("adjustLevelTokenDatas", false)) {
        for (std::size_t i = 0; i < tokens->size(); ++i) {
            // Each element gets its own entry, labelled with its index, so an error points at the
            // exact item, such as adjustLevelTokenDatas[2].
            JsonEntry t((*tokens)[i], e.label() + ": adjustLevelTokenDatas[" + std::to_string(i) + "]", errors, {"levelNumber", "token"});
            AdjustLevelTokenData d{t.Whole("levelNumber", 0, true), t.Text("token")};
            // Only complete items are added, so a faulty one is dropped without losing its
            // neighbours. The list is appended to, not replaced, which relies on the settings
            // starting out empty.
            if (t.ok()) s.adjustLevelTokenDatas.push_back(std::move(d));
        }
    }
    s.adLoadingIcon = OptionalText(e, "adLoadingIcon");
    s.apiUrl = OptionalText(e, "apiUrl");
    s.geolocationUrl = OptionalText(e, "geolocationUrl");
    s.consentTestDeviceId = OptionalText(e, "consentTestDeviceId");
    s.invokeGapBeforeAutoInterstitialPlay = e.Number("invokeGapBeforeAutoInterstitialPlay", 0);
    s.playInterstitialAdAfterThisTime = e.Flag("playInterstitialAdAfterThisTime", false);
}

// Every fallback is the field's current value, so the defaults live only in AdMomentSettings. A
// value outside its range is reported and replaced by that default: an autoAdsGapTime of 1 is
// below 2 and gives 90.
void ReadMoments(const JsonEntry& e, AdMomentSettings& m) {
    auto whole = [&e](const char* key, int fallback, int min, int max) {
        int v = e.Whole(key, fallback);
        if (v < min || v > max) {
            e.Error(std::string("'") + key + "' must be " + std::to_string(min) + " to " + std::to_string(max));
            return fallback;
        }
        return v;
    };
    auto number = [&e](const char* key, float fallback, float min, float max) {
        float v = e.Number(key, fallback);
        // Written as a negated range test so that NaN is refused too; comparing with v < min || v
        // > max would let it through.
        if (!(v >= min && v <= max)) {
            // For floats, to_string prints six decimals, so the recheckingTime message reads
            // "0.050000 to 60.000000".
            e.Error(std::string("'") + key + "' must be " + std::to_string(min) + " to " + std::to_string(max));
            return fallback;
        }
        return v;
    };
    m.autoAdsGapTime = whole("autoAdsGapTime", m.autoAdsGapTime, 2, 3600);
    m.playAutoAdsOnLevel = whole("playAutoAdsOnLevel", m.playAutoAdsOnLevel, 0, 1000);
    m.adsAfterCustomers = whole("adsAfterCustomers", m.adsAfterCustomers, 1, 255);
    m.freeCash = number("freeCash", m.freeCash, 0, 1e6f);
    m.freeEnergy = whole("freeEnergy", m.freeEnergy, 0, 1000000);
    m.recheckingTime = number("recheckingTime", m.recheckingTime, 0.05f, 60);
    m.loadingAdRotationAngle = number("loadingAdRotationAngle", m.loadingAdRotationAngle, -360, 360);
    m.clockWiseLoadingIconRotation = e.Flag("clockWiseLoadingIconRotation", m.clockWiseLoadingIconRotation);
}

}  // namespace

AdsAssets ParseAdsAssets(const std::string& text, const std::string& label, std::vector<std::string>& errors) {
    AdsAssets out;
    // The last argument turns exceptions off, so malformed text comes back as a discarded value
    // that the next line can test.
    nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
    if (j.is_discarded()) {
        errors.push_back(label + ": not valid JSON");
        return out;
    }
    JsonEntry root(j, label, errors, {"AdsSetting", "AdMoments"});
    // A root that fails its check ends the parse with both sections at their defaults.
    if (!root.ok()) return out;
    // A missing section is allowed and leaves its defaults in place. The key list below names what
    // ReadSettings reads, so the two need to change together.
    if (const nlohmann::json* s = root.Object("AdsSetting", false)) {
        JsonEntry e(*s, label + ": AdsSetting", errors,
                    {"bannerIds", "mrecIds", "interstitialIds", "rewardedIds", "appOpenIds", "maxSDKKey", "maxBanner", "maxInterstitial",
                     "maxRewarded", "maxAppOpen", "maxMrecId", "maxTestGoogleAdvIds", "admobBannerSize", "admobBannerPos", "admobMrecPos",
                     "applovinBannerPos", "applovinMrecPos", "useCustomApplovinMrecPos", "screenRectPointX", "screenRectPointY", "debugLogs",
                     "showDebugOnToast", "interstitialGap", "showMediationOn2Gb", "autoplayInterstitial", "showAppOpenOnEditor",
                     "showAppOpenOnLoad", "showBannerOnLoad", "testAds", "blockInterstitials", "blockBanner", "bannerAdSdkType", "mrecAdSdkType",
                     "appOpenSdkType", "useAdmobCollapsableBanner", "interstitialAdPriority", "rewardedAdPriority", "showConsentMsg",
                     "tagForUnderAgeOfConsent", "debugGeography", "eventsSdkType", "showLogsOnEditor", "showLogsOnDevice",
                     "showLogsOnAndroidToast", "adjustLevelTokenDatas", "adLoadingIcon", "apiUrl", "geolocationUrl", "consentTestDeviceId",
                     "invokeGapBeforeAutoInterstitialPlay", "playInterstitialAdAfterThisTime"});
        // Checked before reading, so a section that fails at this point keeps all its defaults,
        // whereas problems found inside ReadSettings cost only the values concerned.
        if (e.ok()) ReadSettings(e, out.settings, errors);
    }
    // Read independently of the section above: errors in AdsSetting do not stop the moments from
    // being loaded.
    if (const nlohmann::json* m = root.Object("AdMoments", false)) {
        JsonEntry e(*m, label + ": AdMoments", errors,
                    {"autoAdsGapTime", "playAutoAdsOnLevel", "adsAfterCustomers", "freeCash", "freeEnergy", "recheckingTime",
                     "loadingAdRotationAngle", "clockWiseLoadingIconRotation"});
        if (e.ok()) ReadMoments(e, out.moments);
    }
    return out;
}

AdsAssets LoadAdsAssets(const std::filesystem::path& adsFolder, std::vector<std::string>& errors) {
    const std::filesystem::path file = adsFolder / kAdsSettingFile;
    auto text = Tillwick::Engine::ReadFileText(file);
    // An unreadable file adds one error and returns the defaults, so the caller learns of the
    // failure from the errors list, not from the result.
    if (!text) {
        errors.push_back(file.string() + ": cannot be read");
        return {};
    }
    // The full path serves as the label, which puts the file's name at the front of the parser's
    // messages.
    return ParseAdsAssets(*text, file.string(), errors);
}

}  // namespace QuillfenMonetization::AdsManagement
