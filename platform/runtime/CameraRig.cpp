// Choosing the live camera and blending between cameras.
#include "platform/runtime/CameraRig.h"

#include <algorithm>

#include "platform/runtime/GameObject.h"
#include "platform/runtime/Render.h"
#include "platform/runtime/Runtime.h"

namespace Tillwick::Engine {

namespace {

// Slow out of the old view and into the new one.
float EaseInOut(float t) { return t * t * (3 - 2 * t); }

}  // namespace

CameraPose PoseOf(const Camera& camera) {
    const Transform& t = camera.transform();
    return {t.position(), t.rotation(), camera.fieldOfView};
}

// Considers only rig cameras of this runtime and returns null when there are none. On equal
// priority the larger enabledOrder wins: orders 3 and 5 pick 5.
Camera* CameraBrain::Choose() const {
    Camera* best = nullptr;
    for (Camera* c : Camera::Enabled())
        if (c->inRig && &c->runtime() == &runtime() &&
            (!best || c->priority > best->priority || (c->priority == best->priority && c->enabledOrder() > best->enabledOrder())))
            best = c;
    return best;
}

void CameraBrain::Advance(float dt) {
    Camera* live = Choose();
    // With no candidate the last output stays as it is.
    if (!live) return;
    // The first camera, or a blend time of zero or less, cuts. Clearing both times also drops a
    // blend under way.
    if (!_started || (_live.Get() != live && defaultBlendTime <= 0)) {
        _blendLeft = _blendTime = 0;
    } else if (_live.Get() != live) {
        _from = _output;  // from wherever the view is, even mid-blend
        _blendTime = _blendLeft = defaultBlendTime;
    }
    _live = Ref<Camera>(live);
    _started = true;
    // Read anew on each call, so a blend follows a moving target.
    CameraPose to = PoseOf(*live);
    if (_blendLeft > 0) {
        _blendLeft = std::max(0.0f, _blendLeft - dt);
        // _blendLeft above zero implies a positive _blendTime, so the division holds. With 0.1875
        // of 0.75 seconds left, progress 0.75 eases to about 0.84.
        float t = EaseInOut(1.0f - _blendLeft / _blendTime);
        _output.position = glm::mix(_from.position, to.position, t);
        _output.rotation = glm::slerp(_from.rotation, to.rotation, t);
        _output.fieldOfView = Lerp(_from.fieldOfView, to.fieldOfView, t);
    } else {
        _output = to;
    }
}

void CameraBrain::LateUpdate() { Advance(runtime().time().unscaledDeltaTime); }

}  // namespace Tillwick::Engine
