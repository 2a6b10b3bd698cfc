// The frame-rate overlay.
#include "diagnostics/FPSDisplay.h"

#include <cmath>
#include <cstdio>

#include "platform/runtime/GameObject.h"
#include "platform/runtime/Runtime.h"

namespace Tillwick::Quillfen {

namespace {
// Rounded half to even, as a whole number.
long long HalfEven(double v) { return static_cast<long long>(std::nearbyint(v)); }
}  // namespace

std::string FPSDisplay::PlayTimeLabel(float seconds) {
    long long whole = seconds > 0 ? static_cast<long long>(seconds) : 0;
    char text[48];
    std::snprintf(text, sizeof text, "Play Time: %02lld:%02lld", whole / 60, whole % 60);
    return text;
}

void FPSDisplay::Awake() {
    // The frame-rate cap is the settings panel's to choose: the overlay only measures it.
    if (!uguiText) uguiText = gameObject()->GetComponent<Engine::Text>();
}

void FPSDisplay::Start() {
    PlayTime = 0;
    timeleft = updateInterval;
    Invoke(1.5f, [this] { StartCalculation = true; });
}

void FPSDisplay::Update() {
    const Engine::TimeState& time = runtime().time();
    // A paused frame (time scale 0) has no rate to count.
    if (time.deltaTime > 0) {
        timeleft -= time.deltaTime;
        accum += time.timeScale / time.deltaTime;
        ++frames;
    }
    if (timeleft <= 0 && frames > 0) EndInterval();
    PlayTime += time.deltaTime;
    if (PlayTimeText) PlayTimeText->text = PlayTimeLabel(PlayTime);
}

void FPSDisplay::EndInterval() {
    currentFPS = accum / static_cast<float>(frames);
    // The average follows every interval; the median estimate steps towards each new rate by
    // a share of the average, so one stall moves it little.
    average += (currentFPS - average) / static_cast<float>(AVGCounter);
    float step = std::fmin(std::fabs(currentFPS - median), average * medianLearnrate);
    median += currentFPS > median ? step : -step;
    if (StartCalculation) {
        // The whole frames per second; a rate of 59.99999 from float frame times is 60.
        int whole = static_cast<int>(currentFPS + 1e-3f);
        if (whole < MinFPS) MinFPS = whole;
        if (whole > MaxFPS) MaxFPS = whole;
        _intervalSum += whole;
        ++_averageCount;
        AvgFPS = static_cast<int>(_intervalSum / _averageCount);
    }
    ++AVGCounter;
    TFPS = static_cast<int>(HalfEven(currentFPS));
    fps = "FPS: " + std::to_string(TFPS) + " (" + std::to_string(HalfEven(1000.0 / currentFPS)) + " ms)\nAvg FPS: " + std::to_string(AvgFPS) +
          "\nMax FPS: " + std::to_string(MaxFPS) + " | Min FPS: " + std::to_string(MinFPS);
    if (showMedian) fps += "\nMedian: " + std::to_string(HalfEven(median));
    if (uguiText) uguiText->text = fps;
    accum = 0;
    frames = 0;
    timeleft = updateInterval;
}

}  // namespace Tillwick::Quillfen
