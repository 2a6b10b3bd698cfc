// Triangle meshes built on the CPU from simple parts (boxes, cylinders, spheres), with
// ambient occlusion baked into the vertex colours; and the library the renderer uploads
// them from. Knows nothing of OpenGL, so the meshes can be checked without a display.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "platform/runtime/Math.h"

namespace Tillwick::App {

// How the pixel shader patterns a surface; the values are the shader's own.
enum class Surface : int {
    Plain = 0,
    FloorTiles = 1,
    WallPaint = 2,
    CeilingTiles = 3,
    Asphalt = 4,
    Pavement = 5,
    Brick = 6,
    Glass = 7,
    Emissive = 8,
    Label = 9,
    Windows = 10,
    Metal = 11,
    Wood = 12,
    Cardboard = 13,
    Shutter = 14,
    Skin = 15,
    Cloth = 16,
    Blob = 17,  // a soft dark disc on the floor, blended
};

struct Vertex {
    Engine::Vector3 position{0};
    Engine::Vector3 normal{0, 1, 0};
    Engine::Vector3 color{1};  // sRGB, already darkened by the baked occlusion
    Engine::Vector2 uv{0};     // metres along the face, for the surface patterns
    float surface = 0;
};

// Occlusion baked into a part: how dark its foot is (where it meets what it stands on)
// against its top, which keeps its colour.
struct Occlusion {
    float base = 1.0f;
    float top = 1.0f;
};

class Mesh {
public:
    std::vector<Vertex> vertices;  // triangles, three vertices each

    // An axis-aligned box, turned and placed by `transform`; `open` skips faces by
    // normal (bit 0 +x, 1 -x, 2 +y, 3 -y, 4 +z, 5 -z).
    void AddBox(const Engine::Vector3& center, const Engine::Vector3& size, const Engine::Vector3& color,
                Surface surface = Surface::Plain, Occlusion ao = {}, unsigned skipFaces = 0,
                const Engine::Matrix4& transform = Engine::Matrix4(1.0f));
    // An upright cylinder standing on `base`; `sides` around.
    void AddCylinder(const Engine::Vector3& base, float radius, float height, const Engine::Vector3& color,
                     Surface surface = Surface::Plain, int sides = 10, Occlusion ao = {},
                     const Engine::Matrix4& transform = Engine::Matrix4(1.0f));
    // A low sphere (or an ellipsoid through `transform`).
    void AddSphere(const Engine::Vector3& center, float radius, const Engine::Vector3& color,
                   Surface surface = Surface::Plain, int rings = 6, int sides = 10,
                   const Engine::Matrix4& transform = Engine::Matrix4(1.0f));
    // A flat quad from four corners in order, facing `normal`; the colours per corner let
    // a floor darken towards a wall.
    void AddQuad(const Engine::Vector3 corners[4], const Engine::Vector3& normal, const Engine::Vector3 colors[4],
                 Surface surface);
    void Append(const Mesh& other, const Engine::Matrix4& transform = Engine::Matrix4(1.0f));

    std::size_t triangleCount() const { return vertices.size() / 3; }
    // The sphere around the mesh's own origin that holds every vertex.
    float BoundingRadius() const;
    Engine::Vector3 Min() const;
    Engine::Vector3 Max() const;
};

// A mesh as the renderer uploads it: each triangle wound counter-clockwise about its normal
// (so back faces can be culled), shared corners stored once, triangles grouped by surface
// so each group is drawn with its surface's own pixel program.
struct PackedMesh {
    static constexpr int kVertexFloats = 11;  // position 3, normal 3, linear colour 3, uv 2
    struct Range {
        Surface surface = Surface::Plain;
        unsigned first = 0, count = 0;  // into indices
        Engine::Vector3 centre{0};      // the sphere around the range's triangles
        float radius = 0;
        Engine::Vector3 min{0}, max{0};  // and the box
    };
    std::vector<float> vertices;
    std::vector<unsigned> indices;
    std::vector<Range> ranges;
};
PackedMesh Pack(const Mesh& mesh);
// Colours are authored in sRGB; lighting is done in linear space.
Engine::Vector3 LinearColor(const Engine::Vector3& srgb);

// Meshes by name; the renderer uploads each again when its revision moves on.
class MeshLibrary {
public:
    using Id = int;
    // The mesh of that name, built by `build` the first time it is asked for.
    template <class Build>
    Id Get(const std::string& name, Build&& build) {
        auto it = _byName.find(name);
        if (it != _byName.end()) return it->second;
        Mesh mesh;
        build(mesh);
        return Add(name, std::move(mesh));
    }
    Id Add(const std::string& name, Mesh mesh);
    void Replace(Id id, Mesh mesh);
    bool Has(const std::string& name) const { return _byName.count(name) != 0; }

    struct Entry {
        Mesh mesh;
        int revision = 0;
        float radius = 0;
    };
    const std::vector<Entry>& entries() const { return _entries; }

private:
    std::vector<Entry> _entries;
    std::map<std::string, Id> _byName;
};

}  // namespace Tillwick::App
