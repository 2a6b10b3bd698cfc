// Scene objects: name, activation, layer, hierarchy, transform and components.
#pragma once

#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/runtime/Component.h"
#include "platform/runtime/Math.h"
#include "platform/runtime/Object.h"

namespace Tillwick::Engine {

class GameObject;

class Transform {
public:
    explicit Transform(GameObject& owner) : _owner(owner) {}

    GameObject* gameObject() const { return &_owner; }

    Vector3 localPosition() const { return _localPosition; }
    Quaternion localRotation() const { return _localRotation; }
    Vector3 localScale() const { return _localScale; }
    void SetLocalPosition(const Vector3& p);
    void SetLocalRotation(const Quaternion& q);
    void SetLocalScale(const Vector3& s);
    Vector3 localEulerAngles() const { return ToEulerDegrees(_localRotation); }
    void SetLocalEulerAngles(const Vector3& degrees) { SetLocalRotation(EulerDegrees(degrees)); }

    Vector3 position() const;
    Quaternion rotation() const;
    Vector3 lossyScale() const;
    void SetPosition(const Vector3& p);
    void SetRotation(const Quaternion& q);
    Vector3 eulerAngles() const { return ToEulerDegrees(rotation()); }
    void SetEulerAngles(const Vector3& degrees) { SetRotation(EulerDegrees(degrees)); }
    void SetPositionAndRotation(const Vector3& p, const Quaternion& q);

    Vector3 forward() const { return rotation() * Vectors::Forward(); }
    Vector3 right() const { return rotation() * Vectors::Right(); }
    Vector3 up() const { return rotation() * Vectors::Up(); }

    // Kept from the last time they were asked for until this transform or a parent changes,
    // so a frame drawing or querying a still scene multiplies no parent chains.
    const Matrix4& localToWorldMatrix() const;
    const Matrix4& worldToLocalMatrix() const;
    // Whether localToWorldMatrix() would recompute (something in the chain moved since).
    bool WorldMatrixStale() const { return _worldStale; }
    Vector3 TransformPoint(const Vector3& local) const;
    Vector3 InverseTransformPoint(const Vector3& world) const;
    void Translate(const Vector3& worldDelta) { SetPosition(position() + worldDelta); }
    void Rotate(const Vector3& axis, float degrees);  // about a local axis
    void LookAt(const Vector3& worldTarget, const Vector3& up = Vectors::Up());

    // Grows whenever this transform or a parent changes; lets the physics and render
    // layers skip objects that did not move.
    std::uint64_t ChangeStamp() const;
    // From now on the runtime's transform watcher hears of this transform's first change (its
    // own or a parent's) after each read of its stamp: a world of still objects is told
    // what moved instead of asking each of them.
    void Watch() { _watched = true; }
    // The newest stamp handed out to any transform: unchanged means nothing moved anywhere.
    static std::uint64_t LatestChangeStamp();

    Transform* parent() const;
    void SetParent(Transform* newParent, bool worldPositionStays = true);
    std::size_t childCount() const;
    Transform* GetChild(std::size_t index) const;
    Transform* Find(const std::string& path) const;  // "a/b/c" below this transform
    void SetAsLastSibling();
    void SetAsFirstSibling();
    int GetSiblingIndex() const;

private:
    friend class GameObject;
    void Touch();
    // A stale transform's children are stale too, so marking stops at one already marked.
    void MarkStale();
    GameObject& _owner;
    Vector3 _localPosition{0};
    Quaternion _localRotation{1, 0, 0, 0};
    Vector3 _localScale{1};
    std::uint64_t _stamp = 0;
    mutable Matrix4 _world{1.0f};
    mutable Matrix4 _worldInverse{1.0f};
    mutable bool _worldStale = true;
    mutable bool _inverseStale = true;
    mutable std::uint64_t _chainStamp = 0;  // the newest stamp of this transform and its parents
    mutable bool _chainStampStale = true;
    bool _watched = false;
};

// Hears of watched transforms that changed (see Transform::Watch).
class TransformWatcher {
public:
    virtual ~TransformWatcher() = default;
    virtual void TransformChanged(GameObject& object) = 0;
};

class GameObject : public Object {
public:
    GameObject(Runtime& runtime, std::string name);
    ~GameObject() override;

    std::string name;
    Transform transform{*this};

    Runtime& runtime() const { return _runtime; }

    bool activeSelf() const { return _activeSelf; }
    bool activeInHierarchy() const { return _activeInHierarchy; }
    void SetActive(bool value);

    int layer() const { return _layer; }
    void SetLayer(int layer);  // 0..31
    void SetLayerRecursively(int layer);

    std::string tag;
    // Survives a scene reload (moved to the root first).
    void DontDestroyOnLoad();
    bool dontDestroyOnLoad() const { return _dontDestroyOnLoad; }

    template <class T, class... Args>
    T* AddComponent(Args&&... args) {
        static_assert(std::is_base_of_v<Component, T>);
        auto owned = std::make_unique<T>(std::forward<Args>(args)...);
        T* raw = owned.get();
        Attach(std::move(owned));
        return raw;
    }

    template <class T>
    T* GetComponent() const {
        for (auto& c : _components)
            if (!c->_destroyRequested)
                if (auto* t = dynamic_cast<T*>(c.get())) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> GetComponents() const {
        std::vector<T*> out;
        for (auto& c : _components)
            if (!c->_destroyRequested)
                if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
        return out;
    }
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const {
        if (!includeInactive && !_activeInHierarchy) return nullptr;
        if (auto* t = GetComponent<T>()) return t;
        for (auto* child : _children)
            if (auto* t = child->GetComponentInChildren<T>(includeInactive)) return t;
        return nullptr;
    }
    template <class T>
    void GetComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const {
        if (!includeInactive && !_activeInHierarchy) return;
        for (auto* t : GetComponents<T>()) out.push_back(t);
        for (auto* child : _children) child->GetComponentsInChildren<T>(out, includeInactive);
    }
    template <class T>
    T* GetComponentInParent() const {
        for (const GameObject* o = this; o; o = o->_parent)
            if (auto* t = o->GetComponent<T>()) return t;
        return nullptr;
    }

    const std::vector<Component*>& components() const { return _componentView; }
    const std::vector<GameObject*>& children() const { return _children; }
    GameObject* parentObject() const { return _parent; }
    bool IsDestroyRequested() const { return _destroyRequested; }

private:
    friend class Transform;
    friend class Runtime;
    friend class Component;
    void Attach(std::unique_ptr<Component> component);
    void RefreshActive(bool parentActive);
    void MarkTransformChanged();

    Runtime& _runtime;
    bool _activeSelf = true;
    bool _activeInHierarchy = true;
    bool _dontDestroyOnLoad = false;
    bool _destroyRequested = false;
    int _layer = 0;
    std::size_t _registryIndex = 0;  // in the runtime's object list
    GameObject* _parent = nullptr;
    std::vector<GameObject*> _children;
    std::vector<std::unique_ptr<Component>> _components;
    std::vector<Component*> _componentView;
};

// Shows or hides an object that may be missing (an optional widget of a layout).
inline void Show(GameObject* o, bool shown) {
    if (o) o->SetActive(shown);
}

}  // namespace Tillwick::Engine
