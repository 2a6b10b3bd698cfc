// Drawing authored models.
#include "app/render/ModelDrawing.h"

#include <algorithm>

#include "models/Model.h"
#include "models/ModelObject.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/runtime/GameObject.h"
#include "platform/runtime/Runtime.h"

namespace Tillwick::App {

using Engine::Matrix4;
using Engine::Vector3;
using Quillfen::PartShape;

namespace {

// Parts further than this are drawn with fewer triangles; small ones further still as boxes,
// and the smallest (caps, stems, seams) not at all once they would cover a few pixels.
constexpr float kLowDetail = 6.0f;
constexpr float kBoxOnly = 9.0f;
constexpr float kTinyPart = 0.03f;  // metres, the part's largest side
constexpr float kTinyGone = 9.0f;

Matrix4 Scale(const Vector3& s) { return glm::scale(Matrix4(1.0f), s); }

}  // namespace

Surface SurfaceForMaterial(const std::string& material) {
    if (material == "metal") return Surface::Metal;
    if (material == "wood") return Surface::Wood;
    if (material == "cardboard") return Surface::Cardboard;
    if (material == "paper") return Surface::Label;
    if (material == "glass") return Surface::Glass;
    if (material == "fruit" || material == "plastic") return Surface::Skin;
    if (material == "cloth") return Surface::Cloth;
    return Surface::Plain;
}

ModelDrawing::ModelDrawing(MeshLibrary& meshes, MeshLibrary::Id blob) : _blob(blob) {
    _box.near = _box.far = meshes.Get("part box", [](Mesh& m) { m.AddBox(Vector3(0), Vector3(1), Vector3(1)); });
    _cylinder.near = meshes.Get("part cylinder", [](Mesh& m) { m.AddCylinder({0, -0.5f, 0}, 0.5f, 1, Vector3(1), Surface::Plain, 14); });
    _cylinder.far = meshes.Get("part cylinder low", [](Mesh& m) { m.AddCylinder({0, -0.5f, 0}, 0.5f, 1, Vector3(1), Surface::Plain, 6); });
    _sphere.near = meshes.Get("part sphere", [](Mesh& m) { m.AddSphere(Vector3(0), 0.5f, Vector3(1), Surface::Plain, 7, 12); });
    _sphere.far = meshes.Get("part sphere low", [](Mesh& m) { m.AddSphere(Vector3(0), 0.5f, Vector3(1), Surface::Plain, 3, 6); });
    // A rounded box reads as a box with bevelled edges: a slightly smaller core and slabs.
    _rounded.near = meshes.Get("part rounded box", [](Mesh& m) {
        const float b = 0.06f;
        m.AddBox(Vector3(0), {1 - 2 * b, 1, 1 - 2 * b}, Vector3(1));
        m.AddBox(Vector3(0), {1, 1 - 2 * b, 1 - 2 * b}, Vector3(1));
        m.AddBox(Vector3(0), {1 - 2 * b, 1 - 2 * b, 1}, Vector3(1));
    });
    _rounded.far = _box.near;
}

void ModelDrawing::AddPart(int shape, const Vector3& size, const Engine::Color& color, const std::string& material,
                           const Matrix4& world, const Vector3& eye, std::vector<DrawInstance>& out) const {
    const Shape* s = nullptr;
    switch (static_cast<PartShape>(shape)) {
        case PartShape::Box: s = &_box; break;
        case PartShape::Cylinder: s = &_cylinder; break;
        case PartShape::Sphere: s = &_sphere; break;
        case PartShape::RoundedBox: s = &_rounded; break;
        default: return;
    }
    float distance = glm::length(Vector3(world[3]) - eye);
    float largest = std::max({size.x, size.y, size.z});
    if (distance > kTinyGone && largest < kTinyPart) return;
    DrawInstance d;
    d.mesh = distance > kLowDetail ? s->far : s->near;
    if (distance > kBoxOnly && largest < 0.2f) d.mesh = _box.near;
    d.model = world * Scale(size);
    d.tint = Vector3(color.r, color.g, color.b);
    d.surface = static_cast<float>(SurfaceForMaterial(material));
    out.push_back(d);
}

void ModelDrawing::AddScenePieces(Engine::Runtime& runtime, const Vector3& eye, RenderFrame& frame) const {
    for (Quillfen::ModelPiece* piece : runtime.FindObjectsOfType<Quillfen::ModelPiece>()) {
        // Volumes the game tests against, not parts of the look.
        if (piece->shape == PartShape::None || piece->role == Quillfen::PartRole::Trigger || piece->role == Quillfen::PartRole::SafeArea) continue;
        Engine::GameObject* o = piece->gameObject();
        if (!o->activeInHierarchy()) continue;
        AddPart(static_cast<int>(piece->shape), piece->size, piece->color, piece->material, o->transform.localToWorldMatrix(), eye, frame.instances);
    }
    // Something loose (a box) darkens the floor under it: far fewer bodies than parts, so
    // they are asked for their model rather than every part for a body.
    for (Engine::Rigidbody* body : runtime.FindObjectsOfType<Engine::Rigidbody>()) {
        Engine::GameObject* o = body->gameObject();
        if (!o->activeInHierarchy() || !o->GetComponent<Quillfen::ModelPiece>()) continue;
        Vector3 at = o->transform.position();
        float r = 0.5f;
        if (auto* c = o->GetComponent<Engine::Collider>()) r = std::max(c->bounds().Size().x, c->bounds().Size().z) * 0.8f;
        float lift = std::clamp(at.y, 0.0f, 2.0f);
        DrawInstance blob;
        blob.model = glm::translate(Matrix4(1.0f), Vector3(at.x, 0.004f, at.z)) * Scale(Vector3(r * 2 * (1 + lift * 0.4f), 1, r * 2 * (1 + lift * 0.4f)));
        blob.mesh = _blob;
        frame.blobs.push_back(blob);
    }
}

void ModelDrawing::AddTree(const Quillfen::ModelPart& part, const Matrix4& parent, const Vector3& eye,
                           std::vector<DrawInstance>& out) const {
    Matrix4 world = parent * Quillfen::LocalMatrix(part);
    AddPart(static_cast<int>(part.shape), part.size, part.color, part.material, world, eye, out);
    for (const auto& c : part.children) AddTree(c, world, eye, out);
}

void ModelDrawing::AddModel(const Quillfen::Model& model, const Matrix4& at, const Vector3& eye,
                            std::vector<DrawInstance>& out) const {
    AddTree(model.root, at, eye, out);
}

}  // namespace Tillwick::App
