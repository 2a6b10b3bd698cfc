// Moving a character's capsule through the world: sweep, stop short of what it hits, slide
// along it. A function of (position, motion, world queries), so it is testable without a
// physics library behind the queries.
#pragma once

#include <vector>

#include "platform/physics/PhysicsTypes.h"

namespace Tillwick::Engine {

struct CharacterSweepHit {
    float fraction = 1;  // of the swept motion, 0..1
    Vector3 point{0};
    Vector3 normal{0};   // points away from the surface hit, toward the character
    Collider* collider = nullptr;
};

// The world as the motor sees it: where does the capsule, moved from `from` to `to`,
// first touch something solid?
class ICharacterSweeper {
public:
    virtual ~ICharacterSweeper() = default;
    virtual bool Sweep(const Vector3& from, const Vector3& to, CharacterSweepHit& hit) const = 0;
};

namespace CollisionFlags {
inline constexpr unsigned None = 0;
inline constexpr unsigned Sides = 1;
inline constexpr unsigned Above = 2;
inline constexpr unsigned Below = 4;
}  // namespace CollisionFlags

struct CharacterMotorSettings {
    float skinWidth = 0.02f;          // gap kept to surfaces, so the next sweep starts clear
    float slopeLimitDegrees = 45.0f;  // steeper surfaces count as walls
    int maxIterations = 4;
};

struct CharacterMoveHit {
    CharacterSweepHit hit;
    Vector3 moveDirection{0};  // normalised direction of the motion being made when it hit
    float moveLength = 0;      // length of that motion
};

struct CharacterMoveResult {
    Vector3 position{0};
    unsigned flags = CollisionFlags::None;
    std::vector<CharacterMoveHit> hits;
};

CharacterMoveResult SlideMove(const Vector3& start, const Vector3& motion, const ICharacterSweeper& world,
                              const CharacterMotorSettings& settings = {});
// The same into `result`, whose hit list keeps its storage: a character moved every frame
// allocates nothing.
void SlideMove(const Vector3& start, const Vector3& motion, const ICharacterSweeper& world,
               const CharacterMotorSettings& settings, CharacterMoveResult& result);

}  // namespace Tillwick::Engine
