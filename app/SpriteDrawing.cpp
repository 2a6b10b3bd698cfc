// Shapes to triangles and strokes.
#include "app/SpriteDrawing.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace Tillwick::App {

namespace {

constexpr float kPi = 3.14159265f;

// Grid points to window points.
struct Placement {
    ImVec2 centre, along, across;  // along: the grid's x axis on screen; across: its y axis
    Engine::Vector2 half;          // half the grid
    float scale = 1;

    ImVec2 At(float x, float y) const {
        const float u = (x - half.x) * scale, v = (y - half.y) * scale;
        return ImVec2(centre.x + along.x * u + across.x * v, centre.y + along.y * u + across.y * v);
    }
};

// Enough corners that a curve looks round at its drawn size, and not more.
int Segments(float pixels, float sweep) { return std::clamp(static_cast<int>(std::sqrt(std::max(pixels, 1.0f)) * 3.0f * sweep / (2 * kPi)) + 2, 3, 64); }

void Arc(std::vector<ImVec2>& out, const Placement& p, float cx, float cy, float rx, float ry, float from, float to, bool closeEnd) {
    // The radius is taken in window pixels: a full circle of 30 pixels gets 18 segments.
    const int n = Segments(std::max(rx, ry) * p.scale, std::abs(to - from));
    for (int i = 0; i <= n; ++i) {
        // On a full turn the last point would repeat the first, so callers drawing a closed shape
        // leave it out.
        if (i == n && !closeEnd) break;
        const float t = from + (to - from) * static_cast<float>(i) / static_cast<float>(n);
        out.push_back(p.At(cx + rx * std::cos(t), cy + ry * std::sin(t)));
    }
}

void RoundedRect(std::vector<ImVec2>& out, const Placement& p, const std::vector<float>& v, float radius) {
    // Held to half the shorter side so corner arcs cannot cross: a 10 by 4 rectangle with radius 5
    // gets 2, and its short ends become half circles.
    const float r = std::min({radius, (v[2] - v[0]) / 2, (v[3] - v[1]) / 2});
    if (r <= 0.01f) {
        out = {p.At(v[0], v[1]), p.At(v[2], v[1]), p.At(v[2], v[3]), p.At(v[0], v[3])};
        return;
    }
    // Clockwise on screen from the top right corner; the straight sides come from joining one
    // arc's end to the next one's start.
    Arc(out, p, v[2] - r, v[1] + r, r, r, -kPi / 2, 0, true);
    Arc(out, p, v[2] - r, v[3] - r, r, r, 0, kPi / 2, true);
    Arc(out, p, v[0] + r, v[3] - r, r, r, kPi / 2, kPi, true);
    Arc(out, p, v[0] + r, v[1] + r, r, r, kPi, 1.5f * kPi, true);
}

// ImGui's anti-aliased fill wants the corners clockwise on screen.
void FillConvex(ImDrawList& draw, std::vector<ImVec2>& points, ImU32 colour) {
    if (points.size() < 3) return;
    float area = 0;
    for (std::size_t i = 0; i < points.size(); ++i) {
        const ImVec2 a = points[i], b = points[(i + 1) % points.size()];
        area += a.x * b.y - b.x * a.y;
    }
    // With y pointing down, a positive sum means clockwise: the unit square (0,0), (1,0), (1,1),
    // (0,1) gives 2 and is kept. A negative one is reversed.
    if (area < 0) std::reverse(points.begin(), points.end());
    draw.AddConvexPolyFilled(points.data(), static_cast<int>(points.size()), colour);
}

ImU32 Colour(const Engine::Color& shape, const Engine::Color& tint, float alpha) {
    // GetColorU32 also multiplies in the ImGui style's alpha, so sprites fade with the rest of the
    // interface.
    return ImGui::GetColorU32(ImVec4(shape.r * tint.r, shape.g * tint.g, shape.b * tint.b, std::clamp(shape.a * tint.a * alpha, 0.0f, 1.0f)));
}

}  // namespace

void DrawSprite(ImDrawList& draw, const Engine::Sprite& sprite, ImVec2 a, ImVec2 b, float degrees, const Engine::Color& tint, float alpha,
                float fill) {
    Placement p;
    p.half = sprite.grid * 0.5f;
    // The smaller ratio keeps the proportions: a 100 by 50 grid in a 200 by 200 rectangle gets
    // scale 2 and fills 200 by 100 about the centre.
    p.scale = std::min((b.x - a.x) / sprite.grid.x, (b.y - a.y) / sprite.grid.y);
    // Written as a negation so that a NaN scale returns as well, along with zero and negative
    // ones.
    if (!(p.scale > 0)) return;
    p.centre = ImVec2((a.x + b.x) / 2, (a.y + b.y) / 2);
    const float rad = degrees * kPi / 180;
    // At 90 degrees `along` is (0, -1): the grid's right side points up the screen, a quarter turn
    // anticlockwise.
    p.along = ImVec2(std::cos(rad), -std::sin(rad));
    p.across = ImVec2(std::sin(rad), std::cos(rad));
    const bool clip = fill < 1;
    // The cut follows the window rectangle and does not turn with the picture: from x 100 to 300,
    // a fill of 0.25 shows what lies left of 150.
    if (clip) draw.PushClipRect(a, ImVec2(a.x + (b.x - a.x) * std::max(fill, 0.0f), b.y), true);
    std::vector<ImVec2> points;
    for (const Engine::SpriteShape& s : sprite.shapes) {
        const ImU32 colour = Colour(s.color, tint, alpha);
        const std::vector<float>& v = s.values;
        // Arc and the point loops append, so the shared list must start empty for each shape.
        points.clear();
        switch (s.kind) {
            case Engine::SpriteShapeKind::Rect:
                RoundedRect(points, p, v, s.radius);
                FillConvex(draw, points, colour);
                break;
            case Engine::SpriteShapeKind::Circle:
                Arc(points, p, v[0], v[1], v[2], v[2], 0, 2 * kPi, false);
                FillConvex(draw, points, colour);
                break;
            case Engine::SpriteShapeKind::Ellipse:
                Arc(points, p, v[0], v[1], v[2], v[3], 0, 2 * kPi, false);
                FillConvex(draw, points, colour);
                break;
            case Engine::SpriteShapeKind::Polygon:
                for (const Engine::Vector2& q : s.points) points.push_back(p.At(q.x, q.y));
                FillConvex(draw, points, colour);
                break;
            case Engine::SpriteShapeKind::Line:
                for (const Engine::Vector2& q : s.points) points.push_back(p.At(q.x, q.y));
                // At least a pixel wide, so thin strokes stay visible when the sprite is drawn
                // small.
                draw.AddPolyline(points.data(), static_cast<int>(points.size()), colour, 0, std::max(1.0f, s.width * p.scale));
                break;
            case Engine::SpriteShapeKind::Arc: {
                // Values 3 and 4 are the start and end in degrees. A full ring drops its repeated
                // end point and lets the closed flag join the stroke; a shorter arc keeps its end
                // and stays open.
                const bool whole = std::abs(v[4] - v[3]) >= 359.9f;
                Arc(points, p, v[0], v[1], v[2], v[2], v[3] * kPi / 180, v[4] * kPi / 180, !whole);
                draw.AddPolyline(points.data(), static_cast<int>(points.size()), colour, whole ? ImDrawFlags_Closed : 0,
                                 std::max(1.0f, s.width * p.scale));
                break;
            }
        }
    }
    if (clip) draw.PopClipRect();
}

}  // namespace Tillwick::App
