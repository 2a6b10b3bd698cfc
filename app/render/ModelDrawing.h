// Authored models drawn from their parts: every active part of a model built into the
// scene (racks, shelves, price tags, boxes, products), or a model straight from the
// library (the contact sheet). Parts share a few unit meshes, scaled to each part's box,
// with lower-detail versions further away.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "app/render/GlRenderer.h"
#include "app/render/Mesh.h"
#include "app/render/Occlusion.h"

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

    // Every active, shaped part in the running scene that can be on screen; loose boxes get
    // a soft shadow. The frame's view and projection must be set.
    void AddScenePieces(Engine::Runtime& runtime, const Engine::Vector3& eye, RenderFrame& frame);
    // A model from the library with its root at `at`.
    void AddModel(const Quillfen::Model& model, const Engine::Matrix4& at, const Engine::Vector3& eye,
                  std::vector<DrawInstance>& out) const;

    // Parts worked out afresh in the last AddScenePieces (moved, changed, or new), and
    // models left out whole as off screen.
    int partsRedone() const { return _redone; }
    int modelsCulled() const { return _modelsCulled; }
    // Models on screen but wholly behind the solid boxes of nearer ones, left out too, and
    // parts of models in view that are.
    int modelsHidden() const { return _modelsHidden; }
    int partsHidden() const { return _partsHidden; }
    // What the last frame's solid boxes cover, for other things to be tested against.
    const CoarseOcclusion& occlusion() const { return _occlusion; }

private:
    struct Shape {
        MeshLibrary::Id near = 0, far = 0;
    };
    // A whole model in the scene (a rack with what stands on it, a box): the box around its
    // parts, so one that cannot be on screen is skipped without looking at them.
    struct Group {
        Engine::Vector3 lo{0}, hi{0};
        bool dirty = true;   // a part changed: the box is worked out again after the frame
        int testedFrame = -1, hiddenTestedFrame = -1;
        bool visible = true;  // this frame: in the frustum, then not hidden
        int parts = 0;
    };
    // A product on a shelf (what stands on a slot): far away it is drawn as one box around
    // its parts, in the colour and material of its largest part.
    struct Product {
        Engine::Vector3 lo{0}, hi{0}, tint{0};
        float surface = 0, largest = 0;
        bool dirty = true;
        int drawnFrame = -1;
        int parts = 0;
    };
    // A drawn part as it was last seen; redone only when its transform chain or its look
    // changed, so a still rack costs a few comparisons a frame.
    struct Part {
        std::uint64_t id = 0, stamp = 0;
        int shape = 0;
        Engine::Vector3 size{0};
        Engine::Color color{};
        std::string material;
        const Shape* mesh = nullptr;
        Engine::Matrix4 model{1.0f};  // world with the part's size
        Engine::Vector3 at{0}, tint{0}, lo{0}, hi{0};
        float surface = 0, largest = 0, scale = 0;
        bool solid = false;  // a box large enough to hide what stands behind it
        int redoneFrame = -1;
        Group* group = nullptr;
        std::uint64_t groupId = 0;
        Product* product = nullptr;  // none: not part of a product on a shelf
        std::uint64_t productId = 0;
    };
    const Shape* ShapeOf(int shape) const;
    bool Redo(Part& part, const void* piece, std::uint64_t stamp);
    void Emit(const Part& part, const Engine::Vector3& eye, std::vector<DrawInstance>& out) const;
    void UpdateGroups();
    void UpdateProducts();
    void AddPart(int shape, const Engine::Vector3& size, const Engine::Color& color, const std::string& material,
                 const Engine::Matrix4& world, const Engine::Vector3& eye, std::vector<DrawInstance>& out) const;
    void AddTree(const Quillfen::ModelPart& part, const Engine::Matrix4& parent, const Engine::Vector3& eye,
                 std::vector<DrawInstance>& out) const;

    const MeshLibrary& _meshes;
    Shape _box, _cylinder, _sphere, _rounded;
    MeshLibrary::Id _blob = 0;
    std::vector<Part> _parts, _spare;  // in the order the runtime lists the pieces
    std::vector<std::size_t> _walked;  // this frame's drawn parts, by their place in _parts
    CoarseOcclusion _occlusion;
    std::unordered_map<std::uint64_t, Group> _groups;
    std::unordered_map<std::uint64_t, Product> _products;
    int _frame = 0, _redone = 0, _modelsCulled = 0, _modelsHidden = 0, _partsHidden = 0;
};

// The pattern a model material is drawn with.
Surface SurfaceForMaterial(const std::string& material);

}  // namespace Tillwick::App
