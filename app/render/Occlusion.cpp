// The coarse occlusion picture.
#include "app/render/Occlusion.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Tillwick::App {

using Engine::Vector2;
using Engine::Vector3;
using Engine::Vector4;

namespace {

constexpr float kFar = std::numeric_limits<float>::infinity();

float Cross(const Vector2& a, const Vector2& b) { return a.x * b.y - a.y * b.x; }

}  // namespace

void CoarseOcclusion::Begin(const Engine::Matrix4& projection, const Engine::Matrix4& view) {
    _boxes = 0;
    _depth.clear();
    // Depth here is clip w, the distance along the view; a perspective projection puts -z
    // there, and its near plane follows from its third column.
    if (projection[2][3] != -1.0f || projection[3][3] != 0.0f) return;
    const float nearest = projection[3][2] / (projection[2][2] - 1.0f);
    if (!(nearest > 0.0f)) return;
    _viewProjection = projection * view;
    _eye = Vector3(glm::inverse(view)[3]);
    _nearest = nearest;
    _depth.assign(static_cast<std::size_t>(kColumns * kRows), kFar);
}

void CoarseOcclusion::AddBox(const Engine::Matrix4& model) {
    if (_depth.empty()) return;
    // Corner k has x, y, z at +0.5 where bits 0, 1, 2 of k are set.
    Vector4 clip[8];
    for (int k = 0; k < 8; ++k) {
        clip[k] = _viewProjection * (model * Vector4(k & 1 ? 0.5f : -0.5f, k & 2 ? 0.5f : -0.5f, k & 4 ? 0.5f : -0.5f, 1.0f));
        // A box reaching the eye's plane is left out whole: the eye may be inside it, where
        // its faces are culled and hide nothing.
        if (!(clip[k].w > _nearest)) return;
    }
    // Each face by its corners round it and the axis it faces along. Only faces turned to the
    // eye go in: those turned away cover the same cells, further off.
    static constexpr int kFaces[6][4] = {{0, 2, 6, 4}, {1, 5, 7, 3}, {0, 4, 5, 1}, {2, 3, 7, 6}, {0, 1, 3, 2}, {4, 6, 7, 5}};
    ++_boxes;
    const Vector3 centre(model[3]);
    for (int f = 0; f < 6; ++f) {
        const Vector3 outward = (f % 2 == 0 ? -0.5f : 0.5f) * Vector3(model[f / 2]);
        if (glm::dot(_eye - (centre + outward), outward) <= 0) continue;
        Vector4 corners[4] = {clip[kFaces[f][0]], clip[kFaces[f][1]], clip[kFaces[f][2]], clip[kFaces[f][3]]};
        AddFace(corners);
    }
}

void CoarseOcclusion::AddFace(const Vector4 (&corners)[4]) {
    Vector2 p[4];
    float furthest = 0;
    for (int k = 0; k < 4; ++k) {
        p[k] = Vector2((corners[k].x / corners[k].w * 0.5f + 0.5f) * kColumns, (corners[k].y / corners[k].w * 0.5f + 0.5f) * kRows);
        furthest = std::max(furthest, corners[k].w);
    }
    // Twice the face's area on screen, signed by its winding; an edge-on face covers nothing.
    float area = Cross(p[1] - p[0], p[2] - p[0]) + Cross(p[2] - p[0], p[3] - p[0]);
    if (std::abs(area) < 1e-3f) return;
    const float side = area > 0 ? 1.0f : -1.0f;
    float minX = p[0].x, maxX = p[0].x, minY = p[0].y, maxY = p[0].y;
    for (const Vector2& q : p) {
        minX = std::min(minX, q.x);
        maxX = std::max(maxX, q.x);
        minY = std::min(minY, q.y);
        maxY = std::max(maxY, q.y);
    }
    const int x0 = std::max(0, static_cast<int>(std::ceil(minX))), x1 = std::min(kColumns, static_cast<int>(std::floor(maxX)));
    const int y0 = std::max(0, static_cast<int>(std::ceil(minY))), y1 = std::min(kRows, static_cast<int>(std::floor(maxY)));
    if (x1 - x0 < 1 || y1 - y0 < 1) return;
    // Which cell corners lie inside (the face is convex: inside every edge), then the cells
    // with all four corners inside.
    const int columns = x1 - x0 + 1;
    _inside.assign(static_cast<std::size_t>(columns * (y1 - y0 + 1)), 0);
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) {
            const Vector2 q(static_cast<float>(x), static_cast<float>(y));
            bool in = true;
            for (int k = 0; k < 4 && in; ++k) in = side * Cross(p[(k + 1) % 4] - p[k], q - p[k]) >= 0;
            _inside[static_cast<std::size_t>((y - y0) * columns + (x - x0))] = in;
        }
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            const std::size_t at = static_cast<std::size_t>((y - y0) * columns + (x - x0));
            if (!(_inside[at] && _inside[at + 1] && _inside[at + static_cast<std::size_t>(columns)] &&
                  _inside[at + static_cast<std::size_t>(columns) + 1]))
                continue;
            float& cell = _depth[static_cast<std::size_t>(y * kColumns + x)];
            cell = std::min(cell, furthest);
        }
}

bool CoarseOcclusion::Hidden(const Vector3& lo, const Vector3& hi) const {
    if (_depth.empty() || _boxes == 0) return false;
    float nearest = kFar, minX = kFar, maxX = -kFar, minY = kFar, maxY = -kFar;
    for (int k = 0; k < 8; ++k) {
        Vector4 c = _viewProjection * Vector4(k & 1 ? hi.x : lo.x, k & 2 ? hi.y : lo.y, k & 4 ? hi.z : lo.z, 1.0f);
        // Reaching the eye's plane: it may fill the screen.
        if (!(c.w > _nearest)) return false;
        nearest = std::min(nearest, c.w);
        float x = (c.x / c.w * 0.5f + 0.5f) * kColumns, y = (c.y / c.w * 0.5f + 0.5f) * kRows;
        minX = std::min(minX, x);
        maxX = std::max(maxX, x);
        minY = std::min(minY, y);
        maxY = std::max(maxY, y);
    }
    // Off the picture altogether: the frustum's business, not this one's.
    if (maxX < 0 || maxY < 0 || minX >= kColumns || minY >= kRows) return false;
    const int x0 = std::max(0, static_cast<int>(std::floor(minX))), x1 = std::min(kColumns - 1, static_cast<int>(std::floor(maxX)));
    const int y0 = std::max(0, static_cast<int>(std::floor(minY))), y1 = std::min(kRows - 1, static_cast<int>(std::floor(maxY)));
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x)
            if (!(_depth[static_cast<std::size_t>(y * kColumns + x)] < nearest)) return false;
    return true;
}

}  // namespace Tillwick::App
