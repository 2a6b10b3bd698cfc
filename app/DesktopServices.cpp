// Desktop platform services.
#include "app/DesktopServices.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <fstream>
#include <string>

#include "platform/runtime/Audio.h"
#include "platform/storage/DataFolder.h"
#include "platform/runtime/GameObject.h"

namespace Tillwick::App {

// ---- sound ---------------------------------------------------------------------------

namespace {
// This sizes both the mixer's channels and _channelOwner, whose index is the channel number. The
// two must stay equal.
constexpr int kChannels = 32;

// Adding 0.5 before the cast rounds to the nearest step. With the mixer's maximum of 128, a volume
// of 0.7 gives 89.6 and becomes 90.
int MixerVolume(float volume) { return static_cast<int>(std::clamp(volume, 0.0f, 1.0f) * MIX_MAX_VOLUME + 0.5f); }
}  // namespace

namespace {

// The error_code overload does not throw for a path that cannot be examined; such a path counts as
// absent.
bool Exists(const std::string& path) {
    std::error_code ec;
    return !path.empty() && std::filesystem::exists(path, ec);
}

// Whether anything could play sound: a sound server's socket or a sound card. Without
// either, opening audio only prints a screen of ALSA errors.
bool SoundOutputPresent() {
    // Being set is enough here; the value is not looked at.
    if (std::getenv("PULSE_SERVER")) return true;
    if (const char* run = std::getenv("XDG_RUNTIME_DIR"); run && (Exists(std::string(run) + "/pulse/native") || Exists(std::string(run) + "/pipewire-0")))
        return true;
    // ALSA lists its cards here. A file that is missing or empty means no card, and with no cards
    // the first line says so in words.
    std::ifstream cards("/proc/asound/cards");
    std::string first;
    if (!cards || !std::getline(cards, first)) return false;
    return first.find("no soundcards") == std::string::npos;
}

}  // namespace

// Each early return leaves _open false. The play, stop and volume calls test it first, so they do
// nothing for the life of the object.
MixerAudio::MixerAudio(Engine::Log* log) : _log(log) {
    // A driver chosen by the player (or a test) is used as it is.
    if (!std::getenv("SDL_AUDIODRIVER") && !SoundOutputPresent()) {
        if (_log) _log->Info("audio", "no sound card or sound server: playing silently");
        return;
    }
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        if (_log) _log->Warning("audio", std::string("no audio subsystem, playing silently: ") + SDL_GetError());
        return;
    }
    if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
        if (_log) _log->Warning("audio", std::string("no audio device, playing silently: ") + Mix_GetError());
        // The destructor does nothing while _open is false, so the subsystem started above has to
        // be shut down here.
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return;
    }
    _open = true;
    Mix_AllocateChannels(kChannels);
    // Owner 0 marks a channel that no source has claimed.
    _channelOwner.assign(kChannels, 0);
}

