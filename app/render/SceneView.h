// What the 3D view shows this frame: the camera, the light of the hour and the boxes to
// draw, gathered from the running scene. Knows nothing of OpenGL.
#pragma once

#include <string>
#include <vector>

#include "app/render/GlRenderer.h"

namespace Tillwick::App {

struct WorldLabel {
    Engine::Vector3 position{0};
    std::string text;
};

struct SceneFrame {
    Engine::Matrix4 viewProjection{1.0f};
    FrameLighting light;
    std::vector<DrawBox> boxes;
    std::vector<WorldLabel> labels;
    bool topDown = false;  // no store geometry yet: a plan of the floor from above
};

// From the running scene's managers.
SceneFrame BuildSceneFrame(int width, int height);

// The camera looking through a transform, in the game's axes (x right, y up, z forward).
Engine::Matrix4 ViewFrom(const Engine::Vector3& eye, const Engine::Quaternion& rotation);

// A box of `size` centred at `center`, turned by `rotation`.
DrawBox Box(const Engine::Vector3& center, const Engine::Vector3& size, const Engine::Vector3& color,
            const Engine::Quaternion& rotation = Engine::Quaternion(1, 0, 0, 0));

}  // namespace Tillwick::App
