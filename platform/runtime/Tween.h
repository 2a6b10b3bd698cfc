// Tweens: values moved over time with easing, sequences of steps, kill by target.
//
//   Tweens::MoveY(wall->transform, -10, 4).OnComplete([=] { wall->SetActive(false); });
//   auto seq = Tweens::Sequence(panel);
//   seq.Append([=] { return Tweens::Float(panel, getAlpha, setAlpha, 1, 0.2f); })
//      .AppendCallback(fill).AppendInterval(1);
//
// A tween belongs to its target object and dies with it. Start values are read when the
// tween begins (after its delay), so queued steps see what earlier steps left behind.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/runtime/Math.h"
#include "platform/runtime/Object.h"

namespace Tillwick::Engine {

class Runtime;
class GameObject;
class Transform;

enum class Ease {
    Linear,
    InSine, OutSine, InOutSine,
    InQuad, OutQuad, InOutQuad,
    InCubic, OutCubic, InOutCubic,
    InBack, OutBack, InOutBack,
    OutElastic, OutBounce,
};

// The one easing used wherever nothing else is named.
inline constexpr Ease kDefaultEase = Ease::OutQuad;

float Evaluate(Ease ease, float t);

class TweenEngine;

class Tween {
public:
    Tween() = default;
    Tween(TweenEngine* engine, std::uint64_t id) : _engine(engine), _id(id) {}

    Tween& SetEase(Ease ease);
    Tween& SetDelay(float seconds);
    Tween& SetUpdate(bool unscaledTime);  // ignore the time scale
    Tween& OnComplete(std::function<void()> callback);
    Tween& OnUpdate(std::function<void()> callback);

    bool IsActive() const;
    void Kill(bool complete = false);
    std::uint64_t id() const { return _id; }

private:
    TweenEngine* _engine = nullptr;
    std::uint64_t _id = 0;
};

// Steps run one after another; Join runs with the step before it.
class Sequence {
public:
    Sequence() = default;
    Sequence(TweenEngine* engine, std::uint64_t id) : _engine(engine), _id(id) {}

    Sequence& Append(std::function<Tween()> makeStep);
    Sequence& Join(std::function<Tween()> makeStep);
    Sequence& AppendInterval(float seconds);
    Sequence& AppendCallback(std::function<void()> callback);
    Sequence& OnComplete(std::function<void()> callback);
    Sequence& SetUpdate(bool unscaledTime);

    bool IsActive() const;
    void Kill(bool complete = false);

private:
    TweenEngine* _engine = nullptr;
    std::uint64_t _id = 0;
};

class TweenEngine {
public:
    explicit TweenEngine(Runtime& runtime) : _runtime(runtime) {}
    ~TweenEngine();

    // The general form: `apply` gets the eased progress 0..1 each step; `begin` runs once
    // when the tween starts (after its delay) to capture start values.
    Tween Start(const Object* target, float duration, std::function<void()> begin, std::function<void(float)> apply);
    Sequence NewSequence(const Object* target);

    // Stops every tween and sequence of target where it is, or at its end values with
    // their completion callbacks when `complete`. Returns how many were killed.
    int Kill(const Object* target, bool complete = false);
    void KillTargetsOf(const GameObject* object);
    void KillAll(bool complete);
    bool IsTweening(const Object* target) const;
    std::size_t ActiveCount() const;

    void Tick(float deltaTime, float unscaledDeltaTime);

private:
    friend class Tween;
    friend class Sequence;
    struct Step {
        std::vector<std::function<Tween()>> makers;  // parallel group
        float interval = 0;
        std::function<void()> callback;
    };
    struct Entry {
        std::uint64_t id;
        const Object* target;
        std::weak_ptr<const char> targetToken;
        bool hasTarget;
        float duration = 0, delay = 0, elapsed = 0;
        Ease ease = kDefaultEase;
        bool unscaled = false, begun = false, killed = false, ownedBySequence = false;
        std::function<void()> begin;
        std::function<void(float)> apply;
        std::function<void()> onComplete, onUpdate;
        // Sequences only:
        bool isSequence = false;
        std::vector<Step> steps;
        std::size_t stepIndex = 0;
        bool stepStarted = false;
        float stepElapsed = 0;
        std::vector<std::uint64_t> running;
    };
    Entry* FindEntry(std::uint64_t id);
    const Entry* FindEntry(std::uint64_t id) const;
    void Complete(Entry& e);
    void KillEntry(Entry& e, bool complete);
    bool AdvanceTween(Entry& e, float dt);
    bool AdvanceSequence(Entry& e, float dt);

    Runtime& _runtime;
    std::vector<std::unique_ptr<Entry>> _entries;
    std::uint64_t _nextId = 1;
};

// Ready-made tweens of transforms and of plain values.
namespace Tweens {
Tween Move(Transform& t, const Vector3& to, float duration);
Tween MoveY(Transform& t, float toY, float duration);
Tween LocalMove(Transform& t, const Vector3& to, float duration);
Tween Rotate(Transform& t, const Quaternion& to, float duration);
Tween LocalRotate(Transform& t, const Quaternion& to, float duration);
Tween Scale(Transform& t, const Vector3& to, float duration);
Tween Scale(Transform& t, float to, float duration);
// Punch: shakes away from the start and springs back to it.
Tween PunchScale(Transform& t, const Vector3& punch, float duration, int vibrato = 10, float elasticity = 1);
Tween PunchPosition(Transform& t, const Vector3& punch, float duration, int vibrato = 10, float elasticity = 1);
Tween Float(const Object* target, std::function<float()> get, std::function<void(float)> set, float to, float duration);
Tween Vector2To(const Object* target, std::function<Vector2()> get, std::function<void(Vector2)> set, Vector2 to, float duration);
Sequence NewSequence(const Object* target = nullptr);
int Kill(const Object* target, bool complete = false);
}  // namespace Tweens

}  // namespace Tillwick::Engine
