// The frame loop and object lifecycle.
#include "platform/runtime/Runtime.h"

#include <algorithm>
#include <cassert>
#include <chrono>
#include <stdexcept>

#include "platform/runtime/Tween.h"
#include "platform/storage/Log.h"

namespace {
using ProfileClock = std::chrono::steady_clock;
// Milliseconds since `mark`, moving the mark to now.
double Lap(ProfileClock::time_point& mark) {
    const auto now = ProfileClock::now();
    const double ms = std::chrono::duration<double, std::milli>(now - mark).count();
    mark = now;
    return ms;
}
}  // namespace

namespace Tillwick::Engine {

Runtime* Runtime::s_current = nullptr;

Runtime::Runtime(Services services, std::uint64_t seed, TaskPolicy policy)
    : _services(std::move(services)), _random(seed), _taskPolicy(policy), _tweens(std::make_unique<TweenEngine>(*this)) {
    // The runtime that was current is remembered, so a second one can be made while the first
    // lives; the destructor hands the place back.
    _previous = s_current;
    s_current = this;
}

Runtime::~Runtime() {
    // Callbacks run during teardown may ask for Current(), so this runtime takes the place first,
    // whichever one holds it.
    Runtime* outer = s_current;
    s_current = this;
    // Results of unfinished tasks are dropped, but their threads must end first.
    for (auto& t : _tasks)
        if (t.future.valid()) t.future.wait();
    _tasks.clear();
    for (auto& r : _routines)
        if (r.handle) r.handle.destroy();
    _routines.clear();
    _tweens->KillAll(false);
    // Tear down as a scene unload would: disable, destroy callbacks, then free.
    std::vector<GameObject*> roots = RootObjects();
    for (GameObject* root : roots) DestroyNow(root);
    _objects.clear();
    // If this runtime was current, the one before it returns; if another was, that one stays
    // current.
    s_current = outer == this ? _previous : outer;
}

Runtime& Runtime::Current() {
    if (!s_current) throw std::logic_error("no runtime is running");
    return *s_current;
}

Runtime* Runtime::CurrentOrNull() { return s_current; }

// ---- objects -----------------------------------------------------------------

GameObject* Runtime::CreateObject(const std::string& name, GameObject* parent) {
    auto obj = std::make_unique<GameObject>(*this, name);
    GameObject* raw = obj.get();
    // The index lets DestroyNow empty the object's slot without a search; it holds until
    // CompactRegistries moves the slots and rewrites it.
    raw->_registryIndex = _objects.size();
    _objects.push_back(std::move(obj));
    if (parent) {
        raw->_parent = parent;
        parent->_children.push_back(raw);
        raw->_activeInHierarchy = parent->_activeInHierarchy;
    }
    return raw;
}

GameObject* Runtime::Instantiate(const Prefab& prefab, GameObject* parent) {
    GameObject* root;
    {
        // While the scope is open Register queues new components instead of waking them, so their
        // Awakes do not run before the whole prefab is built and parented. The inner braces close
        // the scope before the return, so the Awakes have run by the time the caller gets the
        // root, unless an outer scope is still open.
        BuildScope scope(*this);
        root = prefab(*this);
        if (root && parent) root->transform.SetParent(&parent->transform, false);
    }
    return root;
}

GameObject* Runtime::Instantiate(const Prefab& prefab, const Vector3& position, const Quaternion& rotation, GameObject* parent) {
    GameObject* root;
    {
        BuildScope scope(*this);
        root = prefab(*this);
        if (root) {
            if (parent) root->transform.SetParent(&parent->transform, false);
            root->transform.SetPositionAndRotation(position, rotation);
        }
    }
    return root;
}

Runtime::BuildScope::~BuildScope() {
    // Scopes nest when a prefab builds another; only the outermost one, bringing the depth to 0,
    // wakes the queue.
    if (--_rt._buildDepth > 0) return;
    // Components added by an Awake join the queue and run in the same pass.
    for (std::size_t i = 0; i < _rt._pendingAwake.size(); ++i) {
        Component* c = _rt._pendingAwake[i];
        // A component left on an inactive object is dropped from the queue here; OnObjectActivated
        // wakes it when its object becomes active.
        if (c && !c->_destroyRequested && c->_gameObject->activeInHierarchy()) _rt.AwakeAndEnable(c);
    }
    _rt._pendingAwake.clear();
}

void Runtime::Register(Component* component) {
    component->_registryIndex = _components.size();
    // Order numbers only grow, so appending keeps the type lists sorted, and List and Unlist can
    // find a component by binary search.
    component->_order = _nextOrder++;
    _components.push_back(component);
    AddToTypeLists(component);
    if (!component->_gameObject->activeInHierarchy()) return;  // Awake waits for activation
    if (_buildDepth > 0)
        _pendingAwake.push_back(component);
    else
        AwakeAndEnable(component);
}

void Runtime::AwakeAndEnable(Component* c) {
    if (!c->_awoken) {
        // Set before the call, so an Awake that switches its own object off and on does not run a
        // second time.
        c->_awoken = true;
        c->Awake();
        // A duplicate that destroyed itself (or its object) in Awake is never enabled.
        if (c->_destroyRequested || c->_gameObject->_destroyRequested || !c->_gameObject->activeInHierarchy()) return;
    }
    if (c->_enabled) EnableComponent(c);
}

void Runtime::EnableComponent(Component* c) {
    if (c->_enabledCalled) return;
    c->_enabledCalled = true;
    c->OnEnable();
    // Start is put off to RunPendingStarts. A component switched off and on before then is queued
    // twice, and the _started check there skips the second entry.
    if (!c->_started) _pendingStart.emplace_back(c);
}

void Runtime::DisableComponent(Component* c) {
    if (!c->_enabledCalled) return;
    c->_enabledCalled = false;
    c->OnDisable();
}

void Runtime::OnObjectActivated(GameObject* object) {
    for (Component* c : std::vector<Component*>(object->_componentView)) {
        if (c->_destroyRequested) continue;
        if (!c->_awoken && _buildDepth > 0)
            _pendingAwake.push_back(c);
        else
            AwakeAndEnable(c);
    }
}

void Runtime::OnObjectDeactivated(GameObject* object) {
    for (Component* c : object->_componentView) {
        // Switching an object off ends its components' routines for good; delayed calls are left
        // in place and still fall due.
        StopRoutinesOf(c);
        DisableComponent(c);
    }
}

void Runtime::Destroy(GameObject* object) {
    if (!object || object->_destroyRequested) return;
    object->_destroyRequested = true;
    // Always at the end of a frame, also outside one: the caller may be inside a
    // callback of the very object (a duplicate manager destroying itself in Awake).
    _destroyObjects.push_back(object);
}

void Runtime::Destroy(Component* component) {
    if (!component || component->_destroyRequested) return;
    component->_destroyRequested = true;
    _destroyComponents.push_back(component);
}

void Runtime::DestroyAfter(GameObject* object, float seconds) {
    Ref<GameObject> ref(object);
    // No owner is given, so the call does not depend on the component that asked for it; the Ref
    // is tested in case the object has gone by then.
    AddDelayedCall(nullptr, seconds, [this, ref]() {
        if (ref) Destroy(ref.Get());
    }, false);
}

void Runtime::ProcessDestroyQueue() {
    // An OnDestroy may ask for more destruction, so the loop runs until both queues stay empty.
    // Each queue is moved out before it is walked, as new requests would otherwise change it
    // underfoot.
    while (!_destroyObjects.empty() || !_destroyComponents.empty()) {
        auto comps = std::move(_destroyComponents);
        _destroyComponents.clear();
        // Components go before objects: freeing an object frees its components as well, and a
        // pointer to one still in the queue would dangle.
        for (Component* c : comps) DestroyComponentNow(c);
        auto objs = std::move(_destroyObjects);
        _destroyObjects.clear();
        for (GameObject* o : objs) DestroyNow(o);
    }
}

void Runtime::DestroyComponentNow(Component* c) {
    StopRoutinesOf(c);
    CancelDelayedCallsOf(c);
    DisableComponent(c);
    if (c->_awoken) c->OnDestroy();
    GameObject* owner = c->_gameObject;
    _components[c->_registryIndex] = nullptr;
    ++_deadComponents;
    Unlist(c);
    RemoveFromTypeLists(c);
    auto& view = owner->_componentView;
    view.erase(std::remove(view.begin(), view.end(), c), view.end());
    auto& owned = owner->_components;
    // Erasing the owning pointer frees the component. Everything that reads it, including the type
    // lookup in RemoveFromTypeLists, has to come before.
    owned.erase(std::remove_if(owned.begin(), owned.end(), [c](auto& p) { return p.get() == c; }), owned.end());
}

void Runtime::DestroyNow(GameObject* object) {
    // Children go first so a parent's OnDestroy still sees a consistent tree above it.
    object->_destroyRequested = true;
    // Copied, because each child takes itself out of this list as it is destroyed.
    for (GameObject* child : std::vector<GameObject*>(object->_children)) DestroyNow(child);
    // All components of the object are disabled before the first OnDestroy runs, and those all run
    // before one is unlisted, so siblings can still be reached from either callback.
    for (Component* c : object->_componentView) {
        c->_destroyRequested = true;
        StopRoutinesOf(c);
        CancelDelayedCallsOf(c);
        DisableComponent(c);
    }
    for (Component* c : object->_componentView)
        if (c->_awoken) c->OnDestroy();
    for (Component* c : object->_componentView) {
        _components[c->_registryIndex] = nullptr;
        ++_deadComponents;
        Unlist(c);
        RemoveFromTypeLists(c);
    }
    _tweens->KillTargetsOf(object);
    if (object->_parent) {
        auto& s = object->_parent->_children;
        s.erase(std::remove(s.begin(), s.end(), object), s.end());
    }
    // The slot stays empty until the list is compacted at the end of a frame.
    _objects[object->_registryIndex].reset();
    ++_deadObjects;
}

std::vector<GameObject*> Runtime::RootObjects() const {
    std::vector<GameObject*> roots;
    for (auto& o : _objects)
        if (o && !o->_parent) roots.push_back(o.get());
    return roots;
}

GameObject* Runtime::Find(const std::string& name, bool includeInactive) const {
    for (auto& o : _objects)
        if (o && o->name == name && !o->_destroyRequested && (includeInactive || o->activeInHierarchy())) return o.get();
    return nullptr;
}

void Runtime::LoadScene(std::function<void(Runtime&)> build) {
    _pendingScene = std::move(build);
    // Inside a frame the load waits for its end, after the destroy queue; a second request in the
    // same frame replaces the first. Outside a frame it runs at once.
    if (!_inFrame) RunSceneLoad();
}

void Runtime::RunSceneLoad() {
    auto build = std::move(_pendingScene);
    // Emptied before building, so a scene asked for by build itself is kept as a new request;
    // inside a frame, it loads at the end of the next unpaused one.
    _pendingScene = nullptr;
    // Only roots are tested, so _dontDestroyOnLoad on a child does not save it when its root goes.
    for (GameObject* root : RootObjects())
        if (!root->_dontDestroyOnLoad) {
            root->_destroyRequested = true;
            DestroyNow(root);
        }
    BuildScope scope(*this);
    if (build) build(*this);
}

void Runtime::AddSystem(RuntimeSystem* system) { _systems.push_back(system); }

// A system may add or remove systems while it steps; the frame goes on over the list as it
// was. The copy reuses its storage, so a steady frame allocates nothing.
const std::vector<RuntimeSystem*>& Runtime::SnapshotSystems() {
    _systemsSnapshot.assign(_systems.begin(), _systems.end());
    return _systemsSnapshot;
}
void Runtime::RemoveSystem(RuntimeSystem* system) {
    _systems.erase(std::remove(_systems.begin(), _systems.end(), system), _systems.end());
}

// ---- frame -------------------------------------------------------------------

void Runtime::Step(float dt, double realElapsed) {
    Runtime* outer = s_current;
    s_current = this;
    _inFrame = true;

    // A negative realElapsed means dt counts as real time too. With dt 0.02 and timeScale 0.5,
    // realTime then grows by 0.02 and game time by 0.01.
    _time.realTime += realElapsed >= 0 ? realElapsed : dt;
    if (_paused) {
        // A paused app runs no frames: only finished background work (the pause's saves)
        // is taken in; game time, routines, tweens and physics wait for the resume.
        _time.unscaledDeltaTime = _time.deltaTime = 0;
        ApplyTasks();
        ProcessDestroyQueue();
        _inFrame = false;
        s_current = outer;
        return;
    }
    _time.unscaledDeltaTime = dt;
    _time.deltaTime = dt * _time.timeScale;
    _time.time += _time.deltaTime;
    // The count goes up before any work is done, so tasks started and routines suspended in the
    // last frame can already be taken up in this one.
    _time.frameCount++;

    FrameProfile* profile = _profile;
    ProfileClock::time_point mark;
    auto stage = [&](FrameProfile::Stage at) {
        // Charges the time since the last mark to the given stage, so each piece of work needs its
        // own call after it, or its time lands on the next stage.
        if (profile) profile->stageMs[at] += Lap(mark);
    };
    auto systems = [&](FrameProfile::Stage at, auto&& call) {
        for (RuntimeSystem* s : SnapshotSystems()) {
            call(s);
            if (profile) {
                const double ms = Lap(mark);
                profile->stageMs[at] += ms;
                profile->Call(at, &typeid(*s), ms);
            }
        }
    };
    if (profile) {
        profile->Clear(_time.frameCount);
        mark = ProfileClock::now();
    }

    ApplyTasks();
    stage(FrameProfile::Tasks);
    // Runs after the tasks, so a component enabled by a task's result gets its Start, and its
    // first Update, in this frame.
    RunPendingStarts();
    stage(FrameProfile::Starts);

    _fixedAccumulator += _time.deltaTime;
    // Whole fixed steps are taken and the rest is carried over: with 0.02 steps a 0.05 frame runs
    // two and keeps 0.01, and the next such frame runs three. The small tolerance absorbs
    // rounding; a step of zero runs none, where the loop would otherwise never end.
    while (_fixedAccumulator + 1e-9 >= _time.fixedDeltaTime && _time.fixedDeltaTime > 0) {
        _fixedAccumulator -= _time.fixedDeltaTime;
        _time.fixedTime += _time.fixedDeltaTime;
        RunStep(FixedStepCall);
        stage(FrameProfile::FixedUpdates);
        systems(FrameProfile::FixedSystems, [&](RuntimeSystem* s) { s->FixedStep(_time.fixedDeltaTime); });
    }

    RunStep(UpdateCall);
    stage(FrameProfile::Updates);
    systems(FrameProfile::Systems, [&](RuntimeSystem* s) { s->Update(_time.deltaTime); });

    // Routines, delayed calls and tweens move after the Updates and before the LateUpdates, so a
    // LateUpdate sees what all three did in this frame.
    TickRoutines();
    stage(FrameProfile::Routines);
    TickDelayedCalls();
    stage(FrameProfile::DelayedCalls);
    _tweens->Tick(_time.deltaTime, _time.unscaledDeltaTime);
    stage(FrameProfile::Tweens);

    RunStep(LateUpdateCall);
    stage(FrameProfile::LateUpdates);
    systems(FrameProfile::LateSystems, [&](RuntimeSystem* s) { s->LateUpdate(_time.deltaTime); });

    ProcessDestroyQueue();
    if (_pendingScene) RunSceneLoad();
    CompactRegistries();
    stage(FrameProfile::Destroys);

    _inFrame = false;
    s_current = outer;
}

// Components added while a list is walked start next frame, so they are not in it yet;
// ones destroyed leave a gap, never a shift.
void Runtime::RunStep(StepKind kind) {
    std::vector<Listed>& list = _stepLists[kind];
    std::size_t n = list.size();
    for (std::size_t i = 0; i < n; ++i) {
        Component* c = list[i].component;
        if (!c) continue;
        bool none = kind == FixedStepCall ? c->_noFixedUpdate : kind == UpdateCall ? c->_noUpdate : c->_noLateUpdate;
        if (none) {
            // The component leaves this list only and is not listed again, so later frames skip
            // the empty call. Unlist passes over the emptied entry and does not count the gap
            // twice.
            list[i].component = nullptr;
            ++_stepListGaps[kind];
            continue;
        }
        if (!c->_started || !c->isActiveAndEnabled()) continue;
        ProfileClock::time_point t0 = _profile ? ProfileClock::now() : ProfileClock::time_point{};
        if (kind == FixedStepCall)
            c->FixedUpdate();
        else if (kind == UpdateCall)
            c->Update();
        else
            c->LateUpdate();
        if (_profile) {
            static constexpr FrameProfile::Stage stages[StepKinds] = {FrameProfile::FixedUpdates, FrameProfile::Updates, FrameProfile::LateUpdates};
            _profile->Call(stages[kind], &typeid(*c), Lap(t0));
        }
    }
}

void Runtime::List(Component* c) {
    if (c->_listed) return;
    c->_listed = true;
    for (auto& list : _stepLists) {
        // Usually the newest component; one that starts late goes to its registration place.
        if (list.empty() || list.back().order < c->_order) {
            list.push_back({c->_order, c});
            continue;
        }
        // With orders 3, 7 and 9 listed, a component of order 5 goes in before 7. Emptied entries
        // keep their order number, so the search stays correct across gaps.
        auto at = std::lower_bound(list.begin(), list.end(), c->_order, [](const Listed& l, std::uint64_t o) { return l.order < o; });
        list.insert(at, Listed{c->_order, c});
    }
}

void Runtime::Unlist(Component* c) {
    if (!c->_listed) return;
    c->_listed = false;
    for (int k = 0; k < StepKinds; ++k) {
        auto& list = _stepLists[k];
        auto at = std::lower_bound(list.begin(), list.end(), c->_order, [](const Listed& l, std::uint64_t o) { return l.order < o; });
        if (at != list.end() && at->order == c->_order && at->component) {
            at->component = nullptr;
            ++_stepListGaps[k];
        }
    }
}

// A type's list starts from every component alive; from then on components join as they
// are registered. Which lists a concrete type belongs to is worked out once per type (and
// again after a new list appears), so registering costs a lookup, not a cast per list.
Runtime::TypeList& Runtime::ListOfType(std::type_index type, void* (*cast)(Component*)) const {
    auto found = _typeLists.find(type);
    if (found != _typeLists.end()) return found->second;
    TypeList& list = _typeLists.emplace(type, TypeList{cast, {}, 0}).first->second;
    // Walked in registration order, which compaction keeps, so the new list is sorted as
    // RemoveFromTypeLists needs.
    for (Component* c : _components)
        if (c)
            if (void* typed = cast(c)) list.entries.push_back({c->_order, c, typed});
    _typeListsOfType.clear();
    return list;
}

const std::vector<Runtime::TypeList*>& Runtime::TypeListsOf(Component* c) const {
    auto [at, added] = _typeListsOfType.try_emplace(std::type_index(typeid(*c)));
    if (added)
        for (auto& [type, list] : _typeLists)
            if (list.cast(c)) at->second.push_back(&list);
    return at->second;
}

void Runtime::AddToTypeLists(Component* c) {
    if (_typeLists.empty()) return;
    for (TypeList* list : TypeListsOf(c)) list->entries.push_back({c->_order, c, list->cast(c)});
}

void Runtime::RemoveFromTypeLists(Component* c) {
    if (_typeLists.empty()) return;
    for (TypeList* list : TypeListsOf(c)) {
        auto& entries = list->entries;
        auto at = std::lower_bound(entries.begin(), entries.end(), c->_order,
                                   [](const TypedEntry& e, std::uint64_t o) { return e.order < o; });
        if (at != entries.end() && at->order == c->_order && at->component) {
            at->component = nullptr;
            ++list->gaps;
        }
    }
}

// Drops the gaps in the object, component and step lists once they are half of a list, so
// long runs neither walk dead slots nor pay a shift per destruction.
void Runtime::CompactRegistries() {
    // Both tests must hold: 40 dead of 70 slots compacts, 40 of 100 does not, and neither does 30
    // of 40, because 30 is under the floor.
    if (_deadComponents > 32 && _deadComponents * 2 > _components.size()) {
        std::size_t at = 0;
        for (Component* c : _components)
            if (c) {
                c->_registryIndex = at;
                _components[at++] = c;
            }
        _components.resize(at);
        _deadComponents = 0;
    }
    if (_deadObjects > 64 && _deadObjects * 2 > _objects.size()) {
        std::size_t at = 0;
        for (auto& o : _objects)
            if (o) {
                o->_registryIndex = at;
                _objects[at++] = std::move(o);
            }
        _objects.resize(at);
        _deadObjects = 0;
    }
    for (auto& [type, list] : _typeLists) {
        if (list.gaps <= 64 || list.gaps * 2 <= list.entries.size()) continue;
        auto& e = list.entries;
        e.erase(std::remove_if(e.begin(), e.end(), [](const TypedEntry& t) { return !t.component; }), e.end());
        list.gaps = 0;
    }
    for (int k = 0; k < StepKinds; ++k) {
        auto& list = _stepLists[k];
        if (_stepListGaps[k] <= 64 || _stepListGaps[k] * 2 <= list.size()) continue;
        list.erase(std::remove_if(list.begin(), list.end(), [](const Listed& l) { return !l.component; }), list.end());
        _stepListGaps[k] = 0;
    }
}

void Runtime::StepFrames(int frames, float dt) {
    for (int i = 0; i < frames; ++i) Step(dt);
}

void Runtime::StepSeconds(double seconds, float dt) {
    // The target is in game time: at timeScale 0.5, one second with dt 0.1 takes twenty steps, not
    // ten.
    double end = _time.time + seconds - 1e-9;
    while (_time.time < end && !_paused) Step(dt);
    // Paused, the seconds pass in real time only.
    for (double left = end - _time.time; _paused && left > 0 && dt > 0; left -= dt) Step(dt);
}

void Runtime::RunPendingStarts() {
    // Walked by index because a Start may enable more components, which are appended and started
    // in the same pass.
    for (std::size_t i = 0; i < _pendingStart.size(); ++i) {
        Component* c = _pendingStart[i].Get();
        // One switched off before its Start is dropped here; EnableComponent queues it again the
        // next time it is enabled.
        if (!c || c->_started || !c->isActiveAndEnabled()) continue;
        c->_started = true;
        List(c);
        c->Start();
    }
    _pendingStart.clear();
}

void Runtime::SetPaused(bool paused) {
    if (_paused == paused) return;
    _paused = paused;
    Runtime* outer = s_current;
    s_current = this;
    std::size_t n = _components.size();
    for (std::size_t i = 0; i < n; ++i) {
        Component* c = _components[i];
        if (c && c->isActiveAndEnabled() && c->_awoken) c->OnApplicationPause(paused);
    }
    ProcessDestroyQueue();
    s_current = outer;
}

void Runtime::Quit() {
    // Components hear of the pause before the quit; if the app is already paused, only
    // OnApplicationQuit is sent.
    SetPaused(true);
    Runtime* outer = s_current;
    s_current = this;
    std::size_t n = _components.size();
    for (std::size_t i = 0; i < n; ++i) {
        Component* c = _components[i];
        if (c && c->isActiveAndEnabled() && c->_awoken) c->OnApplicationQuit();
    }
    s_current = outer;
}

// ---- worker tasks --------------------------------------------------------------

bool Runtime::OwnerLives(const Task& t) {
    Component* c = t.owner.Get();
    return c && !c->_destroyRequested && !c->gameObject()->IsDestroyRequested();
}

void Runtime::ApplyTasks() {
    // Results are applied in start order; a later task never overtakes an earlier one.
    std::size_t done = 0;
    for (; done < _tasks.size(); ++done) {
        Task& t = _tasks[done];
        ProfileClock::time_point t0 = _profile ? ProfileClock::now() : ProfileClock::time_point{};
        if (_taskPolicy == TaskPolicy::Deterministic) {
            // A task started in frame 5 is applied in frame 6, waiting for its thread if need be,
            // so the speed of the worker does not change the frame its result lands in.
            if (t.startFrame >= _time.frameCount) break;
            t.future.wait();
        } else if (t.future.wait_for(std::chrono::seconds(0)) != std::future_status::ready) {
            break;
        }
        t.future.get();
        Component* owner = t.hasOwner ? t.owner.Get() : nullptr;
        if (_profile) {
            // The wait is told apart from the apply: it is the worker's time the frame sat out.
            const double waited = Lap(t0);
            _profile->stageMs[FrameProfile::TaskWaits] += waited;
            // The caller's stage lap covers the wait as well, so it is taken off in advance: of 5
            // ms with 3 waited, Tasks ends at 2 and TaskWaits at 3.
            _profile->stageMs[FrameProfile::Tasks] -= waited;
            _profile->Call(FrameProfile::TaskWaits, owner ? &typeid(*owner) : nullptr, waited);
        }
        if (!t.hasOwner || OwnerLives(t)) t.apply();
        if (_profile) _profile->Call(FrameProfile::Tasks, owner ? &typeid(*owner) : nullptr, Lap(t0));
    }
    _tasks.erase(_tasks.begin(), _tasks.begin() + static_cast<std::ptrdiff_t>(done));
}

void Runtime::ReportTaskFailure(Log* log, std::exception_ptr failure) {
    std::string what = "unknown failure";
    try {
        // Rethrowing is how a held exception is read, so failure must not be null. Something not
        // derived from std::exception keeps the text "unknown failure".
        std::rethrow_exception(failure);
    } catch (const std::exception& e) {
        what = e.what();
    } catch (...) {
    }
    if (log) log->Error("runtime", "a worker task failed (" + what + "); its result is left empty");
}

void Runtime::FlushTasks() {
    Runtime* outer = s_current;
    s_current = this;
    while (!_tasks.empty()) {
        Task t = std::move(_tasks.front());
        // Taken out before its result is applied, so an apply may start further tasks; the loop
        // waits for those too, whatever the policy.
        _tasks.erase(_tasks.begin());
        t.future.get();
        if (!t.hasOwner || OwnerLives(t)) t.apply();
    }
    s_current = outer;
}

// ---- routines and delayed calls -----------------------------------------------

RoutineHandle Runtime::StartRoutine(Component* owner, Routine routine) {
    auto h = routine.Release();
    if (!h) return {};
    if (!owner || owner->_destroyRequested || !owner->_gameObject->activeInHierarchy()) {
        // The released coroutine has no other owner now, so a refused one has to be destroyed
        // here.
        h.destroy();
        return {};
    }
    std::uint64_t id = _nextId++;
    Runtime* outer = s_current;
    s_current = this;
    // Runs up to the first wait at once. The waits read their clock from Current(), so this
    // runtime must be current meanwhile.
    h.resume();
    s_current = outer;
    if (h.done()) {
        h.destroy();
        return RoutineHandle{id};
    }
    _routines.push_back(RoutineEntry{id, owner, owner->LifeToken(), h});
    return RoutineHandle{id};
}

void Runtime::StopRoutine(RoutineHandle handle) {
    for (auto& r : _routines)
        if (r.id == handle.id) r.stopped = true;
}

void Runtime::StopRoutinesOf(Component* component) {
    for (auto& r : _routines)
        if (r.owner == component) r.stopped = true;
}

std::size_t Runtime::RunningRoutineCount() const {
    std::size_t n = 0;
    for (auto& r : _routines) n += !r.stopped;
    return n;
}

void Runtime::TickRoutines() {
    // Routines started during this walk have already run to their first wait and are first stepped
    // next frame.
    std::size_t n = _routines.size();
    for (std::size_t i = 0; i < n; ++i) {
        // Entries may be appended while routines run; index, do not hold references.
        if (_routines[i].stopped || _routines[i].ownerToken.expired()) {
            _routines[i].stopped = true;
            continue;
        }
        // Read only after the token check above, since the owner's memory may be gone once its
        // token has expired.
        Component* owner = _routines[i].owner;
        // Only the object's activity is asked for; a component that is merely disabled keeps its
        // routines.
        if (!owner->_gameObject->activeInHierarchy()) {
            _routines[i].stopped = true;
            continue;
        }
        auto h = _routines[i].handle;
        ProfileClock::time_point t0 = _profile ? ProfileClock::now() : ProfileClock::time_point{};
        if (Routine::Step(h, _time.time, _time.realTime, _time.frameCount)) _routines[i].stopped = true;
        if (_profile) _profile->Call(FrameProfile::Routines, &typeid(*owner), Lap(t0));
    }
    // A routine can be stopped while it runs (it stops itself): destroy only here.
    auto it = std::remove_if(_routines.begin(), _routines.end(), [](RoutineEntry& r) {
        if (!r.stopped) return false;
        if (r.handle) r.handle.destroy();
        return true;
    });
    _routines.erase(it, _routines.end());
}

DelayedCallHandle Runtime::AddDelayedCall(Component* owner, float delay, std::function<void()> call, bool realTime) {
    DelayedCallHandle id = _nextId++;
    // A delay of zero or less is due at the next TickDelayedCalls; added from inside one, it waits
    // a frame, as that batch is already collected.
    double base = realTime ? _time.realTime : _time.time;
    DelayedCall d{id, owner, owner ? owner->LifeToken() : std::weak_ptr<const char>{}, base + delay, realTime, std::move(call)};
    _delayed.push_back(std::move(d));
    return id;
}

void Runtime::CancelDelayedCall(DelayedCallHandle id) {
    for (auto& d : _delayed)
        if (d.id == id) d.cancelled = true;
    // The call may already have been moved into the batch TickDelayedCalls is running, where the
    // loop above cannot find it; this list lets it be skipped there.
    _cancelledDuringTick.push_back(id);
}

void Runtime::CancelDelayedCallsOf(Component* owner) {
    for (auto& d : _delayed)
        if (d.owner == owner) d.cancelled = true;
}

void Runtime::TickDelayedCalls() {
    std::vector<std::size_t> due;
    for (std::size_t i = 0; i < _delayed.size(); ++i) {
        auto& d = _delayed[i];
        if (d.cancelled) continue;
        double now = d.realTime ? _time.realTime : _time.time;
        if (now + 1e-9 >= d.due) due.push_back(i);
    }
    // Calls run by due time, not by the order added: due at 2.0, 1.5 and 2.0, the second runs
    // first. The stable sort keeps equal ones in the order they were added.
    std::stable_sort(due.begin(), due.end(), [&](std::size_t a, std::size_t b) { return _delayed[a].due < _delayed[b].due; });
    std::vector<DelayedCall> calls;
    for (std::size_t i : due) {
        auto& d = _delayed[i];
        // Moved out before any runs, because a call may add delayed calls and so reallocate
        // _delayed; the moved-from entry is marked for the erase below.
        calls.push_back(std::move(d));
        d.cancelled = true;
    }
    _delayed.erase(std::remove_if(_delayed.begin(), _delayed.end(), [](auto& d) { return d.cancelled; }), _delayed.end());
    for (auto& c : calls) {
        // An earlier call of this batch may have destroyed or cancelled a later one's owner.
        if (c.owner && (c.ownerToken.expired() || c.owner->_destroyRequested || c.owner->_gameObject->_destroyRequested)) continue;
        bool cancelledMeanwhile = false;
        for (DelayedCallHandle id : _cancelledDuringTick) cancelledMeanwhile |= id == c.id;
        if (cancelledMeanwhile) continue;
        ProfileClock::time_point t0 = _profile ? ProfileClock::now() : ProfileClock::time_point{};
        c.call();
        if (_profile) _profile->Call(FrameProfile::DelayedCalls, c.owner ? &typeid(*c.owner) : nullptr, Lap(t0));
    }
    _cancelledDuringTick.clear();
}

}  // namespace Tillwick::Engine
