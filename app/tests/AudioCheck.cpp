// qf_audio_check SOUNDS_FOLDER WORK_FOLDER: plays every clip of the sound table through
// SDL_mixer into SDL's "disk" audio driver, one recording per clip, and fails when a clip
// does not load or its recording is silent.
#include <SDL.h>
#include <SDL_mixer.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace {

struct Recording {
    long samples = 0;
    int peak = 0;
};

Recording Read(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    Recording r;
    std::int16_t v = 0;
    while (in.read(reinterpret_cast<char*>(&v), 2)) {
        ++r.samples;
        r.peak = std::max(r.peak, std::abs(static_cast<int>(v)));
    }
    return r;
}

// Opens the disk driver writing to `raw`, plays the clip to its end and closes again.
bool Play(const std::string& clip, const std::string& raw, std::string& error) {
    SDL_setenv("SDL_AUDIODRIVER", "disk", 1);
    SDL_setenv("SDL_DISKAUDIOFILE", raw.c_str(), 1);
    SDL_setenv("SDL_DISKAUDIODELAY", "0", 1);  // as fast as the mixer goes, not in real time
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0 || Mix_OpenAudio(22050, AUDIO_S16SYS, 1, 512) != 0) {
        error = std::string("cannot open the disk audio driver: ") + SDL_GetError();
        return false;
    }
    Mix_Chunk* chunk = Mix_LoadWAV(clip.c_str());
    bool ok = chunk != nullptr;
    if (!chunk) error = std::string("cannot load: ") + Mix_GetError();
    if (chunk && Mix_PlayChannel(-1, chunk, 0) < 0) {
        error = std::string("cannot play: ") + Mix_GetError();
        ok = false;
    }
    for (int waited = 0; ok && Mix_Playing(-1) && waited < 10000; ++waited) SDL_Delay(1);
    Mix_HaltChannel(-1);
    if (chunk) Mix_FreeChunk(chunk);
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: qf_audio_check SOUNDS_FOLDER WORK_FOLDER\n");
        return 2;
    }
    std::string folder = argv[1], work = argv[2];
    // The disk driver announces itself at every open; the recordings are what matter.
    SDL_LogSetOutputFunction([](void*, int, SDL_LogPriority, const char*) {}, nullptr);
    std::ifstream in(folder + "/sounds.json");
    nlohmann::json table = nlohmann::json::parse(in, nullptr, false);
    if (table.is_discarded()) {
        std::fprintf(stderr, "%s/sounds.json: not JSON\n", folder.c_str());
        return 1;
    }
    std::vector<std::pair<std::string, std::string>> clips;  // name, file
    for (const char* part : {"effects", "loops"}) {
        const nlohmann::json entries = table.value(part, nlohmann::json::object());
        for (auto& [name, entry] : entries.items()) clips.emplace_back(name, entry.value("clip", ""));
    }
    int failed = 0;
    for (const auto& [name, file] : clips) {
        std::string raw = work + "/" + name + ".raw", error;
        std::remove(raw.c_str());
        if (file.empty() || !Play(folder + "/" + file, raw, error)) {
            std::fprintf(stderr, "%s: %s\n", name.c_str(), file.empty() ? "no clip" : error.c_str());
            ++failed;
            continue;
        }
        Recording r = Read(raw);
        // A tenth of full scale: well above dither, well below any clip of ours.
        bool heard = r.peak > 3000;
        std::printf("%-24s %7ld samples recorded, peak %5d%s\n", name.c_str(), r.samples, r.peak, heard ? "" : "  SILENT");
        if (!heard) ++failed;
    }
    std::printf("%zu clips, %d failed\n", clips.size(), failed);
    return failed == 0 && !clips.empty() ? 0 : 1;
}
