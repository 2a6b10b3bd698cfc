// Scene objects and transforms.
#include "platform/runtime/GameObject.h"

#include <algorithm>
#include <atomic>

#include "platform/runtime/Runtime.h"

namespace Tillwick::Engine {
namespace {
// Keeps the scene tree's poses, cached world matrices, change stamps and activation in step. A
// changed local value goes through Touch, which takes a new stamp from this shared counter and
// marks the subtree stale; the next read of a matrix or stamp rebuilds it through the parents.
// SetActive and SetParent both end in RefreshActive, which reports switches to the runtime.
// Components are registered with that same runtime and hand their routines and delayed calls to
// it.
std::atomic<std::uint64_t> g_stampCounter{1};
}

// ---- Transform -------------------------------------------------------------

void Transform::Touch() {
    _stamp = g_stampCounter++;
    MarkStale();
}

// The matrix and the chain's stamp are read apart, so either being fresh means the children
// may be fresh too.
void Transform::MarkStale() {
    // Reading a child's matrix or stamp refreshes its parents' too, so when both are stale here
    // nothing below can be fresh and the walk can stop.
    if (_worldStale && _chainStampStale) return;
    // A stamp read since the last change makes the next change news. Reading a stamp reads
    // the parents' too, so a parent's change reaches every watched child read since.
    if (_watched && !_chainStampStale && !_owner._destroyRequested)
        if (TransformWatcher* w = _owner._runtime.transformWatcher()) w->TransformChanged(_owner);
    // Set only after the watcher test above, which needs the old _chainStampStale to tell whether
    // the stamp was read since the last change.
    _worldStale = _inverseStale = _chainStampStale = true;
    for (GameObject* c : _owner._children) c->transform.MarkStale();
}

// The counter holds the next stamp to give out, hence the minus one. Before any change this is 0,
// the stamp of an untouched transform.
std::uint64_t Transform::LatestChangeStamp() { return g_stampCounter.load() - 1; }

// Takes the larger of the own stamp and the parent chain's: own 5 under a parent at 9 gives 9. The
// recursion caches the result in each stale parent it passes, which also arms their watcher notice
// again.
std::uint64_t Transform::ChangeStamp() const {
    if (!_chainStampStale) return _chainStamp;
    std::uint64_t s = _stamp;
    if (_owner._parent) s = std::max(s, _owner._parent->transform.ChangeStamp());
    _chainStamp = s;
    _chainStampStale = false;
    return s;
}

// Setting the value a transform already has is no change: a character standing still, or
// a controller writing the same pose each frame, leaves everything downstream asleep.
void Transform::SetLocalPosition(const Vector3& p) {
    if (p == _localPosition) return;
    _localPosition = p;
    Touch();
}
void Transform::SetLocalRotation(const Quaternion& q) {
    // Normalized before the comparison, so a scaled copy of the current rotation counts as no
    // change. The comparison is by component, so q and -q differ although they turn alike.
    Quaternion n = glm::normalize(q);
    if (n == _localRotation) return;
    _localRotation = n;
    Touch();
}
void Transform::SetLocalScale(const Vector3& s) {
    if (s == _localScale) return;
    _localScale = s;
    Touch();
}

const Matrix4& Transform::localToWorldMatrix() const {
    if (!_worldStale) return _world;
    // Read right to left: a point is scaled, then rotated, then moved.
    Matrix4 local = glm::translate(Matrix4(1.0f), _localPosition) * glm::mat4_cast(_localRotation) *
                    glm::scale(Matrix4(1.0f), _localScale);
    _world = _owner._parent ? _owner._parent->transform.localToWorldMatrix() * local : local;
    _worldStale = false;
    // The inverse is left for worldToLocalMatrix to compute, so callers that only need the forward
    // matrix don't pay for it.
    _inverseStale = true;
    return _world;
}

const Matrix4& Transform::worldToLocalMatrix() const {
    // Must come before the test below, since a rebuild here is what marks the inverse stale.
    const Matrix4& world = localToWorldMatrix();
    if (_inverseStale) {
        _worldInverse = glm::inverse(world);
        _inverseStale = false;
    }
    return _worldInverse;
}

Vector3 Transform::position() const {
    if (!_owner._parent) return _localPosition;
    return Vector3(_owner._parent->transform.localToWorldMatrix() * Vector4(_localPosition, 1.0f));
}

// Multiplies the local rotations up the chain, each parent on the left, instead of taking the
// matrix apart, so scale in the chain can't distort the result.
Quaternion Transform::rotation() const {
    Quaternion q = _localRotation;
    for (GameObject* p = _owner._parent; p; p = p->_parent) q = p->transform._localRotation * q;
    return q;
}

// A product by component that ignores rotation. Under a parent scaled (2,1,1), a child turned 90
// degrees about Z still reports (2,1,1), though its own X axis then lies along the parent's
// unscaled Y.
Vector3 Transform::lossyScale() const {
    Vector3 s = _localScale;
    for (GameObject* p = _owner._parent; p; p = p->_parent) s *= p->transform._localScale;
    return s;
}

void Transform::SetPosition(const Vector3& p) {
    if (!_owner._parent) {
        SetLocalPosition(p);
        return;
    }
    SetLocalPosition(Vector3(_owner._parent->transform.worldToLocalMatrix() * Vector4(p, 1.0f)));
}

void Transform::SetRotation(const Quaternion& q) {
    if (!_owner._parent) {
        SetLocalRotation(q);
        return;
    }
    // World rotation is parent * local, so the parent's inverse goes on the left to leave the
    // local part.
    SetLocalRotation(glm::inverse(_owner._parent->transform.rotation()) * q);
}

void Transform::SetPositionAndRotation(const Vector3& p, const Quaternion& q) {
    SetPosition(p);
    SetRotation(q);
}

Vector3 Transform::TransformPoint(const Vector3& local) const {
    return Vector3(localToWorldMatrix() * Vector4(local, 1.0f));
}

Vector3 Transform::InverseTransformPoint(const Vector3& world) const {
    return Vector3(worldToLocalMatrix() * Vector4(world, 1.0f));
}

void Transform::Rotate(const Vector3& axis, float degrees) {
    // Multiplying on the right turns about the object's own axis; on the left it would turn about
    // the parent's.
    SetLocalRotation(_localRotation * AngleAxisDegrees(degrees, axis));
}

void Transform::LookAt(const Vector3& worldTarget, const Vector3& up) {
    Vector3 dir = worldTarget - position();
    // A target at the object's own position gives no direction to normalize, so the rotation stays
    // as it is.
    if (glm::length(dir) < 1e-6f) return;
    dir = glm::normalize(dir);
    // glm::quatLookAt looks down -Z; our forward is +Z.
    SetRotation(glm::quatLookAt(-dir, up));
}

Transform* Transform::parent() const { return _owner._parent ? &_owner._parent->transform : nullptr; }

void Transform::SetParent(Transform* newParent, bool worldPositionStays) {
    GameObject* target = newParent ? newParent->gameObject() : nullptr;
    if (target == _owner._parent) return;
    // Walks up from the new parent; meeting this object there means a cycle, which would make
    // every walk up the parents endless.
    for (GameObject* p = target; p; p = p->_parent)
        if (p == &_owner) return;  // cannot parent under own child

    // Read before the links change, because all three are computed through the old parent.
    Vector3 worldPos = position();
    Quaternion worldRot = rotation();
    Vector3 worldScale = lossyScale();

    if (_owner._parent) {
        auto& siblings = _owner._parent->_children;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), &_owner), siblings.end());
    }
    _owner._parent = target;
    if (target) target->_children.push_back(&_owner);

    if (worldPositionStays) {
        SetPosition(worldPos);
        SetRotation(worldRot);
        Vector3 parentScale = target ? target->transform.lossyScale() : Vector3(1.0f);
        // World scale 6 under a parent scale of 2 becomes local 3. An axis where the parent's
        // scale is 0 keeps the world value instead of dividing by zero. Written directly, as the
        // Touch below covers it.
        for (int i = 0; i < 3; ++i) _localScale[i] = parentScale[i] != 0 ? worldScale[i] / parentScale[i] : worldScale[i];
    }
    // Needed even if no local value changed: the cached matrices and stamp were computed through
    // the old parent.
    Touch();
    _owner.RefreshActive(target ? target->_activeInHierarchy : true);
}

