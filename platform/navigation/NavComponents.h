// What the navigation mesh is baked from (walkable surfaces, obstacles) and the agents
// that walk it.
#pragma once

#include <limits>
#include <vector>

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
// carry several). Switching one on or off, moving, turning or scaling it, or moving it to
// another layer rebuilds the tiles of the mesh around it before the next path query or
// agent step, whatever the order of those changes.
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
    // What the mesh was last built with, to notice any change.
    struct Shape {
        std::uint64_t stamp = 0;
        int layer = -1;
        Vector3 size{0}, center{0};
        float padding = 0;
        bool operator==(const Shape&) const = default;
    };
    NavigationSystem* _system = nullptr;
    bool _known = false;  // `_built` describes it
    Shape _built;
    bool _inMesh = false;  // cut out of the mesh (not on an ignored layer)
    Vector2 _areaMin{0}, _areaMax{0};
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
    // Stopped within endReachedDistance of the end of its path (which stops short of an
    // unreachable destination). An agent moved away from there by other code stops
    // reporting it and walks back. Arrived agents hold their spots: others walk around them.
    bool reachedEndOfPath() const;
    // The destination cannot be walked to: the path ends short of it (a closed room), or no
    // path can be made at all (a destination or an agent off the mesh), in which case the
    // path ends where the agent stands. Known within a second of the request.
    bool destinationUnreachable() const { return _unreachable && !pathPending(); }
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
    bool _parked = false;            // at rest: in the crowd for the others to walk around, stepped by no one
    bool _alone = false;             // nobody near: walks its straight path by itself, outside the crowd's step
    bool _crowded = false;           // someone is near enough to be avoided (worked out each frame)
    std::vector<Vector3> _route;     // while alone: the corners still ahead, the path's end last
    std::size_t _leg = 0;            // the corner walked toward
    float _speed = 0;
    // The heading it was last turned to, while its rotation is still the one written then.
    bool _headingKnown = false;
    float _heading = 0;
    Quaternion _headingRotation{1, 0, 0, 0};
    Vector3 _destination{0};
    bool _hasDestination = false;
    bool _searchRequested = false;
    bool _pending = false;
    bool _hasPath = false;
    bool _arrived = false;
    bool _unreachable = false;
    bool _noWay = false;        // no path could be made at all
    double _waitingSince = -1;  // asked for a path while off the mesh, since then
    unsigned int _targetRef = 0;
    Vector3 _pathEnd{0};
    Vector3 _lastWritten{0};
    bool _written = false;
    Vector3 _velocity{0};
    float _appliedSpeed = -1;
    bool _appliedGhost = false;
    bool _appliedShortcuts = false;
    double _windowTime = -1;  // start of the window its progress is judged over
    Vector3 _windowStart{0};
    double _ghostUntil = -1;
    mutable float _remaining = std::numeric_limits<float>::infinity();
    mutable std::uint64_t _remainingFrame = ~std::uint64_t{0};
};

}  // namespace Tillwick::Engine
