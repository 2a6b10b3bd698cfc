// What the navigation mesh is baked from (walkable surfaces, obstacles) and the agents
// that walk it.
#pragma once

#include <limits>

#include "platform/runtime/Component.h"
#include "platform/runtime/Math.h"

namespace Tillwick::Engine {

class NavigationSystem;

// A walkable floor: the top face of a box in the object's local space.
class NavSurface : public Component {
public:
    explicit NavSurface(const Vector3& size = Vector3(1), const Vector3& center = Vector3(0)) : size(size), center(center) {}
    Vector3 size;
    Vector3 center;

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    friend class NavigationSystem;
    NavigationSystem* _system = nullptr;
};

// A solid thing agents walk around: a box in its object's local space (an object may
// carry several). Switching one on or off rebakes the mesh at the next frame; moving one
// waits for a rescan.
class NavObstacle : public Component {
public:
    explicit NavObstacle(const Vector3& size = Vector3(1), const Vector3& center = Vector3(0)) : size(size), center(center) {}
    Vector3 size;
    Vector3 center;
    float padding = 0;  // extra clearance beyond the agents' radius

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    friend class NavigationSystem;
    NavigationSystem* _system = nullptr;
};

// An object that walks the mesh to a destination, avoiding the other agents. Its
// transform follows the agent; moving the transform by other code puts the agent there.
class NavAgent : public Component {
public:
    float maxSpeed = 1.5f;
    float maxAcceleration = 8.0f;
    float radius = 0.3f;
    float height = 1.8f;
    // The end of a path counts as reached this close to it.
    float endReachedDistance = 0.5f;
    // False holds the agent where it is (its path is still worked out).
    bool canMove = true;
    bool updateRotation = true;
    float rotationSpeed = 360.0f;  // degrees per second, turning toward the way it walks

    // Sets where to go and asks for a path there.
    void SetDestination(const Vector3& destination);
    Vector3 destination() const { return _destination; }
    bool hasDestination() const { return _hasDestination; }
    // Asks for a new path to the current destination.
    void SearchPath();
    // Forgets the destination and stands still.
    void ClearPath();

    bool pathPending() const { return _pending || _searchRequested; }
    bool hasPath() const { return _hasPath; }
    // Within endReachedDistance of the end of its path (which stops short of an
    // unreachable destination).
    bool reachedEndOfPath() const { return _hasPath && !pathPending() && _arrived; }
    // Within endReachedDistance of the destination itself.
    bool reachedDestination() const;
    // Along the path from here to its end; infinite when there is no path.
    float remainingDistance() const;
    Vector3 velocity() const { return _velocity; }
    bool onNavMesh() const { return _index >= 0; }

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    friend class NavigationSystem;
    NavigationSystem* _system = nullptr;
    int _index = -1;                 // crowd slot
    Vector3 _destination{0};
    bool _hasDestination = false;
    bool _searchRequested = false;
    bool _pending = false;
    bool _hasPath = false;
    bool _arrived = false;
    unsigned int _targetRef = 0;
    Vector3 _pathEnd{0};
    Vector3 _lastWritten{0};
    bool _written = false;
    Vector3 _velocity{0};
    float _appliedSpeed = -1;
    mutable float _remaining = std::numeric_limits<float>::infinity();
    mutable std::uint64_t _remainingFrame = ~std::uint64_t{0};
};

}  // namespace Tillwick::Engine
