// Headless platform services: they do nothing visible and record what they were asked,
// for tests and the simulator.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/runtime/Recent.h"
#include "platform/services/EventLog.h"
#include "platform/services/LocalAdServices.h"
#include "platform/services/Services.h"
#include "platform/services/SystemMemory.h"
#include "platform/storage/KeyValueStore.h"
#include "platform/storage/Log.h"

namespace Tillwick::Engine {

// The recorders keep what a test or the console looks at: the newest entries, never a whole
// long game's.
class RecordingAudio final : public IAudioBackend {
public:
    static constexpr std::size_t kKept = 4096;
    struct Play { std::string source; std::string clip; float volume; bool loop; };
    void OnPlay(const AudioSource& source) override;
    void OnStop(const AudioSource&) override {}
    void OnVolumeChanged(const AudioSource&) override {}
    std::vector<Play> plays;
};

class RecordingVibrator final : public IVibrator {
public:
    void Vibrate(int milliseconds) override { AppendRecent(vibrations, milliseconds, 1024); }
    std::vector<int> vibrations;
};

class RecordingToast final : public ISystemToast {
public:
    void Show(const std::string& message) override { AppendRecent(messages, message, 1024); }
    std::vector<std::string> messages;
};

class RecordingBrowser final : public IBrowser {
public:
    void OpenUrl(const std::string& url) override { AppendRecent(opened, url, 256); }
    std::vector<std::string> opened;
};

// A wall clock that starts at a set moment and moves only when told (or with the
// runtime's real time when `followRuntime` is on), so runs are repeatable.
class ManualClock final : public IWallClock {
public:
    ManualClock();
    std::chrono::system_clock::time_point Now() const override;
    std::chrono::minutes UtcOffset() const override { return offset; }
    void Advance(std::chrono::seconds s) { base += s; }
    std::chrono::system_clock::time_point base;
    std::chrono::minutes offset{0};
    bool followRuntime = true;
};

class SystemClock final : public IWallClock {
public:
    std::chrono::system_clock::time_point Now() const override { return std::chrono::system_clock::now(); }
    std::chrono::minutes UtcOffset() const override;
};

// Everything a headless game needs, owned in one place. With an empty data folder the
// store lives in memory and nothing touches the disk.
class HeadlessPlatform {
public:
    explicit HeadlessPlatform(std::filesystem::path dataFolder = {});
    Services services() const;

    std::filesystem::path dataFolder;
    std::unique_ptr<KeyValueStore> store;
    std::unique_ptr<Log> log;
    RecordingAudio audio;
    RecordingVibrator vibrator;
    RecordingToast toast;
    RecordingBrowser browser;
    ManualClock clock;
    RecordingEventLog events;
    FixedMemory memory;
    AppInfo app;
    // The two simulated ad networks and the local consent, region and review services.
    SimulatedAdNetwork admob{"Admob", 0xAD01};
    SimulatedAdNetwork applovin{"AppLovin", 0xAD02};
    LocalConsent consent;
    LocalRegionLookup region;
    LocalConnectivity connectivity;
    LocalInAppReview review;
    AdServices ads;
};

}  // namespace Tillwick::Engine
