// Sound effects on a fixed pool of channels, the three ambient loops, and haptics.
#pragma once

#include <optional>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/SoundTypes.h"
#include "platform/runtime/Audio.h"
#include "platform/runtime/Component.h"

struct SoundDatum {
    SoundType soundType = SoundType::Tap;
    std::shared_ptr<const Tillwick::Engine::AudioClip> audioClip;
    float volume = 1;
    float pitch = 1;
};

// The effect table and loop clips, authored in assets/sounds/sounds.json.
struct SoundTable {
    std::vector<SoundDatum> soundsData;
    std::shared_ptr<const Tillwick::Engine::AudioClip> bgMusic, birdsChirping, playerWalk;
    float bgMusicVolume = 0.5f, birdsChirpingVolume = 0.6f, playerWalkVolume = 0.8f;
    std::uint8_t maxParallelAudioSourceCount = 8;
};
// Reads the table; errors name the file and entry. Clip files are optional (silent).
bool LoadSoundTable(const std::filesystem::path& file, SoundTable& table, std::string& error);
// The same from the file's text; `file` names it and places the clips beside it.
bool ParseSoundTable(std::string_view text, const std::filesystem::path& file, SoundTable& table, std::string& error);

class SoundManager : public Tillwick::Engine::Component {
public:
    static SoundManager* Instance() { return s_Instance; }
    // Game minutes since midnight on the HUD's clock, which keeps it current; none without a HUD.
    std::optional<float> timeOfDay;
    // The effect level the settings panel shows, live while its slider moves (it is stored
    // only when the panel saves); the stored level without a panel.
    std::optional<float> soundLevel;
    float SoundLevel() const;

    std::uint8_t _maxParallelAudioSourceCount = 8;
    Tillwick::Engine::AudioSource* bgMusicAudioSource = nullptr;
    Tillwick::Engine::AudioSource* birdsChirpingAudioSource = nullptr;
    Tillwick::Engine::AudioSource* playerWalkAudioSource = nullptr;
    std::vector<Tillwick::Engine::AudioSource*> _generalAudioSources;
    float _bgMusicVol = 0, _playerWalkVol = 0, _birdsChirpingVol = 0;
    bool playerIsWalking = false;
    std::vector<SoundDatum> soundsData;

    // Builds the manager's object with its three loop sources from a table.
    static SoundManager* Create(Tillwick::Engine::Runtime& runtime, const SoundTable& table);

    void PlaySound(SoundType soundType, hapticForce hapticsType);
    void PlaySound(SoundType soundType);
    void PlayCustomerReactionSound(Tillwick::Quillfen::AI::GenderType genderType, Tillwick::Quillfen::CustomerReactionType reaction);
    void BGMusciVolume(float value);
    bool IsBirdsChirpingTime() const;

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    Tillwick::Engine::Ref<SoundManager> _self;
    static inline SoundManager* s_Instance = nullptr;
};

class HapticsManager : public Tillwick::Engine::Component {
public:
    static HapticsManager* Instance() { return s_Instance; }

    bool _hapticsDelayed = false;
    float continuesHapticsDelay = 0.2f;

    void PlayHaptics(hapticForce force);
    void PlayHaptics(int intensityMilliseconds);
    void DelayHaptics();

    void Awake() override;
    void OnDestroy() override;

private:
    static inline HapticsManager* s_Instance = nullptr;
};
