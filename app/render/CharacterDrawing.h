// Characters drawn as figures of limb parts, posed from their animator: the state and
// the blend out of the previous one pick keyframed poses (walk, idle, reach and pick, pay,
// react, wait, work), the walk cycle follows the distance actually walked, and each
// character keeps its own skin, clothes and hair.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "app/render/GlRenderer.h"
#include "app/render/Mesh.h"
#include "app/render/Occlusion.h"

namespace Tillwick::Engine {
class Animator;
class Runtime;
}  // namespace Tillwick::Engine

namespace Tillwick::App {

// Joint angles in degrees (forward swing positive) and the body's bob and lean.
struct Pose {
    float hip[2] = {0, 0}, knee[2] = {0, 0};
    float shoulder[2] = {0, 0}, shoulderOut[2] = {8, 8}, elbow[2] = {10, 10};
    float lean = 0, headPitch = 0, headTurn = 0, bob = 0;
};

Pose Blend(const Pose& a, const Pose& b, float t);
// The pose of a state at `time` seconds into it; `stride` is the walk cycle's phase (0..1).
Pose PoseOf(const std::string& state, float time, float stride);

struct CharacterLook {
    Engine::Vector3 skin{0.8f, 0.62f, 0.5f}, shirt{0.3f, 0.5f, 0.7f}, trousers{0.2f, 0.22f, 0.3f}, hair{0.2f, 0.15f, 0.1f};
    Engine::Vector3 shoes{0.12f};
    bool longHair = false;
    float height = 1.0f;  // scale
};

// A stable look for a character: the same one every frame and every run.
CharacterLook LookFor(unsigned seed, bool female, bool uniform);

// Whether an animator plays a character (drawn as a figure, not as its colliders).
bool IsCharacter(const Engine::Animator* animator);

class CharacterDrawing {
public:
    CharacterDrawing(MeshLibrary& meshes, MeshLibrary::Id blob);
    // Every active object with a character's animator (customers, cashiers, applicants);
    // those wholly behind what `hiddenBehind` holds (racks drawn this frame) are left out.
    void AddCharacters(Engine::Runtime& runtime, RenderFrame& frame, const CoarseOcclusion* hiddenBehind = nullptr);
    // One figure at `root` (feet, facing +z) in `pose`, `distance` metres from the eye.
    void AddFigure(const Engine::Matrix4& root, const Pose& pose, const CharacterLook& look, RenderFrame& frame,
                   float distance = 0) const;

private:
    struct Track {
        Engine::Vector3 last{0};
        float stride = 0;
        bool seen = false;
    };
    MeshLibrary::Id _limb = 0, _head = 0, _box = 0, _blob = 0;
    MeshLibrary::Id _limbLow = 0, _headLow = 0, _hand = 0;  // for figures further away, and hands
    std::map<const void*, Track> _tracks;
};

}  // namespace Tillwick::App
