// The registry of enabled cameras.
#include "platform/runtime/Render.h"

#include <algorithm>

namespace Tillwick::Engine {

namespace {
std::vector<Camera*>& EnabledCameras() {
    static std::vector<Camera*> cameras;
    return cameras;
}
std::uint64_t g_cameraOrder = 0;
}  // namespace

const std::vector<Camera*>& Camera::Enabled() { return EnabledCameras(); }

void Camera::OnEnable() {
    // The count is raised before it is stored, so the first camera gets 1 and 0 stays for one
    // never enabled; enabling a camera again draws a new, higher number.
    _enabledOrder = ++g_cameraOrder;
    EnabledCameras().push_back(this);
}

void Camera::OnDisable() {
    auto& list = EnabledCameras();
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
}

}  // namespace Tillwick::Engine
