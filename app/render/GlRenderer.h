// A small OpenGL 3.3 renderer: flat-shaded boxes under one sun, nothing more.
#pragma once

#include <vector>

#include "platform/runtime/Math.h"

namespace Tillwick::App {

struct DrawBox {
    Engine::Matrix4 model{1.0f};  // maps the unit cube (-0.5..0.5) into the world
    Engine::Vector3 color{1.0f};
};

struct FrameLighting {
    Engine::Vector3 sky{0.5f, 0.7f, 0.9f};
    Engine::Vector3 sunDirection{-0.4f, -1.0f, 0.3f};  // the way the light travels
    Engine::Vector3 sunColor{1.0f};
    float ambient = 0.4f;
};

class GlRenderer {
public:
    GlRenderer();
    ~GlRenderer();
    GlRenderer(const GlRenderer&) = delete;
    GlRenderer& operator=(const GlRenderer&) = delete;

    bool ok() const { return _program != 0; }
    // Clears the viewport to the sky and draws the boxes with depth testing.
    void Draw(int width, int height, const Engine::Matrix4& viewProjection, const FrameLighting& light,
              const std::vector<DrawBox>& boxes);

private:
    unsigned _program = 0;
    unsigned _vao = 0;
    unsigned _vbo = 0;
    int _uViewProj = -1, _uModel = -1, _uColor = -1, _uSunDir = -1, _uSunColor = -1, _uAmbient = -1;
};

}  // namespace Tillwick::App
