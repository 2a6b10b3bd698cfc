// Audio sources.
#include "platform/runtime/Audio.h"

#include <algorithm>

#include "platform/runtime/Runtime.h"

namespace Tillwick::Engine {

// Keeps a source's playing state from its own flag and the runtime's real time, telling the audio
// backend, when there is one, of starts, stops and volume changes.
void AudioSource::SetVolume(float v) {
    _volume = std::clamp(v, 0.0f, 1.0f);
    if (auto* b = runtime().services().audio) b->OnVolumeChanged(*this);
}

void AudioSource::Play() {
    if (!gameObject()->activeInHierarchy()) return;
    _playing = clip != nullptr;
    _startedAt = runtime().time().realTime;
    if (_playing)
        if (auto* b = runtime().services().audio) b->OnPlay(*this);
}

void AudioSource::Stop() {
    if (!_playing) return;
    _playing = false;
    if (auto* b = runtime().services().audio) b->OnStop(*this);
}

bool AudioSource::isPlaying() const {
    if (!_playing || !clip) return false;
    if (loop) return true;
    // _playing stays set when a clip runs out, so the clock decides: 2 seconds started at 10 end
    // at 12.
    return runtime().time().realTime < _startedAt + clip->length;
}

void AudioSource::Awake() {
    if (playOnAwake) Play();
}

void AudioSource::OnDisable() { Stop(); }

}  // namespace Tillwick::Engine
