// Sound effects, ambient loops and haptics.
#include "core/SoundManager.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>

#include "core/LoadingScreen.h"
#include "core/Prefs.h"
#include "platform/runtime/Debugger.h"
#include "platform/runtime/GameObject.h"
#include "platform/runtime/Runtime.h"
#include "platform/storage/JsonEntry.h"

using Tillwick::Engine::AudioClip;
using Tillwick::Engine::AudioSource;
using Tillwick::Engine::GameObject;
using Tillwick::Engine::Runtime;

// ---- the table -------------------------------------------------------------------

bool LoadSoundTable(const std::filesystem::path& file, SoundTable& table, std::string& error) {
    // Binary mode hands the parser the file's bytes as they are. When the file cannot be opened,
    // the table is left untouched.
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        error = file.string() + ": cannot be opened";
        return false;
    }
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return ParseSoundTable(text, file, table, error);
}

bool ParseSoundTable(std::string_view text, const std::filesystem::path& file, SoundTable& table, std::string& error) {
    // With exceptions off, malformed text comes back as a discarded value, so bad syntax and a
    // root that is not an object end in the same error. Past this check the table is filled entry
    // by entry, so after a false result it may hold part of the data.
    nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
    if (j.is_discarded() || !j.is_object()) {
        error = file.string() + ": not a JSON object";
        return false;
    }
    using Tillwick::Engine::JsonEntry;
    std::vector<std::string> errors;
    const std::string label = file.string();
    auto folder = file.parent_path();
    // Shared by loops and effects. An absent or null clip is no error and gives a null pointer; an
    // empty name falls back to the entry's own. A clip "tap.wav" listed in
    // assets/sounds/sounds.json becomes assets/sounds/tap.wav.
    auto clip = [&](const JsonEntry& e, const std::string& what) -> std::shared_ptr<const AudioClip> {
        if (!e.Has("clip") || e.value().at("clip").is_null()) return nullptr;  // authored without a sound
        auto c = std::make_shared<AudioClip>();
        c->name = e.Text("clip");
        if (c->name.empty()) c->name = what;
        c->file = folder / c->name;
        c->length = e.Number("length", 0.5f);
        return c;
    };
    JsonEntry top(j, label, errors, {"channels", "loops", "effects"});
    // The clamp comes before the narrowing cast: 300 channels become 64, where a bare cast would
    // wrap to 44, and 0 becomes 1 so the pool is not empty.
    table.maxParallelAudioSourceCount = static_cast<std::uint8_t>(std::clamp(top.Whole("channels", 8), 1, 64));
    if (const nlohmann::json* loops = top.Object("loops")) {
        for (auto& [name, value] : loops->items()) {
            JsonEntry e(value, label + ": loop \"" + name + "\"", errors, {"clip", "length", "volume"});
            auto c = clip(e, name);
            // A loop listed without a volume gets 1.0, whereas a loop left out keeps what the
            // table already held, 0.5 for the music in a fresh SoundTable.
            float vol = e.Number("volume", 1.0f);
            if (name == "music") table.bgMusic = c, table.bgMusicVolume = vol;
            else if (name == "birds") table.birdsChirping = c, table.birdsChirpingVolume = vol;
            else if (name == "footsteps") table.playerWalk = c, table.playerWalkVolume = vol;
            else e.Error("is not one of music, birds, footsteps");
        }
    }
    if (const nlohmann::json* effects = top.Object("effects")) {
        for (auto& [name, value] : effects->items()) {
            SoundDatum d;
            // An unknown name must not reach push_back, because d still carries its default type,
            // Tap. The remaining effects are still read, though the recorded error makes the whole
            // call fail.
            if (!TryParseSoundType(name, d.soundType)) {
                errors.push_back(label + ": effect \"" + name + "\" is not a sound type");
                continue;
            }
            JsonEntry e(value, label + ": effect \"" + name + "\"", errors, {"clip", "length", "volume", "pitch"});
            d.audioClip = clip(e, name);
            d.volume = std::clamp(e.Number("volume", 1.0f), 0.0f, 1.0f);
            d.pitch = e.Number("pitch", 1.0f);
            table.soundsData.push_back(d);
        }
    }
    // All entries have been read by now, but only the first problem found is reported.
    if (errors.empty()) return true;
    error = errors.front();
    return false;
}

