// Audio sources: a component whose state (clip, volume, playing) lives here, so
// headless runs see the same thing a speaker would play; the backend makes it audible.
#pragma once

#include <memory>

#include "platform/runtime/Component.h"
#include "platform/services/Services.h"

namespace Tillwick::Engine {

class AudioSource : public Component {
public:
    std::shared_ptr<const AudioClip> clip;
    bool loop = false;
    bool playOnAwake = false;
    float pitch = 1;

    float volume() const { return _volume; }
    void SetVolume(float v);
    void Play();
    void Stop();
    // Until the clip's length has passed in real time, or for ever when looping.
    bool isPlaying() const;

    void Awake() override;
    void OnDisable() override;

private:
    float _volume = 1;
    bool _playing = false;
    double _startedAt = 0;
};

}  // namespace Tillwick::Engine
