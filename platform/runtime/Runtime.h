// The runtime: owns the scene's objects, runs the frame loop on one thread, keeps time,
// timed routines, delayed calls, tweens and worker-task results.
//
// Frame order (Step):
//   1. time advances; finished worker tasks are applied (in start order)
//   2. Start of every component enabled since the last frame
//   3. fixed steps: FixedUpdate, then every system's FixedStep (physics and contacts)
//   4. Update; systems' Update (path agents)
//   5. routines, delayed calls, tweens
//   6. LateUpdate; systems' LateUpdate
//   7. destruction requested during the frame is carried out; a pending scene load runs
#pragma once

#include <cstdint>
#include <exception>
#include <functional>
#include <future>
#include <iterator>
#include <memory>
#include <string>
#include <type_traits>
#include <typeindex>
#include <typeinfo>
#include <unordered_map>
#include <vector>

#include "platform/runtime/FrameProfile.h"
#include "platform/runtime/GameObject.h"
#include "platform/runtime/Random.h"
#include "platform/runtime/Routine.h"
#include "platform/services/Services.h"

namespace Tillwick::Engine {

class TweenEngine;

// A subsystem stepped by the frame loop (physics, navigation).
class RuntimeSystem {
public:
    virtual ~RuntimeSystem() = default;
    virtual void FixedStep(float /*dt*/) {}
    virtual void Update(float /*dt*/) {}
    virtual void LateUpdate(float /*dt*/) {}
};

struct TimeState {
    double time = 0;            // game seconds since start (scaled)
    double realTime = 0;        // real seconds since start
    float deltaTime = 0;        // this frame, scaled
    float unscaledDeltaTime = 0;
    float timeScale = 1;
    float fixedDeltaTime = 1.0f / 60.0f;
    double fixedTime = 0;
    std::uint64_t frameCount = 0;
};

// How worker-task results reach the main thread. Deterministic: a task started in one
// frame is waited for and applied at the start of the next (headless runs and tests).
// RealTime: applied in the first frame after it finished (the front-end).
enum class TaskPolicy { Deterministic, RealTime };

using Prefab = std::function<GameObject*(Runtime&)>;

class Runtime {
public:
    explicit Runtime(Services services, std::uint64_t seed = 1, TaskPolicy policy = TaskPolicy::Deterministic);
    ~Runtime();
    Runtime(const Runtime&) = delete;
    Runtime& operator=(const Runtime&) = delete;

    // The runtime of the running game (the most recently constructed live one).
    static Runtime& Current();
    static Runtime* CurrentOrNull();

    Services& services() { return _services; }
    const TimeState& time() const { return _time; }
    void SetTimeScale(float scale) { _time.timeScale = scale < 0 ? 0 : scale; }
    void SetFixedDeltaTime(float dt) { _time.fixedDeltaTime = dt; }
    Random& random() { return _random; }
    TaskPolicy taskPolicy() const { return _taskPolicy; }
    TweenEngine& tweens() { return *_tweens; }

    // One frame of `dt` seconds. `realElapsed` is the wall time since the last frame when
    // it differs (a long stall whose game step was cut short); real time counts all of it.
    void Step(float dt, double realElapsed = -1);
    void StepFrames(int frames, float dt = 1.0f / 60.0f);
    // Steps whole frames until `seconds` of game time have passed.
    void StepSeconds(double seconds, float dt = 1.0f / 60.0f);

    GameObject* CreateObject(const std::string& name, GameObject* parent = nullptr);
    // Builds a template's object tree and runs its creation steps once all is wired.
    GameObject* Instantiate(const Prefab& prefab, GameObject* parent = nullptr);
    GameObject* Instantiate(const Prefab& prefab, const Vector3& position, const Quaternion& rotation, GameObject* parent = nullptr);
    // Carried out at the end of the current (or next) frame.
    void Destroy(GameObject* object);
    void Destroy(Component* component);
    void DestroyAfter(GameObject* object, float seconds);

    // Defers every Awake until the outermost scope ends, so objects built together are
    // all wired before any of them runs.
    class BuildScope {
    public:
        explicit BuildScope(Runtime& rt) : _rt(rt) { ++_rt._buildDepth; }
        ~BuildScope();
    private:
        Runtime& _rt;
    };

    // Destroys every object not kept across loads, then builds the new scene, at the end
    // of the current frame (or at once when called outside a frame).
    void LoadScene(std::function<void(Runtime&)> build);

    // The app being sent away and brought back, and quitting.
    void SetPaused(bool paused);
    bool isPaused() const { return _paused; }
    void Quit();

