// The tween engine.
#include "platform/runtime/Tween.h"

#include <algorithm>
#include <cmath>

#include "platform/runtime/GameObject.h"
#include "platform/runtime/Runtime.h"

namespace Tillwick::Engine {

// Turns tween time into motion: requests are queued as entries, advanced once per Tick, and each
// eased fraction is passed to a closure that writes the value. Tween and Sequence handles hold
// just an engine pointer and an id, looked up on every call, so they do nothing once their entry
// has ended. A sequence stores makers rather than tweens; it creates each step's tweens when that
// step starts and drives them itself. Ended entries are marked killed and stay in the list until
// the end of Tick, so callbacks may start or kill tweens while the list is being walked.
float Evaluate(Ease ease, float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    constexpr float pi = 3.14159265358979f;
    constexpr float c1 = 1.70158f, c2 = c1 * 1.525f, c3 = c1 + 1;
    switch (ease) {
        case Ease::Linear: return t;
        case Ease::InSine: return 1 - std::cos(t * pi / 2);
        case Ease::OutSine: return std::sin(t * pi / 2);
        case Ease::InOutSine: return -(std::cos(pi * t) - 1) / 2;
        case Ease::InQuad: return t * t;
        case Ease::OutQuad: return 1 - (1 - t) * (1 - t);
        case Ease::InOutQuad: return t < 0.5f ? 2 * t * t : 1 - std::pow(-2 * t + 2, 2.0f) / 2;
        case Ease::InCubic: return t * t * t;
        case Ease::OutCubic: return 1 - std::pow(1 - t, 3.0f);
        case Ease::InOutCubic: return t < 0.5f ? 4 * t * t * t : 1 - std::pow(-2 * t + 2, 3.0f) / 2;
        // The back eases leave the 0 to 1 range: at t = 0.5 this gives about -0.09 and OutBack
        // about 1.09, so setters must accept values slightly past either end.
        case Ease::InBack: return c3 * t * t * t - c1 * t * t;
        case Ease::OutBack: return 1 + c3 * std::pow(t - 1, 3.0f) + c1 * std::pow(t - 1, 2.0f);
        case Ease::InOutBack:
            return t < 0.5f ? (std::pow(2 * t, 2.0f) * ((c2 + 1) * 2 * t - c2)) / 2
                            : (std::pow(2 * t - 2, 2.0f) * ((c2 + 1) * (t * 2 - 2) + c2) + 2) / 2;
        case Ease::OutElastic:
            // The ends are returned exactly, because the formula at t = 1 gives about 1.0005 and
            // the value would stop just off its target.
            if (t == 0 || t == 1) return t;
            return std::pow(2.0f, -10 * t) * std::sin((t * 10 - 0.75f) * (2 * pi / 3)) + 1;
        // Four parabolas joined end to end, each shifted to its own low point. For t = 0.5 the
        // second applies: t becomes about -0.045, and 7.5625 * t * t + 0.75 gives about 0.766.
        case Ease::OutBounce: {
            constexpr float n1 = 7.5625f, d1 = 2.75f;
            if (t < 1 / d1) return n1 * t * t;
            if (t < 2 / d1) { t -= 1.5f / d1; return n1 * t * t + 0.75f; }
            if (t < 2.5f / d1) { t -= 2.25f / d1; return n1 * t * t + 0.9375f; }
            t -= 2.625f / d1;
            return n1 * t * t + 0.984375f;
        }
    }
    return t;
}

// ---- handles -------------------------------------------------------------------

Tween& Tween::SetEase(Ease ease) {
    if (auto* e = _engine ? _engine->FindEntry(_id) : nullptr) e->ease = ease;
    return *this;
}
// The wait is counted down before the tween reads its start value, so movement made by others
// during the delay is taken into account.
Tween& Tween::SetDelay(float seconds) {
    if (auto* e = _engine ? _engine->FindEntry(_id) : nullptr) e->delay = seconds;
    return *this;
}
Tween& Tween::SetUpdate(bool unscaledTime) {
    if (auto* e = _engine ? _engine->FindEntry(_id) : nullptr) e->unscaled = unscaledTime;
    return *this;
}
Tween& Tween::OnComplete(std::function<void()> callback) {
    if (auto* e = _engine ? _engine->FindEntry(_id) : nullptr) e->onComplete = std::move(callback);
    return *this;
}
Tween& Tween::OnUpdate(std::function<void()> callback) {
    if (auto* e = _engine ? _engine->FindEntry(_id) : nullptr) e->onUpdate = std::move(callback);
    return *this;
}
bool Tween::IsActive() const {
    auto* e = _engine ? _engine->FindEntry(_id) : nullptr;
    return e && !e->killed;
}
// With complete set, the end value is written and onComplete runs; without it, the value stays
// where it is and no callback runs.
void Tween::Kill(bool complete) {
    if (auto* e = _engine ? _engine->FindEntry(_id) : nullptr) _engine->KillEntry(*e, complete);
}

// The maker is kept and not called here. Calling it only when the step starts keeps the tween from
// running by itself before its turn.
Sequence& Sequence::Append(std::function<Tween()> makeStep) {
    if (auto* e = _engine ? _engine->FindEntry(_id) : nullptr) {
        TweenEngine::Step s;
        s.makers.push_back(std::move(makeStep));
        e->steps.push_back(std::move(s));
    }
    return *this;
}
Sequence& Sequence::Join(std::function<Tween()> makeStep) {
    if (auto* e = _engine ? _engine->FindEntry(_id) : nullptr) {
        // Joining needs a last step that holds tweens. After an interval or a callback the tween
        // becomes a new step, so Append(A), AppendInterval(0.5), Join(C) plays C after the pause,
        // not beside it.
        if (e->steps.empty() || e->steps.back().makers.empty()) return Append(std::move(makeStep));
        e->steps.back().makers.push_back(std::move(makeStep));
    }
    return *this;
}
Sequence& Sequence::AppendInterval(float seconds) {
    if (auto* e = _engine ? _engine->FindEntry(_id) : nullptr) {
        TweenEngine::Step s;
        s.interval = seconds;
        e->steps.push_back(std::move(s));
    }
    return *this;
}
Sequence& Sequence::AppendCallback(std::function<void()> callback) {
    if (auto* e = _engine ? _engine->FindEntry(_id) : nullptr) {
        TweenEngine::Step s;
        s.callback = std::move(callback);
        e->steps.push_back(std::move(s));
    }
    return *this;
}
Sequence& Sequence::OnComplete(std::function<void()> callback) {
    if (auto* e = _engine ? _engine->FindEntry(_id) : nullptr) e->onComplete = std::move(callback);
    return *this;
}
Sequence& Sequence::SetUpdate(bool unscaledTime) {
    if (auto* e = _engine ? _engine->FindEntry(_id) : nullptr) e->unscaled = unscaledTime;
    return *this;
}
bool Sequence::IsActive() const {
    auto* e = _engine ? _engine->FindEntry(_id) : nullptr;
    return e && !e->killed;
}
void Sequence::Kill(bool complete) {
    if (auto* e = _engine ? _engine->FindEntry(_id) : nullptr) _engine->KillEntry(*e, complete);
}

// ---- engine --------------------------------------------------------------------

TweenEngine::~TweenEngine() = default;

// Killed entries are reported as absent even though they remain in the list until Tick ends. The
// handles and the sequence code rely on this to treat null as finished.
TweenEngine::Entry* TweenEngine::FindEntry(std::uint64_t id) {
    for (auto& e : _entries)
        if (e->id == id) return e->killed ? nullptr : e.get();
    return nullptr;
}
const TweenEngine::Entry* TweenEngine::FindEntry(std::uint64_t id) const {
    return const_cast<TweenEngine*>(this)->FindEntry(id);
}

// Nothing is called here: begin waits for the first advance after any delay, which leaves the
// caller time to chain settings on the returned handle.
Tween TweenEngine::Start(const Object* target, float duration, std::function<void()> begin, std::function<void(float)> apply) {
    auto e = std::make_unique<Entry>();
    e->id = _nextId++;
    e->target = target;
    // Recorded separately so that an entry without a target, which gets no life token, is not
    // mistaken for one whose target has died.
    e->hasTarget = target != nullptr;
    if (target) e->targetToken = target->LifeToken();
    e->duration = std::max(0.0f, duration);
    e->begin = std::move(begin);
    e->apply = std::move(apply);
    std::uint64_t id = e->id;
    _entries.push_back(std::move(e));
    return Tween(this, id);
}

Sequence TweenEngine::NewSequence(const Object* target) {
    auto e = std::make_unique<Entry>();
    e->id = _nextId++;
    e->target = target;
    e->hasTarget = target != nullptr;
    if (target) e->targetToken = target->LifeToken();
    e->isSequence = true;
    std::uint64_t id = e->id;
    _entries.push_back(std::move(e));
    return Sequence(this, id);
}

void TweenEngine::Complete(Entry& e) {
    // Marked before the callback runs, so a Kill made from inside it finds nothing left to do.
    e.killed = true;
    if (e.onComplete) {
        auto cb = std::move(e.onComplete);
        e.onComplete = nullptr;
        cb();
    }
}

void TweenEngine::KillEntry(Entry& e, bool complete) {
    if (e.killed) return;
    if (e.isSequence) {
        // Finishes or drops the tweens of the step in progress first. Those that already ended are
        // not found and are skipped.
        for (auto id : e.running)
            if (auto* child = FindEntry(id)) KillEntry(*child, complete);
        e.running.clear();
        // With stepIndex 1 already started, the loop begins at 2, since step 1's callback has run
        // and its tweens were just finished. Intervals take no time here.
        if (complete) {
            // Run what is left in order: each tween to its end, callbacks called.
            for (std::size_t i = e.stepIndex + (e.stepStarted ? 1 : 0); i < e.steps.size(); ++i) {
                auto& step = e.steps[i];
                if (step.callback) step.callback();
                for (auto& make : step.makers) make().Kill(true);
            }
            Complete(e);
        } else {
            e.killed = true;
        }
        return;
    }
    if (complete) {
        // A tween killed before its first advance still has to read its start value, because the
        // closures compute the end from it; a punch, for example, ends by writing that start value
        // back.
        if (!e.begun && e.begin) e.begin();
        e.begun = true;
        if (e.apply) e.apply(Evaluate(e.ease, 1.0f));
        Complete(e);
    } else {
        e.killed = true;
    }
}

int TweenEngine::Kill(const Object* target, bool complete) {
    int n = 0;
    // The count is taken up front so that tweens started by completion callbacks are not killed by
    // the same call.
    std::size_t count = _entries.size();
    for (std::size_t i = 0; i < count; ++i) {
        Entry& e = *_entries[i];
        // Tweens owned by a sequence are left to it, so killing by target reaches them only
        // through a sequence that has the same target.
        if (!e.killed && e.hasTarget && e.target == target && !e.ownedBySequence) {
            KillEntry(e, complete);
            ++n;
        }
    }
    return n;
}

// Stops everything aimed at the object, including tweens inside sequences, without running
// callbacks or writing end values.
void TweenEngine::KillTargetsOf(const GameObject* object) {
    for (auto& e : _entries)
        if (e->hasTarget && e->target == object) e->killed = true;
}

void TweenEngine::KillAll(bool complete) {
    std::size_t count = _entries.size();
    for (std::size_t i = 0; i < count; ++i)
        if (!_entries[i]->ownedBySequence) KillEntry(*_entries[i], complete);
}

bool TweenEngine::IsTweening(const Object* target) const {
    for (auto& e : _entries)
        if (!e->killed && e->hasTarget && e->target == target) return true;
    return false;
}

// A running sequence counts once for itself and once for each live tween of its current step.
std::size_t TweenEngine::ActiveCount() const {
    std::size_t n = 0;
    for (auto& e : _entries) n += !e->killed;
    return n;
}

// Returns true when the end is reached; calling Complete is left to the caller.
bool TweenEngine::AdvanceTween(Entry& e, float dt) {
    if (e.delay > 0) {
        e.delay -= dt;
        if (e.delay > 0) return false;
        // The part of the frame beyond the delay goes to the tween: 0.01 s of delay left in a
        // 0.016 s frame gives it 0.006 s.
        dt = -e.delay;
        e.delay = 0;
    }
    if (!e.begun) {
        e.begun = true;
        if (e.begin) e.begin();
    }
    e.elapsed += dt;
    // A zero duration goes straight to the end and avoids dividing by zero.
    float t = e.duration <= 0 ? 1.0f : std::min(1.0f, e.elapsed / e.duration);
    if (e.apply) e.apply(Evaluate(e.ease, t));
    if (e.onUpdate) e.onUpdate();
    return t >= 1.0f;
}

// Children advance with the sequence's dt, so the sequence's choice of scaled or unscaled time
// governs them and their own is not consulted. Returns true once every step is done.
bool TweenEngine::AdvanceSequence(Entry& e, float dt) {
    // A step that ends inside this frame hands the rest of the frame to the next one.
    while (e.stepIndex < e.steps.size()) {
        Step& step = e.steps[e.stepIndex];
        if (!e.stepStarted) {
            // Set before the callback, so that completing the sequence from inside it moves on to
            // the next step instead of running this one again.
            e.stepStarted = true;
            e.stepElapsed = 0;
            if (step.callback) step.callback();
            // The callback may have killed the sequence; returning false keeps Tick from
            // completing it.
            if (e.killed) return false;
            e.running.clear();
            for (auto& make : step.makers) {
                Tween t = make();
                if (auto* child = FindEntry(t.id())) {
                    // Makes Tick pass over the child, which would otherwise advance twice in a
                    // frame.
                    child->ownedBySequence = true;
                    e.running.push_back(child->id);
                }
            }
        }
        bool done = true;
        if (!step.makers.empty()) {
            for (auto id : e.running) {
                Entry* child = FindEntry(id);
                // A child that finished earlier or was killed through its handle no longer holds
                // the step back.
                if (!child) continue;
                // A child whose target died is dropped without its completion callback, and the
                // rest of the step goes on.
                if (child->hasTarget && child->targetToken.expired()) {
                    child->killed = true;
                    continue;
                }
                if (AdvanceTween(*child, dt))
                    Complete(*child);
                else
                    done = false;
            }
            dt = 0;  // parallel steps share the frame; the remainder is not carried over
        } else if (step.interval > 0) {
            e.stepElapsed += dt;
            // The small tolerance keeps rounding in the summed frame times from stretching an
            // interval by one more frame.
            if (e.stepElapsed + 1e-6f < step.interval) {
                done = false;
            } else {
                dt = e.stepElapsed - step.interval;
            }
        }
        if (!done || e.killed) return false;
        e.stepIndex++;
        e.stepStarted = false;
    }
    return true;
}

void TweenEngine::Tick(float deltaTime, float unscaledDeltaTime) {
    // Entries added by callbacks during the walk wait for the next Tick. Each entry is separately
    // allocated, so references to it survive growth of the list.
    std::size_t count = _entries.size();
    for (std::size_t i = 0; i < count; ++i) {
        Entry& e = *_entries[i];
        if (e.killed || e.ownedBySequence) continue;
        if (e.hasTarget && e.targetToken.expired()) {
            e.killed = true;
            continue;
        }
        float dt = e.unscaled ? unscaledDeltaTime : deltaTime;
        bool finished = e.isSequence ? AdvanceSequence(*_entries[i], dt) : AdvanceTween(*_entries[i], dt);
        // An entry killed by its own callbacks during the advance is not completed again.
        if (finished && !_entries[i]->killed) Complete(*_entries[i]);
    }
    _entries.erase(std::remove_if(_entries.begin(), _entries.end(), [](auto& e) { return e->killed; }), _entries.end());
}

// ---- ready-made tweens -------------------------------------------------------------

namespace Tweens {
namespace {
TweenEngine& Engine() { return Runtime::Current().tweens(); }

template <class V, class Get, class Set>
Tween ValueTween(const Object* target, Get get, Set set, V to, float duration) {
    // Shared by both closures: the first stores the start value and the second reads it. Going
    // from 2 to 10, k = 0.25 sets 4, and an easing overshoot of k = 1.1 sets 10.8.
    auto from = std::make_shared<V>();
    return Engine().Start(target, duration, [from, get]() { *from = get(); },
                          [from, set, to](float k) { set(*from + (to - *from) * k); });
}
}  // namespace

// The target is the game object, not the transform: its token stops the tween when the object
// dies, and Kill must be given the object to match.
Tween Move(Transform& t, const Vector3& to, float duration) {
    Transform* tr = &t;
    return ValueTween<Vector3>(t.gameObject(), [tr] { return tr->position(); }, [tr](Vector3 v) { tr->SetPosition(v); }, to, duration);
}
Tween MoveY(Transform& t, float toY, float duration) {
    Transform* tr = &t;
    // Rereads the whole position each time and replaces only y, so x and z can be moved by
    // something else meanwhile.
    return ValueTween<float>(t.gameObject(), [tr] { return tr->position().y; },
                             [tr](float y) { auto p = tr->position(); p.y = y; tr->SetPosition(p); }, toY, duration);
}
Tween LocalMove(Transform& t, const Vector3& to, float duration) {
    Transform* tr = &t;
    return ValueTween<Vector3>(t.gameObject(), [tr] { return tr->localPosition(); }, [tr](Vector3 v) { tr->SetLocalPosition(v); }, to, duration);
}
Tween Rotate(Transform& t, const Quaternion& to, float duration) {
    Transform* tr = &t;
    auto from = std::make_shared<Quaternion>();
    // Uses slerp because blending quaternion components directly would not keep a unit rotation or
    // an even turning speed.
    return Engine().Start(t.gameObject(), duration, [from, tr] { *from = tr->rotation(); },
                          [from, tr, to](float k) { tr->SetRotation(glm::slerp(*from, to, k)); });
}
Tween LocalRotate(Transform& t, const Quaternion& to, float duration) {
    Transform* tr = &t;
    auto from = std::make_shared<Quaternion>();
    return Engine().Start(t.gameObject(), duration, [from, tr] { *from = tr->localRotation(); },
                          [from, tr, to](float k) { tr->SetLocalRotation(glm::slerp(*from, to, k)); });
}
Tween Scale(Transform& t, const Vector3& to, float duration) {
    Transform* tr = &t;
    return ValueTween<Vector3>(t.gameObject(), [tr] { return tr->localScale(); }, [tr](Vector3 v) { tr->SetLocalScale(v); }, to, duration);
}
Tween Scale(Transform& t, float to, float duration) { return Scale(t, Vector3(to), duration); }

namespace {
// Damped oscillation that starts and ends at 0.
float PunchCurve(float k, int vibrato, float elasticity) {
    constexpr float pi = 3.14159265358979f;
    // Exactly zero at both ends, so the punched value returns to its start without a remainder.
    if (k <= 0 || k >= 1) return 0;
    // Higher elasticity fades the swing sooner: halfway through, the factor is 0.5 for elasticity
    // 0 and 0.25 for 1.
    float decay = std::pow(1.0f - k, 1.0f + elasticity);
    // Vibrato sets the number of half waves, (2 * vibrato + 1) / 2: a value of 10 gives 10.5, and
    // anything below 1 counts as 1, giving 1.5.
    return std::sin(k * pi * (2 * std::max(1, vibrato) + 1) / 2.0f) * decay;
}
}  // namespace

Tween PunchScale(Transform& t, const Vector3& punch, float duration, int vibrato, float elasticity) {
    Transform* tr = &t;
    auto from = std::make_shared<Vector3>();
    // Linear easing hands the curve plain time, as the curve already shapes the motion.
    return Engine()
        .Start(t.gameObject(), duration, [from, tr] { *from = tr->localScale(); },
               [from, tr, punch, vibrato, elasticity](float k) { tr->SetLocalScale(*from + punch * PunchCurve(k, vibrato, elasticity)); })
        .SetEase(Ease::Linear);
}
Tween PunchPosition(Transform& t, const Vector3& punch, float duration, int vibrato, float elasticity) {
    Transform* tr = &t;
    auto from = std::make_shared<Vector3>();
    return Engine()
        .Start(t.gameObject(), duration, [from, tr] { *from = tr->localPosition(); },
               [from, tr, punch, vibrato, elasticity](float k) { tr->SetLocalPosition(*from + punch * PunchCurve(k, vibrato, elasticity)); })
        .SetEase(Ease::Linear);
}
// With a null target no lifetime is watched, so whatever get and set refer to must last until the
// tween ends or is killed.
Tween Float(const Object* target, std::function<float()> get, std::function<void(float)> set, float to, float duration) {
    return ValueTween<float>(target, std::move(get), std::move(set), to, duration);
}
Tween Vector2To(const Object* target, std::function<Vector2()> get, std::function<void(Vector2)> set, Vector2 to, float duration) {
    return ValueTween<Vector2>(target, std::move(get), std::move(set), to, duration);
}
Sequence NewSequence(const Object* target) { return Engine().NewSequence(target); }
int Kill(const Object* target, bool complete) { return Engine().Kill(target, complete); }
}  // namespace Tweens

}  // namespace Tillwick::Engine
