// What the 3D view shows this frame: the camera, the light of the hour and the meshes to
// draw, gathered from the running scene. Knows nothing of OpenGL.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "app/render/FixtureDressing.h"
#include "app/render/GlRenderer.h"
#include "app/render/Mesh.h"
#include "platform/runtime/Object.h"

struct ImFont;

namespace Tillwick::Quillfen {
class StoreWorld;
}

namespace Tillwick::App {

class TextLayout;

struct WorldLabel {
    Engine::Vector3 position{0};
    std::string text;
};

struct SceneFrame {
    Engine::Matrix4 viewProjection{1.0f};
    RenderFrame render;
    std::vector<WorldLabel> labels;
    bool topDown = false;  // no store geometry yet: a plan of the floor from above
};

class ModelDrawing;
class CharacterDrawing;

class SceneView {
public:
    SceneView();
    ~SceneView();
    // From the running scene's managers.
    SceneFrame Build(int width, int height);
    const MeshLibrary& meshes() const { return _meshes; }

    float renderScale = 1;
    bool blobShadows = true;
    // The font world texts are set in and its atlas texture (none: no world texts).
    const ImFont* font = nullptr;
    unsigned fontAtlas = 0;
    const TextLayout* textLayout = nullptr;  // the HUD's, so signs read in every script
    float shake = 0;  // 0..1: the screen shake standing in for a phone's vibration
    // Looks from here instead of the player's eye when set (pictures of the store).
    bool fixedCamera = false;
    Engine::Vector3 cameraPosition{0};
    Engine::Vector2 cameraAngles{0};  // yaw, pitch in degrees

private:
    void Dress(Quillfen::StoreWorld* world);
    void TopDown(int width, int height, SceneFrame& frame) const;
    DrawInstance Box(const Engine::Vector3& center, const Engine::Vector3& size, const Engine::Vector3& color,
                     const Engine::Quaternion& rotation = Engine::Quaternion(1, 0, 0, 0)) const;

    MeshLibrary _meshes;
    MeshLibrary::Id _cube = 0, _blob = 0, _dressing = -1, _outside = -1;
    Engine::Vector3 _door{0};
    float _doorRadius = 0;
    Engine::Ref<Quillfen::StoreWorld> _dressedFor;
    NamedFixtures _fixtures;
    std::unique_ptr<ModelDrawing> _models;
    std::unique_ptr<CharacterDrawing> _characters;
    InteriorLighting _interior;
    Engine::Vector3 _sign{0};
};

// The camera looking through a transform, in the game's axes (x right, y up, z forward).
Engine::Matrix4 ViewFrom(const Engine::Vector3& eye, const Engine::Quaternion& rotation);

}  // namespace Tillwick::App
