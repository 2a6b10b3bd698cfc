// Authored models drawn from their parts: every active part of a model built into the
// scene (racks, shelves, price tags, boxes, products), or a model straight from the
// library (the contact sheet). Parts share a few unit meshes, scaled to each part's box,
// with lower-detail versions further away.
#pragma once

#include <vector>

#include "app/render/GlRenderer.h"
#include "app/render/Mesh.h"

namespace Tillwick::Engine {
class Runtime;
}
namespace Tillwick::Quillfen {
struct Model;
struct ModelPart;
}  // namespace Tillwick::Quillfen

namespace Tillwick::App {

class ModelDrawing {
public:
    ModelDrawing(MeshLibrary& meshes, MeshLibrary::Id blob);

    // Every active, shaped part in the running scene; loose boxes get a soft shadow.
    void AddScenePieces(Engine::Runtime& runtime, const Engine::Vector3& eye, RenderFrame& frame) const;
    // A model from the library with its root at `at`.
    void AddModel(const Quillfen::Model& model, const Engine::Matrix4& at, const Engine::Vector3& eye,
                  std::vector<DrawInstance>& out) const;

private:
    struct Shape {
        MeshLibrary::Id near = 0, far = 0;
    };
    void AddPart(int shape, const Engine::Vector3& size, const Engine::Color& color, const std::string& material,
                 const Engine::Matrix4& world, const Engine::Vector3& eye, std::vector<DrawInstance>& out) const;
    void AddTree(const Quillfen::ModelPart& part, const Engine::Matrix4& parent, const Engine::Vector3& eye,
                 std::vector<DrawInstance>& out) const;

    Shape _box, _cylinder, _sphere, _rounded;
    MeshLibrary::Id _blob = 0;
};

// The pattern a model material is drawn with.
Surface SurfaceForMaterial(const std::string& material);

}  // namespace Tillwick::App
