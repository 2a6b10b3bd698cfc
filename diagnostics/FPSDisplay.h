// The frame-rate and play-time overlay: frames per second over half-second intervals, with
// the minimum, maximum and average since it settled, and the time played in this session.
#pragma once

#include <string>

#include "platform/runtime/Component.h"
#include "platform/widgets/Widgets.h"

namespace Tillwick::Quillfen {

class FPSDisplay : public Engine::Component {
public:
    float updateInterval = 0.5f;
    bool showMedian = false;
    float medianLearnrate = 0.05f;
    int targetFps = 60;
    int targetFpsEditor = 60;
    float accum = 0;
    int frames = 0;
    float timeleft = 0;
    float currentFPS = 0;
    float median = 0;
    float average = 0;
    bool StartCalculation = false;
    float PlayTime = 0;
    Engine::Text* PlayTimeText = nullptr;
    int MinFPS = 1000;
    int MaxFPS = 0;
    int AvgFPS = 0;
    int AVGCounter = 1;
    int TFPS = 0;
    std::string fps;
    Engine::Text* uguiText = nullptr;

    float CurrentFPS() const { return currentFPS; }
    float FPSMedian() const { return median; }
    float FPSAverage() const { return average; }
    void ResetFPS() {
        MinFPS = 1000;
        MaxFPS = 0;
    }
    void ResetMedianAndAverage() {
        median = 0;
        average = 0;
    }

    // "Play Time: 09:05".
    static std::string PlayTimeLabel(float seconds);

protected:
    void Awake() override;
    void Start() override;
    void Update() override;

private:
    void EndInterval();
    long long _intervalSum = 0;  // whole-number rates since the calculation started
    int _averageCount = 0;
};

}  // namespace Tillwick::Quillfen
