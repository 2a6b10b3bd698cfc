// The virtual-camera rig's brain: the live camera is the enabled one with the highest
// priority (the most recently enabled among equals); a change of live camera blends the
// view from where it was to the new camera over the default blend time. The front-end
// draws from the brain's output; the game reads it to know where the view is.
#pragma once

#include "platform/runtime/Component.h"
#include "platform/runtime/Math.h"
#include "platform/runtime/Object.h"

namespace Tillwick::Engine {

class Camera;

struct CameraPose {
    Vector3 position{0};
    Quaternion rotation{1, 0, 0, 0};
    float fieldOfView = 60;
};

class CameraBrain : public Component {
public:
    // Seconds a change of live camera takes; 0 cuts.
    float defaultBlendTime = 0.75f;

    Camera* liveCamera() const { return _live.Get(); }
    const CameraPose& output() const { return _output; }
    bool IsBlending() const { return _blendLeft > 0; }
    float blendProgress() const { return _blendTime > 0 ? 1.0f - _blendLeft / _blendTime : 1.0f; }

    // Picks the live camera and moves the view; LateUpdate calls it with the frame time
    // (unscaled: a paused game still blends its cameras).
    void Advance(float dt);
    void LateUpdate() override;

private:
    Camera* Choose() const;
    Ref<Camera> _live;
    CameraPose _from, _output;
    float _blendLeft = 0, _blendTime = 0;
    bool _started = false;
};

CameraPose PoseOf(const Camera& camera);

}  // namespace Tillwick::Engine
