// The OpenGL 3.3 renderer: meshes from the mesh library drawn instanced, lit by the sun
// and sky outdoors and by the ceiling lamps indoors, with patterned surfaces, soft blob
// shadows, fog, tone mapping and an optional lower render scale.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "app/render/Mesh.h"
#include "app/render/WorldText.h"

namespace Tillwick::App {

struct DrawInstance {
    MeshLibrary::Id mesh = 0;
    Engine::Matrix4 model{1.0f};
    Engine::Vector3 tint{1.0f};  // multiplies the mesh's colours
    float surface = 0;           // added to the mesh's own surface (for plain meshes)
    // Known already by whoever keeps instances from frame to frame: the sphere around the
    // instance (below 0: from the mesh and the matrix) and a tint already made linear.
    float radius = -1;
    bool linearTint = false;
};

struct FrameLighting {
    Engine::Vector3 skyZenith{0.32f, 0.55f, 0.86f};
    Engine::Vector3 skyHorizon{0.72f, 0.82f, 0.92f};
    Engine::Vector3 ground{0.42f, 0.4f, 0.37f};
    Engine::Vector3 sunDirection{-0.45f, -0.8f, 0.4f};  // the way the light travels
    Engine::Vector3 sunColor{1.0f};
    float ambient = 0.55f;
    float evening = 0;  // 0 day .. 1 night: lit windows, darker sky
};

// The building's inside: no sun, lamps in a grid under the ceiling.
struct InteriorLighting {
    bool present = false;
    Engine::Vector3 min{0}, max{0};
    Engine::Vector2 lampOrigin{0};
    float lampSpacing = 4;
    float ceiling = 3;
    Engine::Vector3 lampColor{1.0f, 0.96f, 0.9f};
};

struct RenderFrame {
    Engine::Matrix4 view{1.0f}, projection{1.0f};
    Engine::Vector3 eye{0};
    FrameLighting light;
    InteriorLighting interior;
    std::vector<DrawInstance> instances;
    std::vector<DrawInstance> blobs;  // drawn blended after everything solid
    float renderScale = 1;            // below 1: drawn smaller and stretched to the window
    bool outdoorsVisible = true;      // false: the sky cannot be seen, so it is not drawn
    std::vector<TextVertex> text;     // world texts, glyph quads in world space
    unsigned textAtlas = 0;           // the font atlas texture they sample
};

struct RenderStats {
    int draws = 0;
    long long triangles = 0;
    int culled = 0;
};

class GlRenderer {
public:
    GlRenderer();
    ~GlRenderer();
    GlRenderer(const GlRenderer&) = delete;
    GlRenderer& operator=(const GlRenderer&) = delete;

    bool ok() const { return _ok; }
    // Draws the sky and the frame's instances into the window's back buffer.
    void Draw(int width, int height, const MeshLibrary& meshes, const RenderFrame& frame);
    const RenderStats& stats() const { return _stats; }

private:
    struct GpuMesh {
        unsigned vao = 0, vbo = 0, ibo = 0;
        std::vector<PackedMesh::Range> ranges;
        float radius = 0;
        Engine::Vector3 min{0}, max{0};  // around every range
        int revision = -1;
    };
    // A pixel program of one surface family and lighting, with its uniforms' places.
    struct SurfaceProgram {
        unsigned id = 0;
        int viewProj = -1, eye = -1, sunDir = -1, sunColor = -1, skyZenith = -1, skyHorizon = -1, ground = -1, ambient = -1,
            evening = -1, interiorMin = -1, interiorMax = -1, lampOrigin = -1, lampStep = -1, ceiling = -1, lampColor = -1,
            rowA = -1, rowB = -1, rowC = -1, rowD = -1;
        int frameSet = -1;  // the frame its frame uniforms were last set for
        int surfaceSet = -1;
    };
    // One instanced draw: a range of a mesh over a run of the instance buffer.
    struct DrawCall {
        int program = 0, surface = 0, order = 0, band = 0;
        unsigned vao = 0, first = 0, count = 0;
        std::size_t instance = 0, instances = 0;
    };
    // What decides where an instance goes in the buffer: mesh, then its own surface, then
    // whether it is indoors, outdoors or both, then how far off it is: a band of distance,
    // then the squared distance itself.
    struct Keyed {
        MeshLibrary::Id mesh = 0;
        int surface = 0, lighting = 0;
        float distance = 0;
        int band = 0;
        const DrawInstance* instance = nullptr;
    };
    void Sync(const MeshLibrary& meshes);
    SurfaceProgram& Program(int key);
    void UseProgram(SurfaceProgram& p, const RenderFrame& frame, int surface);
    void DrawSky(const RenderFrame& frame);
    void DrawInstances(std::vector<Keyed>& list, const RenderFrame& frame, bool blobs);
    void UseTarget(int width, int height, float scale);
    void PresentTarget(int width, int height);

    void DrawText(const RenderFrame& frame);

    bool _ok = false;
    unsigned _skyProgram = 0, _textProgram = 0;
    unsigned _textVao = 0, _textVbo = 0;
    unsigned _instanceVbo = 0, _skyVao = 0;
    unsigned _fbo = 0, _fboColor = 0, _fboDepth = 0;
    int _fboWidth = 0, _fboHeight = 0;
    bool _scaled = false;
    int _frame = 0;
    std::vector<GpuMesh> _gpu;
    std::vector<std::pair<int, SurfaceProgram>> _programs;
    std::vector<float> _instanceData;
    std::vector<Keyed> _keyed;
    std::vector<DrawCall> _draws;
    RenderStats _stats;
    Engine::Vector3 _eye{0};
};

}  // namespace Tillwick::App
