// Base of the scene managers with one live instance each. The instance belongs to the
// running scene: a manager of a later scene (or a later test's runtime) finds the old
// reference dead and takes its place.
#pragma once

#include "platform/runtime/GameObject.h"
#include "platform/runtime/Runtime.h"

namespace Tillwick::Quillfen {

template <class T>
class AbstractSingleton : public Engine::Component {
public:
    static T* Instance() { return s_Instance.Get(); }

    // The creation step: a second live manager destroys its own object.
    void Awake() final {
        if (T* live = s_Instance.Get(); live && live != this) {
            runtime().Destroy(gameObject());
            return;
        }
        s_Instance = static_cast<T*>(this);
        OnAwake();
    }

protected:
    virtual void OnAwake() {}

private:
    static inline Engine::Ref<T> s_Instance;
};

// The "last created wins" and "a second one destroys itself" patterns of the components
// that keep their own instance slot.
template <class T>
bool ClaimInstance(Engine::Ref<T>& slot, T* self, bool destroyDuplicate) {
    if (destroyDuplicate) {
        if (T* live = slot.Get(); live && live != self) {
            self->runtime().Destroy(self->gameObject());
            return false;
        }
    }
    slot = self;
    return true;
}

}  // namespace Tillwick::Quillfen
