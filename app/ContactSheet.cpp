// The contact sheet.
#include "app/ContactSheet.h"

#include <algorithm>
#include <string>

#include "models/ModelObject.h"
#include "platform/runtime/GameObject.h"
#include "platform/runtime/Runtime.h"
#include "platform/widgets/Widgets.h"
#include "scene/GameScene.h"

namespace Tillwick::App {

using Engine::Vector3;

namespace {

// The name under a model, read from the camera's side (+z).
void Label(Engine::Runtime& rt, const std::string& name, const Vector3& at, float millimetres) {
    // The label is an object of its own at a world position, not a child of the model, so the
    // model's scale does not reach it.
    Engine::GameObject* o = rt.CreateObject("Label " + name);
    o->transform.SetPositionAndRotation(at, Engine::EulerDegrees({-60, 0, 0}));
    auto* text = o->AddComponent<Engine::Text>();
    // Only the part after the first slash is shown, so "a/b" reads "b". A name without a slash is
    // shown whole.
    auto slash = name.find('/');
    text->text = slash == std::string::npos ? name : name.substr(slash + 1);
    text->fontSize = millimetres;
    text->color = {1, 1, 1, 1};
}

// How far a model reaches either side of its origin.
float HalfWidth(const Quillfen::ModelPart& part, const Engine::Matrix4& parent) {
    // Each part's matrix is relative to its parent, so the product carries the part into the
    // model's own space and goes down to the children as their parent.
    Engine::Matrix4 m = parent * Quillfen::LocalMatrix(part);
    // The fourth column, m[3], holds the translation. A part 0.2 wide centred at x = -0.4 reaches
    // 0.4 + 0.1 = 0.5. A part with no shape counts as 0 itself, but its children are still
    // measured.
    float w = part.shape == Quillfen::PartShape::None ? 0.0f : std::abs(m[3].x) + part.size.x * 0.5f;
    for (const auto& c : part.children) w = std::max(w, HalfWidth(c, m));
    return w;
}

// The label goes labelAhead towards +z from the model's origin and 0.01 above it, which keeps it
// off the ground plane.
void Place(Engine::Runtime& rt, const Quillfen::Model& model, const Vector3& at, float scale, float labelMillimetres, float labelAhead) {
    Engine::GameObject* o = Quillfen::BuildModel(rt, model);
    o->transform.SetPosition(at);
    o->transform.SetLocalScale(Vector3(scale));
    Label(rt, model.name, at + Vector3(0, 0.01f, labelAhead), labelMillimetres);
}

}  // namespace

// Rows are laid out from fixed offsets to one back line, and the camera is set from that line too,
// so changing back moves the whole sheet together. Without models nothing is built and the default
// camera is returned.
SheetCamera BuildContactSheet(const Quillfen::GameScene& scene) {
    SheetCamera camera;
    if (!scene.models) return camera;
    Engine::Runtime& rt = Engine::Runtime::Current();
    auto racks = scene.models->OfKind(Quillfen::ModelKind::Rack);
    auto items = scene.models->OfKind(Quillfen::ModelKind::Item);
    auto boxes = scene.models->OfKind(Quillfen::ModelKind::Box);
    // Crates are appended to the boxes and so share their row.
    for (auto* crate : scene.models->OfKind(Quillfen::ModelKind::Crate)) boxes.push_back(crate);
    // On the road in front of the store: racks in two rows at the back, the boxes before
    // them, the products (three times their size, to be seen) in rows nearest the camera.
    const float back = -17;
    for (int row = 0; row < 2; ++row) {
        // The first row takes the larger half: 5 racks give 0 to 3 and 3 to 6. The second end can
        // be one past the list, which is why the loops below also test i against racks.size().
        std::size_t begin = row * (racks.size() + 1) / 2, end = (row + 1) * (racks.size() + 1) / 2;
        float width = 0;
        // This pass only measures the row, with a gap of 0.6 after each rack, so that the next
        // pass can start at half the width left of centre. Both passes must use the same widths
        // and gap.
        for (std::size_t i = begin; i < end && i < racks.size(); ++i) width += 2 * HalfWidth(racks[i]->root, Engine::Matrix4(1.0f)) + 0.6f;
        float x = -width / 2;
        for (std::size_t i = begin; i < end && i < racks.size(); ++i) {
            // x is the left edge of the free space. A rack stands half its width further on,
            // because HalfWidth measures from the origin.
            float half = HalfWidth(racks[i]->root, Engine::Matrix4(1.0f));
            Place(rt, *racks[i], {x + half, 0, back + row * 2.6f}, 1, 110, 0.8f);
            x += 2 * half + 0.6f;
        }
    }
    // The row is centred on x = 0: 4 boxes get offsets -1.5, -0.5, 0.5 and 1.5, times 0.95.
    for (std::size_t i = 0; i < boxes.size(); ++i)
        Place(rt, *boxes[i], {(static_cast<float>(i) - boxes.size() * 0.5f + 0.5f) * 0.95f, 0, back + 4.6f}, 1.2f, 55, 0.45f);
    const int perRow = 13;
    for (std::size_t i = 0; i < items.size(); ++i) {
        // Columns run from -6 to 6. Item 13 starts the second row at column -6, and a last row
        // that is not full stays aligned to the left.
        float col = static_cast<float>(i % perRow) - (perRow - 1) * 0.5f;
        float row = static_cast<float>(i / perRow);
        Place(rt, *items[i], {col * 0.9f, 0, back + 6.0f + row * 1.15f}, 3, 70, 0.5f);
    }
    camera.position = Vector3(0, 6.5f, back + 14.5f);
    camera.angles = Engine::Vector2(180, 36);
    return camera;
}

}  // namespace Tillwick::App
