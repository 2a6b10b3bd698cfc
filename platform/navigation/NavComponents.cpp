// Navigation components: registration with the system and the agent's own queries.
#include "platform/navigation/NavComponents.h"

#include <cmath>
#include <cstdint>

#include "platform/navigation/NavigationSystem.h"
#include "platform/runtime/GameObject.h"

namespace Tillwick::Engine {

// Enabled surfaces, obstacles and agents register with the navigation system of their runtime and
// leave it when disabled; without a system nothing is registered. SetDestination only stores a
// target and raises a request flag through SearchPath. The agent's queries then judge progress
// from its flags, the path's end and its current position.
void NavSurface::OnEnable() {
    if (auto* s = NavigationSystem::Of(runtime())) s->Register(this);
}
void NavSurface::OnDisable() {
    if (_system) _system->Unregister(this);
}

void NavObstacle::OnEnable() {
    if (auto* s = NavigationSystem::Of(runtime())) s->Register(this);
}
void NavObstacle::OnDisable() {
    if (_system) _system->Unregister(this);
}

void NavAgent::OnEnable() {
    if (auto* s = NavigationSystem::Of(runtime())) s->Register(this);
}
void NavAgent::OnDisable() {
    if (_system) _system->Unregister(this);
}

void NavAgent::SetDestination(const Vector3& destination) {
    _destination = destination;
    _hasDestination = true;
    SearchPath();
}

// An existing path is kept, but clearing _arrived makes both reached queries answer false until
// arrival is set again.
void NavAgent::SearchPath() {
    if (!_hasDestination) return;
    _searchRequested = true;
    _arrived = false;
    _unreachable = false;
    _noWay = false;
}

bool NavAgent::reachedEndOfPath() const {
    if (!_hasPath || pathPending() || !_arrived) return false;
    if (_noWay) return true;  // no path at all: its end is wherever the agent is
    Vector3 p = transform().position();
    // Measured on the ground plane from the current position, so an agent pushed away after
    // arriving reads false again.
    return std::hypot(p.x - _pathEnd.x, p.z - _pathEnd.z) <= endReachedDistance + 1e-3f;
}

void NavAgent::ClearPath() {
    _hasDestination = false;
    _searchRequested = false;
    _pending = false;
    _hasPath = false;
    _arrived = false;
    _unreachable = false;
    _noWay = false;
    if (_system) _system->StopAgent(*this);
}

// A path can end short of the target, so the target itself is tested too, allowing a height
// difference of up to the agent's own height.
bool NavAgent::reachedDestination() const {
    if (!reachedEndOfPath()) return false;
    Vector3 p = transform().position();
    float dx = p.x - _destination.x, dz = p.z - _destination.z;
    return std::sqrt(dx * dx + dz * dz) <= endReachedDistance + 1e-3f && std::fabs(p.y - _destination.y) <= height;
}

float NavAgent::remainingDistance() const {
    if (!_hasPath) return std::numeric_limits<float>::infinity();
    if (_arrived) {
        if (_noWay) return 0;
        Vector3 p = transform().position();
        return std::sqrt((p.x - _pathEnd.x) * (p.x - _pathEnd.x) + (p.z - _pathEnd.z) * (p.z - _pathEnd.z));
    }
    if (!_system) return std::numeric_limits<float>::infinity();
    std::uint64_t frame = runtime().time().frameCount;
    // The system is asked at most once per frame; further calls in that frame return the stored
    // distance.
    if (frame != _remainingFrame) {
        _remaining = _system->RemainingDistanceOf(*this);
        _remainingFrame = frame;
    }
    return _remaining;
}

}  // namespace Tillwick::Engine
