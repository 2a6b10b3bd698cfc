// Base of scene objects and components, and the weak reference that sees destruction.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace Tillwick::Engine {

class Object {
public:
    Object();
    virtual ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    std::uint64_t InstanceId() const { return _instanceId; }
    // Shared with every Ref to this object; it expires when the object is gone.
    std::weak_ptr<const char> LifeToken() const { return _lifeToken; }

private:
    std::shared_ptr<const char> _lifeToken;
    std::uint64_t _instanceId;
};

// A reference that compares as dead once its object has been destroyed.
template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* object) : _ptr(object) {
        if (object) _token = object->LifeToken();
    }
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Ref(const Ref<U>& other) : Ref(static_cast<T*>(other.Get())) {}

    T* Get() const { return _token.expired() ? nullptr : _ptr; }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }
    explicit operator bool() const { return Get() != nullptr; }
    bool operator==(const Ref& other) const { return Get() == other.Get(); }
    bool operator==(const T* other) const { return Get() == other; }
    // Was ever set, even if dead now (the "missing vs destroyed" distinction).
    bool WasAssigned() const { return _ptr != nullptr; }

private:
    T* _ptr = nullptr;
    std::weak_ptr<const char> _token;
};

}  // namespace Tillwick::Engine