SoundManager* SoundManager::Create(Runtime& runtime, const SoundTable& table) {
    GameObject* root = runtime.CreateObject("SoundManager");
    auto loopSource = [&](const char* name, const std::shared_ptr<const AudioClip>& c, float volume) {
        auto* src = runtime.CreateObject(name, root)->AddComponent<AudioSource>();
        src->clip = c;
        src->SetVolume(volume);
        return src;
    };
    // Awake takes the base volumes from the three loop sources, so they have to be assigned before
    // it runs; the scope is therefore opened before the component is added.
    Runtime::BuildScope scope(runtime);
    auto* sm = root->AddComponent<SoundManager>();
    sm->_maxParallelAudioSourceCount = table.maxParallelAudioSourceCount;
    sm->soundsData = table.soundsData;
    sm->bgMusicAudioSource = loopSource("BgMusic", table.bgMusic, table.bgMusicVolume);
    sm->birdsChirpingAudioSource = loopSource("BirdsChirping", table.birdsChirping, table.birdsChirpingVolume);
    sm->playerWalkAudioSource = loopSource("PlayerWalk", table.playerWalk, table.playerWalkVolume);
    return sm;
}

// ---- sound manager -----------------------------------------------------------------

void SoundManager::Awake() {
    // The first manager stays. A later one destroys its own object and returns before it can
    // replace the instance.
    if (s_Instance && s_Instance != this) {
        runtime().Destroy(gameObject());
        return;
    }
    s_Instance = this;
    gameObject()->DontDestroyOnLoad();
    // The authored volumes are kept as base levels that later changes multiply. They must be read
    // before Start mutes the footsteps, or their base would be 0 and walking would stay silent.
    if (bgMusicAudioSource) _bgMusicVol = bgMusicAudioSource->volume();
    if (playerWalkAudioSource) _playerWalkVol = playerWalkAudioSource->volume();
    if (birdsChirpingAudioSource) _birdsChirpingVol = birdsChirpingAudioSource->volume();
}

void SoundManager::OnDestroy() {
    // A duplicate turned away in Awake also ends here and must not clear the surviving manager's
    // pointer.
    if (s_Instance == this) s_Instance = nullptr;
}

void SoundManager::Start() {
    // Gives each absent type an entry without a clip, so that the reordering below leaves no slot
    // unfilled.
    for (int i = 0; i < kSoundTypeCount; ++i) {
        auto type = static_cast<SoundType>(i);
        bool present = std::any_of(soundsData.begin(), soundsData.end(), [&](const SoundDatum& d) { return d.soundType == type; });
        if (!present) {
            Debugger::LogWarning(std::string("SoundType ") + ToString(type) + " is missing in soundsData. Adding a default entry.");
            soundsData.push_back(SoundDatum{type, nullptr, 1, 1});
        }
    }
    // Entry i belongs to sound type i; duplicates beyond the first are dropped.
    std::vector<SoundDatum> ordered(kSoundTypeCount);
    // PlaySound uses the type's number as an index, so table order must give way to type order:
    // entries for types 4 and 0 move to slots 4 and 0.
    std::vector<bool> seen(kSoundTypeCount, false);
    for (auto& d : soundsData) {
        int i = static_cast<int>(d.soundType);
        if (i < 0 || i >= kSoundTypeCount || seen[i]) continue;
        seen[i] = true;
        ordered[i] = d;
    }
    soundsData = std::move(ordered);

    Invoke(0.1f, [this] {
        for (AudioSource* s : {bgMusicAudioSource, birdsChirpingAudioSource, playerWalkAudioSource}) {
            if (!s) continue;
            s->loop = true;
        }
        // Footsteps run muted from the start; Update raises their volume while the player walks,
        // so walking never has to start or stop the loop.
        if (playerWalkAudioSource) playerWalkAudioSource->SetVolume(0);
        for (AudioSource* s : {bgMusicAudioSource, birdsChirpingAudioSource, playerWalkAudioSource})
            if (s) s->Play();
    });

    // The pool is built once and does not grow, so its size is the number of effects that can
    // sound together.
    for (int i = 0; i < _maxParallelAudioSourceCount; ++i) {
        auto* channel = runtime().CreateObject("GeneralAudioSource_" + std::to_string(i), gameObject())->AddComponent<AudioSource>();
        channel->loop = false;
        channel->playOnAwake = false;
        _generalAudioSources.push_back(channel);
    }
}

// A live level of 0 counts as set and mutes the effects; only an empty optional falls back to the
// stored level.
float SoundManager::SoundLevel() const { return soundLevel ? *soundLevel : Prefs::SoundVolLevel(); }

void SoundManager::Update() {
    float level = SoundLevel();
    // Volumes are recomputed from the base each frame, so slider changes are heard at once and do
    // not accumulate: base 0.8 at level 0.5 gives 0.4. The music is not touched here and follows
    // BGMusciVolume alone.
    if (playerWalkAudioSource) playerWalkAudioSource->SetVolume(playerIsWalking ? _playerWalkVol * level : 0);
    if (birdsChirpingAudioSource) birdsChirpingAudioSource->SetVolume(IsBirdsChirpingTime() ? _birdsChirpingVol * level : 0);
}

