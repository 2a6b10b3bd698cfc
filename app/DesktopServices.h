// The platform services of the desktop: sound through SDL_mixer, toasts drawn over the
// game, the browser through xdg-open, the system clock, the player data folder, and the
// house ad cards.
#pragma once

#include <chrono>
#include <deque>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/HouseAds.h"
#include "platform/services/EventLog.h"
#include "platform/services/HeadlessServices.h"
#include "platform/services/Services.h"
#include "platform/services/SystemMemory.h"
#include "platform/storage/KeyValueStore.h"
#include "platform/storage/Log.h"

struct Mix_Chunk;

namespace Tillwick::App {

// Plays each audio source's clip on a mixer channel of its own. Without an audio device
// it stays silent and the game runs on unchanged.
class MixerAudio final : public Engine::IAudioBackend {
public:
    explicit MixerAudio(Engine::Log* log);
    ~MixerAudio() override;
    MixerAudio(const MixerAudio&) = delete;
    MixerAudio& operator=(const MixerAudio&) = delete;

    bool available() const { return _open; }
    void OnPlay(const Engine::AudioSource& source) override;
    void OnStop(const Engine::AudioSource& source) override;
    void OnVolumeChanged(const Engine::AudioSource& source) override;

private:
    Mix_Chunk* Chunk(const std::filesystem::path& file);
    int ChannelOf(const Engine::AudioSource& source) const;

    Engine::Log* _log;
    bool _open = false;
    std::map<std::filesystem::path, Mix_Chunk*> _chunks;  // null: the file would not load
    std::vector<std::uint64_t> _channelOwner;             // audio source id per channel, 0 when free
};

// Messages shown for a few seconds at the bottom of the screen; the HUD draws them.
class OverlayToast final : public Engine::ISystemToast {
public:
    struct Message {
        std::string text;
        std::chrono::steady_clock::time_point shownAt;
    };
    static constexpr std::chrono::milliseconds kDuration{2500};
    static constexpr std::size_t kMaxShown = 4;

    void Show(const std::string& message) override;
    // Drops messages whose time is up and returns the rest, oldest first.
    const std::deque<Message>& Visible();

private:
    std::deque<Message> _messages;
};

// Opens http and https addresses in the desktop's browser; anything else is refused.
class XdgBrowser final : public Engine::IBrowser {
public:
    explicit XdgBrowser(Engine::Log* log) : _log(log) {}
    void OpenUrl(const std::string& url) override;
    static bool IsWebAddress(const std::string& url);

private:
    Engine::Log* _log;
};

// Desktops do not vibrate: the screen shakes briefly instead, and the request is logged so
// haptics can still be followed.
class LoggedVibrator final : public Engine::IVibrator {
public:
    explicit LoggedVibrator(Engine::Log* log) : _log(log) {}
    void Vibrate(int milliseconds) override;
    // How hard the screen shakes now: 1 at a vibration's start, 0 once it has passed.
    float ShakeAmount() const;

private:
    Engine::Log* _log;
    std::chrono::steady_clock::time_point _start{}, _end{};
};

// Everything the desktop game is built with, owned in one place.
class DesktopPlatform {
public:
    explicit DesktopPlatform(const std::filesystem::path& dataFolder);
    Engine::Services services() const;

    std::filesystem::path dataFolder;
    std::unique_ptr<Engine::Log> log;
    std::unique_ptr<Engine::KeyValueStore> store;
    std::unique_ptr<MixerAudio> audio;
    std::unique_ptr<OverlayToast> toast;
    std::unique_ptr<XdgBrowser> browser;
    std::unique_ptr<LoggedVibrator> vibrator;
    std::unique_ptr<Engine::FileEventLog> events;
    std::unique_ptr<HouseAds> ads;  // none with ad cards turned off
    Engine::SystemClock clock;
    Engine::ProcessMemory memory;
    Engine::AppInfo app;
};

}  // namespace Tillwick::App