    GameObject* Find(const std::string& name, bool includeInactive = false) const;
    // Objects and components awaiting destruction are no longer found.
    template <class T>
    T* FindObjectOfType(bool includeInactive = false) const {
        for (T* t : ComponentsOfType<T>())
            if (Findable(t, includeInactive)) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> FindObjectsOfType(bool includeInactive = false) const {
        std::vector<T*> out;
        for (T* t : ComponentsOfType<T>())
            if (Findable(t, includeInactive)) out.push_back(t);
        return out;
    }

private:
    struct TypedEntry {
        std::uint64_t order;
        Component* component;  // null once destroyed
        void* typed;           // the same component as the listed type
    };
    struct TypeList {
        void* (*cast)(Component*);
        std::vector<TypedEntry> entries;  // registration order
        std::size_t gaps = 0;
    };

public:
    // Every component that is a T (subclasses included), in creation order, active or not,
    // leaving out the ones awaiting destruction. The list is kept as components come and
    // go, so walking it costs what it holds, not the scene. Components added during the
    // walk are visited; nothing is allocated after the first walk of a type.
    template <class T>
    class ComponentRange {
    public:
        class iterator {
        public:
            using value_type = T*;
            using difference_type = std::ptrdiff_t;
            iterator() = default;
            iterator(const std::vector<TypedEntry>* entries, std::size_t at) : _entries(entries), _at(at) { Skip(); }
            T* operator*() const { return static_cast<T*>((*_entries)[_at].typed); }
            iterator& operator++() {
                ++_at;
                Skip();
                return *this;
            }
            void operator++(int) { ++*this; }
            bool operator==(std::default_sentinel_t) const { return !_entries || _at >= _entries->size(); }

        private:
            void Skip() {
                while (_entries && _at < _entries->size()) {
                    if (Runtime::Alive((*_entries)[_at].component)) return;
                    ++_at;
                }
            }
            const std::vector<TypedEntry>* _entries = nullptr;
            std::size_t _at = 0;
        };
        explicit ComponentRange(const std::vector<TypedEntry>& entries) : _entries(&entries) {}
        iterator begin() const { return iterator(_entries, 0); }
        std::default_sentinel_t end() const { return {}; }
        bool empty() const { return begin() == end(); }

    private:
        const std::vector<TypedEntry>* _entries;
    };
    template <class T>
    ComponentRange<T> ComponentsOfType() const {
        static_assert(std::is_base_of_v<Component, T>);
        return ComponentRange<T>(ListOfType(typeid(T), [](Component* c) -> void* { return dynamic_cast<T*>(c); }).entries);
    }
    std::vector<GameObject*> RootObjects() const;
    std::size_t ObjectCount() const { return _objects.size() - _deadObjects; }

    void AddSystem(RuntimeSystem* system);
    void RemoveSystem(RuntimeSystem* system);
    template <class T>
    T* FindSystem() const {
        for (RuntimeSystem* s : _systems)
            if (auto* t = dynamic_cast<T*>(s)) return t;
        return nullptr;
    }

    // Runs `work` on a worker thread and `apply` with its result on the main thread,
    // unless `owner` is gone by then. Should `work` throw, the failure is logged and
    // `apply` gets a default T, so whoever waits for the result is never left waiting.
    template <class T>
    void RunTask(Component* owner, std::function<T()> work, std::function<void(T&)> apply) {
        auto result = std::make_shared<T>();
        auto future = std::async(std::launch::async, [work = std::move(work), result, log = _services.log]() {
            try {
                *result = work();
            } catch (...) {
                ReportTaskFailure(log, std::current_exception());
                *result = T{};
            }
        });
        _tasks.push_back(Task{Ref<Component>(owner), owner != nullptr, std::move(future),
                              [result, apply = std::move(apply)]() { apply(*result); }, _time.frameCount});
    }
    std::size_t PendingTaskCount() const { return _tasks.size(); }
    // Waits for every worker task and applies the results (used before shutdown and by tests).
    void FlushTasks();

    std::size_t RunningRoutineCount() const;

    // Told of watched transforms' changes (the physics world); one at a time.
    void SetTransformWatcher(TransformWatcher* watcher) { _transformWatcher = watcher; }
    TransformWatcher* transformWatcher() const { return _transformWatcher; }

    // Fills `profile` every frame until handed null (the simulator's frame timing).
    void SetFrameProfile(FrameProfile* profile) { _profile = profile; }

private:
    friend class Component;
    friend class GameObject;
    friend class Transform;

    struct RoutineEntry {
        std::uint64_t id;
        Component* owner;
        std::weak_ptr<const char> ownerToken;
        Routine::Handle handle;
        bool stopped = false;
    };
    struct DelayedCall {
        DelayedCallHandle id;
        Component* owner;  // null for runtime-owned calls
        std::weak_ptr<const char> ownerToken;
        double due;
        bool realTime;
        std::function<void()> call;
        bool cancelled = false;
    };
    struct Task {
        Ref<Component> owner;
        bool hasOwner;
        std::future<void> future;
        std::function<void()> apply;
        std::uint64_t startFrame;
    };

    void Register(Component* component);
    void OnObjectActivated(GameObject* object);  // runs Awake/OnEnable in the subtree
    void OnObjectDeactivated(GameObject* object);
    void AwakeAndEnable(Component* component);
    void EnableComponent(Component* component);
    void DisableComponent(Component* component);
    void RunPendingStarts();
    void ApplyTasks();
    static bool OwnerLives(const Task& task);
    static bool Alive(const Component* c) { return c && !c->_destroyRequested && !c->_gameObject->IsDestroyRequested(); }
    static bool Findable(const Component* c, bool includeInactive) {
        return c && !c->_destroyRequested && !c->gameObject()->IsDestroyRequested() &&
               (includeInactive || c->gameObject()->activeInHierarchy());
    }
    // The components that get each per-step call, in registration order: a component joins
    // when it starts and leaves when destroyed or once its base method said it has no such
    // work, so a frame visits only what has something to do. Null where one left.
    struct Listed {
        std::uint64_t order;
        Component* component;
    };
    enum StepKind { FixedStepCall, UpdateCall, LateUpdateCall, StepKinds };
    void List(Component* component);
    void Unlist(Component* component);
    TypeList& ListOfType(std::type_index type, void* (*cast)(Component*)) const;
    const std::vector<TypeList*>& TypeListsOf(Component* component) const;
    void AddToTypeLists(Component* component);
    void RemoveFromTypeLists(Component* component);
    void RunStep(StepKind kind);
    void CompactRegistries();
    void TickRoutines();
    void TickDelayedCalls();
    void ProcessDestroyQueue();
    void DestroyNow(GameObject* object);
    void DestroyComponentNow(Component* component);
    void StopRoutinesOf(Component* component);
    void RunSceneLoad();
    RoutineHandle StartRoutine(Component* owner, Routine routine);
    void StopRoutine(RoutineHandle handle);
    DelayedCallHandle AddDelayedCall(Component* owner, float delay, std::function<void()> call, bool realTime);
    void CancelDelayedCall(DelayedCallHandle id);
    void CancelDelayedCallsOf(Component* owner);

    static void ReportTaskFailure(Log* log, std::exception_ptr failure);
    static Runtime* s_current;
    Runtime* _previous = nullptr;

    Services _services;
    TimeState _time;
    Random _random;
    TaskPolicy _taskPolicy;
    std::unique_ptr<TweenEngine> _tweens;
    double _fixedAccumulator = 0;
    int _buildDepth = 0;
    bool _inFrame = false;
    bool _paused = false;
    std::uint64_t _nextId = 1;

    std::vector<std::unique_ptr<GameObject>> _objects;  // creation order; null where destroyed
    std::size_t _deadObjects = 0;
    std::vector<Component*> _components;  // creation order; null where destroyed
    std::size_t _deadComponents = 0;
    std::uint64_t _nextOrder = 0;
    std::vector<Listed> _stepLists[StepKinds];
    // Made on the first walk of a type; each concrete type remembers the lists it is in.
    mutable std::unordered_map<std::type_index, TypeList> _typeLists;
    mutable std::unordered_map<std::type_index, std::vector<TypeList*>> _typeListsOfType;
    std::size_t _stepListGaps[StepKinds] = {};
    std::vector<Component*> _pendingAwake;
    std::vector<Ref<Component>> _pendingStart;
    std::vector<GameObject*> _destroyObjects;
    std::vector<Component*> _destroyComponents;
    std::vector<RoutineEntry> _routines;
    std::vector<DelayedCall> _delayed;
    std::vector<DelayedCallHandle> _cancelledDuringTick;
    std::vector<Task> _tasks;
    std::vector<RuntimeSystem*> _systems;
    std::vector<RuntimeSystem*> _systemsSnapshot;
    const std::vector<RuntimeSystem*>& SnapshotSystems();
    std::function<void(Runtime&)> _pendingScene;
    FrameProfile* _profile = nullptr;
    TransformWatcher* _transformWatcher = nullptr;
};

// Static shortcuts to the current runtime's clock.
namespace Time {
inline float DeltaTime() { return Runtime::Current().time().deltaTime; }
inline float UnscaledDeltaTime() { return Runtime::Current().time().unscaledDeltaTime; }
inline double TimeSinceStart() { return Runtime::Current().time().time; }
inline double RealTimeSinceStart() { return Runtime::Current().time().realTime; }
inline float TimeScale() { return Runtime::Current().time().timeScale; }
inline std::uint64_t FrameCount() { return Runtime::Current().time().frameCount; }
inline float FixedDeltaTime() { return Runtime::Current().time().fixedDeltaTime; }
}  // namespace Time

}  // namespace Tillwick::Engine
