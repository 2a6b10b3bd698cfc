// Parts to outlines: points on each part's surface seen from the front, their convex hull.
#include "models/ModelIcons.h"

#include <algorithm>
#include <cmath>

namespace Tillwick::Quillfen {

namespace {

// Turns a model tree into a flat icon as seen from the front. Collect walks the tree, carrying
// each parent's matrix down to its children, and for every visible part flattens points from
// SurfacePoints onto x and y and wraps them with Hull. FrontViewSprite then sorts the resulting
// outlines by depth, measures them together and writes each as one polygon over a card. A hull is
// convex, so a part is drawn as its filled silhouette, with no inner edges.
struct Outline {
    float depth = 0;  // of the part's centre, towards the viewer
    std::vector<Engine::Vector2> hull;
    Engine::Color color;
};

// Points on the part's shape, in the part's own space (its box centred on the origin).
std::vector<Engine::Vector3> SurfacePoints(const ModelPart& part) {
    const Engine::Vector3 h = part.size * 0.5f;
    std::vector<Engine::Vector3> points;
    // Points round a circle, 18 degrees apart; a sphere has half as many steps from pole to pole.
    constexpr int kRound = 20;
    switch (part.shape) {
        case PartShape::Box:
        case PartShape::RoundedBox:
            // Bits 0, 1 and 2 of i choose the sign of x, y and z: i = 5 gives +x, -y, +z. A
            // rounded box uses the same sharp corners.
            for (int i = 0; i < 8; ++i) points.push_back({(i & 1) ? h.x : -h.x, (i & 2) ? h.y : -h.y, (i & 4) ? h.z : -h.z});
            break;
        case PartShape::Cylinder:  // standing along its y
            for (int i = 0; i < kRound; ++i) {
                const float a = 6.2831853f * static_cast<float>(i) / kRound;
                for (float y : {-h.y, h.y}) points.push_back({std::cos(a) * h.x, y, std::sin(a) * h.z});
            }
            break;
        case PartShape::Sphere:
            for (int i = 0; i < kRound; ++i)
                for (int j = 1; j < kRound / 2; ++j) {
                    // b is measured from the upper pole. j runs from 1 to 9, leaving out both
                    // poles, where a whole ring would fall on one point; they are added once
                    // below.
                    const float a = 6.2831853f * static_cast<float>(i) / kRound, b = 3.14159265f * static_cast<float>(j) / (kRound / 2);
                    points.push_back({std::cos(a) * std::sin(b) * h.x, std::cos(b) * h.y, std::sin(a) * std::sin(b) * h.z});
                }
            points.push_back({0, h.y, 0});
            points.push_back({0, -h.y, 0});
            break;
        case PartShape::None:
            break;
    }
    return points;
}

// Positive when o, a, b turn left, zero when they are in line: (0,0), (1,0), (0,1) gives 1.
float Cross(Engine::Vector2 o, Engine::Vector2 a, Engine::Vector2 b) { return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x); }

// Andrew's monotone chain; collinear points dropped.
std::vector<Engine::Vector2> Hull(std::vector<Engine::Vector2> p) {
    // The chain needs its points from left to right, with ties in x ordered by y.
    std::sort(p.begin(), p.end(), [](auto a, auto b) { return a.x < b.x || (a.x == b.x && a.y < b.y); });
    if (p.size() < 3) return {};
    std::vector<Engine::Vector2> h(2 * p.size());
    std::size_t k = 0;
    for (std::size_t i = 0; i < p.size(); ++i) {
        while (k >= 2 && Cross(h[k - 2], h[k - 1], p[i]) <= 1e-9f) --k;
        h[k++] = p[i];
    }
    // The way back, starting from the last point but one. t keeps the finished lower chain from
    // being popped.
    for (std::size_t i = p.size() - 1, t = k + 1; i-- > 0;) {
        while (k >= t && Cross(h[k - 2], h[k - 1], p[i]) <= 1e-9f) --k;
        h[k++] = p[i];
    }
    // The way back ends on the starting point again, so the last entry is dropped: a square fills
    // five entries and keeps four.
    h.resize(k - 1);
    return h;
}

void Collect(const ModelPart& part, const Engine::Matrix4& parent, std::vector<Outline>& out) {
    const Engine::Matrix4 world = parent * LocalMatrix(part);
    // A part that is not drawn still passes its matrix on, and its children are visited below.
    if (part.shape != PartShape::None && part.color.a > 0.05f) {
        std::vector<Engine::Vector2> projected;
        for (const Engine::Vector3& p : SurfacePoints(part)) {
            const Engine::Vector4 w = world * Engine::Vector4(p, 1);
            projected.push_back({w.x, w.y});
        }
        Outline o;
        o.hull = Hull(std::move(projected));
        o.depth = (world * Engine::Vector4(0, 0, 0, 1)).z;
        o.color = part.color;
        // Parts seen edge-on flatten to a line and enclose nothing, so they are left out.
        if (o.hull.size() >= 3) out.push_back(std::move(o));
    }
    for (const ModelPart& child : part.children) Collect(child, world, out);
}

}  // namespace

Engine::Sprite FrontViewSprite(const Model& model, const std::string& name) {
    std::vector<Outline> outlines;
    Collect(model.root, Engine::Matrix4(1.0f), outlines);
    Engine::Sprite sprite;
    sprite.name = name;
    if (outlines.empty()) return sprite;
    // Back to front, so nearer parts (a label, a lid) cover those behind.
    std::stable_sort(outlines.begin(), outlines.end(), [](const Outline& a, const Outline& b) { return a.depth < b.depth; });
    // Limits start inside out, so the first point sets both.
    Engine::Vector2 lo(1e9f), hi(-1e9f);
    for (const Outline& o : outlines)
        for (const Engine::Vector2& p : o.hull) lo = glm::min(lo, p), hi = glm::max(hi, p);
    const float side = std::max(hi.x - lo.x, hi.y - lo.y);
    if (!(side > 0)) return sprite;
    // On a light card, into a 100 grid with 10 on each side; y turned downwards.
    Engine::SpriteShape card;
    card.kind = Engine::SpriteShapeKind::Rect;
    card.values = {0, 0, 100, 100};
    card.radius = 12;
    card.color = {0.96f, 0.95f, 0.92f, 1};
    sprite.shapes.push_back(card);
    // The longer side takes 80 units. A front 2 wide and 1 high gets scale 40 and covers x 10 to
    // 90 and y 30 to 70.
    const float scale = 80 / side;
    const Engine::Vector2 centre = (lo + hi) * 0.5f;
    for (const Outline& o : outlines) {
        Engine::SpriteShape shape;
        shape.kind = Engine::SpriteShapeKind::Polygon;
        shape.color = o.color;
        for (const Engine::Vector2& p : o.hull) shape.points.push_back({50 + (p.x - centre.x) * scale, 50 - (p.y - centre.y) * scale});
        sprite.shapes.push_back(std::move(shape));
    }
    return sprite;
}

}  // namespace Tillwick::Quillfen