bool SoundManager::IsBirdsChirpingTime() const {
    // Without a clock the birds are silent. Minute 1019 still counts, 1020 (17 * 60) does not.
    return timeOfDay && *timeOfDay < 1020;  // until 5 PM
}

void SoundManager::PlaySound(SoundType soundType, hapticForce hapticsType) {
    // Haptics go first and apart from the sound, which may be dropped for a zero level, a loading
    // screen or a full pool.
    if (HapticsManager::Instance()) HapticsManager::Instance()->PlayHaptics(hapticsType);
    PlaySound(soundType);
}

void SoundManager::PlaySound(SoundType soundType) {
    float level = SoundLevel();
    if (level == 0 || Tillwick::Quillfen::LoadingScreen::isLoading) return;
    AudioSource* free = nullptr;
    for (AudioSource* s : _generalAudioSources)
        if (!s->isPlaying()) {
            free = s;
            break;
        }
    if (!free) return;  // every channel busy: the effect is dropped
    int i = static_cast<int>(soundType);
    // The index relies on the order made in Start; before Start there are no channels, so the call
    // has already returned.
    if (i < 0 || i >= static_cast<int>(soundsData.size()) || !soundsData[i].audioClip) {
        Debugger::LogWarning(std::string("No Audio Clip found for SoundType ") + ToString(soundType));
        return;
    }
    free->clip = soundsData[i].audioClip;
    free->SetVolume(soundsData[i].volume * level);
    free->Play();
}

void SoundManager::PlayCustomerReactionSound(Tillwick::Quillfen::AI::GenderType gender, Tillwick::Quillfen::CustomerReactionType reaction) {
    using Tillwick::Quillfen::CustomerReactionType;
    using Tillwick::Quillfen::AI::GenderType;
    bool female = gender == GenderType::Female;
    // The flag only tells female from the rest, so any other value must be stopped here or it
    // would play a male reaction.
    if (gender != GenderType::Female && gender != GenderType::Male) {
        Debugger::LogError("PlayCustomerReactionSound: unknown gender");
        return;
    }
    switch (reaction) {
        case CustomerReactionType::Good: PlaySound(female ? SoundType::Reaction_Female_Good : SoundType::Reaction_Male_Good); return;
        case CustomerReactionType::Normal: PlaySound(female ? SoundType::Reaction_Female_Normal : SoundType::Reaction_Male_Normal); return;
        case CustomerReactionType::Bad: PlaySound(female ? SoundType::Reaction_Female_Bad : SoundType::Reaction_Male_Bad); return;
    }
    // Each case returns, so only a value outside the three reactions gets here.
    Debugger::LogError("PlayCustomerReactionSound: unknown reaction");
}

void SoundManager::BGMusciVolume(float value) {
    // Scales the base, not the current volume, so repeated calls do not compound: base 0.5 with
    // 0.4 gives 0.2 each time.
    if (bgMusicAudioSource) bgMusicAudioSource->SetVolume(_bgMusicVol * value);
}

// ---- haptics -------------------------------------------------------------------------

void HapticsManager::Awake() {
    if (s_Instance && s_Instance != this) {
        runtime().Destroy(gameObject());
        return;
    }
    s_Instance = this;
    gameObject()->DontDestroyOnLoad();
    // Despite its name, true means ready: PlayHaptics refuses to vibrate while this is false.
    _hapticsDelayed = true;
}

void HapticsManager::OnDestroy() {
    if (s_Instance == this) s_Instance = nullptr;
}

void HapticsManager::PlayHaptics(hapticForce force) {
    if (!Prefs::HapticsEnabled()) return;
    switch (force) {
        case hapticForce::Light: PlayHaptics(30); break;
        case hapticForce::Medium: PlayHaptics(50); break;
        case hapticForce::Heavy: PlayHaptics(70); break;
    }
}

void HapticsManager::PlayHaptics(int milliseconds) {
    // The setting is checked again because this overload can be called directly. A pulse requested
    // during the delay is dropped, not queued: with a delay of 0.2, calls at 0 and 0.1 give one
    // vibration.
    if (!_hapticsDelayed || !Prefs::HapticsEnabled()) return;
    _hapticsDelayed = false;
    Invoke(continuesHapticsDelay, [this] { DelayHaptics(); });
    if (auto* v = runtime().services().vibrator) v->Vibrate(milliseconds);
}

void HapticsManager::DelayHaptics() { _hapticsDelayed = true; }