std::size_t Transform::childCount() const { return _owner._children.size(); }
Transform* Transform::GetChild(std::size_t index) const {
    return index < _owner._children.size() ? &_owner._children[index]->transform : nullptr;
}

// Takes one name per pass: "arm/hand" finds "arm", moves start to 4, then finds "hand" below it
// and stops. The first live child with a matching name is taken, active or not, and there is no
// going back to try a later sibling of the same name.
Transform* Transform::Find(const std::string& path) const {
    const GameObject* node = &_owner;
    std::size_t start = 0;
    while (start <= path.size()) {
        std::size_t slash = path.find('/', start);
        std::string part = path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        const GameObject* next = nullptr;
        for (GameObject* c : node->_children)
            if (c->name == part && !c->_destroyRequested) {
                next = c;
                break;
            }
        if (!next) return nullptr;
        node = next;
        if (slash == std::string::npos) break;
        start = slash + 1;
    }
    return node == &_owner ? nullptr : &const_cast<GameObject*>(node)->transform;
}

// Sibling order is kept only in the parent's child list, so this does nothing for a root. A
// reorder takes no new stamp, so ChangeStamp doesn't show it.
void Transform::SetAsLastSibling() {
    if (!_owner._parent) return;
    auto& s = _owner._parent->_children;
    s.erase(std::remove(s.begin(), s.end(), &_owner), s.end());
    s.push_back(&_owner);
}

