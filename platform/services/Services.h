// The platform services the game calls, as interfaces. The headless implementations
// (HeadlessServices.h) record what they were asked; the desktop front-end brings real ones.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>

namespace Tillwick::Engine {

class KeyValueStore;
class Log;
class AudioSource;
class IEventLog;
class SystemMemory;
struct AdServices;

// A sound asset. `length` is what the headless backend plays for.
struct AudioClip {
    std::string name;
    std::filesystem::path file;  // may be empty: a silent clip
    float length = 0.5f;
};

// Where audio sources' state changes go; AudioSource keeps its own state.
class IAudioBackend {
public:
    virtual ~IAudioBackend() = default;
    virtual void OnPlay(const AudioSource& source) = 0;
    virtual void OnStop(const AudioSource& source) = 0;
    virtual void OnVolumeChanged(const AudioSource& source) = 0;
};

class IVibrator {
public:
    virtual ~IVibrator() = default;
    // One-shot vibration of `milliseconds` at the device's default amplitude.
    virtual void Vibrate(int milliseconds) = 0;
};

class ISystemToast {
public:
    virtual ~ISystemToast() = default;
    virtual void Show(const std::string& message) = 0;
};

class IBrowser {
public:
    virtual ~IBrowser() = default;
    virtual void OpenUrl(const std::string& url) = 0;
};

// The device's wall clock; read only through here so tests can move it.
class IWallClock {
public:
    virtual ~IWallClock() = default;
    virtual std::chrono::system_clock::time_point Now() const = 0;
    // Local time = UTC + offset.
    virtual std::chrono::minutes UtcOffset() const = 0;
};

struct AppInfo {
    std::string version = "1.0";
    int screenWidth = 1280;
    int screenHeight = 720;
    bool isTablet = false;
    // The device's language setting as the system names it ("fr_FR.UTF-8"); empty when unknown.
    std::string deviceLanguage;
    // The device's memory; the ads decide by it which networks to start.
    int systemMemoryMB = 4096;
    // Played with a keyboard and mouse: the keys that walk and act as the front-end names them
    // ("WASD", "E"), for sentences that tell the player what to press. Empty on a touch screen,
    // where the stick on the left walks and a tap acts.
    std::string moveKeys, actKey;
};

// What the game asks of the display: the settings panel sets these, the front-end follows
// them (the headless platform has nothing to draw).
struct DisplayState {
    float renderScale = 1;     // of the window's pixels the 3D view is drawn at
    int targetFrameRate = 60;  // frames per second at most
};

// What a runtime is built with. Pointers are owned elsewhere and outlive the runtime.
struct Services {
    KeyValueStore* store = nullptr;
    IAudioBackend* audio = nullptr;
    IVibrator* vibrator = nullptr;
    ISystemToast* toast = nullptr;
    IBrowser* browser = nullptr;
    IWallClock* clock = nullptr;
    Log* log = nullptr;
    IEventLog* events = nullptr;  // what the game did (EventLog.h)
    SystemMemory* memory = nullptr;  // the process's memory and the low-memory warning (SystemMemory.h)
    AdServices* ads = nullptr;    // ad networks, consent, review (AdServices.h); null: no ads
    AppInfo app;
    DisplayState display;
    std::filesystem::path dataFolder;
};

}  // namespace Tillwick::Engine