// The order matters: playback stops before the chunks it reads are freed, and they are freed while
// the mixer is still open. Files that failed to load have null entries, which are skipped.
MixerAudio::~MixerAudio() {
    if (!_open) return;
    Mix_HaltChannel(-1);
    for (auto& [file, chunk] : _chunks)
        if (chunk) Mix_FreeChunk(chunk);
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

// Results are cached by path, failures included, so a file that will not load is tried and logged
// once, not at each play. A loaded chunk stays in memory until the destructor.
Mix_Chunk* MixerAudio::Chunk(const std::filesystem::path& file) {
    auto it = _chunks.find(file);
    if (it != _chunks.end()) return it->second;
    Mix_Chunk* chunk = Mix_LoadWAV(file.c_str());
    if (!chunk && _log) _log->Warning("audio", "cannot load " + file.string() + ": " + Mix_GetError());
    _chunks[file] = chunk;
    return chunk;
}

// Ownership is not cleared when a sound ends by itself, so the channel found may already be quiet.
// It stays the source's until OnStop, or until another source is given that channel.
int MixerAudio::ChannelOf(const Engine::AudioSource& source) const {
    auto it = std::find(_channelOwner.begin(), _channelOwner.end(), source.InstanceId());
    return it == _channelOwner.end() ? -1 : static_cast<int>(it - _channelOwner.begin());
}

void MixerAudio::OnPlay(const Engine::AudioSource& source) {
    if (!_open || !source.clip || source.clip->file.empty()) return;
    Mix_Chunk* chunk = Chunk(source.clip->file);
    if (!chunk) return;
    // A source restarts on its own channel; a new one takes any channel that is quiet.
    int channel = ChannelOf(source);
    if (channel >= 0) Mix_HaltChannel(channel);
    // Channel -1 asks the mixer for the first free one, and it answers -1 when there is none. The
    // last argument counts repeats: 0 plays once, -1 loops until halted.
    channel = Mix_PlayChannel(channel, chunk, source.loop ? -1 : 0);
    if (channel < 0 || channel >= kChannels) return;  // every channel busy: this one is dropped
    // The source's older claim is cleared before the new one is written, so an id is held by one
    // channel at most. Writing the new owner also displaces a source whose sound had ended there.
    for (auto& owner : _channelOwner)
        if (owner == source.InstanceId()) owner = 0;
    _channelOwner[static_cast<std::size_t>(channel)] = source.InstanceId();
    // A mixer channel keeps the volume of its previous sound, so it is set again for each play,
    // once the channel number is known.
    Mix_Volume(channel, MixerVolume(source.volume()));
}

void MixerAudio::OnStop(const Engine::AudioSource& source) {
    if (!_open) return;
    int channel = ChannelOf(source);
    if (channel < 0) return;
    Mix_HaltChannel(channel);
    // Giving up the channel keeps later volume changes of this source away from whatever plays
    // there next.
    _channelOwner[static_cast<std::size_t>(channel)] = 0;
}

// A source without a channel needs nothing here, since OnPlay reads its volume when it starts.
void MixerAudio::OnVolumeChanged(const Engine::AudioSource& source) {
    if (!_open) return;
    int channel = ChannelOf(source);
    if (channel >= 0) Mix_Volume(channel, MixerVolume(source.volume()));
}

// ---- toasts --------------------------------------------------------------------------

void OverlayToast::Show(const std::string& message) {
    // The new message goes in first and the oldest are then dropped, so a fifth one pushes out the
    // first.
    _messages.push_back(Message{message, std::chrono::steady_clock::now()});
    while (_messages.size() > kMaxShown) _messages.pop_front();
}

// Messages are stored in the order they were shown and share one duration, so the front expires
// first and the loop can stop at the first one still in time.
const std::deque<OverlayToast::Message>& OverlayToast::Visible() {
    auto now = std::chrono::steady_clock::now();
    while (!_messages.empty() && now - _messages.front().shownAt > kDuration) _messages.pop_front();
    return _messages;
}

// ---- browser -------------------------------------------------------------------------

bool XdgBrowser::IsWebAddress(const std::string& url) {
    std::string lower;
    for (char c : url.substr(0, 8)) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    std::size_t scheme = lower.rfind("https://", 0) == 0 ? 8 : lower.rfind("http://", 0) == 0 ? 7 : 0;
    if (scheme == 0 || url.size() <= scheme) return false;
    // Spaces, control characters and DEL are refused anywhere in the address. Compared as
    // unsigned, bytes above 0x7f pass.
    return std::none_of(url.begin(), url.end(), [](char c) { return static_cast<unsigned char>(c) <= ' ' || c == 0x7f; });
}

void XdgBrowser::OpenUrl(const std::string& url) {
    if (!IsWebAddress(url)) {
        if (_log) _log->Warning("browser", "refused to open a non-web address");
        return;
    }
    // Built before forking: the child may only call exec and _exit.
    std::string program = "xdg-open";
    // The list must end in null for execvp. The address is passed as one argument without a shell,
    // so characters such as & need no quoting.
    std::vector<char*> argv{program.data(), const_cast<char*>(url.c_str()), nullptr};
    pid_t child = fork();
    if (child < 0) {
        if (_log) _log->Warning("browser", "cannot start xdg-open");
        return;
    }
    if (child == 0) {
        // The grandchild runs the browser; the child exits at once so nothing is left to reap.
        if (fork() == 0) {
            // execvp returns only on failure. _exit then ends the copy without running the game's
            // exit handlers or flushing its buffers a second time.
            execvp(argv[0], argv.data());
            _exit(127);
        }
        _exit(0);
    }
    int status = 0;
    // This waits for the middle process only, which exits at once, so the game is not held up
    // while the browser runs.
    waitpid(child, &status, 0);
    if (_log) _log->Info("browser", "opened " + url);
}

// ---- vibration -----------------------------------------------------------------------

void LoggedVibrator::Vibrate(int milliseconds) {
    if (_log) _log->Info("haptics", "vibrate " + std::to_string(milliseconds) + " ms");
    // A phone's 30-70 ms buzz is felt; a shake that short would not be seen.
    _start = std::chrono::steady_clock::now();
    // A request of 30 ms gives 90 and is raised to 120; 70 ms gives 210. A new request replaces a
    // shake still under way.
    _end = _start + std::chrono::milliseconds(std::max(120, milliseconds * 3));
}

// The value falls in a straight line: halfway through a 210 ms shake it is 0.5. Before the first
// vibration both times are equal and in the past, so the early return also avoids dividing by
// zero.
float LoggedVibrator::ShakeAmount() const {
    auto now = std::chrono::steady_clock::now();
    if (now >= _end) return 0;
    return std::chrono::duration<float>(_end - now).count() / std::chrono::duration<float>(_end - _start).count();
}

// ---- the platform --------------------------------------------------------------------

DesktopPlatform::DesktopPlatform(const std::filesystem::path& folder) : dataFolder(folder) {
    // The log comes first because the services below are handed its raw pointer. It is also
    // declared before them, so it is destroyed after them.
    log = std::make_unique<Engine::Log>(dataFolder / "quillfen.log");
    (void)Engine::PrepareDataFolder(dataFolder, log.get());  // a folder that cannot be used is logged
    store = Engine::SqliteKeyValueStore::Open(dataFolder / "prefs.db", log.get());
    audio = std::make_unique<MixerAudio>(log.get());
    toast = std::make_unique<OverlayToast>();
    browser = std::make_unique<XdgBrowser>(log.get());
    vibrator = std::make_unique<LoggedVibrator>(log.get());
    events = std::make_unique<Engine::FileEventLog>(dataFolder / "events.jsonl");
}

// The result holds plain pointers into this object, which must outlive it. The constructor leaves
// ads empty, so ads set after this call do not appear in a result already handed out.
Engine::Services DesktopPlatform::services() const {
    Engine::Services s;
    s.store = store.get();
    s.audio = audio.get();
    s.vibrator = vibrator.get();
    s.toast = toast.get();
    s.browser = browser.get();
    // The method is const but the services take a pointer they may change, hence the cast here and
    // for memory.
    s.clock = const_cast<Engine::SystemClock*>(&clock);
    s.log = log.get();
    s.events = events.get();
    s.memory = const_cast<Engine::ProcessMemory*>(&memory);
    s.ads = ads ? ads->services() : nullptr;
    s.app = app;
    s.dataFolder = dataFolder;
    return s;
}

}  // namespace Tillwick::App