void Transform::SetAsFirstSibling() {
    if (!_owner._parent) return;
    auto& s = _owner._parent->_children;
    s.erase(std::remove(s.begin(), s.end(), &_owner), s.end());
    s.insert(s.begin(), &_owner);
}

int Transform::GetSiblingIndex() const {
    if (!_owner._parent) return 0;
    auto& s = _owner._parent->_children;
    return static_cast<int>(std::find(s.begin(), s.end(), &_owner) - s.begin());
}

// ---- GameObject ------------------------------------------------------------

GameObject::GameObject(Runtime& runtime, std::string n) : name(std::move(n)), _runtime(runtime) {}

GameObject::~GameObject() = default;

// Under an inactive parent only the object's own flag changes; it takes effect when the parent
// becomes active.
void GameObject::SetActive(bool value) {
    if (_activeSelf == value) return;
    _activeSelf = value;
    RefreshActive(_parent ? _parent->_activeInHierarchy : true);
}

void GameObject::RefreshActive(bool parentActive) {
    bool now = parentActive && _activeSelf;
    // The children depend only on this result and their own flags, so an unchanged result ends the
    // walk.
    if (now == _activeInHierarchy) return;
    _activeInHierarchy = now;
    // Parents switch first on activation, children first on deactivation.
    if (now) _runtime.OnObjectActivated(this);
    // Loops over a copy, so the loop stays valid if a runtime callback adds, removes or reparents
    // children.
    for (GameObject* c : std::vector<GameObject*>(_children)) c->RefreshActive(now);
    if (!now) _runtime.OnObjectDeactivated(this);
}

// Out-of-range layers are clamped, so 40 becomes 31. Touch makes a layer change visible to readers
// of ChangeStamp although the pose is the same.
void GameObject::SetLayer(int layer) { _layer = layer < 0 ? 0 : (layer > 31 ? 31 : layer); transform.Touch(); }

void GameObject::SetLayerRecursively(int layer) {
    SetLayer(layer);
    for (GameObject* c : _children) c->SetLayerRecursively(layer);
}

void GameObject::DontDestroyOnLoad() {
    transform.SetParent(nullptr, true);
    _dontDestroyOnLoad = true;
}

void GameObject::Attach(std::unique_ptr<Component> component) {
    Component* raw = component.get();
    // The owner must be set before Register, since the component reaches its transform and runtime
    // through it. _components owns the object; _componentView holds the same pointers in the same
    // order.
    raw->_gameObject = this;
    _components.push_back(std::move(component));
    _componentView.push_back(raw);
    _runtime.Register(raw);
}

// ---- Component -------------------------------------------------------------

Component::~Component() = default;

Transform& Component::transform() const { return _gameObject->transform; }
Runtime& Component::runtime() const { return _gameObject->runtime(); }

bool Component::isActiveAndEnabled() const {
    return _enabled && _gameObject && _gameObject->activeInHierarchy() && !_destroyRequested;
}

void Component::SetEnabled(bool value) {
    if (_enabled == value) return;
    _enabled = value;
    // Before awakening or under an inactive object only the flag is stored, and the runtime isn't
    // called.
    if (!_awoken || !_gameObject->activeInHierarchy()) return;
    if (value)
        runtime().EnableComponent(this);
    else
        runtime().DisableComponent(this);
}

RoutineHandle Component::StartRoutine(Routine routine) { return runtime().StartRoutine(this, std::move(routine)); }

void Component::StopRoutine(RoutineHandle& handle) {
    if (handle) runtime().StopRoutine(handle);
    handle = {};
}

void Component::StopAllRoutines() { runtime().StopRoutinesOf(this); }

DelayedCallHandle Component::Invoke(float delaySeconds, std::function<void()> call, bool realTime) {
    return runtime().AddDelayedCall(this, delaySeconds, std::move(call), realTime);
}

void Component::CancelInvoke(DelayedCallHandle handle) { runtime().CancelDelayedCall(handle); }
void Component::CancelAllInvokes() { runtime().CancelDelayedCallsOf(this); }

}  // namespace Tillwick::Engine
