// Drawing authored models.
#include "app/render/ModelDrawing.h"

#include <algorithm>
#include <iterator>

#include "app/render/Frustum.h"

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
constexpr float kBoxOnly = 7.0f;
constexpr float kTinyPart = 0.03f;  // metres, the part's largest side
constexpr float kTinyGone = 7.0f;
// Products on shelves further than this are one box each.
constexpr float kWholeProduct = 7.0f;
// How far ahead in last frame's parts a piece is looked for before it counts as new.
constexpr std::size_t kLookAhead = 512;
// A box part hides what stands behind it once two of its sides are at least this long (a
// rack's back panel, side or shelf board).
constexpr float kSolidSide = 0.4f;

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

ModelDrawing::ModelDrawing(MeshLibrary& meshes, MeshLibrary::Id blob) : _meshes(meshes), _blob(blob) {
    _box.near = _box.far = meshes.Get("part box", [](Mesh& m) { m.AddBox(Vector3(0), Vector3(1), Vector3(1)); });
    _cylinder.near = meshes.Get("part cylinder", [](Mesh& m) { m.AddCylinder({0, -0.5f, 0}, 0.5f, 1, Vector3(1), Surface::Plain, 12); });
    _cylinder.far = meshes.Get("part cylinder low", [](Mesh& m) { m.AddCylinder({0, -0.5f, 0}, 0.5f, 1, Vector3(1), Surface::Plain, 6); });
    _sphere.near = meshes.Get("part sphere", [](Mesh& m) { m.AddSphere(Vector3(0), 0.5f, Vector3(1), Surface::Plain, 6, 10); });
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

const ModelDrawing::Shape* ModelDrawing::ShapeOf(int shape) const {
    switch (static_cast<PartShape>(shape)) {
        case PartShape::Box: return &_box;
        case PartShape::Cylinder: return &_cylinder;
        case PartShape::Sphere: return &_sphere;
        case PartShape::RoundedBox: return &_rounded;
        default: return nullptr;
    }
}

void ModelDrawing::AddPart(int shape, const Vector3& size, const Engine::Color& color, const std::string& material,
                           const Matrix4& world, const Vector3& eye, std::vector<DrawInstance>& out) const {
    const Shape* s = ShapeOf(shape);
    if (!s) return;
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

// Whether the part is as it was; if not, everything drawn from it is worked out again.
bool ModelDrawing::Redo(Part& p, const void* object, std::uint64_t stamp) {
    const auto& piece = *static_cast<const Quillfen::ModelPiece*>(object);
    const int shape = static_cast<int>(piece.shape);
    if (p.id == piece.InstanceId() && p.stamp == stamp && p.shape == shape && p.size == piece.size && p.color == piece.color &&
        p.material == piece.material)
        return false;
    p.id = piece.InstanceId();
    p.stamp = stamp;
    p.shape = shape;
    p.size = piece.size;
    p.color = piece.color;
    p.material = piece.material;
    p.mesh = ShapeOf(shape);
    const Matrix4& world = piece.gameObject()->transform.localToWorldMatrix();
    p.model = world * Scale(piece.size);
    p.at = Vector3(world[3]);
    p.tint = LinearColor(Vector3(piece.color.r, piece.color.g, piece.color.b));
    p.surface = static_cast<float>(SurfaceForMaterial(piece.material));
    p.largest = std::max({piece.size.x, piece.size.y, piece.size.z});
    const Vector3 sides(glm::length(Vector3(p.model[0])), glm::length(Vector3(p.model[1])), glm::length(Vector3(p.model[2])));
    p.scale = std::max({sides.x, sides.y, sides.z});
    p.solid = piece.shape == PartShape::Box && (sides.x >= kSolidSide) + (sides.y >= kSolidSide) + (sides.z >= kSolidSide) >= 2;
    // The unit meshes fill -0.5..0.5 on each axis.
    Vector3 extent = (glm::abs(Vector3(p.model[0])) + glm::abs(Vector3(p.model[1])) + glm::abs(Vector3(p.model[2]))) * 0.5f;
    p.lo = Vector3(p.model[3]) - extent;
    p.hi = Vector3(p.model[3]) + extent;
    // The whole model it belongs to (the furthest ancestor built from parts), and the
    // product it is part of (the ancestor standing on a slot), if any.
    const Engine::GameObject* top = piece.gameObject();
    const Engine::GameObject* product = nullptr;
    for (const Engine::GameObject* a = top; a->parentObject(); a = a->parentObject()) {
        const Engine::GameObject* parent = a->parentObject();
        const auto* built = parent->GetComponent<Quillfen::ModelPiece>();
        if (!built) continue;
        top = parent;
        if (!product && built->role == Quillfen::PartRole::Slot) product = a;
    }
    if (!p.group || p.groupId != top->InstanceId()) {
        p.groupId = top->InstanceId();
        p.group = &_groups[p.groupId];
    }
    if (!product) {
        p.product = nullptr;
        p.productId = 0;
    } else if (!p.product || p.productId != product->InstanceId()) {
        p.productId = product->InstanceId();
        p.product = &_products[p.productId];
    }
    p.group->dirty = true;
    return true;
}

void ModelDrawing::Emit(const Part& p, const Vector3& eye, std::vector<DrawInstance>& out) const {
    if (Product* whole = p.product) {
        // Already drawn whole this frame (a part of it changed since: it is redrawn from
        // its parts next frame).
        if (whole->drawnFrame == _frame) return;
        Vector3 centre = (whole->lo + whole->hi) * 0.5f, v = centre - eye;
        if (!whole->dirty && glm::dot(v, v) > kWholeProduct * kWholeProduct) {
            whole->drawnFrame = _frame;
            DrawInstance d;
            d.mesh = _box.near;
            d.model = glm::translate(Matrix4(1.0f), centre) * Scale(whole->hi - whole->lo);
            d.tint = whole->tint;
            d.linearTint = true;
            d.surface = whole->surface;
            d.radius = glm::length(whole->hi - whole->lo) * 0.5f;
            out.push_back(d);
            return;
        }
    }
    Vector3 v = p.at - eye;
    float distance2 = glm::dot(v, v);
    if (distance2 > kTinyGone * kTinyGone && p.largest < kTinyPart) return;
    DrawInstance d;
    d.mesh = distance2 > kLowDetail * kLowDetail ? p.mesh->far : p.mesh->near;
    if (distance2 > kBoxOnly * kBoxOnly && p.largest < 0.2f) d.mesh = _box.near;
    d.model = p.model;
    d.tint = p.tint;
    d.linearTint = true;
    d.surface = p.surface;
    d.radius = _meshes.entries()[static_cast<std::size_t>(d.mesh)].radius * p.scale;
    out.push_back(d);
}

// The boxes around products whose parts changed, and their largest part's look.
void ModelDrawing::UpdateProducts() {
    bool any = false;
    for (auto& [id, w] : _products)
        if (w.dirty) {
            w.lo = Vector3(1e30f);
            w.hi = Vector3(-1e30f);
            w.largest = -1;
            any = true;
        }
    if (any)
        for (const Part& p : _parts) {
            Product* w = p.product;
            if (!w || !w->dirty) continue;
            w->lo = glm::min(w->lo, p.lo);
            w->hi = glm::max(w->hi, p.hi);
            Vector3 extent = p.hi - p.lo;
            float volume = extent.x * extent.y * extent.z;
            if (volume > w->largest) {
                w->largest = volume;
                w->tint = p.tint;
                w->surface = p.surface;
            }
        }
    for (auto& [id, w] : _products) w.dirty = false;
    if (_frame % 300 != 0) return;
    for (auto& [id, w] : _products) w.parts = 0;
    for (const Part& p : _parts)
        if (p.product) ++p.product->parts;
    std::erase_if(_products, [](const auto& entry) { return entry.second.parts == 0; });
}

// The boxes of models whose parts changed, from their parts as they are now; now and then
// models no part belongs to any more are forgotten.
void ModelDrawing::UpdateGroups() {
    bool any = false;
    for (auto& [id, g] : _groups)
        if (g.dirty) {
            g.lo = Vector3(1e30f);
            g.hi = Vector3(-1e30f);
            any = true;
        }
    if (any)
        for (const Part& p : _parts)
            if (p.group->dirty) {
                p.group->lo = glm::min(p.group->lo, p.lo);
                p.group->hi = glm::max(p.group->hi, p.hi);
            }
    for (auto& [id, g] : _groups) g.dirty = false;
    if (_frame % 300 != 0) return;
    for (auto& [id, g] : _groups) g.parts = 0;
    for (const Part& p : _parts) ++p.group->parts;
    std::erase_if(_groups, [](const auto& entry) { return entry.second.parts == 0; });
}

void ModelDrawing::AddScenePieces(Engine::Runtime& runtime, const Vector3& eye, RenderFrame& frame) {
    ++_frame;
    _redone = _modelsCulled = _modelsHidden = _partsHidden = 0;
    const Engine::Matrix4 viewProjection = frame.projection * frame.view;
    const Frustum frustum(viewProjection);
    // The runtime lists pieces in the order they were made, so this frame's drawn pieces
    // meet last frame's parts in the same order: a piece gone or hidden since is skipped
    // over, one new or shown again gets a new part. Only a frame with such a change moves
    // the parts into a new list.
    std::size_t read = 0;
    bool merging = false;
    _spare.clear();
    _walked.clear();
    for (Quillfen::ModelPiece* piece : runtime.ComponentsOfType<Quillfen::ModelPiece>()) {
        // Volumes the game tests against, not parts of the look.
        if (piece->shape == PartShape::None || piece->role == Quillfen::PartRole::Trigger || piece->role == Quillfen::PartRole::SafeArea) continue;
        Engine::GameObject* o = piece->gameObject();
        if (!o->activeInHierarchy() || !ShapeOf(static_cast<int>(piece->shape))) continue;
        const std::uint64_t id = piece->InstanceId();
        std::size_t found = read;
        if (found < _parts.size() && _parts[found].id != id) {
            const std::size_t limit = std::min(_parts.size(), read + kLookAhead);
            while (found < limit && _parts[found].id != id) ++found;
            if (found == limit) found = _parts.size();
            if (!merging) {
                merging = true;
                std::move(_parts.begin(), _parts.begin() + static_cast<std::ptrdiff_t>(read), std::back_inserter(_spare));
            }
        }
        Part* p = nullptr;
        if (merging) {
            _spare.push_back(found < _parts.size() ? std::move(_parts[found]) : Part{});
            p = &_spare.back();
            _walked.push_back(_spare.size() - 1);
            if (found < _parts.size()) read = found + 1;
        } else {
            if (read == _parts.size()) _parts.emplace_back();
            _walked.push_back(read);
            p = &_parts[read++];
        }
        if (Redo(*p, piece, o->transform.ChangeStamp())) {
            ++_redone;
            p->redoneFrame = _frame;
        }
    }
    if (merging) std::swap(_parts, _spare);
    else _parts.resize(read);
    _spare.clear();
    UpdateGroups();

    // Which models can be on screen, then what their solid boxes cover, then which of them
    // are wholly behind others.
    for (std::size_t i : _walked) {
        Group& g = *_parts[i].group;
        if (g.testedFrame == _frame) continue;
        g.testedFrame = _frame;
        g.visible = frustum.HoldsBox(g.lo, g.hi);
        if (!g.visible) ++_modelsCulled;
    }
    _occlusion.Begin(frame.projection, frame.view);
    for (std::size_t i : _walked)
        if (_parts[i].solid && _parts[i].group->visible) _occlusion.AddBox(_parts[i].model);
    for (std::size_t i : _walked) {
        Part& p = _parts[i];
        Group& g = *p.group;
        if (g.hiddenTestedFrame != _frame) {
            g.hiddenTestedFrame = _frame;
            if (g.visible && _occlusion.Hidden(g.lo, g.hi)) {
                g.visible = false;
                ++_modelsHidden;
            }
        }
        // A product a part of which changed is drawn from its parts from here on, until its
        // box is worked out again after the frame.
        if (p.product && p.redoneFrame == _frame) p.product->dirty = true;
        if (!g.visible) continue;
        // A model partly in view: each of its parts may still be behind something nearer.
        if (_occlusion.Hidden(p.lo, p.hi)) {
            ++_partsHidden;
            continue;
        }
        Emit(p, eye, frame.instances);
    }
    UpdateProducts();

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
