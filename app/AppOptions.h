// The front-end's command line.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace Tillwick::App {

struct AppOptions {
    std::filesystem::path dataDir;     // empty: the player's data folder
    std::filesystem::path assets;      // empty: the default assets folder
    std::uint64_t seed = 1;
    int frames = 0;                    // 0: run until the window closes
    double fastForward = 0;            // game seconds played without drawing before the first frame
    // HUD widgets pressed by name after the fast-forward, each followed by 3 s of play
    // (pictures of a panel: "--press DayEndButton").
    std::vector<std::string> presses;
    // Then the player turns this many degrees about the vertical, as a drag would, and plays 1 s
    // (a picture of what points at something behind: "--turn 180").
    float turn = 0;
    // Keys, mouse moves and clicks by frame, put into SDL's queue (see InputScript.h).
    std::string input;
    // A person's play read from this file, step by step, each checked (see PlayScript.h); the
    // run ends with the last step, and fails with the first that is not answered.
    std::filesystem::path play;
    std::filesystem::path screenshot;  // written after the last frame of a --frames run
    int windowWidth = 0, windowHeight = 0;  // 0: full screen on the desktop
    bool help = false;
    bool version = false;
    bool showcase = false;
    bool interview = false;  // after the fast-forward: wait for a job applicant and interview it
    bool developer = false;  // the HUD's developer button: tuning and cheat panels
    bool autoplay = false;   // the store's own player plays until a key or button is pressed
    std::filesystem::path contactSheet;  // every model side by side, saved as this PNG       // every section open, racks stocked, figures walking
    int benchmarkFrames = 0;     // > 0: the showcase timed without frame cap or vsync
    float renderScale = 0;       // 0: the settings' resolution step
    // A fixed camera for pictures (x, y, z in metres, yaw and pitch in degrees).
    bool fixedCamera = false;
    float camera[5] = {0, 0, 0, 0, 0};
};

// Parses argv; on a bad argument returns nothing and fills `error`.
std::optional<AppOptions> ParseAppOptions(const std::vector<std::string>& args, std::string& error);

extern const char* kAppUsage;

}  // namespace Tillwick::App
