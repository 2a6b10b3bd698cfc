// qf_music_level_check WORK_FOLDER: plays the game's music through the desktop's mixer into
// SDL's "disk" audio driver, once with the settings' music level at 1 and once at 0.25, and
// fails unless the second recording's loudness (RMS) is 0.25 +- 0.03 of the first's.
#include <SDL.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "app/DesktopServices.h"
#include "core/Prefs.h"
#include "platform/runtime/Runtime.h"
#include "platform/services/HeadlessServices.h"
#include "scene/GameScene.h"

using namespace Tillwick;

namespace {

constexpr double kSkipSeconds = 0.3;    // after the music starts: it has taken its level
constexpr double kMeasureSeconds = 1.5;
constexpr int kRate = 44100, kChannels = 2;

// One game on a fresh store with the music level stored, heard through the mixer for a while.
bool Record(const std::filesystem::path& folder, float musicLevel, const std::string& raw, std::string& error) {
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    SDL_setenv("SDL_AUDIODRIVER", "disk", 1);
    SDL_setenv("SDL_DISKAUDIOFILE", raw.c_str(), 1);
    Engine::HeadlessPlatform platform(folder);
    App::MixerAudio mixer(platform.log.get());
    if (!mixer.available()) {
        error = std::string("the disk audio driver did not open: ") + SDL_GetError();
        return false;
    }
    Engine::Services services = platform.services();
    services.audio = &mixer;
    Engine::Runtime runtime(services, 1);
    Prefs::SetMusicVolLevel(musicLevel);
    Prefs::SetSoundVolLevel(0);  // the birds and footsteps stay quiet: only the music is heard
    Quillfen::GameSceneOptions options;
    options.assets = Quillfen::DefaultAssetsFolder();
    Quillfen::GameScene scene = Quillfen::BuildGameScene(runtime, options);
    // The loops start 0.1 s in and the settings apply 0.2 s in: game time, stepped at once.
    runtime.StepSeconds(0.5, 1.0f / 60.0f);
    // The driver writes in real time from here.
    std::this_thread::sleep_for(std::chrono::duration<double>(kSkipSeconds + kMeasureSeconds + 0.2));
    runtime.Quit();
    return true;
}

// RMS of a stretch of the music, timed from where it starts in the recording: the driver
// records from the moment it opens, before the scene is built.
double Rms(const std::string& raw, double from, double to) {
    std::ifstream in(raw, std::ios::binary);
    std::vector<std::int16_t> samples;
    std::int16_t v = 0;
    while (in.read(reinterpret_cast<char*>(&v), 2)) samples.push_back(v);
    std::size_t onset = 0;
    while (onset < samples.size() && std::abs(samples[onset]) < 64) ++onset;
    onset -= onset % kChannels;
    std::size_t begin = onset + static_cast<std::size_t>(from * kRate) * kChannels;
    std::size_t end = std::min(samples.size(), onset + static_cast<std::size_t>(to * kRate) * kChannels);
    if (begin >= end) return 0;
    double sum = 0;
    for (std::size_t i = begin; i < end; ++i) sum += static_cast<double>(samples[i]) * samples[i];
    return std::sqrt(sum / static_cast<double>(end - begin));
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: qf_music_level_check WORK_FOLDER\n");
        return 2;
    }
    std::filesystem::path work = argv[1];
    SDL_LogSetOutputFunction([](void*, int, SDL_LogPriority, const char*) {}, nullptr);
    std::string full = (work / "full.raw").string(), quarter = (work / "quarter.raw").string(), error;
    if (!Record(work / "full", 1.0f, full, error) || !Record(work / "quarter", 0.25f, quarter, error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    double a = Rms(full, kSkipSeconds, kSkipSeconds + kMeasureSeconds), b = Rms(quarter, kSkipSeconds, kSkipSeconds + kMeasureSeconds);
    if (a < 100) {
        std::fprintf(stderr, "the music is not heard at level 1 (RMS %.1f)\n", a);
        return 1;
    }
    double ratio = b / a;
    std::printf("music RMS at level 1: %.1f, at 0.25: %.1f, ratio %.3f\n", a, b, ratio);
    return std::fabs(ratio - 0.25) <= 0.03 ? 0 : 1;
}
