// The contact sheet.
#include "scene/ContactSheet.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "models/ModelObject.h"
#include "platform/runtime/GameObject.h"
#include "platform/runtime/Runtime.h"
#include "platform/widgets/Widgets.h"
#include "scene/GameScene.h"

namespace Tillwick::Quillfen {

using Engine::Vector3;

namespace {

// The name under a model, read from the camera's side (+z), with spaces for underscores,
// shrunk to the room it has.
void Label(Engine::Runtime& rt, const std::string& name, const Vector3& at, float millimetres, float room) {
    Engine::GameObject* o = rt.CreateObject("Label " + name);
    o->transform.SetPositionAndRotation(at, Engine::EulerDegrees({-60, 0, 0}));
    auto* text = o->AddComponent<Engine::Text>();
    auto slash = name.find('/');
    text->text = slash == std::string::npos ? name : name.substr(slash + 1);
    std::replace(text->text.begin(), text->text.end(), '_', ' ');
    // A letter is about 0.8 of the capitals' height wide.
    const float wide = static_cast<float>(text->text.size()) * millimetres * 0.8f / 1000.0f;
    if (wide > room) millimetres *= room / wide;
    text->fontSize = millimetres;
    text->color = {1, 1, 1, 1};
}

// How far a model reaches either side of its origin.
float HalfWidth(const ModelPart& part, const Engine::Matrix4& parent) {
    Engine::Matrix4 m = parent * LocalMatrix(part);
    float w = part.shape == PartShape::None ? 0.0f : std::abs(m[3].x) + part.size.x * 0.5f;
    for (const auto& c : part.children) w = std::max(w, HalfWidth(c, m));
    return w;
}

void Place(Engine::Runtime& rt, const Model& model, const Vector3& at, float scale, float labelMillimetres, float labelAhead,
           float room) {
    Engine::GameObject* o = BuildModel(rt, model);
    o->transform.SetPosition(at);
    o->transform.SetLocalScale(Vector3(scale));
    Label(rt, model.name, at + Vector3(0, 0.035f, labelAhead), labelMillimetres, room);
}

}  // namespace

SheetCamera BuildContactSheet(const GameScene& scene) {
    SheetCamera camera;
    if (!scene.models) return camera;
    Engine::Runtime& rt = Engine::Runtime::Current();
    auto racks = scene.models->OfKind(ModelKind::Rack);
    auto items = scene.models->OfKind(ModelKind::Item);
    auto boxes = scene.models->OfKind(ModelKind::Box);
    for (auto* crate : scene.models->OfKind(ModelKind::Crate)) boxes.push_back(crate);
    // On the road in front of the store: racks in two rows at the back, the boxes before
    // them, the products (three times their size, to be seen) in rows nearest the camera.
    const float back = -17;
    for (int row = 0; row < 2; ++row) {
        std::size_t begin = row * (racks.size() + 1) / 2, end = (row + 1) * (racks.size() + 1) / 2;
        float width = 0;
        for (std::size_t i = begin; i < end && i < racks.size(); ++i) width += 2 * HalfWidth(racks[i]->root, Engine::Matrix4(1.0f)) + 0.6f;
        float x = -width / 2;
        for (std::size_t i = begin; i < end && i < racks.size(); ++i) {
            float half = HalfWidth(racks[i]->root, Engine::Matrix4(1.0f));
            Place(rt, *racks[i], {x + half, 0, back + row * 2.6f}, 1, 160, 0.8f, 2 * half + 0.5f);
            x += 2 * half + 0.6f;
        }
    }
    // Boxes in two rows with their names staggered, products in rows of nine: room for names
    // that read at 1280x720.
    const std::size_t boxesPerRow = (boxes.size() + 1) / 2;
    for (std::size_t i = 0; i < boxes.size(); ++i) {
        const float col = static_cast<float>(i % boxesPerRow) - (static_cast<float>(boxesPerRow) - 1) * 0.5f;
        Place(rt, *boxes[i], {col * 1.2f, 0, back + 4.4f + static_cast<float>(i / boxesPerRow) * 1.2f}, 1.2f, 100, 0.5f, 1.15f);
    }
    const int perRow = 9;
    for (std::size_t i = 0; i < items.size(); ++i) {
        float col = static_cast<float>(i % perRow) - (perRow - 1) * 0.5f;
        float row = static_cast<float>(i / perRow);
        Place(rt, *items[i], {col * 1.3f, 0, back + 7.2f + row * 1.1f}, 3, 110, 0.45f, 1.25f);
    }
    const float rows = std::ceil(static_cast<float>(items.size()) / perRow);
    // A dark mat under the boxes and products: white names read on it, where the road and
    // the pavement's light stones would swallow some.
    Model mat;
    mat.name = "Sheet mat";
    mat.kind = ModelKind::Prop;
    mat.root.shape = PartShape::Box;
    mat.root.size = Vector3(perRow * 1.3f + 0.6f, 0.02f, 3.9f + rows * 1.1f);
    mat.root.position = Vector3(0, 0.01f, 0);
    mat.root.color = {0.13f, 0.14f, 0.16f, 1};
    Engine::GameObject* matObject = BuildModel(rt, mat);
    matObject->transform.SetPosition({0, 0, back + 3.6f + mat.root.size.z * 0.5f});
    // Close over the products, the racks at the top of the picture.
    camera.position = Vector3(0, 7.0f, back + 9.0f + rows * 1.1f);
    camera.angles = Engine::Vector2(180, 49);
    return camera;
}

}  // namespace Tillwick::Quillfen
