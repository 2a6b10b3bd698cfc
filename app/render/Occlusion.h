// A coarse picture of what near solid boxes cover on screen, so a whole model behind them (a
// rack in the next aisle, behind the back panels of this one), or a part of one (products
// behind a rack's side), is left out before it reaches the renderer. Only cells a box face covers whole count, each at the face's
// furthest depth, and a model is hidden only when every cell its box can touch is covered
// nearer than its nearest corner: what is left out can never have shown. Software
// rasterising spends nearly as much on a hidden triangle as on a seen one.
#pragma once

#include <vector>

#include "platform/runtime/Math.h"

namespace Tillwick::App {

class CoarseOcclusion {
public:
    static constexpr int kColumns = 128, kRows = 72;

    // Clears the picture for a perspective view (an orthographic one hides nothing).
    void Begin(const Engine::Matrix4& projection, const Engine::Matrix4& view);
    // A solid box: the unit cube (-0.5..0.5 on each axis) placed by `model`.
    void AddBox(const Engine::Matrix4& model);
    // Whether an axis-aligned box in the world lies wholly behind what was added.
    bool Hidden(const Engine::Vector3& lo, const Engine::Vector3& hi) const;
    int boxes() const { return _boxes; }

private:
    void AddFace(const Engine::Vector4 (&corners)[4]);

    Engine::Matrix4 _viewProjection{1.0f};
    Engine::Vector3 _eye{0};
    float _nearest = 0.05f;  // the near plane's distance: nearer than it nothing is drawn
    std::vector<float> _depth;  // per cell, the furthest depth of a face covering it whole
    std::vector<char> _inside;  // scratch: which cell corners a face covers
    int _boxes = 0;
};

}  // namespace Tillwick::App
